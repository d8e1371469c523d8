#include "core/history/PostHistory.h"
#include "core/system/StateFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;
using Time = CPostHistory::Time;
using Target = CPostHistory::CTarget;
namespace fs = std::filesystem;

// 2026-12-08 13:45:00 UTC.
const Time Now = Time(seconds(1796737500));
const char* const DamagedName = ".damaged-2026-12-08";

const Target Site{"https://ping.example/rpc", "xml-rpc", "https://www.example.com/sitemap.xml"};

CSourceEntry dated(const char* address, std::int64_t modified)
{
    return {address, modified};
}

CSourceEntry undated(const char* address)
{
    return {address, std::nullopt};
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

int modeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Bytes no SQLite file begins with.
std::string garbage(std::size_t size)
{
    std::string bytes;
    unsigned state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245 + 12345;
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
}

// The bytes of a file SQLite makes from sql, in rollback mode as SQLite leaves a new file.
std::string sqliteFile(const std::string& folder, const char* sql)
{
    const std::string path = folder + "/made.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readBytes(path);
    fs::remove(path);
    return bytes;
}

// Every file in a folder with its bytes; empty when the folder is not there.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        files[item.path().filename().string()]
            = item.is_regular_file() ? readBytes(item.path().string()) : "(folder)";
    }
    return files;
}

constexpr int CannotDropPrivileges = 77;

// body's result, from a child process of its own.
int runInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0) { }
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CPostLogEntry logEntry(Time time, std::int64_t run, PostOutcome outcome = PostOutcome::Succeeded)
{
    CPostLogEntry entry;
    entry.m_time = time;
    entry.m_run = run;
    entry.m_strUrl = Site.m_strUrl;
    entry.m_strBody = Site.m_strBody;
    entry.m_strChanges = Site.m_strSource;
    entry.m_outcome = outcome;
    return entry;
}

class PostHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillpost-record-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_strTemp = pattern;
        // Not there yet, so that opening must make it.
        m_strStateHome = m_strTemp + "/state";
        m_strFolder = StateFolderOf(m_strStateHome, "", "Quillpost").m_strPath;
        m_strPath = CPostHistory::FileIn(m_strFolder);
    }

    void TearDown() override { fs::remove_all(m_strTemp); }

    void open(CPostHistory& history)
    {
        std::string movedTo;
        CText error;
        ASSERT_TRUE(history.Open(m_strPath, Now, movedTo, error)) << error.English();
        EXPECT_EQ(movedTo, "");
    }

    std::vector<CPostLogEntry> readAll(CPostHistory& history, std::optional<Time> since = {})
    {
        std::vector<CPostLogEntry> entries;
        CText error;
        EXPECT_TRUE(history.ReadLog(
            since, [&](const CPostLogEntry& entry) { entries.push_back(entry); }, error))
            << error.English();
        return entries;
    }

    void log(CPostHistory& history, const std::vector<CPostLogEntry>& entries)
    {
        CText error;
        ASSERT_TRUE(history.Log(entries, error)) << error.English();
    }

    // A record file as a run leaves it, closed.
    void makeRecord(int addresses, int entries)
    {
        CPostHistory history;
        ASSERT_NO_FATAL_FAILURE(open(history));
        std::vector<CSourceEntry> source;
        for (int i = 0; i < addresses; ++i)
            source.push_back({"https://www.example.com/page/" + std::to_string(i), i});
        CText error;
        ASSERT_TRUE(history.RecordBaseline(Site, source, Now, error)) << error.English();
        std::vector<CPostLogEntry> log(entries, logEntry(Now, 1));
        ASSERT_NO_FATAL_FAILURE(this->log(history, log));
    }

    std::string m_strTemp;
    std::string m_strStateHome;
    std::string m_strFolder;
    std::string m_strPath;
};

enum class Then
{
    Baseline,
    Succeed,
    Fail,
};

struct RunStep
{
    Target target;
    std::vector<CSourceEntry> source;
    bool firstRun;
    std::vector<std::size_t> changed;
    Then then;
};

TEST_F(PostHistoryTest, ChangeSetsRunByRun)
{
    Target otherUrl = Site;
    otherUrl.m_strUrl = "https://ping.example/rpc2";
    Target otherBody = Site;
    otherBody.m_strBody = "form";
    Target otherSource = Site;
    otherSource.m_strSource = "https://www.example.com/feed.xml";

    const struct
    {
        const char* name;
        std::vector<RunStep> runs;
    } scenarios[] = {
        {"baseline, then nothing new",
            {{Site, {dated("a", 1), dated("b", 2)}, true, {0, 1}, Then::Baseline},
                {Site, {dated("a", 1), dated("b", 2)}, false, {}, Then::Succeed}}},
        {"a new address",
            {{Site, {dated("a", 1)}, true, {0}, Then::Baseline},
                {Site, {dated("a", 1), dated("c", 5)}, false, {1}, Then::Succeed},
                {Site, {dated("a", 1), dated("c", 5)}, false, {}, Then::Succeed}}},
        {"re-dated, but not the same or an older date",
            {{Site, {dated("a", 5), dated("b", 5)}, true, {0, 1}, Then::Baseline},
                {Site, {dated("a", 6), dated("b", 5)}, false, {0}, Then::Succeed},
                {Site, {dated("a", 6), dated("b", 4)}, false, {}, Then::Succeed},
                {Site, {dated("a", 7), dated("b", 5)}, false, {0}, Then::Succeed}}},
        {"a failure is sent again",
            {{Site, {dated("a", 1)}, true, {0}, Then::Baseline},
                {Site, {dated("a", 2), dated("n", 4)}, false, {0, 1}, Then::Fail},
                {Site, {dated("a", 2), dated("n", 4)}, false, {0, 1}, Then::Fail},
                {Site, {dated("a", 2), dated("n", 4)}, false, {0, 1}, Then::Succeed},
                {Site, {dated("a", 2), dated("n", 4)}, false, {}, Then::Succeed}}},
        {"without a date only a new address counts",
            {{Site, {dated("a", 1), undated("u")}, true, {0, 1}, Then::Baseline},
                {Site, {dated("a", 1), undated("u"), undated("v")}, false, {2}, Then::Succeed},
                {Site, {undated("a"), undated("u"), undated("v")}, false, {}, Then::Succeed}}},
        {"sent without a date, dated now",
            {{Site, {undated("u")}, true, {0}, Then::Baseline},
                {Site, {dated("u", 7)}, false, {0}, Then::Succeed},
                {Site, {dated("u", 7)}, false, {}, Then::Succeed},
                {Site, {undated("u")}, false, {}, Then::Succeed}}},
        {"an address listed more than once",
            {{Site, {undated("x"), dated("x", 2), dated("y", 1), dated("y", 1)}, true, {1, 2},
                 Then::Baseline},
                {Site, {dated("x", 2)}, false, {}, Then::Succeed},
                {Site, {dated("d", 1), dated("d", 3), dated("d", 2)}, false, {1}, Then::Succeed},
                {Site, {dated("d", 3), dated("d", 3)}, false, {}, Then::Succeed},
                {Site, {dated("d", 2), dated("d", 4), dated("d", 4)}, false, {1}, Then::Succeed},
                {Site, {undated("d"), dated("d", 4)}, false, {}, Then::Succeed}}},
        {"an empty baseline",
            {{Site, {}, true, {}, Then::Baseline},
                {Site, {dated("a", 1)}, false, {0}, Then::Succeed}}},
        {"a first run that posts",
            {{Site, {dated("a", 1), undated("b")}, true, {0, 1}, Then::Succeed},
                {Site, {dated("a", 1), undated("b")}, false, {}, Then::Succeed}}},
        {"a first run that fails",
            {{Site, {dated("a", 1)}, true, {0}, Then::Fail},
                {Site, {dated("a", 1)}, true, {0}, Then::Succeed}}},
        {"a changed URL, body or source is a first run",
            {{Site, {dated("a", 1)}, true, {0}, Then::Baseline},
                {otherUrl, {dated("a", 1)}, true, {0}, Then::Baseline},
                {otherBody, {dated("a", 1)}, true, {0}, Then::Baseline},
                {otherSource, {dated("a", 1)}, true, {0}, Then::Baseline},
                {Site, {dated("a", 1)}, false, {}, Then::Succeed}}},
    };
    for (const auto& scenario : scenarios) {
        fs::remove_all(m_strStateHome);
        for (std::size_t i = 0; i < scenario.runs.size(); ++i) {
            const RunStep& run = scenario.runs[i];
            const std::string where = std::string(scenario.name) + ", run " + std::to_string(i + 1);
            // A new process, as it were, for every run: all that counts is in the file.
            CPostHistory history;
            ASSERT_NO_FATAL_FAILURE(open(history)) << where;
            CPostHistory::CChangeSet changes;
            CText error;
            ASSERT_TRUE(history.Changes(run.target, run.source, changes, error)) << where;
            EXPECT_EQ(changes.m_bFirstRun, run.firstRun) << where;
            EXPECT_EQ(changes.m_changed, run.changed) << where;

            std::vector<CSourceEntry> sent;
            for (const std::size_t index : changes.m_changed)
                sent.push_back(run.source.at(index));
            const Time now = Now + hours(i);
            if (run.then == Then::Baseline) {
                EXPECT_TRUE(history.RecordBaseline(run.target, run.source, now, error)) << where;
            } else if (run.then == Then::Succeed) {
                EXPECT_TRUE(history.RecordSent(run.target, sent, "200 OK", now, error)) << where;
            }
        }
    }
}

TEST_F(PostHistoryTest, LastSuccessAndWhatWasSent)
{
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    CText error;
    std::optional<Time> last;
    const auto lastSuccess = [&] {
        EXPECT_TRUE(history.LastSuccess(Site, last, error)) << error.English();
        return last;
    };
    const auto sentOf = [&](const char* address) {
        std::optional<CPostHistory::CSent> sent;
        EXPECT_TRUE(history.SentOf(Site, address, sent, error)) << error.English();
        return sent;
    };

    EXPECT_EQ(lastSuccess(), std::nullopt) << "never succeeded";
    ASSERT_TRUE(history.RecordBaseline(Site, {dated("a", 1), undated("b")}, Now, error));
    EXPECT_EQ(lastSuccess(), Now) << "a baseline stands for a success";
    ASSERT_TRUE(sentOf("a"));
    EXPECT_EQ(sentOf("a")->m_modified, 1);
    EXPECT_EQ(sentOf("a")->m_strVerdict, "baseline");
    EXPECT_EQ(sentOf("b")->m_modified, std::nullopt);
    EXPECT_EQ(sentOf("c"), std::nullopt);

    const Time later = Now + minutes(5) + milliseconds(123);
    ASSERT_TRUE(history.RecordSent(Site, {dated("a", 9)}, "202 Accepted", later, error));
    EXPECT_EQ(lastSuccess(), later);
    EXPECT_EQ(sentOf("a")->m_modified, 9);
    EXPECT_EQ(sentOf("a")->m_sentAt, later);
    EXPECT_EQ(sentOf("a")->m_strVerdict, "202 Accepted");
    EXPECT_EQ(sentOf("b")->m_strVerdict, "baseline") << "only what was sent changes";

    // A batch recorded after a later one does not take the last success back.
    ASSERT_TRUE(history.RecordSent(Site, {dated("c", 2)}, "200 OK", Now + minutes(1), error));
    EXPECT_EQ(lastSuccess(), later);

    // Another target's record and success are its own.
    Target other = Site;
    other.m_strBody = "json";
    EXPECT_TRUE(history.LastSuccess(other, last, error));
    EXPECT_EQ(last, std::nullopt);
}

TEST_F(PostHistoryTest, ForgetMakesAFirstRun)
{
    Target other = Site;
    other.m_strBody = "form";
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    CText error;
    const std::vector<CSourceEntry> source = {dated("a", 1), dated("b", 2)};
    ASSERT_TRUE(history.RecordBaseline(Site, source, Now, error));
    ASSERT_TRUE(history.RecordBaseline(other, source, Now, error));
    ASSERT_NO_FATAL_FAILURE(log(history, {logEntry(Now, 1), logEntry(Now, 2)}));

    ASSERT_TRUE(history.Forget(Site, error)) << error.English();
    CPostHistory::CChangeSet changes;
    ASSERT_TRUE(history.Changes(Site, source, changes, error));
    EXPECT_TRUE(changes.m_bFirstRun);
    EXPECT_EQ(changes.m_changed, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(changes.m_lastSuccess, std::nullopt);

    ASSERT_TRUE(history.Changes(other, source, changes, error));
    EXPECT_FALSE(changes.m_bFirstRun) << "another target's record stays";
    EXPECT_EQ(changes.m_changed, std::vector<std::size_t>{});
    EXPECT_EQ(readAll(history).size(), 2u) << "the post log stays";
    EXPECT_TRUE(history.Forget(Site, error)) << "forgetting twice is no failure";
}

TEST_F(PostHistoryTest, DamagedFileMovedAside)
{
    ASSERT_NO_FATAL_FAILURE(makeRecord(3000, 500));
    const std::string record = readBytes(m_strPath);
    ASSERT_GT(record.size(), 100000u);
    const std::string truncated = record.substr(0, record.size() / 2);
    // A page in the middle overwritten: only reading that page shows it.
    std::string overwritten = record;
    overwritten.replace(record.size() / 2 / 4096 * 4096, 4096, garbage(4096));
    const std::string noise = garbage(8192);
    // Files of another program, which nothing may change before they are moved aside: not
    // even their journal mode.
    const std::string notes = sqliteFile(m_strTemp, "CREATE TABLE notes(body TEXT)");
    const std::string notesAtOurVersion
        = sqliteFile(m_strTemp, "CREATE TABLE notes(body TEXT); PRAGMA user_version = 1");
    const std::string shortOfAColumn = sqliteFile(m_strTemp,
        "CREATE TABLE target(id INTEGER PRIMARY KEY, url TEXT); PRAGMA user_version = 1");

    const struct
    {
        const char* name;
        std::string main;
        std::string wal;
        std::string shm;
        std::vector<std::string> taken;
        const char* suffix;
    } rows[] = {
        {"garbage", noise, "", "", {}, ""},
        {"garbage with its -wal and -shm", noise, garbage(5000), garbage(3000), {}, ""},
        {"a truncated database", truncated, "", "", {}, ""},
        {"a damaged page", overwritten, "", "", {}, ""},
        {"the first name taken", noise, "", "", {DamagedName}, "-2"},
        {"a name whose -wal is taken", noise, "", "",
            {DamagedName, std::string(DamagedName) + "-2", std::string(DamagedName) + "-3-wal"},
            "-4"},
        {"another program's file", notes, "", "", {}, ""},
        {"another program's file at our version", notesAtOurVersion, "", "", {}, ""},
        {"a table of ours short of a column", shortOfAColumn, "", "", {}, ""},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_strFolder);
        fs::create_directories(m_strFolder);
        writeBytes(m_strPath, row.main);
        if (!row.wal.empty())
            writeBytes(m_strPath + "-wal", row.wal);
        if (!row.shm.empty())
            writeBytes(m_strPath + "-shm", row.shm);
        for (const std::string& name : row.taken)
            writeBytes(m_strPath + name, "kept");

        CPostHistory history;
        std::string movedTo;
        CText error;
        ASSERT_TRUE(history.Open(m_strPath, Now, movedTo, error))
            << row.name << ": " << error.English();
        EXPECT_EQ(movedTo, m_strPath + DamagedName + row.suffix) << row.name;
        EXPECT_TRUE(readBytes(movedTo) == row.main) << row.name;
        // SQLite may rebuild the -shm, an index of the -wal, but never writes the -wal itself.
        if (!row.wal.empty()) {
            EXPECT_TRUE(readBytes(movedTo + "-wal") == row.wal) << row.name;
            EXPECT_TRUE(fs::exists(movedTo + "-shm")) << row.name;
        }
        for (const std::string& name : row.taken)
            EXPECT_EQ(readBytes(m_strPath + name), "kept") << row.name << ", " << name;

        // The new file works, and says nothing of the old one the next time.
        ASSERT_TRUE(history.RecordBaseline(Site, {dated("a", 1)}, Now, error)) << row.name;
        ASSERT_NO_FATAL_FAILURE(log(history, {logEntry(Now, 1)})) << row.name;
        history.Close();
        ASSERT_NO_FATAL_FAILURE(open(history)) << row.name;
        CPostHistory::CChangeSet changes;
        ASSERT_TRUE(history.Changes(Site, {dated("a", 1)}, changes, error)) << row.name;
        EXPECT_FALSE(changes.m_bFirstRun) << row.name;
        EXPECT_EQ(readAll(history).size(), 1u) << row.name;
    }
}

TEST_F(PostHistoryTest, NewerFileLeftAlone)
{
    fs::create_directories(m_strFolder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const auto before = snapshot(m_strFolder);

    CPostHistory history;
    std::string movedTo;
    CText error;
    EXPECT_FALSE(history.Open(m_strPath, Now, movedTo, error));
    EXPECT_EQ(
        error.English(), "The history file " + m_strPath + " was written by a newer Quillpost");
    EXPECT_EQ(movedTo, "");
    history.Close();
    EXPECT_EQ(history.OpenToRead(m_strPath, error), CPostHistory::ReadState::Unreadable);
    EXPECT_EQ(snapshot(m_strFolder), before);
}

// A record kept before addresses had one spelling takes the one sources now give when it is
// opened, so that the upgrade sends nothing twice.
TEST_F(PostHistoryTest, OldSpellingsBecomeOne)
{
    const Target other{"https://api.example/indexnow", "json", Site.m_strSource};
    const std::string a = "http://www.example.com/a";
    const std::string b = "https://www.example.com/b";
    const std::string withPassword = "https://user:pw@www.example.com/c";
    {
        CPostHistory history;
        ASSERT_NO_FATAL_FAILURE(open(history));
        CText error;
        const auto sent = [&](const Target& target, std::vector<CSourceEntry> entries,
                              const char* verdict, Time when) {
            ASSERT_TRUE(history.RecordSent(target, entries, verdict, when, error))
                << error.English();
        };
        sent(Site, {dated("http://www.example.com/a", 100), dated(b.c_str(), 50)}, "first",
            Now - hours(3));
        sent(Site,
            {dated("HTTP://WWW.Example.com:80/x/../a#top", 300),
                undated("https://www.example.com/b?"), undated(withPassword.c_str())},
            "second", Now - hours(1));
        sent(other, {dated("http://WWW.EXAMPLE.COM/a", 7)}, "other", Now - hours(2));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &db), SQLITE_OK);
    // The version before addresses had one spelling, and had no addresses in its log.
    ASSERT_EQ(sqlite3_exec(db,
                  "DROP TABLE address_log; ALTER TABLE sent DROP COLUMN page;"
                  " PRAGMA user_version = 2",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    struct Row
    {
        const char* name;
        Target target;
        std::string address;
        std::optional<CPostHistory::CSent> sent;
    };
    const Row rows[] = {
        // The latest date and the latest send, with its verdict.
        {"TwoSpellings", Site, a, CPostHistory::CSent{300, Now - hours(1), "second"}},
        // A date the other spelling lacked.
        {"DateFromTheOther", Site, b, CPostHistory::CSent{50, Now - hours(1), "second"}},
        {"OldSpellingGone", Site, "HTTP://WWW.Example.com:80/x/../a#top", std::nullopt},
        {"EmptyQueryGone", Site, "https://www.example.com/b?", std::nullopt},
        // No source gives it any more; it is left as it was.
        {"RefusedKept", Site, withPassword,
            CPostHistory::CSent{std::nullopt, Now - hours(1), "second"}},
        {"TargetsApart", other, a, CPostHistory::CSent{7, Now - hours(2), "other"}},
    };
    for (const Row& row : rows) {
        std::optional<CPostHistory::CSent> sent;
        CText error;
        ASSERT_TRUE(history.SentOf(row.target, row.address, sent, error)) << error.English();
        ASSERT_EQ(sent.has_value(), row.sent.has_value()) << row.name;
        if (sent) {
            EXPECT_EQ(sent->m_modified, row.sent->m_modified) << row.name;
            EXPECT_EQ(sent->m_sentAt, row.sent->m_sentAt) << row.name;
            EXPECT_EQ(sent->m_strVerdict, row.sent->m_strVerdict) << row.name;
        }
    }
    CPostHistory::CChangeSet changes;
    CText error;
    ASSERT_TRUE(
        history.Changes(Site, {dated(a.c_str(), 300), dated(b.c_str(), 50)}, changes, error))
        << error.English();
    EXPECT_FALSE(changes.m_bFirstRun);
    EXPECT_EQ(changes.m_changed, std::vector<std::size_t>());
}

TEST_F(PostHistoryTest, PrivateFileInPrivateFolder)
{
    // Nothing may depend on the user's umask being strict.
    const mode_t umaskBefore = ::umask(0);
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    ASSERT_NO_FATAL_FAILURE(log(history, {logEntry(Now, 1)}));
    EXPECT_EQ(modeOf(m_strStateHome), 0700) << "a missing parent";
    EXPECT_EQ(modeOf(m_strFolder), 0700);
    EXPECT_EQ(modeOf(m_strPath), 0600);
    EXPECT_EQ(modeOf(m_strPath + "-wal"), 0600);
    EXPECT_EQ(modeOf(m_strPath + "-shm"), 0600);
    history.Close();

    ::chmod(m_strPath.c_str(), 0644);
    ASSERT_NO_FATAL_FAILURE(open(history));
    EXPECT_EQ(modeOf(m_strPath), 0600) << "a file made open to others";
    ::umask(umaskBefore);
}

TEST_F(PostHistoryTest, SharedByTwo)
{
    CPostHistory window;
    CPostHistory timer;
    ASSERT_NO_FATAL_FAILURE(open(window));
    ASSERT_NO_FATAL_FAILURE(open(timer));
    CText error;
    std::int64_t runs[4] = {};
    ASSERT_TRUE(window.NextRun(runs[0], error));
    ASSERT_TRUE(timer.NextRun(runs[1], error));
    ASSERT_TRUE(window.NextRun(runs[2], error));
    ASSERT_TRUE(timer.RecordBaseline(Site, {dated("a", 1)}, Now, error));
    ASSERT_NO_FATAL_FAILURE(log(window, {logEntry(Now, runs[2])}));

    CPostHistory::CChangeSet changes;
    ASSERT_TRUE(window.Changes(Site, {dated("a", 1)}, changes, error));
    EXPECT_FALSE(changes.m_bFirstRun);
    EXPECT_EQ(readAll(timer).size(), 1u);
    window.Close();
    timer.Close();

    // Run numbers grow across processes and survive a log pruned empty.
    ASSERT_NO_FATAL_FAILURE(open(timer));
    ASSERT_TRUE(timer.Prune(Now + hours(24 * 365), error));
    EXPECT_EQ(readAll(timer).size(), 0u);
    ASSERT_TRUE(timer.NextRun(runs[3], error));
    EXPECT_EQ(std::vector<std::int64_t>(runs, runs + 4), (std::vector<std::int64_t>{1, 2, 3, 4}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_strPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

TEST_F(PostHistoryTest, ReaderChangesNothing)
{
    using State = CPostHistory::ReadState;
    const struct
    {
        const char* name;
        bool folder;
        // What is at the file's path: nothing, a file with these bytes, or a folder.
        std::optional<std::string> file;
        bool folderInPlace;
        State state;
        const char* reason;
    } rows[] = {
        {"no folder", false, std::nullopt, false, State::NoRecord, ""},
        {"no file", true, std::nullopt, false, State::NoRecord, ""},
        {"an empty file", true, std::string(), false, State::NoRecord, ""},
        {"garbage", true, garbage(4096), false, State::Unreadable, "file is not a database"},
        {"a folder in its place", true, std::nullopt, true, State::Unreadable,
            "is not a regular file"},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_strStateHome);
        if (row.folder)
            fs::create_directories(m_strFolder);
        if (row.file)
            writeBytes(m_strPath, *row.file);
        if (row.folderInPlace)
            fs::create_directories(m_strPath);
        const auto before = snapshot(m_strFolder);

        CPostHistory history;
        CText error;
        EXPECT_EQ(history.OpenToRead(m_strPath, error), row.state) << row.name;
        EXPECT_NE(error.English().find(row.reason), std::string::npos)
            << row.name << ": " << error.English();
        history.Close();
        EXPECT_EQ(fs::exists(m_strFolder), row.folder) << row.name;
        EXPECT_EQ(snapshot(m_strFolder), before) << row.name;
    }

    // A record is read as it is, and cannot be written through the reader.
    fs::remove_all(m_strStateHome);
    ASSERT_NO_FATAL_FAILURE(makeRecord(10, 3));
    const std::string record = readBytes(m_strPath);
    CPostHistory reader;
    CText error;
    ASSERT_EQ(reader.OpenToRead(m_strPath, error), State::Opened) << error.English();
    EXPECT_EQ(readAll(reader).size(), 3u);
    EXPECT_FALSE(reader.Log({logEntry(Now, 2)}, error));
    EXPECT_FALSE(reader.RecordBaseline(Site, {}, Now, error));
    reader.Close();
    EXPECT_EQ(readBytes(m_strPath), record);
    EXPECT_FALSE(fs::exists(m_strPath + "-wal"));
    EXPECT_FALSE(fs::exists(m_strPath + "-shm"));
}

// Faults these catch, at the record's place and beside it:
//   a link followed: a user's file chmodded, made a record, or read | the link rows
//   a dangling link's target made                                   | "a dangling link"
//   the -wal or -shm written through a link                         | the companion rows
//   a pipe opened, which holds the reader for ever                  | "a FIFO"
//   a link among the folders above refused                          | the last part
TEST_F(PostHistoryTest, OnlyARegularFileIsTheRecord)
{
    const std::string victim = m_strTemp + "/victim";
    const struct
    {
        const char* name;
        // The link's place: the file's, or beside it.
        const char* place;
        // What the link leads to: a file with these bytes, or nothing.
        std::optional<std::string> target;
        bool fifo;
    } rows[] = {
        {"a link to a user's file", "", std::string("the user's words"), false},
        {"a link to an empty file", "", std::string(), false},
        {"a dangling link", "", std::nullopt, false},
        {"the -wal a link", "-wal", std::string("the user's words"), false},
        {"the -shm a link", "-shm", std::string(), false},
        {"a FIFO", "", std::nullopt, true},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_strStateHome);
        fs::remove(victim);
        if (*row.place) {
            ASSERT_NO_FATAL_FAILURE(makeRecord(1, 1)) << row.name;
        }
        fs::create_directories(m_strFolder);
        if (row.target) {
            writeBytes(victim, *row.target);
            ::chmod(victim.c_str(), 0644);
        }
        const std::string place = m_strPath + row.place;
        if (row.fifo) {
            ASSERT_EQ(::mkfifo(place.c_str(), 0644), 0) << row.name;
        } else {
            ASSERT_EQ(::symlink(victim.c_str(), place.c_str()), 0) << row.name;
        }
        const auto before = snapshot(m_strFolder);
        const std::string why = "The history file " + place + " is not a regular file";

        CPostHistory history;
        std::string movedTo;
        CText error;
        EXPECT_FALSE(history.Open(m_strPath, Now, movedTo, error)) << row.name;
        EXPECT_EQ(error.English(), why) << row.name;
        history.Close();
        EXPECT_EQ(history.OpenToRead(m_strPath, error), CPostHistory::ReadState::Unreadable)
            << row.name;
        EXPECT_EQ(error.English(), why) << row.name;
        history.Close();

        EXPECT_EQ(snapshot(m_strFolder), before) << row.name;
        EXPECT_EQ(fs::exists(victim), row.target.has_value()) << row.name;
        if (row.target) {
            EXPECT_EQ(readBytes(victim), *row.target) << row.name;
            EXPECT_EQ(modeOf(victim), 0644) << row.name;
        }
    }

    // A link among the folders is the user's own doing, and stays allowed.
    fs::remove_all(m_strStateHome);
    const std::string elsewhere = m_strTemp + "/elsewhere";
    fs::create_directories(elsewhere);
    ASSERT_EQ(::symlink(elsewhere.c_str(), m_strStateHome.c_str()), 0);
    ASSERT_NO_FATAL_FAILURE(makeRecord(1, 1));
    EXPECT_TRUE(fs::is_regular_file(elsewhere + "/Quillpost/history.sqlite"));
    CPostHistory reader;
    CText error;
    EXPECT_EQ(reader.OpenToRead(m_strPath, error), CPostHistory::ReadState::Opened)
        << error.English();
}

// Faults these catch: a read that needs to write, and so fails where nothing may be written,
// or leaves -wal and -shm files behind. Root may write anywhere: the reader is an ordinary
// user (nobody), in a child process.
TEST_F(PostHistoryTest, ReadWhereNothingMayBeWritten)
{
    const struct
    {
        const char* name;
        mode_t folder;
        mode_t file;
    } rows[] = {
        {"a folder the user may only read", 0500, 0600},
        {"a file the user may only read", 0700, 0400},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_strStateHome);
        ASSERT_NO_FATAL_FAILURE(makeRecord(10, 3)) << row.name;
        ::chmod(m_strTemp.c_str(), 0711);
        for (const std::string& path : {m_strStateHome, m_strFolder, m_strPath})
            static_cast<void>(::lchown(path.c_str(), 65534, 65534));
        ::chmod(m_strPath.c_str(), row.file);
        ::chmod(m_strFolder.c_str(), row.folder);
        const int result = runInChild([this] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return CannotDropPrivileges;
            CText error;
            return CPostHistory().OpenToRead(m_strPath, error) == CPostHistory::ReadState::Opened
                ? 0
                : 1;
        });
        ::chmod(m_strFolder.c_str(), 0700);
        if (result == CannotDropPrivileges)
            GTEST_SKIP() << "cannot run as an ordinary user";
        EXPECT_EQ(result, 0) << row.name;
        EXPECT_FALSE(fs::exists(m_strPath + "-wal")) << row.name;
        EXPECT_FALSE(fs::exists(m_strPath + "-shm")) << row.name;
    }
}

TEST_F(PostHistoryTest, LogReadBackOldestFirst)
{
    CPostLogEntry full = logEntry(Now + milliseconds(7), 3, PostOutcome::Failed);
    full.m_strUrl = "https://me:***@ping.example/rpc";
    full.m_status = 503;
    full.m_strReason = "Service Unavailable";
    full.m_strServiceMessage = "Try again \xE2\x80\x94 later";
    full.m_seconds = 1.25;
    full.m_addresses = 42;
    const CPostLogEntry later = logEntry(Now + minutes(1), 4, PostOutcome::NotPosted);
    const CPostLogEntry earlier = logEntry(Now - minutes(1), 2, PostOutcome::Stopped);
    const CPostLogEntry sameTime = logEntry(Now + minutes(1), 5, PostOutcome::Unchanged);

    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    ASSERT_NO_FATAL_FAILURE(log(history, {full, later}));
    ASSERT_NO_FATAL_FAILURE(log(history, {earlier, sameTime}));
    const auto runsOf = [](const std::vector<CPostLogEntry>& entries) {
        std::vector<std::int64_t> runs;
        for (const CPostLogEntry& entry : entries)
            runs.push_back(entry.m_run);
        return runs;
    };
    const auto all = readAll(history);
    EXPECT_EQ(runsOf(all), (std::vector<std::int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(
        runsOf(readAll(history, Now + milliseconds(7))), (std::vector<std::int64_t>{3, 4, 5}));
    EXPECT_EQ(runsOf(readAll(history, Now + hours(1))), std::vector<std::int64_t>{});

    ASSERT_EQ(all.size(), 4u);
    const CPostLogEntry& back = all[1];
    EXPECT_EQ(back.m_time, full.m_time);
    EXPECT_EQ(back.m_strUrl, full.m_strUrl);
    EXPECT_EQ(back.m_strBody, full.m_strBody);
    EXPECT_EQ(back.m_strChanges, full.m_strChanges);
    EXPECT_EQ(back.m_outcome, full.m_outcome);
    EXPECT_EQ(back.m_status, full.m_status);
    EXPECT_EQ(back.m_strReason, full.m_strReason);
    EXPECT_EQ(back.m_strServiceMessage, full.m_strServiceMessage);
    EXPECT_EQ(back.m_seconds, full.m_seconds);
    EXPECT_EQ(back.m_addresses, full.m_addresses);
    EXPECT_EQ(readAll(history).size(), 4u);
}

// Whether a post succeeded is its outcome's to say; an earlier version, which reads its own
// column for it, finds that filled in from the outcome.
//   a last success taken from anything but the outcome  | last success
//   the column left empty or wrong for earlier versions | column
TEST_F(PostHistoryTest, SuccessSaidByTheOutcome)
{
    const Time succeeded = Now - minutes(2);
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    ASSERT_NO_FATAL_FAILURE(log(history,
        {logEntry(succeeded, 1), logEntry(Now - minutes(1), 2, PostOutcome::Failed),
            logEntry(Now, 3, PostOutcome::Baseline)}));
    std::optional<Time> last;
    CText error;
    ASSERT_TRUE(
        history.LastLoggedSuccess(Site.m_strUrl, Site.m_strBody, Site.m_strSource, last, error))
        << error.English();
    EXPECT_EQ(last, succeeded);
    history.Close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_strPath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT outcome, success FROM log ORDER BY id", -1, &rows, nullptr),
        SQLITE_OK);
    std::vector<std::pair<std::string, int>> found;
    while (sqlite3_step(rows) == SQLITE_ROW)
        found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
            sqlite3_column_int(rows, 1));
    sqlite3_finalize(rows);
    sqlite3_close(db);
    const std::vector<std::pair<std::string, int>> expected
        = {{"succeeded", 1}, {"failed", 0}, {"baseline", 0}};
    EXPECT_EQ(found, expected);
}

TEST_F(PostHistoryTest, ServiceMessageCutToCharacters)
{
    const std::string a199(199, 'a');
    const std::string a200(200, 'a');
    std::string euros;
    for (int i = 0; i < 200; ++i)
        euros += "\xE2\x82\xAC";
    const struct
    {
        const char* name;
        std::string message;
        std::string kept;
    } rows[] = {
        {"short", "Thanks", "Thanks"},
        {"exactly 200", a200, a200},
        {"201 letters", a200 + "b", a200},
        {"a two-byte 200th character", a199 + "\xC3\xA9" + "b", a199 + "\xC3\xA9"},
        {"three-byte characters", euros + "x", euros},
        {"a four-byte 200th character", a199 + "\xF0\x9F\x98\x80" + "z", a199 + "\xF0\x9F\x98\x80"},
        {"a four-byte 201st character", a200 + "\xF0\x9F\x98\x80", a200},
        {"bytes that are no character", std::string(197, 'a') + "\xFF\xFE" + "bcd",
            std::string(197, 'a') + "\xFF\xFE" + "b"},
        {"a character cut short", a199 + "\xE2\x82" + "c", a199 + "\xE2"},
    };
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    for (const auto& row : rows) {
        CPostLogEntry entry = logEntry(Now, 1);
        entry.m_strServiceMessage = row.message;
        ASSERT_NO_FATAL_FAILURE(log(history, {entry}));
        const auto entries = readAll(history);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().m_strServiceMessage, row.kept) << row.name;
    }
}

TEST_F(PostHistoryTest, PruneKeepsTheFewer)
{
    constexpr std::int64_t Kept = CPostHistory::KeptEntries;
    static_assert(Kept == 100000);
    static_assert(CPostHistory::KeptDays == 90);
    const Time oldest = Now - hours(24 * 90);
    const struct
    {
        const char* name;
        // Entries this far back, a millisecond apart, the last the newest.
        std::vector<Time> old;
        std::int64_t recent;
        std::int64_t left;
        Time first;
    } rows[] = {
        {"by age", {Now - hours(24 * 91), oldest - milliseconds(1), oldest, oldest + hours(1)}, 1,
            3, oldest},
        {"by number", {}, Kept + 3, Kept, Now + milliseconds(3)},
        {"fewer by number", {oldest - hours(1), oldest - hours(1)}, Kept + 5, Kept,
            Now + milliseconds(5)},
        {"fewer by age", {oldest - hours(2), oldest - hours(1), oldest - hours(1)}, Kept - 1,
            Kept - 1, Now},
    };
    for (const auto& row : rows) {
        fs::remove_all(m_strStateHome);
        CPostHistory history;
        ASSERT_NO_FATAL_FAILURE(open(history));
        CText error;
        ASSERT_TRUE(history.RecordBaseline(Site, {dated("a", 1)}, oldest - hours(24 * 400), error));
        std::vector<CPostLogEntry> entries;
        for (const Time time : row.old)
            entries.push_back(logEntry(time, 1));
        for (std::int64_t i = 0; i < row.recent; ++i)
            entries.push_back(logEntry(Now + milliseconds(i), 2));
        ASSERT_NO_FATAL_FAILURE(log(history, entries));

        ASSERT_TRUE(history.Prune(Now, error)) << row.name << ": " << error.English();
        std::int64_t left = 0;
        std::optional<Time> first;
        ASSERT_TRUE(history.ReadLog(
            std::nullopt,
            [&](const CPostLogEntry& entry) {
                if (!first)
                    first = entry.m_time;
                ++left;
            },
            error));
        EXPECT_EQ(left, row.left) << row.name;
        EXPECT_EQ(first, row.first) << row.name;

        CPostHistory::CChangeSet changes;
        ASSERT_TRUE(history.Changes(Site, {dated("a", 1)}, changes, error));
        EXPECT_FALSE(changes.m_bFirstRun) << row.name << ": the record is no log entry";
    }
}

// Faults: a run's entries lost when the program ends without folding the -wal in; a small
// -wal folded at every run, which waits for the disk twice; a large one never folded.
TEST_F(PostHistoryTest, WalFoldedOnceLarge)
{
    const auto fileSize
        = [](const std::string& path) { return fs::exists(path) ? fs::file_size(path) : 0; };
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    ASSERT_NO_FATAL_FAILURE(log(history, {logEntry(Now, 1)}));
    history.CloseLeavingWal();
    const auto empty = fileSize(m_strPath);
    EXPECT_GT(fileSize(m_strPath + "-wal"), 0u) << "left for the next opening";
    ASSERT_NO_FATAL_FAILURE(open(history));
    EXPECT_EQ(readAll(history).size(), 1u);

    CText error;
    ASSERT_TRUE(history.Checkpoint(error)) << error.English();
    EXPECT_EQ(fileSize(m_strPath), empty) << "a small -wal folded in";
    // Over 4 MiB of service messages, which are kept to 200 characters.
    CPostLogEntry wordy = logEntry(Now, 2);
    wordy.m_strServiceMessage = std::string(200, 'w');
    std::vector<CPostLogEntry> entries(4 * 1024 * 1024 / 200, wordy);
    ASSERT_NO_FATAL_FAILURE(log(history, entries));
    ASSERT_TRUE(history.Checkpoint(error)) << error.English();
    EXPECT_GT(fileSize(m_strPath), 4u * 1024 * 1024) << "a large -wal left to grow";
    // The next write starts the -wal afresh.
    ASSERT_NO_FATAL_FAILURE(log(history, {logEntry(Now, 3)}));
    EXPECT_LT(fileSize(m_strPath + "-wal"), 1024u * 1024);
    history.CloseLeavingWal();
    ASSERT_NO_FATAL_FAILURE(open(history));
    EXPECT_EQ(readAll(history).size(), entries.size() + 2);
}

TEST_F(PostHistoryTest, RecentOutcomesOfATarget)
{
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    CPostLogEntry otherBody = logEntry(Now, 4, PostOutcome::Failed);
    otherBody.m_strBody = "form";
    CPostLogEntry otherChanges = logEntry(Now, 5, PostOutcome::Failed);
    otherChanges.m_strChanges = "";
    // Run 3 posted twice; runs 4 and 5 are another target's.
    ASSERT_NO_FATAL_FAILURE(log(history,
        {logEntry(Now, 1, PostOutcome::Baseline), logEntry(Now, 2, PostOutcome::Failed),
            logEntry(Now, 3, PostOutcome::Succeeded), logEntry(Now, 3, PostOutcome::Failed),
            otherBody, otherChanges, logEntry(Now, 6, PostOutcome::Unchanged)}));

    const auto recent = [&](std::size_t runs) {
        std::vector<CPostHistory::CRunOutcomes> outcomes;
        CText error;
        EXPECT_TRUE(history.RecentOutcomes(
            Site.m_strUrl, Site.m_strBody, Site.m_strSource, runs, outcomes, error));
        std::string text;
        for (const auto& run : outcomes) {
            text += std::to_string(run.m_run) + ":";
            for (const PostOutcome outcome : run.m_outcomes)
                text += std::string(" ") + OutcomeWord(outcome);
            text += ";";
        }
        return text;
    };
    EXPECT_EQ(recent(2), "3: succeeded failed;6: unchanged;");
    EXPECT_EQ(recent(10), "1: baseline;2: failed;3: succeeded failed;6: unchanged;");
    EXPECT_EQ(recent(1), "6: unchanged;");
    EXPECT_EQ(recent(0), "");
}

// Only the targets found may begin or end a streak in the latest run: one left out whose
// last counted run failed would never be told.
TEST_F(PostHistoryTest, AfterFailureKeepsEveryTargetThatMayAlert)
{
    using O = PostOutcome;
    const struct
    {
        const char* name;
        std::vector<std::vector<O>> earlier;
        std::vector<O> latest;
        bool found;
    } cases[] = {
        {"succeeded before", {{O::Failed}, {O::Succeeded}}, {O::Succeeded}, false},
        {"failed before", {{O::Succeeded}, {O::Failed}}, {O::Succeeded}, true},
        {"not posted before", {{O::NotPosted}}, {O::Failed}, true},
        {"failure behind runs that do not count",
            {{O::Failed}, {O::Unchanged}, {O::Stopped}, {O::Baseline}}, {O::Succeeded}, true},
        {"run that succeeded and failed", {{O::Succeeded, O::Failed}}, {O::Succeeded}, true},
        {"first run", {}, {O::Failed}, false},
        {"failed only now", {{O::Succeeded}}, {O::Failed, O::Failed}, false},
        {"not in the latest run", {{O::Failed}}, {}, false},
    };
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    const auto entry = [](const char* name, std::int64_t run, O outcome) {
        CPostLogEntry logged = logEntry(Now, run, outcome);
        logged.m_strUrl += std::string("/") + name;
        return logged;
    };
    const std::int64_t latest = 10;
    for (const auto& test : cases) {
        for (std::size_t run = 0; run < test.earlier.size(); ++run) {
            for (const O outcome : test.earlier[run])
                ASSERT_NO_FATAL_FAILURE(log(history, {entry(test.name, run + 1, outcome)}));
        }
    }
    CText error;
    std::int64_t after = 0;
    ASSERT_TRUE(history.LastLogId(after, error));
    for (const auto& test : cases) {
        for (const O outcome : test.latest)
            ASSERT_NO_FATAL_FAILURE(log(history, {entry(test.name, latest, outcome)}));
    }
    std::set<std::tuple<std::string, std::string, std::string>> found;
    ASSERT_TRUE(history.AfterFailure(latest, after, found, error)) << error.English();
    for (const auto& test : cases) {
        const CPostLogEntry key = entry(test.name, latest, O::Succeeded);
        EXPECT_EQ(
            found.count({key.m_strUrl, key.m_strBody, key.m_strChanges}), test.found ? 1U : 0U)
            << test.name;
    }
}

CLoggedAddress logged(const std::string& address, AddressFate fate, const char* reason = "")
{
    return {address, fate, reason};
}

// What a page lookup found, one line an event: "fate reason | url outcome status run".
std::vector<std::string> pageLog(
    CPostHistory& history, const std::string& page, std::optional<Time> since = {})
{
    std::vector<std::string> lines;
    CText error;
    EXPECT_TRUE(history.PageLog(
        page, since,
        [&](const CPageEvent& event) {
            lines.push_back(std::string(FateWord(event.m_address.m_fate)) + ' '
                + event.m_address.m_strReason + " | " + event.m_entry.m_strUrl + ' '
                + OutcomeWord(event.m_entry.m_outcome) + ' '
                + std::to_string(event.m_entry.m_status) + ' '
                + std::to_string(event.m_entry.m_run));
        },
        error))
        << error.English();
    return lines;
}

// Faults: a page's story out of order or with a step missing; another spelling of the page
// finding nothing; a page in a large batch not found, or its entry's addresses not read back.
TEST_F(PostHistoryTest, PageFoundInEveryStep)
{
    const std::string page = "https://www.example.com/new-post";
    CPostHistory history;
    ASSERT_NO_FATAL_FAILURE(open(history));
    const auto entry = [](const char* url, Time time, std::int64_t run, long status,
                           std::vector<CLoggedAddress> addresses) {
        CPostLogEntry e = logEntry(time, run,
            status == 200     ? PostOutcome::Succeeded
                : status == 0 ? PostOutcome::Baseline
                              : PostOutcome::Failed);
        e.m_strUrl = url;
        e.m_status = status;
        e.m_addressLog = std::move(addresses);
        return e;
    };
    std::vector<CLoggedAddress> batch;
    for (int i = 0; i < 10000; ++i)
        batch.push_back(
            logged("https://www.example.com/a/" + std::to_string(i), AddressFate::Sent));
    batch[5000] = logged(page, AddressFate::Sent);
    ASSERT_NO_FATAL_FAILURE(log(history,
        {entry("https://bing.example/indexnow", Now, 1, 0, {logged(page, AddressFate::Baseline)}),
            entry("https://bing.example/indexnow", Now + hours(1), 2, 503,
                {logged(page, AddressFate::Sent)}),
            entry("https://yandex.example/indexnow", Now + hours(1), 2, 200, batch),
            entry("https://bing.example/indexnow", Now + hours(2), 3, 200,
                {logged("https://www.example.com/other", AddressFate::Sent)}),
            entry("https://bing.example/indexnow", Now + hours(3), 4, 200,
                {logged(page, AddressFate::Removed)}),
            entry("https://yandex.example/indexnow", Now + hours(4), 5, 0,
                {logged(page, AddressFate::LeftOut, "noindex")})}));

    const std::vector<std::string> story = {
        "left_out noindex | https://yandex.example/indexnow baseline 0 5",
        "removed  | https://bing.example/indexnow succeeded 200 4",
        "sent  | https://yandex.example/indexnow succeeded 200 2",
        "sent  | https://bing.example/indexnow failed 503 2",
        "baseline  | https://bing.example/indexnow baseline 0 1",
    };
    for (const std::string& spelling : {page, std::string("HTTPS://WWW.Example.COM/new-post"),
             std::string("https://www.example.com:443/new-post#comments")})
        EXPECT_EQ(pageLog(history, spelling), story) << spelling;
    EXPECT_EQ(pageLog(history, page, Now + hours(3)),
        std::vector<std::string>(story.begin(), story.begin() + 2));
    EXPECT_TRUE(pageLog(history, "https://www.example.com/never").empty());
    EXPECT_TRUE(pageLog(history, "not an address").empty());

    // The entry a page was found in gives back the whole batch, in its order.
    std::int64_t batchEntry = 0;
    CText error;
    ASSERT_TRUE(history.PageLog(
        page, std::nullopt,
        [&](const CPageEvent& event) {
            if (event.m_entry.m_strUrl == "https://yandex.example/indexnow"
                && event.m_entry.m_run == 2)
                batchEntry = event.m_entry.m_id;
        },
        error));
    std::vector<CLoggedAddress> addresses;
    ASSERT_TRUE(history.AddressesOf(batchEntry, addresses, error)) << error.English();
    ASSERT_EQ(addresses.size(), 10000u);
    EXPECT_EQ(addresses[5000].m_strAddress, page);
    EXPECT_EQ(addresses[9999].m_strAddress, "https://www.example.com/a/9999");
    ASSERT_TRUE(history.AddressesOf(batchEntry + 100, addresses, error));
    EXPECT_TRUE(addresses.empty());
}

// Faults: addresses outliving their entries; the bound on addresses dropping the newest.
TEST_F(PostHistoryTest, AddressEntriesPrunedOldestFirst)
{
    CRecordLimits limits;
    limits.m_maxLoggedAddresses = 3;
    CPostHistory history(limits);
    ASSERT_NO_FATAL_FAILURE(open(history));
    const auto entry = [](Time time, std::vector<std::string> addresses) {
        CPostLogEntry e = logEntry(time, 1);
        for (const std::string& address : addresses)
            e.m_addressLog.push_back(logged(address, AddressFate::Sent));
        return e;
    };
    const std::string a = "https://www.example.com/a";
    const std::string b = "https://www.example.com/b";
    ASSERT_NO_FATAL_FAILURE(log(history,
        {entry(Now - hours(24 * 91), {a, b}), entry(Now - hours(2), {a, b}),
            entry(Now - hours(1), {a, b})}));
    CText error;
    ASSERT_TRUE(history.Prune(Now, error)) << error.English();

    // The oldest entry went by age with both of its addresses; of the four left, the oldest
    // one went by number.
    EXPECT_EQ(pageLog(history, a).size(), 1u);
    EXPECT_EQ(pageLog(history, b).size(), 2u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_strPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT count(*) FROM address_log", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(count, 0), 3);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

} // namespace
