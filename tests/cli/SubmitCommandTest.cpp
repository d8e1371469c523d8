// The real program's command line as a child process against local servers, without a
// display: what it prints, in every format, and the status it exits with.
#include "core/net/Address.h"
#include "core/system/ListLock.h"
#include "core/target/SubmitHost.h"
#include "data/DataFile.h"
#include "tests/support/CsvReader.h"
#include "tests/support/RecordLock.h"
#include "tests/support/ScriptedServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const QString Program = QStringLiteral(QUILLPOST_PROGRAM_PATH);
// The program's command line as a program that waits only a second for another run's list.
const QString ShortWaitProgram = QStringLiteral(QUILLPOST_SHORT_WAIT_PATH);

const std::vector<std::string> FieldNames
    = {"url", "body", "success", "outcome", "addresses", "status", "reason", "service_message",
        "error", "seconds", "final_url", "finished_at", "moved_to", "left_out", "removed"};

struct Finished
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A line of the text output: "failed     404 Not Found · 0.42 s  http://...".
QString Pattern(const QString& outcome, const QString& summary, const std::string& url)
{
    return "^" + QRegularExpression::escape(outcome.leftJustified(10) + " " + summary)
        + " · \\d+\\.\\d\\d s  " + QRegularExpression::escape(QString::fromStdString(url)) + "$";
}

// A result record as the tests read it back, every field as text.
using Fields = std::map<std::string, std::string>;

bool Matches(const QString& line, const QString& pattern)
{
    return QRegularExpression(pattern).match(line).hasMatch();
}

std::vector<Fields> FromJsonLines(const QByteArray& out)
{
    std::vector<Fields> records;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto object = nlohmann::ordered_json::parse(line.toStdString());
        std::vector<std::string> keys;
        Fields fields;
        for (const auto& item : object.items()) {
            keys.push_back(item.key());
            fields[item.key()]
                = item.value().is_string() ? item.value().get<std::string>() : item.value().dump();
        }
        if (keys != FieldNames)
            throw std::runtime_error("unexpected keys in " + line.toStdString());
        records.push_back(fields);
    }
    return records;
}

std::vector<Fields> FromCsv(const QByteArray& out)
{
    const auto rows = ReadCsv(out.toStdString());
    if (!rows || rows->empty() || rows->front() != FieldNames)
        throw std::runtime_error("no CSV with its header: " + out.toStdString());
    std::vector<Fields> records;
    for (std::size_t r = 1; r < rows->size(); ++r) {
        Fields fields;
        for (std::size_t i = 0; i < FieldNames.size(); ++i)
            fields[FieldNames[i]] = rows->at(r).at(i);
        records.push_back(fields);
    }
    return records;
}

} // namespace

class SubmitCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exitStatus_data();
    void exitStatus();
    void helpNamesEveryOption();
    void noListYetAndListBesideTheProgram();
    void textLines();
    void machineOutput_data();
    void machineOutput();
    void germanForPeopleEnglishForPrograms();
    void signalStops_data();
    void signalStops();
    void progressOnATerminal();
    void commandLineMapsNoWidgets_data();
    void commandLineMapsNoWidgets();
    void lostOutput_data();
    void lostOutput();
    void secondRunWaits_data();
    void secondRunWaits();
    void runHoldsItsList();
    void unrecordedRunFails();

private:
    // The list at path: one target a URL, each with one parameter.
    static void WriteList(const QString& path, const std::vector<std::string>& urls);
    QString List(const std::vector<std::string>& urls);
    // Without a display and away from the user's own list; any warning of Qt's is fatal,
    // so one that something of the GUI would give ends the child.
    QProcessEnvironment Environment() const;
    void Start(QProcess& process, const QStringList& arguments, const QString& program = Program);
    Finished Run(const QStringList& arguments, const QString& program = Program);
    // The child's runtime folder, and the folder of its lists' locks in it.
    QString RuntimeFolder() const { return m_dir->filePath(QStringLiteral("runtime")); }
    std::string LockFolder() const { return RuntimeFolder().toStdString() + "/Quillpost"; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CScriptedServer> m_server;
    // The language of the desktop the program runs on; the tests' English when empty.
    QString m_lang;
};

void SubmitCommandTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_server = std::make_unique<CScriptedServer>();
}

void SubmitCommandTest::cleanup()
{
    m_server.reset();
    m_dir.reset();
    m_lang.clear();
}

void SubmitCommandTest::WriteList(const QString& path, const std::vector<std::string>& urls)
{
    TargetRecords records;
    for (const std::string& url : urls) {
        auto record = std::make_shared<CSubmitHost>();
        record->m_strUrl = url;
        record->AddParam(CPostParam("furl", "v"));
        records.push_back(record);
    }
    const CDataFileOutcome saved = CDataFile().Save(QFile::encodeName(path).toStdString(), records);
    QVERIFY2(saved.m_bOk && saved.m_alteredCount == 0, saved.m_strReason.c_str());
}

QString SubmitCommandTest::List(const std::vector<std::string>& urls)
{
    const QString path = m_dir->filePath(QStringLiteral("list.xml"));
    WriteList(path, urls);
    return path;
}

QProcessEnvironment SubmitCommandTest::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder());
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir->filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("QT_FATAL_WARNINGS"), QStringLiteral("1"));
    if (!m_lang.isEmpty()) {
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.insert(QStringLiteral("LANG"), m_lang);
    }
    return environment;
}

void SubmitCommandTest::Start(
    QProcess& process, const QStringList& arguments, const QString& program)
{
    process.setProcessEnvironment(Environment());
    process.setWorkingDirectory(m_dir->path());
    process.start(program, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

Finished SubmitCommandTest::Run(const QStringList& arguments, const QString& program)
{
    QProcess process;
    Start(process, arguments, program);
    Finished finished;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        finished.err = process.readAllStandardError();
        return finished;
    }
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

void SubmitCommandTest::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments"); // LIST is the list written, DIR the folder
    QTest::addColumn<QStringList>("paths"); // the list's targets on the local server
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("posted");
    // Where nothing is posted, the output is this one line, on standard error for a status 2.
    QTest::addColumn<QString>("line");

    const QStringList list = {"--submit-all", "LIST"};
    const QStringList some = {"ok1", "ok2"};
    QTest::newRow("all succeeded") << list << some << 0 << 2 << "";
    QTest::newRow("one failed") << list << QStringList{"ok1", "fail2", "status/404"} << 1 << 3
                                << "";
    QTest::newRow("empty list") << list << QStringList() << 0 << 0
                                << "Done: 0 succeeded, 0 failed in 0:00";
    QTest::newRow("json and csv too") << QStringList{"--format=json", "--submit-all", "LIST"}
                                      << QStringList{"fail1"} << 1 << 1 << "";

    const QString notLoaded = "quillpost: The data file DIR/%1 was not loaded: %2.";
    QTest::newRow("missing file") << QStringList{"--submit-all", "DIR/none.xml"} << some << 2 << 0
                                  << notLoaded.arg("none.xml", "No such file or directory");
    QTest::newRow("ill-formed file")
        << QStringList{"--submit-all", "DIR/bad.xml"} << some << 2 << 0
        << notLoaded.arg("bad.xml", "not well-formed XML: unclosed token at line 1, column 7");
    QTest::newRow("not a regular file") << QStringList{"--submit-all", "DIR"} << some << 2 << 0
                                        << "quillpost: The data file DIR was not loaded: not a "
                                           "regular file.";
    QTest::newRow("over the limit")
        << QStringList{"--submit-all", "DIR/huge.xml"} << some << 2 << 0
        << notLoaded.arg("huge.xml", "the file is larger than 64 MiB (67108865 bytes)");

    // A wrong command line gets the usage too.
    const QString see
        = QStringLiteral("\nUsage: quillpost\n"
                         "  or:  quillpost --submit-all [FILE] "
                         "[--dry-run] [--no-notify] [--format=text|json|csv]\n"
                         "  or:  quillpost --check-keys [FILE] "
                         "[--format=text|json|csv]\n"
                         "  or:  quillpost --history [--page=URL] [--since=DURATION|DATE] "
                         "[--format=text|json|csv]\n"
                         "  or:  quillpost --discover URL [--format=text|json]\n"
                         "  or:  quillpost --add-site URL [FILE] [--key KEY]\n"
                         "See quillpost --help.");
    QTest::newRow("unknown option") << (list + QStringList{"--bogus"}) << some << 2 << 0
                                    << "quillpost: Unknown option 'bogus'." + see;
    QTest::newRow("another format")
        << (list + QStringList{"--format=xml"}) << some << 2 << 0
        << "quillpost: --format takes text, json or csv, not 'xml'." + see;
    QTest::newRow("two files") << (list + QStringList{"LIST"}) << some << 2 << 0
                               << "quillpost: One list at a time: 'LIST' and 'LIST' were given."
            + see;
    QTest::newRow("value for --submit-all")
        << QStringList{"--submit-all=LIST"} << some << 2 << 0
        << "quillpost: Unexpected value after '--submit-all'." + see;
    // Edges of the command line: each is the command line's, never the window's, and none
    // posts the list the window would load.
    QTest::newRow("empty list name")
        << QStringList{"--submit-all", ""} << some << 2 << 0
        << "quillpost: An empty FILE names no list; leave it out for the list the window "
           "would load."
            + see;
    QTest::newRow("unknown option alone")
        << QStringList{"--bogus"} << some << 2 << 0 << "quillpost: Unknown option 'bogus'." + see;
    QTest::newRow("dry run without its command")
        << QStringList{"--dry-run"} << some << 2 << 0
        << "quillpost: --dry-run and --no-notify go with --submit-all." + see;
    QTest::newRow("no-notify and a list without their command")
        << QStringList{"--no-notify", "LIST"} << some << 2 << 0
        << "quillpost: --dry-run and --no-notify go with --submit-all." + see;
    // Each command takes its own options and no other's.
    QTest::newRow("another command's option")
        << QStringList{"--check-keys", "LIST", "--no-notify"} << some << 2 << 0
        << "quillpost: --dry-run and --no-notify go with --submit-all." + see;
    QTest::newRow("empty format") << (list + QStringList{"--format="}) << some << 2 << 0
                                  << "quillpost: --format takes text, json or csv, not ''." + see;
    QTest::newRow("format without a command")
        << QStringList{"--format=json"} << some << 2 << 0
        << "quillpost: --format goes with --submit-all, --check-keys, --history or --discover."
            + see;
    QTest::newRow("since without its command") << QStringList{
        "--since=7d"} << some << 2 << 0 << "quillpost: --since and --page go with --history." + see;
    QTest::newRow("since with a line feed")
        << QStringList{"--history", "--since=7d\n"} << some << 2 << 0
        << "quillpost: --since takes 7d, 12h, 30m, 2026-12-01 or 2026-12-01T10:00:00Z, not "
           "'7d '."
            + see;

    QTest::newRow("version") << QStringList{"--version"} << some << 0 << 0
                             << "quillpost " QUILLPOST_VERSION;
}

void SubmitCommandTest::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, paths);
    QFETCH(int, exitCode);
    QFETCH(int, posted);
    QFETCH(QString, line);

    std::vector<std::string> urls;
    for (const QString& path : paths)
        urls.push_back(m_server->Url(path.toStdString()));
    const QString list = List(urls);
    {
        QFile bad(m_dir->filePath("bad.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<data><Host");
        QFile huge(m_dir->filePath("huge.xml"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(64 * 1024 * 1024 + 1));
    }
    for (QString& argument : arguments)
        argument.replace("LIST", list).replace("DIR", m_dir->path());
    line.replace("LIST", list).replace("DIR", m_dir->path());

    const Finished run = Run(arguments);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QCOMPARE(static_cast<int>(m_server->Lines().size()), posted);
    if (exitCode == 2) {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, line.toUtf8() + '\n');
    } else if (!line.isEmpty()) {
        QCOMPARE(run.out, line.toUtf8() + '\n');
        QCOMPARE(run.err, QByteArray());
    }
}

void SubmitCommandTest::helpNamesEveryOption()
{
    const Finished run = Run({"--help"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    for (const char* option : {"--submit-all [FILE]", "--format=text|json|csv", "--help",
             "--version", "--check-keys [FILE]", "--history", "--since=DURATION|DATE", "--dry-run",
             "--no-notify", "--discover URL", "--add-site URL [FILE]", "--key KEY"})
        QVERIFY2(run.out.contains(option), option);
    QCOMPARE(m_server->Lines().size(), std::size_t(0));
}

// Without a FILE, the list the window would load: a copy of the program in a folder it may
// write keeps its list beside itself.
void SubmitCommandTest::noListYetAndListBesideTheProgram()
{
    const QString bin = m_dir->filePath("bin");
    QVERIFY(QDir().mkpath(bin));
    const QString program = bin + "/quillpost";
    QVERIFY(QFile::copy(Program, program));
    // The command line is a program of its own, which a copy brings along.
    const QString commandLine = QFileInfo(Program).dir().filePath("quillpost-cli");
    QVERIFY(QFile::copy(commandLine, bin + "/quillpost-cli"));

    const Finished none = Run({"--submit-all"}, program);
    QVERIFY2(none.exitCode == 0, none.err.constData());
    QCOMPARE(none.out, QByteArray("Done: 0 succeeded, 0 failed in 0:00\n"));
    // Nothing is ever saved, and the user's data folder is not made.
    QCOMPARE(QDir(bin).entryList(QDir::Files), (QStringList{"quillpost", "quillpost-cli"}));
    QVERIFY(!QFile::exists(m_dir->filePath("data")));

    WriteList(bin + "/submitdata.xml", {m_server->Url("beside")});
    const Finished beside = Run({"--submit-all", "--format=csv"}, program);
    QVERIFY2(beside.exitCode == 0, beside.err.constData());
    QCOMPARE(m_server->Lines(), std::vector<std::string>{"POST /beside HTTP/1.0 furl=v"});
}

void SubmitCommandTest::textLines()
{
    const std::string port = std::to_string(m_server->Server().Port());
    const std::string secret = "http://me:s3cret@127.0.0.1:" + port + "/ok3";
    // libcurl reads a port "s3c?ret" here: not posted, and its password not shown whole.
    const std::string unusable = "http://me:s3c?ret@127.0.0.1:" + port + "/ok4";
    const Finished run = Run({"--submit-all",
        List({unusable, m_server->Url("ok"), m_server->Url("fail"), m_server->Url("status/404"),
            secret})});
    QVERIFY2(run.exitCode == 1, run.err.constData());
    // Without a terminal there is no progress line.
    QCOMPARE(run.err, QByteArray());

    // One server takes the posts one after another, in list order.
    const QStringList lines = QString::fromUtf8(run.out).split('\n');
    const QStringList patterns = {
        "^" + QRegularExpression::escape("failed     Not posted · Not a usable address (") + ".+"
            + QRegularExpression::escape(
                ")  http://me:***@127.0.0.1:" + QString::fromStdString(port) + "/ok4")
            + "$",
        Pattern("succeeded", "200 OK", m_server->Url("ok")),
        Pattern("failed", "500 Internal Server Error", m_server->Url("fail")),
        Pattern("failed", "404 Not Found", m_server->Url("status/404")),
        Pattern("succeeded", "200 OK",
            "http://me:***@127.0.0.1:" + std::to_string(m_server->Server().Port()) + "/ok3"),
        "^Done: 2 succeeded, 3 failed in 0:0\\d$",
        "^$",
    };
    QVERIFY(!run.out.contains("s3c"));
    QCOMPARE(lines.size(), patterns.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(Matches(lines[i], patterns[i]), qPrintable(lines[i]));
}

void SubmitCommandTest::machineOutput_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("json") << "json";
    QTest::newRow("csv") << "csv";
}

// Texts holding commas, quotes and line breaks come back whole from a real parser.
void SubmitCommandTest::machineOutput()
{
    QFETCH(QString, format);
    // A status with no standard name keeps the server's own words.
    CLocalServer server([](const CRecordedRequest& request) {
        CScriptedReply reply;
        reply.m_raw = request.m_requestLine.rfind("POST /named", 0) == 0
            ? "HTTP/1.0 599 Fine, \"thanks\"\r\nContent-Length: 0\r\n\r\n"
            : "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
        return reply;
    });
    const std::string port = std::to_string(server.Port());
    const std::string named = server.Url("named");
    const std::string quoted = "http://me:s3cret@127.0.0.1:" + port + "/ok?a=1,\"b\"";
    const std::string broken = server.Url("ok") + "\r\nnext";
    const std::string refused
        = "http://127.0.0.1:" + std::to_string(CLocalServer::UnusedPort()) + "/";

    const Finished run
        = Run({"--submit-all", List({named, quoted, broken, refused}), "--format=" + format});
    QVERIFY2(run.exitCode == 1, run.err.constData());
    QVERIFY(!run.out.contains("s3cret"));
    QVERIFY2(Matches(QString::fromUtf8(run.err), "^Done: 1 succeeded, 3 failed in 0:0\\d\n$"),
        run.err.constData());

    std::vector<Fields> records;
    try {
        records = format == "json" ? FromJsonLines(run.out) : FromCsv(run.out);
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    QCOMPARE(records.size(), std::size_t(4));
    std::map<std::string, Fields> byUrl;
    for (const Fields& fields : records)
        byUrl[fields.at("url")] = fields;

    struct Expected
    {
        std::string url;
        std::string success;
        std::string outcome;
        std::string status;
        std::string reason;
    };
    const Expected expected[] = {
        {named, "false", "failed", "599", "Fine, \"thanks\""},
        {"http://me:***@127.0.0.1:" + port + "/ok?a=1,\"b\"", "true", "succeeded", "200", "OK"},
        // A line break inside an address is one libcurl refuses: not posted.
        {broken, "false", "not_posted", "0", CAddress::Read(broken).Refusal().English()},
        {refused, "false", "failed", "0", "Connection refused"},
    };
    const QString isoUtc = "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$";
    for (const Expected& e : expected) {
        QVERIFY2(byUrl.count(e.url), e.url.c_str());
        const Fields& fields = byUrl.at(e.url);
        QCOMPARE(fields.at("body"), std::string("form"));
        QCOMPARE(fields.at("success"), e.success);
        QCOMPARE(fields.at("outcome"), e.outcome);
        QCOMPARE(fields.at("addresses"), std::string("0"));
        QCOMPARE(fields.at("status"), e.status);
        QCOMPARE(fields.at("reason"), e.reason);
        QCOMPARE(fields.at("service_message"), std::string());
        QVERIFY(Matches(QString::fromStdString(fields.at("finished_at")), isoUtc));
        QVERIFY(std::stod(fields.at("seconds")) >= 0);
    }
    QVERIFY(!byUrl.at(refused).at("error").empty());
    QCOMPARE(byUrl.at(named).at("error"), std::string());
}

// A German desktop gets German lines and summary; records for other programs stay English.
void SubmitCommandTest::germanForPeopleEnglishForPrograms()
{
    m_lang = QStringLiteral("de_DE.UTF-8");
    const std::string refused
        = "http://127.0.0.1:" + std::to_string(CLocalServer::UnusedPort()) + "/";
    const QString list = List({refused});
    const Finished text = Run({"--submit-all", list});
    QVERIFY2(Matches(QString::fromUtf8(text.out),
                 "^fehlgeschlagen  Verbindung abgelehnt · \\d+,\\d\\d s  "
                     + QRegularExpression::escape(QString::fromStdString(refused))
                     + "\nFertig: 0 erfolgreich, 1 fehlgeschlagen in 0:0\\d\n$"),
        text.out.constData());
    const Finished json = Run({"--submit-all", list, "--format=json"});
    QVERIFY(json.out.contains("\"reason\":\"Connection refused\""));
    QVERIFY2(json.err.startsWith("Fertig: 0 erfolgreich"), json.err.constData());
}

void SubmitCommandTest::signalStops_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("then"); // another signal right after, or 0
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGHUP") << int(SIGHUP) << 0 << 129;
    QTest::newRow("SIGINT") << int(SIGINT) << 0 << 130;
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << 0 << 131;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0 << 143;
    // The first one's number, not the last one's.
    QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM) << 129;
}

// A stop ends hung posts well within the 30 s a stalled one would take, and what came of the
// posts so far is printed; a target never started is not.
void SubmitCommandTest::signalStops()
{
    QFETCH(int, signal);
    QFETCH(int, then);
    QFETCH(int, exitCode);
    CScriptedServer other;
    QProcess process;
    // The hung post holds its server: the last target waits behind it.
    Start(process,
        {"--submit-all",
            List({m_server->Url("ok"), m_server->Url("hang"), other.Url("hang"),
                m_server->Url("queued")})});
    QVERIFY(m_server->Server().WaitForRequests(2));
    QVERIFY(other.Server().WaitForRequests(1));
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    if (then != 0)
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), then), 0);
    QVERIFY(process.waitForFinished(20000));
    // By exit, not by the signal itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);

    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    const QString shown = lines.join('\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY2(
        Matches(lines[0], Pattern("succeeded", "200 OK", m_server->Url("ok"))), qPrintable(shown));
    const QString hangHere = Pattern("failed", "Stopped", m_server->Url("hang"));
    const QString hangThere = Pattern("failed", "Stopped", other.Url("hang"));
    QVERIFY2((Matches(lines[1], hangHere) && Matches(lines[2], hangThere))
            || (Matches(lines[1], hangThere) && Matches(lines[2], hangHere)),
        qPrintable(shown));
    QVERIFY2(Matches(lines[3], "^Stopped: 1 succeeded, 2 failed in 0:\\d\\d$"), qPrintable(shown));
    QCOMPARE(m_server->Lines().size(), std::size_t(2));
}

// On a terminal, standard error shows the status line in place, and clears it before the
// results go on.
void SubmitCommandTest::progressOnATerminal()
{
    // A pseudo-terminal whose other end the child gets as its standard error.
    struct Terminal
    {
        int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        int child = master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0
            ? ::open(::ptsname(master), O_RDWR | O_NOCTTY)
            : -1;
        ~Terminal()
        {
            ::close(child);
            ::close(master);
        }
        QByteArray shown;
        const QByteArray& Read()
        {
            char buffer[4096];
            for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
                shown.append(buffer, got);
            return shown;
        }
    } terminal;
    QVERIFY(terminal.child >= 0);

    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int child = terminal.child;
    process.setChildProcessModifier([child] { ::dup2(child, STDERR_FILENO); });
    Start(process, {"--submit-all", List({m_server->Url("gate")})});
    QVERIFY(m_server->Server().WaitForRequests(1));
    QTRY_VERIFY(terminal.Read().contains("0:00"));
    m_server->Open();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    const QByteArray shown = terminal.Read();
    QVERIFY2(
        shown.startsWith("\r0 of 1 done · 0 succeeded · 0 failed · 0:00\x1b[K"), shown.constData());
    QVERIFY2(shown.endsWith("\r\x1b[K"), shown.constData());
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY2(Matches(lines[0], Pattern("succeeded", "200 OK", m_server->Url("gate"))),
        qPrintable(lines[0]));
    QVERIFY2(Matches(lines[1], "^Done: 1 succeeded, 0 failed in 0:\\d\\d$"), qPrintable(lines[1]));
}

void SubmitCommandTest::lostOutput_data()
{
    QTest::addColumn<QString>("output"); // what the child's standard output is
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("posted");

    // The first result cannot be written: the post still hanging is stopped at once.
    QTest::newRow("full disk") << "/dev/full"
                               << "text"
                               << "No space left on device" << 2;
    QTest::newRow("closed") << "closed"
                            << "json"
                            << "Bad file descriptor" << 2;
    QTest::newRow("no reader") << "pipe"
                               << "text"
                               << "Broken pipe" << 2;
    // Not even the header: nothing is posted.
    QTest::newRow("full disk before the first post") << "/dev/full"
                                                     << "csv"
                                                     << "No space left on device" << 0;
}

void SubmitCommandTest::lostOutput()
{
    QFETCH(QString, output);
    QFETCH(QString, format);
    QFETCH(QString, reason);
    QFETCH(int, posted);

    CScriptedServer other;
    int pipe[2] = {-1, -1};
    QVERIFY(::pipe(pipe) == 0);
    ::close(pipe[0]);
    const int writeEnd = pipe[1];
    const QByteArray device = output.toUtf8();
    QProcess process;
    process.setChildProcessModifier([writeEnd, device] {
        if (device == "closed") {
            ::close(STDOUT_FILENO);
        } else if (device == "pipe") {
            ::dup2(writeEnd, STDOUT_FILENO);
        } else {
            const int fd = ::open(device.constData(), O_WRONLY);
            ::dup2(fd, STDOUT_FILENO);
        }
    });
    Start(process,
        {"--submit-all", List({m_server->Url("ok"), other.Url("hang")}), "--format=" + format});
    ::close(writeEnd);
    // Well within the 30 s the hung post would take to stall.
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 2, err.constData());
    // Where the results have a channel of their own, the summary still comes.
    const QString summary
        = format == "text" || posted == 0 ? "" : "Stopped: 1 succeeded, 1 failed in 0:0\\d\n";
    QVERIFY2(Matches(QString::fromUtf8(err),
                 "^"
                     + QRegularExpression::escape(
                         "quillpost: The output could not be written: " + reason + ".\n")
                     + summary + "$"),
        err.constData());
    QCOMPARE(static_cast<int>(m_server->Lines().size() + other.Lines().size()), posted);
    if (posted > 0)
        QTRY_COMPARE(other.Server().ClientHangups(), 1);
}

void SubmitCommandTest::secondRunWaits_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("then"); // what the test does once the run says it waits
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("posted");
    QTest::addColumn<QString>("after"); // what the run says after it has waited, if anything

    QTest::newRow("the other run ends") << Program << "release" << 0 << 1 << "";
    QTest::newRow("the other run lasts too long")
        << ShortWaitProgram << "" << 75 << 0
        << "This list is still being posted by the command line \\(process \\d+, since "
           "[-0-9: ]+\\); nothing was posted.";
    QTest::newRow("stopped while it waits") << Program << "SIGTERM" << 143 << 0 << "";
}

// Another run holds the list (this process stands for it): the run waits for it, says so and
// who it is, and posts nothing meanwhile.
void SubmitCommandTest::secondRunWaits()
{
    QFETCH(QString, program);
    QFETCH(QString, then);
    QFETCH(int, exitCode);
    QFETCH(int, posted);
    QFETCH(QString, after);

    const QString list = List({m_server->Url("ok")});
    // Another spelling of the same list's path takes the same lock.
    CListLock other(LockFolder(), m_dir->filePath("./list.xml").toStdString());
    std::string reason;
    QCOMPARE(other.TryTake(CListLock::CommandLine, reason), CListLock::Outcome::Taken);

    QProcess process;
    Start(process, {"--submit-all", list}, program);
    QByteArray err;
    const QString waiting = "^quillpost: This list is being posted by the command line \\(process "
        + QString::number(::getpid())
        + ", since \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\); waiting for it to end.\n";
    QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError()).contains("\n"), 20000);
    QVERIFY2(Matches(QString::fromUtf8(err), waiting), err.constData());
    QCOMPARE(m_server->Lines().size(), std::size_t(0));
    if (then == "release")
        other.Release();
    else if (then == "SIGTERM")
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    err += process.readAllStandardError();
    QVERIFY2(process.exitCode() == exitCode, err.constData());
    QCOMPARE(static_cast<int>(m_server->Lines().size()), posted);
    const QStringList lines = QString::fromUtf8(err).split('\n');
    QCOMPARE(lines.size(), after.isEmpty() ? 2 : 3);
    if (!after.isEmpty())
        QVERIFY2(Matches(lines[1], "^quillpost: " + after + "$"), qPrintable(lines[1]));
}

// While a run posts, its list is taken, and says by whom; once the run has ended, it is free.
void SubmitCommandTest::runHoldsItsList()
{
    const QString list = List({m_server->Url("gate")});
    QProcess process;
    Start(process, {"--submit-all", list});
    QVERIFY(m_server->Server().WaitForRequests(1));
    CListLock lock(LockFolder(), list.toStdString());
    std::string reason;
    QCOMPARE(lock.TryTake(CListLock::Window, reason), CListLock::Outcome::Busy);
    CListLock::CHolder holder;
    QVERIFY(lock.ReadHolder(holder));
    QCOMPARE(holder.m_pid, static_cast<long>(process.processId()));
    QCOMPARE(holder.m_strSide, std::string("command line"));
    m_server->Open();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(lock.TryTake(CListLock::Window, reason), CListLock::Outcome::Taken);
}

QTEST_GUILESS_MAIN(SubmitCommandTest)
// What a run sent but could not keep is said on standard error as well as in the summary, and
// the run exits 1: a timer's log shows it, and the next run may send it again.
void SubmitCommandTest::unrecordedRunFails()
{
    const QString list = List({m_server->Url("ok1")});
    const QString record = m_dir->filePath(QStringLiteral("state/Quillpost/history.sqlite"));
    CRecordLock lock(QFile::encodeName(record).toStdString());
    QVERIFY(lock.m_write);
    const Finished run = Run({"--submit-all", list}, ShortWaitProgram);
    QCOMPARE(run.exitCode, 1);
    const QString said = "The post log was not written: The history file " + record
        + " cannot be written: database is locked";
    QCOMPARE(run.err, ("quillpost: " + said + "\n").toUtf8());
    QVERIFY2(run.out.endsWith((" · " + said + "\n").toUtf8()), run.out.constData());
}

void SubmitCommandTest::commandLineMapsNoWidgets_data()
{
    QTest::addColumn<QStringList>("arguments"); // LIST is a list whose post waits
    QTest::addColumn<bool>("window");
    QTest::newRow("--submit-all") << QStringList{"--submit-all", "LIST"} << false;
    QTest::newRow("Qt's own option") << QStringList{"-style", "fusion"} << true;
    QTest::newRow("Qt's own option with two dashes") << QStringList{"--style", "fusion"} << true;
    QTest::newRow("a file alone") << QStringList{"LIST"} << true;
}

// The program's own options run in a process that never maps Qt's widgets; anything else
// opens the window, and Qt takes its own options.
void SubmitCommandTest::commandLineMapsNoWidgets()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, window);
    const QString list = List({m_server->Url("gate")});
    for (QString& argument : arguments)
        argument.replace("LIST", list);

    QProcess process;
    QProcessEnvironment environment = Environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QT_FATAL_WARNINGS"));
    process.setProcessEnvironment(environment);
    process.start(Program, arguments);
    QVERIFY(process.waitForStarted());
    const QString maps = QStringLiteral("/proc/%1/maps").arg(process.processId());
    const auto mapped = [&maps](const char* library) {
        QFile file(maps);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(library);
    };
    if (window) {
        QTRY_VERIFY(mapped("libQt6Widgets"));
        QTest::qWait(500);
        QCOMPARE(process.state(), QProcess::Running);
        process.kill();
    } else {
        QVERIFY(m_server->Server().WaitForRequests(1));
        QVERIFY(mapped("libQt6Core"));
        QVERIFY(!mapped("libQt6Widgets"));
        QVERIFY(!mapped("libQt6Gui"));
        m_server->Open();
    }
    QVERIFY(process.waitForFinished());
}

#include "SubmitCommandTest.moc"
