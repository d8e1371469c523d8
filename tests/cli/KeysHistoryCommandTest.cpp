// quillpost --check-keys, --history, --discover and --add-site, run as the real command-line
// program: key files and sites served by a local server, and a post log written as the runs
// write it, read back by real JSON and CSV readers.
#include "core/history/PostHistory.h"
#include "core/history/PostLogEntry.h"
#include "core/system/ListLock.h"
#include "core/target/PostParam.h"
#include "core/target/SubmitHost.h"
#include "data/DataFile.h"
#include "tests/support/CsvReader.h"
#include "tests/support/LocalServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString Program = QStringLiteral(QUILLPOST_CLI_PATH);
// The same, waiting only a second for another run of its list.
const QString ShortWaitProgram = QStringLiteral(QUILLPOST_SHORT_WAIT_PATH);
const std::string Key = "0123456789abcdef";

const std::vector<std::string> KeyFields = {"key_file", "ok", "reason", "targets"};
const std::vector<std::string> LogFields = {"time", "run", "url", "body", "changes", "outcome",
    "success", "status", "reason", "service_message", "seconds", "addresses"};
const std::string Page = "https://www.example.com/new-post";
// Page at c's baseline, sent by a and b, removed and sent again by a, then left out by c,
// newest first: run, fate, target, reason.
const QStringList PageSteps
    = {"6 left_out c noindex", "5 sent a", "4 removed a", "3 sent b", "2 sent a", "1 baseline c"};

struct Finished
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

std::vector<nlohmann::ordered_json> JsonLines(const QByteArray& out)
{
    std::vector<nlohmann::ordered_json> lines;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.isEmpty())
            lines.push_back(nlohmann::ordered_json::parse(line.toStdString()));
    }
    return lines;
}

std::vector<std::string> Keys(const nlohmann::ordered_json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

// What a key file's server answers, by the file asked for.
CScriptedReply KeyFileAnswer(const CRecordedRequest& request)
{
    if (request.m_requestLine.find(" /exact.txt ") != std::string::npos)
        return CScriptedReply::Status(200, Key + "\n", "Content-Type: text/plain\r\n");
    if (request.m_requestLine.find(" /other.txt ") != std::string::npos)
        return CScriptedReply::Status(200, "fedcba9876543210", "Content-Type: text/plain\r\n");
    // The page the targets announce, served as a site serves it.
    if (request.m_requestLine.find(" /page ") != std::string::npos)
        return CScriptedReply::Status(200, "<html></html>", "Content-Type: text/html\r\n");
    return CScriptedReply::Status(404);
}

using Time = std::chrono::system_clock::time_point;

// A site that names its sitemaps in robots.txt, and a feed in its head whose hub is given.
CScriptedReply SiteAnswer(const CRecordedRequest& request)
{
    const std::string origin = "http://" + request.Header("Host");
    if (request.m_requestLine.find(" /robots.txt ") != std::string::npos)
        return CScriptedReply::Status(200, "Sitemap: " + origin + "/map.xml\n");
    if (request.m_requestLine.find(" /map.xml ") != std::string::npos)
        return CScriptedReply::Status(200,
            "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"></urlset>",
            "Content-Type: application/xml\r\n");
    if (request.m_requestLine.find(" /feed.xml ") != std::string::npos)
        return CScriptedReply::Status(200,
            "<feed xmlns=\"http://www.w3.org/2005/Atom\"><link rel=\"hub\" "
            "href=\"https://hub.example/\"/></feed>",
            "Content-Type: application/atom+xml\r\n");
    return CScriptedReply::Status(200,
        "<html><head><title>Notes</title><link rel=\"alternate\" "
        "type=\"application/atom+xml\" href=\"/feed.xml\"></head></html>",
        "Content-Type: text/html\r\n");
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class KeysHistoryCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void checkKeys_data();
    void checkKeys();
    void sharedKeyFileFetchedOnce_data();
    void sharedKeyFileFetchedOnce();
    void checkKeysUnusableList();
    void noPasswordShown_data();
    void noPasswordShown();
    void dryRunListsEveryAddress();

    void historyReadsBackInJsonAndCsv();
    void historySince_data();
    void historySince();
    void historyWithoutRecord_data();
    void historyWithoutRecord();
    void historyUnreadableLeftAlone();
    void historyOfPage_data();
    void historyOfPage();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void discover_data();
    void discover();
    void addSiteTwice();
    void addSiteLeavesTheList_data();
    void addSiteLeavesTheList();

private:
    // An IndexNow target on the local server whose key file is at keyFile.
    std::shared_ptr<CSubmitHost> Target(const std::string& name, const std::string& keyFile) const;
    QString List(const TargetRecords& records);
    std::string HistoryPath() const;
    // Entries at now minus each age, with the message given to the first.
    void WriteLog(Time now, const std::vector<std::chrono::minutes>& ages);
    // The steps PageSteps lists, ten minutes apart, with another page in every entry.
    void WritePageLog(Time now);
    Finished Run(const QStringList& arguments, const QString& program = Program,
        const std::function<void()>& inChild = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CLocalServer> m_server;
};

void KeysHistoryCommandTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<CLocalServer>(&KeyFileAnswer);
}

void KeysHistoryCommandTest::cleanup()
{
    m_server.reset();
    m_dir.reset();
}

std::shared_ptr<CSubmitHost> KeysHistoryCommandTest::Target(
    const std::string& name, const std::string& keyFile) const
{
    auto record = std::make_shared<CSubmitHost>();
    // A password in the target's URL, which no output may show.
    record->m_strUrl = "http://user:secret@127.0.0.1:" + std::to_string(m_server->Port()) + "/"
        + name + "/indexnow";
    record->m_strBodyKind = "json";
    record->AddParam(CPostParam("host", "127.0.0.1"));
    record->AddParam(CPostParam("key", Key));
    record->AddParam(CPostParam("keyLocation", keyFile));
    record->AddParam(
        CPostParam("urlList[]", "http://127.0.0.1:" + std::to_string(m_server->Port()) + "/page"));
    return record;
}

QString KeysHistoryCommandTest::List(const TargetRecords& records)
{
    const QString path = m_dir->filePath(QStringLiteral("list.xml"));
    const CDataFileOutcome saved = CDataFile().Save(QFile::encodeName(path).toStdString(), records);
    if (!saved.m_bOk)
        qWarning("list not saved: %s", saved.m_strReason.c_str());
    return path;
}

std::string KeysHistoryCommandTest::HistoryPath() const
{
    return CPostHistory::FileIn(m_dir->filePath(QStringLiteral("state/Quillpost")).toStdString());
}

void KeysHistoryCommandTest::WriteLog(Time now, const std::vector<std::chrono::minutes>& ages)
{
    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY2(history.Open(HistoryPath(), now, movedTo, error), error.English().c_str());
    std::vector<CPostLogEntry> entries;
    for (std::size_t i = 0; i < ages.size(); ++i) {
        CPostLogEntry entry;
        entry.m_time = now - ages[i];
        entry.m_run = static_cast<std::int64_t>(i + 1);
        entry.m_strUrl = "http://user:***@a.example/ping" + std::to_string(i);
        entry.m_strBody = "form";
        entry.m_outcome = i == 0 ? PostOutcome::Failed : PostOutcome::Succeeded;
        entry.m_status = i == 0 ? 500 : 200;
        entry.m_strReason = i == 0 ? "Internal Server Error" : "OK";
        entry.m_seconds = 0.25;
        entry.m_addresses = 3;
        entries.push_back(entry);
    }
    if (!entries.empty()) {
        // What a service may answer: a formula, quotes, lines, bytes that are no UTF-8, and
        // more than is kept.
        entries[0].m_strServiceMessage
            = "=HYPERLINK(\"x\"),\r\nline two\xff\xfe \xc3" + std::string(300, 'm');
        entries[0].m_strChanges = "https://a.example/sitemap.xml";
    }
    QVERIFY2(history.Log(entries, error), error.English().c_str());
}

void KeysHistoryCommandTest::WritePageLog(Time now)
{
    CPostHistory history;
    std::string movedTo;
    CText error;
    QVERIFY2(history.Open(HistoryPath(), now, movedTo, error), error.English().c_str());
    std::vector<CPostLogEntry> entries;
    for (qsizetype i = PageSteps.size() - 1; i >= 0; --i) {
        const QStringList step = PageSteps[i].split(' ');
        CPostLogEntry entry;
        entry.m_time = now - std::chrono::minutes(10 * i);
        entry.m_run = step[0].toInt();
        entry.m_strUrl = "http://" + step[2].toStdString() + ".example/ping";
        entry.m_outcome = step[2] == "b" ? PostOutcome::Failed : PostOutcome::Succeeded;
        entry.m_status = step[2] == "b" ? 503 : 200;
        const AddressFate fate = *FateOf(step[1].toStdString());
        entry.m_addressLog = {{Page, fate, step.value(3).toStdString()},
            {"https://www.example.com/other", AddressFate::Sent, ""}};
        entries.push_back(entry);
    }
    QVERIFY2(history.Log(entries, error), error.English().c_str());
}

Finished KeysHistoryCommandTest::Run(
    const QStringList& arguments, const QString& program, const std::function<void()>& inChild)
{
    QProcess process;
    if (inChild)
        process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir->filePath(QStringLiteral("state")));
    environment.insert(
        QStringLiteral("XDG_RUNTIME_DIR"), m_dir->filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir->path());
    process.start(program, arguments);
    Finished finished;
    if (!process.waitForStarted() || !process.waitForFinished(120000)
        || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return finished;
    }
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

void KeysHistoryCommandTest::checkKeys_data()
{
    QTest::addColumn<QString>("file"); // the key file's name on the local server
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason"); // in the JSON output
    QTest::addColumn<int>("exitCode");
    // A parameter with another value, "name=value": one a run refuses, so nothing is fetched.
    QTest::addColumn<QString>("changed");

    QTest::newRow("holds the key") << "exact.txt" << true << "" << 0 << "";
    QTest::newRow("holds another key")
        << "other.txt" << false << "Key file URL holds something else: “fedcba9876543210”" << 1
        << "";
    QTest::newRow("not there") << "none.txt" << false << "Key file URL not found: 404 Not Found"
                               << 1 << "";
    QTest::newRow("off the target's host")
        << "http://key.example/k.txt" << false
        << "keyLocation http://key.example/k.txt is not on the host 127.0.0.1" << 1 << "";
    QTest::newRow("a key no run sends")
        << "exact.txt" << false << "The IndexNow key must be 8 to 128 letters, digits or hyphens"
        << 1 << "key=../../exact";
    QTest::newRow("an address off the host")
        << "exact.txt" << false << "http://other.example/page is not on the host 127.0.0.1" << 1
        << "urlList[]=http://other.example/page";
}

void KeysHistoryCommandTest::checkKeys()
{
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(int, exitCode);
    QFETCH(QString, changed);

    const std::string keyFile
        = file.startsWith("http") ? file.toStdString() : m_server->Url(file.toStdString());
    // A target that is no IndexNow target has no key file to check.
    auto form = std::make_shared<CSubmitHost>();
    form->m_strUrl = m_server->Url("form");
    const auto indexNow = Target("a", keyFile);
    if (const QStringList param = changed.split('='); param.size() == 2) {
        const std::string name = param[0].toStdString();
        indexNow->EditParam(CPostParam(name, indexNow->FirstValue(name).value_or("")),
            CPostParam(name, param[1].toStdString()));
    }
    const QString list = List({form, indexNow});
    const std::string target
        = "http://user:***@127.0.0.1:" + std::to_string(m_server->Port()) + "/a/indexnow";
    const std::string expected
        = QString(reason).replace("URL", QString::fromStdString(keyFile)).toStdString();

    const Finished json = Run({"--check-keys", list, "--format=json"});
    QCOMPARE(json.exitCode, exitCode);
    const auto lines = JsonLines(json.out);
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(Keys(lines[0]), KeyFields);
    QCOMPARE(lines[0]["key_file"].get<std::string>(), keyFile);
    QCOMPARE(lines[0]["ok"].get<bool>(), ok);
    QCOMPARE(lines[0]["reason"].get<std::string>(), expected);
    QVERIFY2(
        lines[0]["targets"] == nlohmann::ordered_json::array({target}), lines[0].dump().c_str());

    const Finished csv = Run({"--check-keys", list, "--format=csv"});
    QCOMPARE(csv.exitCode, exitCode);
    const auto rows = ReadCsv(csv.out.toStdString());
    QVERIFY2(rows, csv.out.constData());
    QCOMPARE(rows->size(), std::size_t(2));
    QCOMPARE(rows->at(0), KeyFields);
    QCOMPARE(
        rows->at(1), (std::vector<std::string>{keyFile, ok ? "true" : "false", expected, target}));

    const Finished text = Run({"--check-keys", list});
    QCOMPARE(text.exitCode, exitCode);
    QCOMPARE(text.out.count('\n'), 1);
    QVERIFY2(text.out.startsWith(ok ? "ok " : "failed "), text.out.constData());
    QVERIFY2(text.out.contains(keyFile.c_str()), text.out.constData());
    QVERIFY2(!text.out.contains("secret"), text.out.constData());
    QVERIFY(changed.isEmpty() || m_server->Requests().empty());
}

void KeysHistoryCommandTest::sharedKeyFileFetchedOnce_data()
{
    QTest::addColumn<QStringList>("files"); // each target's key file, in list order
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QList<int>>("targetsPerLine");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("two share one")
        << QStringList{"exact.txt", "exact.txt"} << 1 << QList<int>{2} << 0;
    QTest::newRow("shared and apart")
        << QStringList{"exact.txt", "none.txt", "exact.txt"} << 2 << QList<int>{2, 1} << 1;
    QTest::newRow("none to check") << QStringList() << 0 << QList<int>() << 0;
}

void KeysHistoryCommandTest::sharedKeyFileFetchedOnce()
{
    QFETCH(QStringList, files);
    QFETCH(int, fetches);
    QFETCH(QList<int>, targetsPerLine);
    QFETCH(int, exitCode);

    TargetRecords records;
    for (int i = 0; i < files.size(); ++i)
        records.push_back(Target("t" + std::to_string(i), m_server->Url(files[i].toStdString())));
    const Finished run = Run({"--format=json", "--check-keys", List(records)});
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(m_server->Requests().size(), std::size_t(fetches));
    const auto lines = JsonLines(run.out);
    QCOMPARE(int(lines.size()), targetsPerLine.size());
    for (int i = 0; i < targetsPerLine.size(); ++i)
        QCOMPARE(int(lines[std::size_t(i)]["targets"].size()), targetsPerLine[i]);
}

void KeysHistoryCommandTest::checkKeysUnusableList()
{
    const Finished run = Run({"--check-keys", m_dir->filePath("none.xml")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("none.xml was not loaded"), run.err.constData());
    QVERIFY(m_server->Requests().empty());
}

void KeysHistoryCommandTest::noPasswordShown_data()
{
    QTest::addColumn<QStringList>("arguments"); // LIST: the list's path
    QTest::addColumn<int>("secrets"); // times the password goes out: a dry run's whole body

    for (const QString format : {"text", "json", "csv"}) {
        const QString as = "--format=" + format;
        QTest::addRow("submit-all %s", qPrintable(format))
            << QStringList{"--submit-all", "LIST", "--no-notify", as} << 0;
        QTest::addRow("check-keys %s", qPrintable(format))
            << QStringList{"--check-keys", "LIST", as} << 0;
        QTest::addRow("history %s", qPrintable(format)) << QStringList{"--history", as} << 0;
    }
    QTest::newRow("dry run") << QStringList{"--submit-all", "LIST", "--dry-run", "--format=json"}
                             << 1;
}

// A password in a key file's or a source's address is "***" wherever a reason or the history
// names it.
void KeysHistoryCommandTest::noPasswordShown()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, secrets);

    const std::string site = "127.0.0.1:" + std::to_string(m_server->Port()) + "/";
    auto ping = std::make_shared<CSubmitHost>();
    ping->m_strUrl = m_server->Url("ping");
    ping->m_strChanges = "http://user:secret@" + site + "sitemap.xml";
    const QString list = List({Target("a", "http://user:secret@" + site + "exact.txt"),
        Target("b", "http://user:secret@" + site + "none.txt"), ping});
    // A run first, for the history to tell.
    QCOMPARE(Run({"--submit-all", list, "--no-notify"}).exitCode, 1);

    const Finished run = Run(arguments.replaceInStrings("LIST", list));
    QCOMPARE(run.out.count("secret"), secrets);
    QVERIFY2(!run.err.contains("secret"), run.err.constData());
    QVERIFY2(run.out.contains(("user:***@" + site + "none.txt").c_str()), run.out.constData());
}

// A dry run in text says under each target what becomes of every address it would send.
void KeysHistoryCommandTest::dryRunListsEveryAddress()
{
    std::shared_ptr<CSubmitHost> target = Target("a", m_server->Url("exact.txt"));
    target->AddParam(CPostParam("urlList[]", "http://127.0.0.1/other"));
    // Its pages are not fetched: this listing is of the body alone.
    target->m_bCheckPages = false;
    const Finished run = Run({"--submit-all", List({target}), "--dry-run", "--no-notify"});
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    QVERIFY2(lines.size() >= 3 && lines[0].startsWith("would_post"), run.out.constData());
    QCOMPARE(lines[1], QByteArray(("  " + m_server->Url("page") + "  would announce").c_str()));
    QCOMPARE(lines[2], QByteArray("  http://127.0.0.1/other  would announce"));
    QVERIFY2(!lines[3].startsWith("  "), run.out.constData());
}

void KeysHistoryCommandTest::historyReadsBackInJsonAndCsv()
{
    const Time now = std::chrono::system_clock::now();
    WriteLog(now, {std::chrono::minutes(5), std::chrono::minutes(1)});

    const Finished json = Run({"--history", "--format=json"});
    QCOMPARE(json.exitCode, 0);
    const auto lines = JsonLines(json.out);
    QCOMPARE(lines.size(), std::size_t(2));
    for (const auto& line : lines)
        QCOMPARE(Keys(line), LogFields);
    // Oldest first.
    QCOMPARE(lines[0]["run"].get<int>(), 1);
    QCOMPARE(lines[1]["run"].get<int>(), 2);
    QCOMPARE(lines[0]["outcome"].get<std::string>(), std::string("failed"));
    QCOMPARE(lines[1]["outcome"].get<std::string>(), std::string("succeeded"));
    QCOMPARE(lines[0]["url"].get<std::string>(), std::string("http://user:***@a.example/ping0"));
    QCOMPARE(lines[0]["changes"].get<std::string>(), std::string("https://a.example/sitemap.xml"));
    QCOMPARE(lines[0]["status"].get<int>(), 500);
    QCOMPARE(lines[0]["success"].get<bool>(), false);
    QCOMPARE(lines[0]["seconds"].get<double>(), 0.25);
    QCOMPARE(lines[0]["addresses"].get<int>(), 3);
    const std::string time = lines[0]["time"].get<std::string>();
    QVERIFY2(time.size() == 24 && time.back() == 'Z' && time[10] == 'T', time.c_str());
    const std::string message = lines[0]["service_message"].get<std::string>();
    const std::string start = "=HYPERLINK(\"x\"),\r\nline two\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD";
    QCOMPARE(message.substr(0, start.size()), start);
    QCOMPARE(QString::fromStdString(message).toUcs4().size(), 200);

    const Finished csv = Run({"--history", "--format=csv"});
    QCOMPARE(csv.exitCode, 0);
    const auto rows = ReadCsv(csv.out.toStdString());
    QVERIFY2(rows, csv.out.constData());
    QCOMPARE(rows->size(), std::size_t(3));
    QCOMPARE(rows->at(0), LogFields);
    // The formula is shown, never run; everything else as the JSON has it.
    QCOMPARE(rows->at(1).at(9), "'" + message);
    QCOMPARE(rows->at(1).at(0), time);
    QCOMPARE(rows->at(1).at(5), std::string("failed"));
    QCOMPARE(rows->at(2).at(6), std::string("true"));

    const Finished text = Run({"--history"});
    QCOMPARE(text.exitCode, 0);
    const QList<QByteArray> textLines = text.out.split('\n');
    QCOMPARE(textLines.size(), 3);
    QVERIFY2(textLines[0].contains("failed") && textLines[0].contains("500 Internal Server Error")
            && textLines[0].contains("http://user:***@a.example/ping0"),
        textLines[0].constData());
    QVERIFY(textLines[1].contains("succeeded"));
}

void KeysHistoryCommandTest::historySince_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<QList<int>>("runs");

    // Entries 10 days, 5 hours and 2 minutes old.
    QTest::newRow("days") << "7d" << QList<int>{2, 3};
    QTest::newRow("hours") << "6h" << QList<int>{2, 3};
    QTest::newRow("minutes") << "30m" << QList<int>{3};
    QTest::newRow("long ago") << "2000-01-01" << QList<int>{1, 2, 3};
    QTest::newRow("far ahead") << "2999-12-01T10:00:00Z" << QList<int>();
}

void KeysHistoryCommandTest::historySince()
{
    QFETCH(QString, since);
    QFETCH(QList<int>, runs);

    using std::chrono::minutes;
    WriteLog(
        std::chrono::system_clock::now(), {minutes(10 * 24 * 60), minutes(5 * 60), minutes(2)});
    const Finished run = Run({"--history", "--since=" + since, "--format=json"});
    QCOMPARE(run.exitCode, 0);
    QList<int> got;
    for (const auto& line : JsonLines(run.out))
        got.push_back(line["run"].get<int>());
    QCOMPARE(got, runs);
}

void KeysHistoryCommandTest::historyWithoutRecord_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("text") << "text" << QByteArray();
    QTest::newRow("json") << "json" << QByteArray();
    QTest::newRow("csv") << "csv"
                         << QByteArray("time,run,url,body,changes,outcome,success,status,reason,"
                                       "service_message,seconds,addresses\r\n");
}

void KeysHistoryCommandTest::historyWithoutRecord()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, out);

    const Finished run = Run({"--history", "--format=" + format});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, QByteArray());
    // Reading makes nothing.
    QVERIFY(!QDir(m_dir->filePath("state")).exists());
}

void KeysHistoryCommandTest::historyUnreadableLeftAlone()
{
    const QString path = QString::fromStdString(HistoryPath());
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray garbage(4096, 'x');
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    const Finished run = Run({"--history", "--format=json"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("quillpost: The history ") && run.err.contains("history.sqlite"),
        run.err.constData());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), garbage);
    QCOMPARE(QDir(QFileInfo(path).path()).entryList({"*damaged*"}, QDir::Files), QStringList());
}

void KeysHistoryCommandTest::historyOfPage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("steps"); // the newest of PageSteps found; none exits 1

    const QString page = "--page=" + QString::fromStdString(Page);
    QTest::newRow("as logged") << QStringList{page} << 6;
    QTest::newRow("host in capitals")
        << QStringList{"--page=https://WWW.Example.COM/new-post"} << 6;
    QTest::newRow("default port") << QStringList{"--page=https://www.example.com:443/new-post"}
                                  << 6;
    QTest::newRow("fragment") << QStringList{page + "#comments"} << 6;
    QTest::newRow("since") << QStringList{page, "--since=25m"} << 3;
    QTest::newRow("never sent") << QStringList{"--page=https://www.example.com/new"} << 0;
}

// Every time a page is in the log, newest first, whichever spelling of it is asked for.
void KeysHistoryCommandTest::historyOfPage()
{
    QFETCH(QStringList, options);
    QFETCH(int, steps);

    WritePageLog(std::chrono::system_clock::now());
    const Finished json = Run(QStringList{"--history", "--format=json"} + options);
    QCOMPARE(json.exitCode, steps > 0 ? 0 : 1);
    QStringList got;
    for (const auto& line : JsonLines(json.out)) {
        QCOMPARE(line["page"].get<std::string>(), Page);
        got << QString::fromStdString(std::to_string(line["run"].get<int>()) + " "
            + line["page_outcome"].get<std::string>() + " "
            + line["url"].get<std::string>().substr(7, 1) + " "
            + line["page_reason"].get<std::string>())
                   .trimmed();
    }
    QCOMPARE(got, PageSteps.first(steps));

    const auto rows
        = ReadCsv(Run(QStringList{"--history", "--format=csv"} + options).out.toStdString());
    QVERIFY(rows && rows->size() == std::size_t(steps) + 1);
    std::vector<std::string> keys = LogFields;
    keys.insert(keys.end(), {"page", "page_outcome", "page_reason"});
    QCOMPARE(rows->front(), keys);
    QCOMPARE(Run(QStringList{"--history"} + options).out == "Never sent\n", steps == 0);
}

void KeysHistoryCommandTest::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("since in no unit") << QStringList{"--history", "--since=7"} << "--since takes";
    QTest::newRow("since in weeks") << QStringList{"--history", "--since=2w"} << "--since takes";
    QTest::newRow("no such day") << QStringList{"--history", "--since=2026-02-30"}
                                 << "--since takes";
    QTest::newRow("since alone") << QStringList{"--check-keys", "--since=7d"}
                                 << "--since and --page go with --history";
    QTest::newRow("bad format") << QStringList{"--check-keys", "--format=xml"}
                                << "--format takes text, json or csv";
    QTest::newRow("history of a list")
        << QStringList{"--history", "list.xml"} << "--history reads no list";
    QTest::newRow("two commands") << QStringList{"--history", "--check-keys"} << "one at a time";
    QTest::newRow("discover nothing")
        << QStringList{"--discover"} << "--discover takes one site address";
    QTest::newRow("page no web page")
        << QStringList{"--history", "--page=ftp://a.example/x"} << "--page takes";
    QTest::newRow("page with a password")
        << QStringList{"--history", "--page=https://me:secret@a.example/"} << "--page takes";
    QTest::newRow("page twice") << QStringList{"--history", "--page=https://a.example/",
        "--page=https://b.example/"}
                                << "One --page at a time";
    QTest::newRow("discover as csv") << QStringList{"--discover", "a.example", "--format=csv"}
                                     << "--discover prints text or json";
    QTest::newRow("add no site") << QStringList{"--add-site"} << "--add-site takes a site address";
    QTest::newRow("a key alone") << QStringList{"--key", "abcdefgh"}
                                 << "--key goes with --add-site";
}

void KeysHistoryCommandTest::wrongCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    const Finished run = Run(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(reason.toUtf8()) && run.err.contains("Usage: quillpost"),
        run.err.constData());
    QVERIFY(!run.err.contains("secret"));
}

void KeysHistoryCommandTest::discover_data()
{
    QTest::addColumn<bool>("offers"); // robots.txt names a sitemap, which is one
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("sitemap named") << true << "text" << 0;
    QTest::newRow("as json") << true << "json" << 0;
    QTest::newRow("nothing offered") << false << "text" << 1;
}

// What a site offers, as quillpost --discover prints it, and its exit status.
void KeysHistoryCommandTest::discover()
{
    QFETCH(bool, offers);
    QFETCH(QString, format);
    QFETCH(int, exitCode);

    CLocalServer site([offers](const CRecordedRequest& request) {
        if (!offers)
            return CScriptedReply::Status(404);
        if (request.m_requestLine.find(" /robots.txt ") != std::string::npos)
            return CScriptedReply::Status(
                200, "Sitemap: http://" + request.Header("Host") + "/map.xml\n");
        if (request.m_requestLine.find(" /map.xml ") != std::string::npos)
            return CScriptedReply::Status(200,
                "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"></urlset>",
                "Content-Type: application/xml\r\n");
        return CScriptedReply::Status(200,
            "<html><head><title>Me: notes@home</title></head></html>",
            "Content-Type: text/html\r\n");
    });
    const std::string root = "http://127.0.0.1:" + std::to_string(site.Port()) + "/";
    const Finished run = Run({"--discover", QString::fromStdString(root), "--format=" + format});
    QCOMPARE(run.exitCode, exitCode);
    if (!offers)
        return;
    if (format == "json") {
        const std::vector<nlohmann::ordered_json> lines = JsonLines(run.out);
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines[0]["kind"] == "site");
        QVERIFY(lines[0]["title"] == "Me: notes@home");
        QVERIFY(lines[1]["kind"] == "sitemap");
        QVERIFY(lines[1]["url"] == root + "map.xml");
        QVERIFY(lines[1]["guessed"] == false);
    } else {
        QVERIFY2(run.out.contains(("sitemap\t" + root + "map.xml\n").c_str()), run.out.constData());
        // A title is no address: nothing in it is taken for a password.
        QVERIFY2(run.out.contains("title\tMe: notes@home\n"), run.out.constData());
    }

    // A site's address with a password is no site's.
    const Finished refused = Run({"--discover", "http://me:secret@127.0.0.1:1/"});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(!refused.err.contains("secret"));
}

// The targets go into a new list, with the key and where its file goes; a second run finds
// them all there and adds nothing.
void KeysHistoryCommandTest::addSiteTwice()
{
    CLocalServer site(&SiteAnswer);
    const std::string root = site.Url();
    const QString list = m_dir->filePath(QStringLiteral("sites.xml"));
    const QString key = QStringLiteral("0123456789abcdef-key");
    const Finished first = Run({"--add-site", QString::fromStdString(root), list, "--key", key});
    QVERIFY2(first.exitCode == 0, first.err.constData());
    const QString keyFile = QString::fromStdString(root) + key + ".txt";
    QVERIFY2(first.out.endsWith(("key\t" + key + "\nkey file\t" + keyFile + "\n").toUtf8()),
        first.out.constData());
    // The local site is private, which is said before anything is added.
    QVERIFY2(first.err.startsWith("quillpost: 127.0.0.1 is a private site"), first.err.constData());

    TargetRecords records;
    CDataFile file;
    const CDataFileOutcome loaded = file.Load(QFile::encodeName(list).toStdString());
    QVERIFY(loaded.m_bOk);
    QStringList saved;
    for (const std::shared_ptr<CSubmitHost>& record : loaded.m_records)
        saved << QString::fromStdString(
            record->m_strUrl + " <- " + record->m_strChanges.value_or(""));
    const QString feed = QString::fromStdString(root) + "feed.xml";
    QCOMPARE(saved,
        QStringList({"https://api.indexnow.org/indexnow <- " + QString::fromStdString(root),
            "https://hub.example/ <- " + feed, "http://rpc.pingomatic.com/ <- " + feed,
            "http://rpc.twingly.com/ <- " + feed}));
    QCOMPARE(loaded.m_records[0]->FirstValue("keyLocation"), keyFile.toStdString());

    const QByteArray before = Bytes(list);
    const Finished second = Run({"--add-site", QString::fromStdString(root), list});
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(
        !second.out.contains("added") && second.out.contains("there\t"), second.out.constData());
    QCOMPARE(Bytes(list), before);
}

void KeysHistoryCommandTest::addSiteLeavesTheList_data()
{
    QTest::addColumn<QString>("site"); // SITE is the local site's root
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QString>("fault"); // "busy": the list is held; "small": files of 200 bytes
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");

    QTest::newRow("the list cannot be saved")
        << "SITE" << QStringList{} << "small" << 2 << "not saved";
    QTest::newRow("another run holds the list")
        << "SITE" << QStringList{} << "busy" << 75 << "still being posted";
    QTest::newRow("the site not reached") << QString::fromStdString(
        "http://127.0.0.1:" + std::to_string(CLocalServer::UnusedPort()) + "/")
                                          << QStringList{} << "" << 1 << "not read";
    QTest::newRow("a password in the address")
        << "http://me:secret@SITEHOST/" << QStringList{} << "" << 2 << "";
    QTest::newRow("a key IndexNow refuses")
        << "SITE" << QStringList{"--key", "../short"} << "" << 2 << "--key takes";
}

// Whatever keeps targets from being added leaves the list as it was, and says why.
void KeysHistoryCommandTest::addSiteLeavesTheList()
{
    QFETCH(QString, site);
    QFETCH(QStringList, more);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, said);

    CLocalServer server(&SiteAnswer);
    site.replace("SITEHOST", QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    site.replace("SITE", QString::fromStdString(server.Url()));
    auto form = std::make_shared<CSubmitHost>();
    form->m_strUrl = "http://a.example/ping";
    const QString list = List({form});
    const QByteArray before = Bytes(list);
    std::unique_ptr<CListLock> other;
    if (fault == "busy") {
        other = std::make_unique<CListLock>(
            m_dir->filePath(QStringLiteral("runtime/Quillpost")).toStdString(), list.toStdString());
        std::string reason;
        QCOMPARE(other->TryTake(CListLock::CommandLine, reason), CListLock::Outcome::Taken);
    }
    const auto small = [] {
        // Past the limit a write fails (EFBIG) rather than ending the program.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const Finished run = Run(QStringList{"--add-site", site, list} + more, ShortWaitProgram,
        fault == "small" ? std::function<void()>(small) : std::function<void()>());
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
    QVERIFY(!run.err.contains("secret"));
    QVERIFY(!run.out.contains("key\t"));
    QCOMPARE(Bytes(list), before);
    QCOMPARE(QDir(m_dir->path()).entryList({"list.xml*"}, QDir::Files), QStringList{"list.xml"});
}

QTEST_GUILESS_MAIN(KeysHistoryCommandTest)
#include "KeysHistoryCommandTest.moc"
