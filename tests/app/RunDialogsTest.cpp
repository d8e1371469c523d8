// Run > IndexNow Key..., Run > History... and Run > Set Up Site... in the real window: the key
// file and the site served by a local server, the history file written as the runs write it.
#include "app/HistoryDlg.h"
#include "app/IndexNowKeyDlg.h"
#include "app/PreviewDlg.h"
#include "app/QuillpostDlg.h"
#include "app/SetUpSiteDlg.h"
#include "app/TargetListModel.h"
#include "core/history/PostHistory.h"
#include "core/system/BrowserLauncher.h"
#include "core/text/ResultRecord.h"
#include "runs/Translations.h"
#include "tests/support/AccessibleChecks.h"
#include "tests/support/CurlSetup.h"
#include "tests/support/LocalServer.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

class NoBrowser : public CBrowserLauncher
{
public:
    void Navigate(const CPostRequest&) override { }
};

QStringList Params(const std::shared_ptr<CSubmitHost>& record)
{
    QStringList params;
    CSubmitHost::ParamPosition pos;
    CPostParam param;
    for (bool more = record->GetFirstParam(pos, param); more;
         more = record->GetNextParam(pos, param))
        params << QString::fromStdString(param.m_strName + "=" + param.m_strValue);
    return params;
}

const QString IndexNow = QStringLiteral("https://search.example/indexnow");
const QString Host = QStringLiteral("host=www.example.com");
const QString OldKey = QStringLiteral("key=old-key-0001");
const QStringList Site = {Host, OldKey, "keyLocation=https://www.example.com/old-key-0001.txt",
    "urlList[]=https://www.example.com/"};

// The password of A's address is masked in the log, as the runs log it.
const char* const UrlA = "https://me:secret@a.example/indexnow";
const char* const LoggedA = "https://me:***@a.example/indexnow";
const char* const UrlB = "http://b.example/rpc";
// 8 Dec 2026 13:02 UTC: 14:02 in Berlin, where the test's clock is.
constexpr qint64 Noon = 1796734920;

CPostLogEntry Logged(int minutes, const char* url, const char* body, const char* changes,
    PostOutcome outcome, long status, const char* reason, const char* message, int addresses)
{
    CPostLogEntry entry;
    entry.m_time = CPostHistory::Time(std::chrono::seconds(Noon + minutes * 60));
    entry.m_strUrl = url;
    entry.m_strBody = body;
    entry.m_strChanges = changes;
    entry.m_outcome = outcome;
    entry.m_status = status;
    entry.m_strReason = reason;
    entry.m_strServiceMessage = message;
    entry.m_addresses = addresses;
    return entry;
}

// In no particular order: the log reads them by time.
const std::vector<CPostLogEntry> Log = {
    Logged(0, LoggedA, "json", "", PostOutcome::Succeeded, 200, "OK", "Thanks", 1234),
    Logged(60, UrlB, "xml-rpc", "", PostOutcome::Failed, 503, "Service Unavailable", "Queued", 1),
    Logged(-1440, UrlB, "xml-rpc", "", PostOutcome::Failed, 0, "Connection refused", "", 1),
    Logged(30, LoggedA, "form", "", PostOutcome::Succeeded, 200, "OK", "", 1),
    Logged(20, LoggedA, "json", "https://a.example/map.xml", PostOutcome::Baseline, 0, "", "", 40),
    Logged(-10, LoggedA, "json", "", PostOutcome::NotPosted, 0, "IndexNow needs a “key”", "", 0),
};

// The log above in three runs, one message as long as the log keeps; newest first: runs
// 3, 2, 2, 2, 1, 1.
std::vector<CPostLogEntry> LogInRuns()
{
    std::vector<CPostLogEntry> log = Log;
    const std::int64_t runs[] = {2, 3, 1, 2, 2, 1};
    for (std::size_t i = 0; i < log.size(); ++i)
        log[i].m_run = runs[i];
    log[1].m_strServiceMessage = std::string(150, 'q')
        + " the end of what the service said: " + std::string(200 - 151 - 35, 'z');
    log[1].m_seconds = 2.01;
    return log;
}

const char* const Page = "https://www.example.com/new-post";
// Page at c's baseline, sent by a and b, removed and sent again by a, then left out by c,
// oldest first, ten minutes apart: run, fate, target, reason. b's posts fail.
const QStringList PageSteps
    = {"1 baseline c", "2 sent a", "3 sent b", "4 removed a", "5 sent a", "6 left_out c noindex"};

// The steps with another page in every post.
std::vector<CPostLogEntry> PageLog()
{
    std::vector<CPostLogEntry> log;
    for (const QString& text : PageSteps) {
        const QStringList step = text.split(' ');
        const std::string url = "http://" + step[2].toStdString() + ".example/ping";
        const bool b = step[2] == "b";
        const PostOutcome outcome = b ? PostOutcome::Failed
            : step[2] == "a"          ? PostOutcome::Succeeded
            : step[0] == "1"          ? PostOutcome::Baseline
                                      : PostOutcome::Unchanged;
        CPostLogEntry entry = Logged(10 * step[0].toInt(), url.c_str(), "json", "", outcome,
            b ? 503 : 200, b ? "Service Unavailable" : "OK", "", 2);
        entry.m_run = step[0].toInt();
        entry.m_addressLog = {{Page, *FateOf(step[1].toStdString()), step.value(3).toStdString()},
            {"https://www.example.com/other", AddressFate::Sent, ""}};
        log.push_back(entry);
    }
    return log;
}

} // namespace

class RunDialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyCommandFollowsTheSelection();
    void newKey_data();
    void newKey();
    void saveKeyFile_data();
    void saveKeyFile();
    void check_data();
    void check();
    void closingStopsTheCheck();
    void historyListsEveryColumn();
    void historyOrderAndFilter_data();
    void historyOrderAndFilter();
    void historyEmpty_data();
    void historyEmpty();
    void historyDetailsFollowTheSelection_data();
    void historyDetailsFollowTheSelection();
    void historyExport_data();
    void historyExport();
    void historyOfAPage_data();
    void historyOfAPage();
    void forgetMakesTheNextRunAFirstRun();
    void closingWhileReading();
    void previewShowsWhatWouldGo();
    void namedAndReachable_data();
    void namedAndReachable();
    void setUpSiteAddsWhatIsChosen();

private:
    void Open();
    void Add(const QString& url, const QStringList& params, const char* kind = "json");
    void ClickRow(int row);
    bool OpenKeyDialog();
    QString Field(const char* name) const { return m_keyDlg->findChild<QLineEdit*>(name)->text(); }
    void Press(const char* name)
    {
        QTest::mouseClick(m_keyDlg->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    std::string HistoryFile() const
    {
        return m_dir->filePath("state/Quillpost/history.sqlite").toStdString();
    }
    void WriteLog(const std::vector<CPostLogEntry>& entries);
    bool OpenHistory(int row = -1);
    QStringList Rows(int column) const;
    QString Status() const { return m_history->findChild<QLabel*>("historyStatusLabel")->text(); }
    QString Detail(const char* name) const { return m_history->findChild<QLabel*>(name)->text(); }
    void SelectHistoryRow(int row);

    std::unique_ptr<QTemporaryDir> m_dir;
    NoBrowser m_browser;
    std::unique_ptr<CQuillpostDlg> m_dlg;
    QTableView* m_targetView = nullptr;
    CTargetListModel* m_targets = nullptr;
    QPointer<CIndexNowKeyDlg> m_keyDlg;
    QPointer<CHistoryDlg> m_history;
    QSet<QString> m_keys;
};

void RunDialogsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("state")));
    Open();
}

void RunDialogsTest::cleanup()
{
    CFileDialog::SetTestHook(nullptr);
    CMessageBox::SetTestHook(nullptr);
    InstallTranslations(QLocale::c());
    m_dlg.reset();
    m_dir.reset();
}

void RunDialogsTest::Open()
{
    m_dlg = std::make_unique<CQuillpostDlg>(m_dir->path(), nullptr, &m_browser);
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    m_targetView = m_dlg->findChild<QTableView*>("targetList");
    m_targets = qobject_cast<CTargetListModel*>(m_targetView->model());
}

void RunDialogsTest::Add(const QString& url, const QStringList& params, const char* kind)
{
    auto record = std::make_shared<CSubmitHost>();
    record->m_strUrl = url.toStdString();
    if (kind)
        record->m_strBodyKind = kind;
    for (const QString& param : params)
        record->AddParam(CPostParam(
            param.section('=', 0, 0).toStdString(), param.section('=', 1).toStdString()));
    m_targets->AppendRow(std::move(record));
}

void RunDialogsTest::ClickRow(int row)
{
    const QRect rect = m_targetView->visualRect(m_targets->index(row, 0));
    QTest::mouseClick(m_targetView->viewport(), Qt::LeftButton, {}, rect.center());
}

bool RunDialogsTest::OpenKeyDialog()
{
    auto* action = m_dlg->findChild<QAction*>("indexNowKeyAction");
    if (!action->isEnabled())
        return false;
    action->trigger();
    m_keyDlg = m_dlg->findChild<CIndexNowKeyDlg*>();
    return m_keyDlg && QTest::qWaitForWindowExposed(m_keyDlg);
}

void RunDialogsTest::keyCommandFollowsTheSelection()
{
    Add(IndexNow, Site);
    Add(IndexNow, Site, nullptr); // a form
    Add("https://search.example/submit", Site); // JSON, not IndexNow
    auto* action = m_dlg->findChild<QAction*>("indexNowKeyAction");
    for (int row = 0; row < 3; ++row) {
        ClickRow(row);
        QCOMPARE(action->isEnabled(), row == 0);
    }
}

void RunDialogsTest::newKey_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QStringList>("expected"); // {key} for the new key
    // The parameter list shows the target, or another one while the arrow keys selected it.
    QTest::addColumn<bool>("shown");

    const QStringList after = {Host, "key={key}", "keyLocation=https://www.example.com/{key}.txt",
        "urlList[]=https://www.example.com/"};
    QTest::newRow("keyLocation at the root") << Site << after << true;
    QTest::newRow("the same, its parameters not shown") << Site << after << false;
    QTest::newRow("keyLocation in a folder, with a query and a fragment")
        << QStringList{"keyLocation=https://www.example.com/k/old.txt?v=1#top", Host, OldKey}
        << QStringList{"keyLocation=https://www.example.com/k/{key}.txt?v=1#top", Host, "key={key}"}
        << true;
    QTest::newRow("a slash in keyLocation's query")
        << QStringList{OldKey, "keyLocation=https://www.example.com/k.txt?from=/a/b"}
        << QStringList{"key={key}", "keyLocation=https://www.example.com/{key}.txt?from=/a/b"}
        << true;
    QTest::newRow("keyLocation without a path")
        << QStringList{OldKey, "keyLocation=https://www.example.com"}
        << QStringList{"key={key}", "keyLocation=https://www.example.com/{key}.txt"} << true;
    QTest::newRow("no key: one appended, no keyLocation added")
        << QStringList{Host} << QStringList{Host, "key={key}"} << true;
}

void RunDialogsTest::newKey()
{
    QFETCH(QStringList, params);
    QFETCH(QStringList, expected);
    QFETCH(bool, shown);
    Add("http://ping.example/", {"furl=v"}, nullptr);
    Add(IndexNow, params);
    ClickRow(shown ? 1 : 0);
    m_targetView->setFocus();
    if (!shown)
        QTest::keyClick(m_targetView, Qt::Key_Down); // selects without showing
    QVERIFY(OpenKeyDialog());
    Press("newKeyButton");
    const QString key = Field("keyEdit");
    // 128 bits from the system's source: 32 lowercase hexadecimal digits, never the same.
    QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(key).hasMatch(), qPrintable(key));
    QVERIFY(!m_keys.contains(key));
    m_keys.insert(key);
    expected.replaceInStrings("{key}", key);
    QCOMPARE(Params(m_targets->Record(1)), expected);
    // The parameter list follows the target it shows.
    const QAbstractItemModel* list = m_dlg->findChild<QTableView*>("paramList")->model();
    QCOMPARE(list->index(list->rowCount() - 1, 1).data().toString(),
        shown ? expected.last().section('=', 1) : QStringLiteral("v"));
}

void RunDialogsTest::saveKeyFile_data()
{
    QTest::addColumn<bool>("fifo"); // at the chosen path before the save
    QTest::newRow("a new file") << false;
    // Never opened for writing: it would hold the window until something read it.
    QTest::newRow("a FIFO") << true;
}

void RunDialogsTest::saveKeyFile()
{
    QFETCH(bool, fifo);
    const QString path = m_dir->filePath("chosen.txt");
    QVERIFY(!fifo || ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    Add(IndexNow, Site);
    ClickRow(0);
    QVERIFY(OpenKeyDialog());
    Press("newKeyButton");
    const QString key = Field("keyEdit");
    QString suggested;
    QString message;
    CFileDialog::SetTestHook([&](const QString& proposed) {
        suggested = proposed;
        return path;
    });
    CMessageBox::SetTestHook(
        [&](const CMessageBox::CMessage& shown) { message = shown.m_strText; });
    Press("saveKeyFileButton");
    QCOMPARE(suggested, QDir(QDir::homePath()).filePath(key + ".txt"));
    QCOMPARE(message,
        fifo ? "The key file was not saved to " + path + ": not a regular file." : QString());
    struct stat info = {};
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(S_ISFIFO(info.st_mode), fifo);
    QFile file(path);
    // The key's 32 bytes and nothing else: no byte-order mark, no line end.
    QVERIFY(fifo || (file.open(QIODevice::ReadOnly) && file.readAll() == key.toUtf8()));
}

void RunDialogsTest::check_data()
{
    QTest::addColumn<QString>("keyLocation"); // a path on the server, or an address
    QTest::addColumn<QString>("keyFile"); // {file} for keyLocation's address
    QTest::addColumn<QString>("verdict"); // none when it cannot be checked
    QTest::addColumn<QString>("note");

    const QString html = "Key file is served as text/html, not text/plain";
    QTest::newRow("holds the key") << "/key.txt"
                                   << "{file}"
                                   << "The key file holds the key."
                                   << "";
    QTest::newRow("served as a web page's type") << "/html.txt"
                                                 << "{file}"
                                                 << "The key file holds the key.\n" + html << html;
    QTest::newRow("another key") << "/other.txt"
                                 << "{file}"
                                 << "Key file {file} holds something else: “fedcba9876543210”"
                                 << "";
    QTest::newRow("no server: the file named with the reason")
        << "refused"
        << "{file}"
        << "Key file {file}: Connection refused"
        << "";
    QTest::newRow("off the host: why, and no check")
        << "https://cdn.example/k.txt"
        << "keyLocation https://cdn.example/k.txt is not on the host {host}"
        << ""
        << "";
}

void RunDialogsTest::check()
{
    QFETCH(QString, keyLocation);
    QFETCH(QString, keyFile);
    QFETCH(QString, verdict);
    QFETCH(QString, note);
    const std::string key = "0123456789abcdef0123456789abcdef";
    CLocalServer server([&key](const CRecordedRequest& request) {
        const std::string& line = request.m_requestLine;
        if (line.rfind("GET /other.txt ", 0) == 0)
            return CScriptedReply::Status(200, "fedcba9876543210", "Content-Type: text/plain\r\n");
        const bool html = line.rfind("GET /html.txt ", 0) == 0;
        return CScriptedReply::Status(
            200, key + "\n", html ? "Content-Type: text/html\r\n" : "Content-Type: text/plain\r\n");
    });
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    if (keyLocation == "refused")
        keyLocation = QStringLiteral("http://127.0.0.1:%1/k.txt").arg(CLocalServer::UnusedPort());
    else if (keyLocation.startsWith('/'))
        keyLocation = "http://" + host + keyLocation;
    for (QString* text : {&keyFile, &verdict})
        text->replace("{file}", keyLocation).replace("{host}", host);
    Add(IndexNow,
        {"host=" + host, "key=" + QString::fromStdString(key), "keyLocation=" + keyLocation});
    ClickRow(0);
    QVERIFY(OpenKeyDialog());
    QCOMPARE(Field("hostEdit"), host);
    QCOMPARE(Field("keyFileEdit"), keyFile);
    QCOMPARE(m_keyDlg->findChild<QPushButton*>("checkButton")->isEnabled(), !verdict.isEmpty());
    if (verdict.isEmpty())
        return;
    Press("checkButton");
    auto* label = m_keyDlg->findChild<QLabel*>("verdictLabel");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), verdict, 30000);
    QCOMPARE(label->toolTip(), note);
}

// While the server keeps the key file, the window goes on; a dialog closed meanwhile goes at
// once, its check stopped, and nothing of it reaches the window after.
void RunDialogsTest::closingStopsTheCheck()
{
    CLocalServer server([](const CRecordedRequest&) { return CScriptedReply::Hang(); });
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    Add(IndexNow, {"host=" + host, "key=0123456789abcdef", "keyLocation=http://" + host + "/k"});
    ClickRow(0);
    QVERIFY(OpenKeyDialog());
    Press("checkButton");
    QCOMPARE(m_keyDlg->findChild<QLabel*>("verdictLabel")->text(),
        QStringLiteral("Checking the key file…"));
    QVERIFY(!m_keyDlg->findChild<QPushButton*>("newKeyButton")->isEnabled());
    QTRY_COMPARE(server.Requests().size(), std::size_t(1));
    Press("closeButton");
    QTRY_VERIFY(m_keyDlg.isNull());
    QTRY_COMPARE(server.ClientHangups(), 1);
    QVERIFY(OpenKeyDialog());
}

void RunDialogsTest::WriteLog(const std::vector<CPostLogEntry>& entries)
{
    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY2(history.Open(HistoryFile(), CPostHistory::Time(), movedTo, error)
            && history.Log(entries, error),
        error.English().c_str());
    Add(UrlB, {}, "xml-rpc");
    Add(UrlA, {}, "json");
}

// Opens History over the row selected, if any, and waits until it has read the log.
bool RunDialogsTest::OpenHistory(int row)
{
    if (row >= 0)
        m_targetView->selectRow(row);
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    m_history = m_dlg->findChild<CHistoryDlg*>();
    // Read off the window's thread: nothing shows before the read comes back.
    const QString reading = QStringLiteral("Reading the history…");
    return m_history && Status() == reading && Rows(0).isEmpty()
        && QTest::qWaitFor([this, &reading] { return Status() != reading; }, 30000);
}

QStringList RunDialogsTest::Rows(int column) const
{
    const QAbstractItemModel* model = m_history->findChild<QTableView*>("historyTable")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, column).data().toString();
    return rows;
}

void RunDialogsTest::historyListsEveryColumn()
{
    WriteLog(Log);
    QVERIFY(OpenHistory());
    // Newest first, in local time.
    QCOMPARE(Rows(0),
        QStringList({"8 Dec 2026 15:02", "8 Dec 2026 14:32", "8 Dec 2026 14:22", "8 Dec 2026 14:02",
            "8 Dec 2026 13:52", "7 Dec 2026 14:02"}));
    QCOMPARE(Rows(1),
        QStringList(
            {"Failed", "Succeeded", "Baseline recorded", "Succeeded", "Not posted", "Failed"}));
    QCOMPARE(Rows(2), QStringList({UrlB, LoggedA, LoggedA, LoggedA, LoggedA, UrlB}));
    QCOMPARE(Rows(3),
        QStringList({"503 Service Unavailable", "200 OK", "", "200 OK", "IndexNow needs a “key”",
            "Connection refused"}));
    QCOMPARE(Rows(4), QStringList({"Queued", "", "", "Thanks", "", ""}));
    QCOMPARE(Rows(5), QStringList({"1", "1", "40", "1,234", "0", "1"}));
    QCOMPARE(Status(), QStringLiteral("Posts: 6"));
    // Every column in sight at the opening size, the URL taking what the others leave.
    const auto* table = m_history->findChild<QTableView*>("historyTable");
    const QHeaderView* header = table->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(CHistoryModel::UrlColumn), QHeaderView::Stretch);
    QTRY_VERIFY(header->sectionViewportPosition(CHistoryModel::AddressesColumn)
            + header->sectionSize(CHistoryModel::AddressesColumn)
        <= table->viewport()->width());
    // Without a selected target, there is nothing to forget.
    QVERIFY(!m_history->findChild<QPushButton*>("forgetButton")->isEnabled());
}

void RunDialogsTest::historyOrderAndFilter_data()
{
    QTest::addColumn<int>("selected"); // the row selected in the main window, or -1
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("minutes"); // of the entries listed, in order
    QTest::addColumn<QString>("status");

    // A as a form, or posting a sitemap's changes, is another target than A itself.
    QTest::newRow("the selected target's entries first")
        << 1 << "" << QList<int>{0, -10, 60, 30, 20, -1440} << "Posts: 6";
    QTest::newRow("URL, in another case")
        << -1 << "B.EXAMPLE" << QList<int>{60, -1440} << "Posts: 2 of 6";
    QTest::newRow("outcome as shown") << -1 << "recorded" << QList<int>{20} << "Posts: 1 of 6";
    QTest::newRow("service message") << -1 << "queued" << QList<int>{60} << "Posts: 1 of 6";
    QTest::newRow("selected and filtered")
        << 1 << "succeeded" << QList<int>{0, 30} << "Posts: 2 of 6";
}

void RunDialogsTest::historyOrderAndFilter()
{
    QFETCH(int, selected);
    QFETCH(QString, filter);
    QFETCH(QList<int>, minutes);
    QFETCH(QString, status);
    WriteLog(Log);
    QVERIFY(OpenHistory(selected));
    QTest::keyClicks(m_history->findChild<QLineEdit*>("filterEdit"), filter);
    QStringList times;
    for (const int minute : minutes)
        times << QLocale::c().toString(
            QDateTime::fromSecsSinceEpoch(Noon + minute * 60), "d MMM yyyy HH:mm");
    QCOMPARE(Rows(0), times);
    QCOMPARE(Status(), status);
}

void RunDialogsTest::historyEmpty_data()
{
    QTest::addColumn<QString>("there"); // what is where the history file would be
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing") << "nothing"
                             << "No posts are recorded yet.";
    QTest::newRow("not a database")
        << "text"
        << "The history file {file} cannot be read: file is not a database";
    QTest::newRow("a FIFO") << "fifo"
                            << "The history file {file} is not a regular file";
    QTest::newRow("no state folder")
        << "no folder"
        << "There is no history: XDG_STATE_HOME (state) is not an absolute path, and HOME is not "
           "set";
}

void RunDialogsTest::historyEmpty()
{
    QFETCH(QString, there);
    QFETCH(QString, status);
    const QString file = QString::fromStdString(HistoryFile());
    const QByteArray text(4096, 'x');
    QFile junk(file);
    if (there == "text" || there == "fifo")
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    if (there == "text")
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write(text) == text.size() && junk.flush());
    if (there == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    const QByteArray home = qgetenv("HOME");
    if (there == "no folder") {
        qputenv("XDG_STATE_HOME", "state");
        qunsetenv("HOME");
    }
    Add(UrlB, {}, "xml-rpc");
    m_targetView->selectRow(0);
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    qputenv("HOME", home);
    m_history = m_dlg->findChild<CHistoryDlg*>();
    QTRY_COMPARE(Status(), status.replace("{file}", file));
    QCOMPARE(Rows(0), QStringList());
    QVERIFY(!m_history->findChild<QPushButton*>("forgetButton")->isEnabled());
    // Read only: nothing made, moved aside or started afresh.
    QCOMPARE(QFileInfo::exists(m_dir->filePath("state")), there == "text" || there == "fifo");
    QCOMPARE(QFileInfo(file).size(), there == "text" ? text.size() : 0);
}

void RunDialogsTest::SelectHistoryRow(int row)
{
    auto* table = m_history->findChild<QTableView*>("historyTable");
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
}

void RunDialogsTest::historyDetailsFollowTheSelection_data()
{
    QTest::addColumn<int>("row"); // clicked in the History list
    QTest::addColumn<QStringList>("details"); // time, status, target, kind, changes, run, count
    QTest::addColumn<bool>("wholeMessage"); // the long message shows whole, or none

    QTest::newRow("a failure, its long message whole")
        << 0
        << QStringList{"8 Dec 2026 15:02", "Failed · 503 Service Unavailable · 2.01 s", UrlB,
               "xml-rpc", "", "Run 3 · posts: 1", "1"}
        << true;
    QTest::newRow("a baseline, its source and its run's size")
        << 2
        << QStringList{"8 Dec 2026 14:22", "Baseline recorded", LoggedA, "json",
               "https://a.example/map.xml", "Run 2 · posts: 3", "40"}
        << false;
}

void RunDialogsTest::historyDetailsFollowTheSelection()
{
    QFETCH(int, row);
    QFETCH(QStringList, details);
    QFETCH(bool, wholeMessage);
    const std::vector<CPostLogEntry> log = LogInRuns();
    WriteLog(log);
    QVERIFY(OpenHistory());
    const auto values = {"timeValueLabel", "statusValueLabel", "targetValueLabel", "kindValueLabel",
        "changesValueLabel", "runValueLabel", "addressesValueLabel"};
    for (const char* value : values)
        QCOMPARE(Detail(value), QString());
    SelectHistoryRow(row);
    QStringList shown;
    for (const char* value : values)
        shown << Detail(value);
    QCOMPARE(shown, details);
    const auto* message = m_history->findChild<QPlainTextEdit*>("messageText");
    QCOMPARE(message->toPlainText(),
        wholeMessage ? QString::fromStdString(log[1].m_strServiceMessage) : QString());

    // Only this run lists the run alone, the post still selected; pressed again, every run.
    auto* only = m_history->findChild<QPushButton*>("runButton");
    QTest::mouseClick(only, Qt::LeftButton);
    const int runSize = details[5].section(": ", 1).toInt();
    QCOMPARE(Status(), QStringLiteral("Posts: %1 of 6").arg(runSize));
    QCOMPARE(Rows(0).size(), runSize);
    QCOMPARE(Detail("timeValueLabel"), details[0]);
    QTest::mouseClick(only, Qt::LeftButton);
    QCOMPARE(Status(), QStringLiteral("Posts: 6"));
    QCOMPARE(Detail("timeValueLabel"), details[0]);
    // A filter that hides the post leaves the details empty.
    QTest::keyClicks(m_history->findChild<QLineEdit*>("filterEdit"), "nowhere");
    QCOMPARE(Detail("targetValueLabel"), QString());
}

void RunDialogsTest::historyExport_data()
{
    QTest::addColumn<int>("selected"); // the row selected in the main window, or -1
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("runOnly"); // of the newest post
    QTest::addColumn<QString>("to"); // where: a new file, or what is in the way
    QTest::addColumn<QList<int>>("written"); // indices into the log, as the file has them

    // The selected target's posts, listed first, go by time like the others.
    QTest::newRow("every post, oldest first")
        << 1 << "" << false << "file" << QList<int>{2, 5, 0, 4, 3, 1};
    QTest::newRow("the filtered ones") << -1 << "b.example" << false << "file" << QList<int>{2, 1};
    QTest::newRow("one run") << -1 << "" << true << "file" << QList<int>{1};
    QTest::newRow("over an older export") << -1 << "said:" << false << "old file" << QList<int>{1};
    QTest::newRow("a folder in the way") << -1 << "" << false << "folder" << QList<int>{};
    QTest::newRow("no such folder") << -1 << "" << false << "no folder" << QList<int>{};
}

// Export writes what the list shows as the command line writes the log, whole or not at all.
void RunDialogsTest::historyExport()
{
    QFETCH(int, selected);
    QFETCH(QString, filter);
    QFETCH(bool, runOnly);
    QFETCH(QString, to);
    QFETCH(QList<int>, written);
    const std::vector<CPostLogEntry> log = LogInRuns();
    WriteLog(log);
    QVERIFY(OpenHistory(selected));
    QTest::keyClicks(m_history->findChild<QLineEdit*>("filterEdit"), filter);
    if (runOnly) {
        SelectHistoryRow(0);
        QTest::mouseClick(m_history->findChild<QPushButton*>("runButton"), Qt::LeftButton);
    }
    QTemporaryDir out;
    const QString path = out.filePath(to == "no folder" ? "missing/history.csv" : "history.csv");
    const QByteArray old = "time,run\r\n";
    if (to == "folder")
        QVERIFY(QDir(out.path()).mkdir("history.csv"));
    if (to == "old file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    QString suggested;
    CFileDialog::SetTestHook([&](const QString& offered) {
        suggested = offered;
        return path;
    });
    QStringList warnings;
    CMessageBox::SetTestHook([&](const CMessageBox::CMessage& m) { warnings << m.m_strText; });
    QTest::mouseClick(m_history->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("quillpost-history.csv"));
    const QStringList left = QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (to == "folder" || to == "no folder") {
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith("The history was not exported to " + path + ": "),
            qPrintable(warnings[0]));
        // Nothing half written beside it.
        QCOMPARE(left, to == "folder" ? QStringList{"history.csv"} : QStringList());
        QVERIFY(!QFileInfo(path).isFile());
        return;
    }
    QCOMPARE(warnings, QStringList());
    QCOMPARE(left, QStringList{"history.csv"});
    std::string expected = FieldsOf(CPostLogEntry()).CsvHeader();
    for (const int i : written)
        expected += FieldsOf(log[static_cast<std::size_t>(i)]).CsvLine();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().toStdString(), expected);
}

void RunDialogsTest::historyOfAPage_data()
{
    QTest::addColumn<QString>("page"); // typed in the Page field
    QTest::addColumn<bool>("found"); // every step of PageSteps listed, or none
    QTest::addColumn<QString>("status");

    QTest::newRow("as logged") << Page << true << "Posts: 6";
    QTest::newRow("host in capitals") << "https://WWW.Example.COM/new-post" << true << "Posts: 6";
    QTest::newRow("default port") << "https://www.example.com:443/new-post" << true << "Posts: 6";
    QTest::newRow("fragment") << "https://www.example.com/new-post#comments" << true << "Posts: 6";
    QTest::newRow("never logged") << "https://www.example.com/new" << false << "Never sent";
    QTest::newRow("no address") << "www.example.com/new-post" << false
                                << "Not a page's whole http or https address";
}

// A page typed (a read for each key) lists every time it is in the log, newest first, with
// what became of it, and Export writes them; the details list the selected post's addresses;
// an empty field lists the log again.
void RunDialogsTest::historyOfAPage()
{
    QFETCH(QString, page);
    QFETCH(bool, found);
    QFETCH(QString, status);
    WriteLog(PageLog());
    QVERIFY(OpenHistory());
    auto* field = m_history->findChild<QLineEdit*>("pageEdit");
    QTest::keyClicks(field, page);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), status, 30000);
    if (!found) {
        QCOMPARE(Rows(0), QStringList());
    } else {
        QCOMPARE(Rows(1),
            QStringList({"left out · noindex", "sent · Succeeded", "removed · Succeeded",
                "sent · Failed", "sent · Succeeded", "baseline"}));
        QCOMPARE(Rows(2),
            QStringList({"http://c.example/ping", "http://a.example/ping", "http://a.example/ping",
                "http://b.example/ping", "http://a.example/ping", "http://c.example/ping"}));
        SelectHistoryRow(0);
        QTRY_COMPARE(m_history->findChild<QPlainTextEdit*>("addressesText")->toPlainText(),
            QStringLiteral("%1 · left out · noindex\nhttps://www.example.com/other · sent")
                .arg(Page));
        // Export writes them as --history --page does.
        QTemporaryDir out;
        CFileDialog::SetTestHook([&out](const QString&) { return out.filePath("page.csv"); });
        QTest::mouseClick(m_history->findChild<QPushButton*>("exportButton"), Qt::LeftButton);
        std::string expected = FieldsOf(CPageEvent()).CsvHeader();
        const std::vector<CPostLogEntry> log = PageLog();
        for (auto entry = log.rbegin(); entry != log.rend(); ++entry)
            expected += FieldsOf(CPageEvent{*entry, entry->m_addressLog[0]}).CsvLine();
        QFile file(out.filePath("page.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), expected);
    }
    // Its clear button, named for screen readers.
    auto* clear = field->findChild<QToolButton*>();
    QVERIFY(clear);
    QCOMPARE(clear->accessibleName(), QStringLiteral("Clear the page"));
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    QCOMPARE(Status(), QStringLiteral("Posts: 6"));
    QCOMPARE(Rows(1).filter(" · "), QStringList());
}

void RunDialogsTest::forgetMakesTheNextRunAFirstRun()
{
    WriteLog(Log);
    const std::vector<CSourceEntry> source = {{"https://a.example/", 1700000000}};
    const CPostHistory::CTarget a{UrlA, "json", ""};
    const CPostHistory::CTarget b{UrlB, "xml-rpc", ""};
    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY(history.Open(HistoryFile(), CPostHistory::Time(), movedTo, error)
        && history.RecordBaseline(a, source, CPostHistory::Time(), error)
        && history.RecordBaseline(b, source, CPostHistory::Time(), error));
    history.Close();

    QVERIFY(OpenHistory(1));
    QTest::mouseClick(m_history->findChild<QPushButton*>("forgetButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Status(),
        QStringLiteral("Posts: 6\n%1 is forgotten: its next run is a first run again.")
            .arg(LoggedA),
        30000);
    CPostHistory::CChangeSet changes;
    QVERIFY(history.Open(HistoryFile(), CPostHistory::Time(), movedTo, error));
    QVERIFY(history.Changes(a, source, changes, error) && changes.m_bFirstRun);
    QVERIFY(history.Changes(b, source, changes, error) && !changes.m_bFirstRun);
    QCOMPARE(Rows(0).size(), 6); // the post log stays
}

// Windows closed while the log is still being read go at once; nothing of the read reaches
// them.
// Run > Preview... works out what Submit All would post, body and all, and posts nothing: the
// addresses are never reached.
void RunDialogsTest::previewShowsWhatWouldGo()
{
    Add("http://ping.invalid/rpc", {"url=http://www.site.test/"}, "form");
    Add("ftp://ping.invalid/", {}, "form");
    m_dlg->findChild<QAction*>("previewAction")->trigger();
    auto* preview = m_dlg->findChild<CPreviewDlg*>();
    QVERIFY(preview);
    const QAbstractItemModel* model = preview->findChild<QTableView*>("previewList")->model();
    const auto result = [model](int row) {
        return model->index(row, CTargetList::ResultColumn).data().toString();
    };
    QTRY_COMPARE(result(0), QStringLiteral("Would post"));
    QVERIFY(result(1).startsWith("Not posted · "));
    // On sight: the first row's request, and its address whole on one line, the Result
    // taking the rest of the list.
    auto* list = preview->findChild<QTableView*>("previewList");
    QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{model->index(0, 0)});
    QCOMPARE(preview->findChild<QPlainTextEdit*>("previewBody")->toPlainText(),
        QStringLiteral("url=http%3A%2F%2Fwww.site.test%2F"));
    const QAbstractItemView* cells = list;
    QVERIFY(!list->wordWrap());
    QCOMPARE(list->columnWidth(CTargetList::UrlColumn),
        cells->sizeHintForColumn(CTargetList::UrlColumn));
    QCOMPARE(list->horizontalHeader()->length(), list->viewport()->width());
    QVERIFY(list->columnWidth(CTargetList::ResultColumn) > list->viewport()->width() / 3);
    preview->findChild<QTableView*>("previewList")->selectRow(0);
    QCOMPARE(preview->findChild<QPlainTextEdit*>("previewBody")->toPlainText(),
        QStringLiteral("url=http%3A%2F%2Fwww.site.test%2F"));
    // A form names no addresses of a site to list.
    QCOMPARE(preview->findChild<QPlainTextEdit*>("previewAddresses")->toPlainText(), QString());
    QCOMPARE(m_targets->Result(0), nullptr);
    preview->close();
}

void RunDialogsTest::closingWhileReading()
{
    std::vector<CPostLogEntry> log;
    for (std::size_t i = 0; i < 20000; ++i)
        log.push_back(Log[i % Log.size()]);
    WriteLog(log);
    for (int i = 0; i < 3; ++i) {
        m_dlg->findChild<QAction*>("historyAction")->trigger();
        m_history = m_dlg->findChild<CHistoryDlg*>();
        m_history->close();
        QTRY_VERIFY(m_history.isNull());
    }
    QVERIFY(OpenHistory());
    QCOMPARE(Status(), QStringLiteral("Posts: 20,000"));
}

void RunDialogsTest::namedAndReachable_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("time"); // the newest post's, as the language writes it
    QTest::newRow("English") << "C"
                             << "8 Dec 2026 15:02";
    QTest::newRow("German") << "de_DE"
                            << "8. Dez. 2026 15:02";
}

// Every control has a name, mnemonics differ, and a label's reaches its field, in either
// language.
void RunDialogsTest::namedAndReachable()
{
    QFETCH(QString, language);
    QFETCH(QString, time);
    QCOMPARE(InstallTranslations(QLocale(language)).isEmpty(), language == "C");
    Open();
    WriteLog(Log);
    Add(IndexNow, Site);
    ClickRow(2);
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    m_history = m_dlg->findChild<CHistoryDlg*>();
    QTRY_COMPARE(Rows(0).value(0), time);
    // Every column in sight at the opening size, whatever the language's headings.
    const auto* table = m_history->findChild<QTableView*>("historyTable");
    const QHeaderView* header = table->horizontalHeader();
    QTRY_VERIFY(header->sectionViewportPosition(CHistoryModel::AddressesColumn)
            + header->sectionSize(CHistoryModel::AddressesColumn)
        <= table->viewport()->width());
    // The short columns whole, the URL beside them.
    const QAbstractItemView* cells = table;
    for (const int column :
        {CHistoryModel::TimeColumn, CHistoryModel::OutcomeColumn, CHistoryModel::StatusColumn})
        QVERIFY2(header->sectionSize(column) >= cells->sizeHintForColumn(column),
            qPrintable(table->model()->headerData(column, Qt::Horizontal).toString()));
    QVERIFY(header->sectionSize(CHistoryModel::UrlColumn)
        >= header->sectionSizeHint(CHistoryModel::UrlColumn));
    for (int which = 0; which < 3; ++which) {
        QDialog* dialog = m_history;
        if (which == 1) {
            m_history->close();
            QVERIFY(OpenKeyDialog());
            dialog = m_keyDlg;
        } else if (which == 2) {
            m_keyDlg->close();
            m_dlg->findChild<QAction*>("setUpSiteAction")->trigger();
            dialog = m_dlg->findChild<CSetUpSiteDlg*>();
            QVERIFY(dialog);
        }
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QCOMPARE(NamingFaults(dialog).join("; "), QString());
        QCOMPARE(MnemonicFaults(dialog).join("; "), QString());
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy()) {
                QTest::keySequence(dialog, QKeySequence::mnemonic(label->text()));
                QCOMPARE(QApplication::focusWidget(), label->buddy());
            }
        }
    }
}

// Find reads the site; what the list holds is shown and not added twice, another IndexNow
// endpoint can be typed, and Add puts the checked targets in, the key dialog open on IndexNow.
void RunDialogsTest::setUpSiteAddsWhatIsChosen()
{
    CLocalServer site([](const CRecordedRequest& request) {
        const std::string origin = "http://" + request.Header("Host");
        if (request.m_requestLine.find(" /robots.txt ") != std::string::npos)
            return CScriptedReply::Status(200, "Sitemap: " + origin + "/map.xml\n");
        if (request.m_requestLine.find(" /map.xml ") != std::string::npos)
            return CScriptedReply::Status(
                200, "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"></urlset>");
        if (request.m_requestLine.find(" /feed ") != std::string::npos)
            return CScriptedReply::Status(200,
                "<feed xmlns=\"http://www.w3.org/2005/Atom\"><link rel=\"hub\" "
                "href=\"https://hub.example/\"/></feed>");
        return CScriptedReply::Status(200,
            "<html><head><title>Notes</title><link rel=\"alternate\" "
            "type=\"application/atom+xml\" href=\"/feed\"></head></html>",
            "Content-Type: text/html\r\n");
    });
    const std::string feed = site.Url("feed");
    Add("http://rpc.pingomatic.com/", {"name=Notes"}, "xml-rpc");
    m_targets->Record(0)->m_strChanges = feed;

    m_dlg->findChild<QAction*>("setUpSiteAction")->trigger();
    auto* setUp = m_dlg->findChild<CSetUpSiteDlg*>();
    QVERIFY(setUp && QTest::qWaitForWindowExposed(setUp));
    QTest::keyClicks(setUp->findChild<QLineEdit*>("siteEdit"), QString::fromStdString(site.Url()));
    QTest::mouseClick(setUp->findChild<QPushButton*>("findButton"), Qt::LeftButton);
    auto* found = setUp->findChild<QTreeWidget*>("foundList");
    QTRY_COMPARE(found->topLevelItemCount(), 4);
    QStringList rows;
    for (int row = 0; row < found->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = found->topLevelItem(row);
        rows << item->text(0) + (item->checkState(0) == Qt::Checked ? " [x]" : " [ ]");
    }
    QCOMPARE(rows,
        QStringList({"https://api.indexnow.org/indexnow [x]", "https://hub.example/ [x]",
            "http://rpc.pingomatic.com/ [ ]", "http://rpc.twingly.com/ [x]"}));
    QVERIFY(found->topLevelItem(2)->text(1).contains("in the list"));
    QVERIFY(!(found->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable));
    auto* endpoint = setUp->findChild<QLineEdit*>("indexNowEdit");
    endpoint->selectAll();
    QTest::keyClicks(endpoint, "https://search.example/indexnow");
    QCOMPARE(found->topLevelItem(0)->text(0), "https://search.example/indexnow");
    found->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(setUp->findChild<QPushButton*>("addButton"), Qt::LeftButton);

    QCOMPARE(m_targets->RowCount(), 3);
    QCOMPARE(m_targets->Record(1)->m_strUrl, "https://search.example/indexnow");
    QCOMPARE(m_targets->Record(1)->m_strChanges, site.Url());
    QCOMPARE(Params(m_targets->Record(2)),
        QStringList({"hub.mode=publish", "hub.url=" + QString::fromStdString(feed)}));
    QCOMPARE(m_targets->Record(2)->m_strChanges, feed);
    QCOMPARE(m_dlg->findChild<QTableView*>("targetList")
                 ->selectionModel()
                 ->selectedRows()
                 .value(0)
                 .row(),
        1);
    m_keyDlg = m_dlg->findChild<CIndexNowKeyDlg*>();
    QVERIFY(m_keyDlg && QTest::qWaitForWindowExposed(m_keyDlg));
    QCOMPARE(Field("keyEdit").toStdString(), m_targets->Record(1)->FirstValue("key").value());
}

int main(int argc, char** argv)
{
    // The times the window shows are local; the test's local time is Berlin's.
    qputenv("TZ", "Europe/Berlin");
    PrepareCurl();
    QApplication app(argc, argv);
    RunDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RunDialogsTest.moc"
