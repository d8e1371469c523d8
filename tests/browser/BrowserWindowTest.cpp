// The browser helper's window, in this process: what it posts and how it behaves.
#include "browser/BrowserWindow.h"
#include "core/post/FormPoster.h"
#include "core/post/PostRequest.h"
#include "core/system/BrowserLauncher.h"
#include "core/target/SubmitHost.h"
#include "tests/support/AccessibleChecks.h"
#include "tests/support/LocalServer.h"
#include "tests/support/RecordOpenedAddresses.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

namespace {

// Keeps what Submit would hand the helper.
class LastPost : public CBrowserLauncher
{
public:
    void Navigate(const CPostRequest& request) override { m_post = request; }
    CPostRequest m_post;
};

CScriptedReply Page(const std::string& body)
{
    return CScriptedReply::Status(200, body, "Content-Type: text/html\r\n");
}

CPostRequest PostTo(const std::string& url)
{
    CPostRequest request;
    request.m_address = CAddress::Read(url);
    request.m_strBody = "a=1";
    return request;
}

} // namespace

class BrowserWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postsExactBodyAndHeader();
    void postsWhereABackgroundPostGoes();
    void closesWhenPageAsks();
    void closesOnCtrlW();
    void addressFollowsThePage();
    void stopEndsAHangingLoad();
    void everyControlIsNamed();
    void targetUrl_data();
    void targetUrl();
};

void BrowserWindowTest::postsExactBodyAndHeader()
{
    CLocalServer server([](const CRecordedRequest&) {
        return Page("<html><head><title>Thanks</title></head></html>");
    });
    LastPost launcher;
    CSubmitHost host;
    host.m_strUrl = server.Url("cgi/submit?u=1");
    host.AddParam(CPostParam("furl", "see: a/b?c=1"));
    host.AddParam(CPostParam("x y", "\xC3\xA9 2"));
    QVERIFY(CFormPoster(&launcher).SubmitInBrowser(host));

    CBrowserWindow window;
    window.show();
    window.Post(launcher.m_post);
    QTRY_VERIFY_WITH_TIMEOUT(!server.Requests().empty(), 60000);
    const CRecordedRequest request = server.Requests().front();
    QCOMPARE(QByteArray::fromStdString(request.m_requestLine),
        QByteArray("POST /cgi/submit?u=1 HTTP/1.1"));
    QCOMPARE(QByteArray::fromStdString(request.Header("Content-Type")),
        QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(QByteArray::fromStdString(request.m_body),
        QByteArray("furl=see%3A%20a%2Fb%3Fc%3D1&x y=%C3%A9%202"));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Thanks"), 60000);
}

// "http://A?@B/x" names the server A to libcurl; the window posts there too, not to B.
void BrowserWindowTest::postsWhereABackgroundPostGoes()
{
    CLocalServer a(
        [](const CRecordedRequest&) { return Page("<html><head><title>A</title></head></html>"); });
    CLocalServer b(
        [](const CRecordedRequest&) { return Page("<html><head><title>B</title></head></html>"); });
    const std::string hostB = "127.0.0.1:" + std::to_string(b.Port());
    LastPost launcher;
    CSubmitHost host;
    host.m_strUrl = "http://127.0.0.1:" + std::to_string(a.Port()) + "?@" + hostB + "/x";
    host.AddParam(CPostParam("a", "1"));
    QVERIFY(CFormPoster(&launcher).SubmitInBrowser(host));

    CBrowserWindow window;
    window.show();
    window.Post(launcher.m_post);
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("A"), 60000);
    QCOMPARE(QByteArray::fromStdString(a.Requests().front().m_requestLine),
        QByteArray::fromStdString("POST /?@" + hostB + "/x HTTP/1.1"));
    QCOMPARE(QByteArray::fromStdString(a.Requests().front().m_body), QByteArray("a=1"));
    QVERIFY(b.Requests().empty());

    // The address shown never holds a password.
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    window.Post(PostTo("http://me:s3cret@127.0.0.1:" + std::to_string(a.Port()) + "/in"));
    // The engine may ask for an icon besides.
    const auto postedIn = [&a] {
        const std::vector<CRecordedRequest> requests = a.Requests();
        return std::any_of(requests.begin(), requests.end(),
            [](const CRecordedRequest& r) { return r.m_requestLine.rfind("POST /in ", 0) == 0; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(postedIn(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(address->text().endsWith(QLatin1String("/in")), 60000);
    QVERIFY2(!address->text().contains(QLatin1String("s3cret")), qPrintable(address->text()));
}

void BrowserWindowTest::closesWhenPageAsks()
{
    CLocalServer server([](const CRecordedRequest&) {
        return Page("<html><body><script>window.close()</script></body></html>");
    });
    auto* window = new CBrowserWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CBrowserWindow> guard(window);
    window->show();
    window->Post(PostTo(server.Url("bye")));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 60000);
}

void BrowserWindowTest::closesOnCtrlW()
{
    CBrowserWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
}

// The user goes on from the answer page: the address, the history and "Open in Web Browser"
// follow the page.
void BrowserWindowTest::addressFollowsThePage()
{
    CLocalServer server([](const CRecordedRequest& request) {
        if (request.m_requestLine.rfind("POST ", 0) == 0)
            return Page("<html><head><title>Posted</title></head></html>");
        return Page("<html><head><title>Second</title></head></html>");
    });
    const RecordOpenedAddresses recorder;
    CBrowserWindow window;
    auto* view = window.findChild<QWebEngineView*>(QStringLiteral("pageView"));
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("addressEdit"));
    auto* open = window.findChild<QAction*>(QStringLiteral("openInBrowserAction"));
    auto* back = window.findChild<QAction*>(QStringLiteral("backAction"));
    auto* forward = window.findChild<QAction*>(QStringLiteral("forwardAction"));
    QVERIFY(view && address && open && back && forward);
    QVERIFY(window.findChild<QAction*>(QStringLiteral("reloadAction")));
    QVERIFY(address->isReadOnly());
    QVERIFY(!open->isEnabled());
    QVERIFY2(open->toolTip().contains(QLatin1String("again"))
            && open->toolTip().contains(QLatin1String("without the form")),
        qPrintable(open->toolTip()));

    window.show();
    window.Post(PostTo(server.Url("form")));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Posted"), 60000);
    const QString form = QString::fromStdString(server.Url("form"));
    QCOMPARE(address->text(), form);
    QVERIFY(!back->isEnabled());

    const QString second = QString::fromStdString(server.Url("second"));
    view->load(QUrl(second));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Second"), 60000);
    QCOMPARE(address->text(), second);
    QTRY_VERIFY(back->isEnabled());
    QVERIFY(!forward->isEnabled());

    open->trigger();
    QCOMPARE(recorder.Opened(), QStringList{second});
    // The desktop fetches its copy itself; this window does not fetch the page again.
    const std::vector<CRecordedRequest> requests = server.Requests();
    QCOMPARE(
        std::count_if(requests.begin(), requests.end(),
            [](const CRecordedRequest& r) { return r.m_requestLine.rfind("GET /second", 0) == 0; }),
        1);

    back->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(address->text(), form, 60000);
    QTRY_VERIFY(forward->isEnabled());
}

void BrowserWindowTest::stopEndsAHangingLoad()
{
    CLocalServer server([](const CRecordedRequest&) { return CScriptedReply::Hang(); });
    CBrowserWindow window;
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("loadProgressBar"));
    auto* stop = window.findChild<QAction*>(QStringLiteral("stopAction"));
    QVERIFY(progress && stop);
    window.show();
    QVERIFY(!progress->isVisible());
    window.Post(PostTo(server.Url("slow")));
    QTRY_VERIFY_WITH_TIMEOUT(!server.Requests().empty(), 60000);
    QTRY_VERIFY(progress->isVisible());
    QTRY_VERIFY(stop->isEnabled());
    stop->trigger();
    QTRY_VERIFY(!progress->isVisible());
    QTRY_VERIFY(!stop->isEnabled());
}

void BrowserWindowTest::everyControlIsNamed()
{
    CBrowserWindow window;
    window.show();
    QCOMPARE(NamingFaults(&window).join("; "), QString());
    // The keyboard reaches all of it through the menu, and the keys browsers use; the tool bar
    // only repeats the menu for the mouse.
    QCOMPARE(MnemonicFaults(&window,
                 {"backToolButton", "forwardToolButton", "reloadToolButton", "stopToolButton",
                     "openInBrowserToolButton"})
                 .join("; "),
        QString());
    auto* menu = window.findChild<QMenu*>("pageMenu");
    QVERIFY(menu);
    QStringList keys;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            keys << action->shortcut().toString();
    }
    QCOMPARE(keys, (QStringList{"Alt+Left", "Alt+Right", "F5", "Esc", "", "Ctrl+W"}));
}

void BrowserWindowTest::targetUrl_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("http kept whole") << "http://Host.example:8080/a%20b?q=1#f"
                                     << "http://host.example:8080/a%20b?q=1#f";
    QTest::newRow("https kept whole") << "https://secure.example/submit"
                                      << "https://secure.example/submit";
    QTest::newRow("no scheme means http") << "host.example/path"
                                          << "http://host.example/path";
    QTest::newRow("server with port") << "host.example:81/x"
                                      << "http://host.example:81/x";
    // The server libcurl reads, not the one a browser would: a background post goes to A.
    QTest::newRow("query before the at") << "http://A?@B/x"
                                         << "http://a/?@B/x";
    // Addresses libcurl refuses, or not on the web, load nothing.
    QTest::newRow("no local file") << "/etc/passwd"
                                   << "";
    QTest::newRow("no script") << "javascript:alert(1)"
                               << "";
    QTest::newRow("question mark in password") << "http://u:p?#@host.example/x"
                                               << "";
}

void BrowserWindowTest::targetUrl()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    const QUrl url = CBrowserWindow::TargetUrl(CAddress::Read(stored.toStdString()));
    if (loaded.isEmpty())
        QVERIFY2(url.isEmpty(), qPrintable(url.toString()));
    else
        QCOMPARE(url.toString(QUrl::FullyEncoded), loaded);
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    BrowserWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BrowserWindowTest.moc"
