// Run > History... in the real window, over a history file written as the runs write it.
#include "app/HistoryDlg.h"
#include "app/QuillpostDlg.h"
#include "app/TargetListModel.h"
#include "core/BrowserLauncher.h"
#include "core/PostHistory.h"
#include "runs/Translations.h"
#include "tests/support/AccessibleChecks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

using Time = CPostHistory::Time;

class CountingLauncher : public CBrowserLauncher
{
public:
    void Navigate(const CPostRequest&) override { }
};

// 8 Dec 2026 13:02 UTC, which is 14:02 in Berlin, where the tests' clock is.
const Time Noon = Time(std::chrono::seconds(1796734920));

Time Minutes(int minutes)
{
    return Noon + std::chrono::minutes(minutes);
}

struct Logged
{
    Time time;
    const char* url;
    const char* body;
    const char* changes;
    const char* outcome;
    long status;
    const char* reason;
    const char* message;
    std::int64_t addresses;
};

CPostLogEntry EntryOf(const Logged& logged)
{
    CPostLogEntry entry;
    entry.m_time = logged.time;
    entry.m_run = 1;
    entry.m_strUrl = logged.url;
    entry.m_strBody = logged.body;
    entry.m_strChanges = logged.changes;
    entry.m_strOutcome = logged.outcome;
    entry.m_bSuccess = std::string(logged.outcome) == PostOutcome::Succeeded;
    entry.m_status = logged.status;
    entry.m_strReason = logged.reason;
    entry.m_strServiceMessage = logged.message;
    entry.m_addresses = logged.addresses;
    return entry;
}

// The password of A's address is masked in the log, as the runs log it.
const char* const UrlA = "https://me:secret@a.example/indexnow";
const char* const LoggedA = "https://me:***@a.example/indexnow";
const char* const UrlB = "http://b.example/rpc";

// Logged in no particular order; the log reads them by time.
const std::vector<Logged> Log = {
    {Minutes(0), LoggedA, "json", "", PostOutcome::Succeeded, 200, "OK", "Thanks", 1234},
    {Minutes(60), UrlB, "xml-rpc", "", PostOutcome::Failed, 503, "Service Unavailable",
        "Queued for later", 1},
    {Minutes(-1440), UrlB, "xml-rpc", "", PostOutcome::Failed, 0, "Connection refused", "", 1},
    {Minutes(30), LoggedA, "form", "", PostOutcome::Succeeded, 200, "OK", "", 1},
    {Minutes(20), LoggedA, "json", "https://a.example/sitemap.xml", PostOutcome::Baseline, 0, "",
        "", 40},
    {Minutes(-10), LoggedA, "json", "", PostOutcome::NotPosted, 0, "IndexNow needs a “key”", "", 0},
};

} // namespace

class HistoryDlgTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsNewestFirst();
    void selectedTargetFirst();
    void filter_data();
    void filter();
    void noRecordYet();
    void unreadableRecord_data();
    void unreadableRecord();
    void noStateFolder();
    void forgetMakesTheNextRunAFirstRun();
    void closingWhileReading();
    void controlsAreNamedAndReachable_data();
    void controlsAreNamedAndReachable();

private:
    std::string HistoryFile() const;
    void WriteLog(const std::vector<Logged>& log);
    void AddTarget(const char* url, const char* kind);
    // Opens History over the selected row, and waits until it has read the log.
    CHistoryDlg* OpenHistory();
    QStringList Rows(int column) const;
    QString Status() const;
    QLineEdit* FilterEdit() const { return m_history->findChild<QLineEdit*>("filterEdit"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    CountingLauncher m_browser;
    std::unique_ptr<CQuillpostDlg> m_dlg;
    QTableView* m_targetView = nullptr;
    CTargetListModel* m_targets = nullptr;
    QPointer<CHistoryDlg> m_history;
};

void HistoryDlgTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir->filePath("state")));
    m_dlg = std::make_unique<CQuillpostDlg>(m_dir->path(), nullptr, &m_browser);
    m_dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    m_targetView = m_dlg->findChild<QTableView*>("targetList");
    m_targets = qobject_cast<CTargetListModel*>(m_targetView->model());
    QVERIFY(m_targets);
}

void HistoryDlgTest::cleanup()
{
    m_dlg.reset();
    m_dir.reset();
    InstallTranslations(QLocale::c());
}

std::string HistoryDlgTest::HistoryFile() const
{
    return m_dir->filePath("state/Quillpost/history.sqlite").toStdString();
}

void HistoryDlgTest::WriteLog(const std::vector<Logged>& log)
{
    std::vector<CPostLogEntry> entries;
    for (const Logged& logged : log)
        entries.push_back(EntryOf(logged));
    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY2(history.Open(HistoryFile(), Noon, movedTo, error) && history.Log(entries, error),
        error.English().c_str());
}

void HistoryDlgTest::AddTarget(const char* url, const char* kind)
{
    auto record = std::make_shared<CSubmitHost>();
    record->m_strUrl = url;
    record->m_strBodyKind = kind;
    m_targets->AppendRow(std::move(record));
}

CHistoryDlg* HistoryDlgTest::OpenHistory()
{
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    // The newest: one opened before may not be gone yet.
    const QList<CHistoryDlg*> open = m_dlg->findChildren<CHistoryDlg*>();
    m_history = open.isEmpty() ? nullptr : open.last();
    // Read off the window's thread: nothing shows before the read comes back.
    const QString reading = QStringLiteral("Reading the history…");
    if (!m_history || Status() != reading
        || m_history->findChild<QTableView*>("historyTable")->model()->rowCount() != 0
        || !QTest::qWaitForWindowExposed(m_history)
        || !QTest::qWaitFor([this, &reading] { return Status() != reading; }, 30000))
        return nullptr;
    return m_history;
}

QStringList HistoryDlgTest::Rows(int column) const
{
    const QAbstractItemModel* model = m_history->findChild<QTableView*>("historyTable")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, column).data().toString();
    return rows;
}

QString HistoryDlgTest::Status() const
{
    return m_history->findChild<QLabel*>("historyStatusLabel")->text();
}

void HistoryDlgTest::listsNewestFirst()
{
    WriteLog(Log);
    QVERIFY(OpenHistory());
    const auto* model = m_history->findChild<QTableView*>("historyTable")->model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(
        headers, QStringList({"Time", "Outcome", "URL", "Status", "Service Message", "Addresses"}));
    // Local time, in the program's language.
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
    QCOMPARE(Rows(4), QStringList({"Queued for later", "", "", "Thanks", "", ""}));
    QCOMPARE(Rows(5), QStringList({"1", "1", "40", "1,234", "0", "1"}));
    QCOMPARE(Status(), QStringLiteral("Posts: 6"));
    // Without a selected target, there is nothing to forget.
    QVERIFY(!m_history->findChild<QPushButton*>("forgetButton")->isEnabled());
}

void HistoryDlgTest::selectedTargetFirst()
{
    WriteLog(Log);
    AddTarget(UrlB, "xml-rpc");
    AddTarget(UrlA, "json");
    m_targetView->selectRow(1);
    QVERIFY(OpenHistory());
    // A's JSON entries without changes, newest first; then the rest, newest first. The same
    // address posted as a form, or posting a sitemap's changes, is another target.
    QCOMPARE(Rows(0),
        QStringList({"8 Dec 2026 14:02", "8 Dec 2026 13:52", "8 Dec 2026 15:02", "8 Dec 2026 14:32",
            "8 Dec 2026 14:22", "7 Dec 2026 14:02"}));
    const auto* model = m_history->findChild<QTableView*>("historyTable")->model();
    QVERIFY(model->index(1, 2).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->index(2, 2).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(m_history->findChild<QPushButton*>("forgetButton")->isEnabled());

    // Opened again for another row, it lists for that one.
    m_targetView->selectRow(0);
    QPointer<CHistoryDlg> first = m_history;
    QVERIFY(OpenHistory());
    QTRY_VERIFY(first.isNull());
    QCOMPARE(Rows(0).mid(0, 2), QStringList({"8 Dec 2026 15:02", "7 Dec 2026 14:02"}));
}

void HistoryDlgTest::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QString>("status");

    QTest::newRow("URL, in another case")
        << "B.EXAMPLE" << QStringList({"8 Dec 2026 15:02", "7 Dec 2026 14:02"}) << "Posts: 2 of 6";
    QTest::newRow("outcome as shown")
        << "recorded" << QStringList({"8 Dec 2026 14:22"}) << "Posts: 1 of 6";
    QTest::newRow("service message")
        << "queued" << QStringList({"8 Dec 2026 15:02"}) << "Posts: 1 of 6";
    QTest::newRow("none") << "zzz" << QStringList() << "Posts: 0 of 6";
}

void HistoryDlgTest::filter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, times);
    QFETCH(QString, status);
    WriteLog(Log);
    QVERIFY(OpenHistory());
    QTest::keyClicks(FilterEdit(), text);
    QCOMPARE(Rows(0), times);
    QCOMPARE(Status(), status);
    FilterEdit()->clear();
    QCOMPARE(Rows(0).size(), 6);
    QCOMPARE(Status(), QStringLiteral("Posts: 6"));
}

void HistoryDlgTest::noRecordYet()
{
    AddTarget(UrlB, "xml-rpc");
    m_targetView->selectRow(0);
    QVERIFY(OpenHistory());
    QCOMPARE(Rows(0), QStringList());
    QCOMPARE(Status(), QStringLiteral("No posts are recorded yet."));
    QVERIFY(!m_history->findChild<QPushButton*>("forgetButton")->isEnabled());
    // Read only: not even the folder is made.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("state")));
}

void HistoryDlgTest::unreadableRecord_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("not a database") << "text"
                                    << "cannot be read: file is not a database";
    QTest::newRow("a FIFO") << "fifo"
                            << "is not a regular file";
}

void HistoryDlgTest::unreadableRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    const QString path = QString::fromStdString(HistoryFile());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray text(4096, 'x');
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    AddTarget(UrlB, "xml-rpc");
    m_targetView->selectRow(0);
    QVERIFY(OpenHistory());
    QCOMPARE(Status(), "The history file " + path + " " + status);
    QCOMPARE(Rows(0), QStringList());
    QVERIFY(!m_history->findChild<QPushButton*>("forgetButton")->isEnabled());
    // Left as it was found, not moved aside or started afresh.
    if (kind == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }
}

void HistoryDlgTest::noStateFolder()
{
    const QByteArray home = qgetenv("HOME");
    qputenv("XDG_STATE_HOME", "state");
    qunsetenv("HOME");
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    qputenv("HOME", home);
    m_history = m_dlg->findChild<CHistoryDlg*>();
    QVERIFY(m_history);
    QCOMPARE(Status(),
        QStringLiteral(
            "There is no history: XDG_STATE_HOME (state) is not an absolute path, and HOME is not "
            "set"));
    QCOMPARE(Rows(0), QStringList());
}

void HistoryDlgTest::forgetMakesTheNextRunAFirstRun()
{
    WriteLog(Log);
    const std::vector<CSourceEntry> source = {{"https://a.example/", 1700000000}};
    const CPostHistory::Target a{UrlA, "json", ""};
    const CPostHistory::Target b{UrlB, "xml-rpc", ""};
    {
        CPostHistory history;
        std::string movedTo;
        CText error;
        QVERIFY(history.Open(HistoryFile(), Noon, movedTo, error));
        QVERIFY(history.RecordBaseline(a, source, Noon, error));
        QVERIFY(history.RecordBaseline(b, source, Noon, error));
    }
    AddTarget(UrlB, "xml-rpc");
    AddTarget(UrlA, "json");
    m_targetView->selectRow(1);
    QVERIFY(OpenHistory());
    QTest::mouseClick(m_history->findChild<QPushButton*>("forgetButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(Status(),
        QStringLiteral("Posts: 6\n%1 is forgotten: its next run is a first run again.")
            .arg(LoggedA),
        30000);

    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY(history.Open(HistoryFile(), Noon, movedTo, error));
    CPostHistory::ChangeSet changes;
    QVERIFY(history.Changes(a, source, changes, error));
    QVERIFY(changes.m_bFirstRun);
    QVERIFY(history.Changes(b, source, changes, error));
    QVERIFY(!changes.m_bFirstRun);
    QVERIFY(changes.m_changed.empty());
    // The post log stays.
    QCOMPARE(Rows(0).size(), 6);
}

// The window goes while the log is still being read, and nothing of the read reaches it.
void HistoryDlgTest::closingWhileReading()
{
    std::vector<Logged> log;
    for (int i = 0; i < 20000; ++i)
        log.push_back(Log[static_cast<std::size_t>(i) % Log.size()]);
    WriteLog(log);
    for (int i = 0; i < 3; ++i) {
        m_dlg->findChild<QAction*>("historyAction")->trigger();
        m_history = m_dlg->findChild<CHistoryDlg*>();
        QVERIFY(m_history);
        m_history->close();
        QTRY_VERIFY(m_history.isNull());
    }
    QVERIFY(OpenHistory());
    QCOMPARE(Status(), QStringLiteral("Posts: 20,000"));
}

void HistoryDlgTest::controlsAreNamedAndReachable_data()
{
    QTest::addColumn<QString>("language");
    // The newest post's time, as the row's language writes it.
    QTest::addColumn<QString>("newest");
    QTest::newRow("English") << "C"
                             << "8 Dec 2026 15:02";
    QTest::newRow("German") << "de_DE"
                            << "8. Dez. 2026 15:02";
}

void HistoryDlgTest::controlsAreNamedAndReachable()
{
    QFETCH(QString, language);
    QFETCH(QString, newest);
    QCOMPARE(InstallTranslations(QLocale(language)).isEmpty(), language == "C");
    WriteLog(Log);
    m_dlg->findChild<QAction*>("historyAction")->trigger();
    m_history = m_dlg->findChild<CHistoryDlg*>();
    QVERIFY(m_history);
    // A window of its own beside the main window, which its keys reach once it is active.
    QTRY_COMPARE(QApplication::activeWindow(), m_history.data());
    QCOMPARE(NamingFaults(m_history).join("; "), QString());
    QCOMPARE(MnemonicFaults(m_history).join("; "), QString());
    QTest::keySequence(
        m_history, QKeySequence::mnemonic(m_history->findChild<QLabel*>("filterLabel")->text()));
    QCOMPARE(QApplication::focusWidget(), FilterEdit());
    QTRY_COMPARE(Rows(0).value(0), newest);
}

int main(int argc, char** argv)
{
    // The times the window shows are local; the test's local time is Berlin's.
    qputenv("TZ", "Europe/Berlin");
    QApplication app(argc, argv);
    HistoryDlgTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HistoryDlgTest.moc"
