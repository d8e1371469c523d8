#include "core/indexnow/KeyCheck.h"

#include "tests/support/LocalServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

const std::string Key = "0123456789abcdef0123456789abcdef";

// A server that hangs or sends without end fails a test in seconds, not minutes.
CPostSettings ShortLimits()
{
    CPostSettings settings;
    settings.m_limits.m_connectTimeoutMs = 5000;
    settings.m_limits.m_totalTimeoutMs = 10000;
    return settings;
}

std::string Filled(std::string text, const std::string& place, const std::string& value)
{
    for (auto at = text.find(place); at != std::string::npos; at = text.find(place, at))
        text.replace(at, place.size(), value);
    return text;
}

CScriptedReply Plain(const std::string& body)
{
    return CScriptedReply::Status(200, body, "Content-Type: text/plain\r\n");
}

} // namespace

TEST(KeyCheck, KeyFileAnswers)
{
    const std::string other = "Key file {file} holds something else: ";
    const std::string refused = "http://127.0.0.1:" + std::to_string(CLocalServer::UnusedPort());
    const struct
    {
        const char* name;
        // keyLocation: a path on the local server, or a whole address.
        std::string location;
        // None where KeyFileOf refuses the file.
        std::optional<CScriptedReply> reply;
        // In English, {file} for the file's address; empty for a pass.
        std::string reason;
        std::string note;
    } rows[] = {
        {"exact", "/exact.txt", Plain(Key), "", ""},
        {"trailing newline", "/newline.txt", Plain(Key + "\n"), "", ""},
        {"blanks around", "/blanks.txt", Plain(" \t\r\n" + Key + " \r\n\t\n"), "", ""},
        {"charset aside", "/charset.txt",
            CScriptedReply::Status(200, Key, "Content-Type: Text/Plain; charset=utf-8\r\n"), "",
            ""},
        {"served as html", "/html-type.txt",
            CScriptedReply::Status(200, Key, "Content-Type: text/html; charset=utf-8\r\n"), "",
            "Key file is served as text/html, not text/plain"},
        {"UTF-8 BOM", "/bom8.txt", Plain("\xEF\xBB\xBF" + Key),
            "Key file {file} starts with a byte-order mark", ""},
        {"UTF-16 BOM", "/bom16.txt", Plain(std::string("\xFF\xFEk\0e\0y\0", 8)),
            "Key file {file} starts with a byte-order mark", ""},
        {"other key", "/other.txt", Plain("fedcba9876543210\n"), other + "“fedcba9876543210”", ""},
        {"key of other case", "/upper.txt", Plain("0123456789ABCDEF0123456789ABCDEF"),
            other + "“0123456789ABCDEF0123456789ABCDEF”", ""},
        {"controls shown as spaces, cut at 40", "/long.txt", Plain(Key + "\t\x01" + Key + "\n"),
            other + "“" + Key + "  012345…”", ""},
        {"web page", "/page.txt", Plain("\r\n  <!DOCTYPE html><p>" + Key),
            "Key file {file} is a web page, not the key", ""},
        // Where it moved to holds the key: a followed redirect would pass.
        {"moved", "/moved.txt", CScriptedReply::Redirect(301, "../keys/" + Key + ".txt"),
            "Key file {file} moved to {server}/keys/" + Key + ".txt", ""},
        {"not found", "/missing.txt", CScriptedReply::Status(404, Key),
            "Key file {file} not found: 404 Not Found", ""},
        {"refused past 64 KiB", "/over.txt",
            Plain(Key + std::string(64 * 1024 - Key.size() + 1, '\n')),
            "Key file {file} is larger than 64 KiB", ""},
        {"endless", "/endless.txt", CScriptedReply::EndlessBody(),
            "Key file {file} is larger than 64 KiB", ""},
        {"connection refused, on the host whatever the port", refused + "/k.txt",
            CScriptedReply::Status(200), "Connection refused", ""},
        {"off the host", "http://localhost/k.txt", std::nullopt,
            "keyLocation http://localhost/k.txt is not on the host 127.0.0.1", ""},
        {"on a host that starts like it", "http://127.0.0.1.example/k.txt", std::nullopt,
            "keyLocation http://127.0.0.1.example/k.txt is not on the host 127.0.0.1", ""},
        {"the host as a user name", "http://127.0.0.1@other.example/k.txt", std::nullopt,
            "keyLocation http://127.0.0.1@other.example/k.txt is not on the host 127.0.0.1", ""},
        {"not a web address", "ftp://127.0.0.1/k.txt", std::nullopt,
            "keyLocation ftp://127.0.0.1/k.txt is not an http or https address", ""},
        {"password masked, path kept", "http://u:secret@localhost:80/a@b", std::nullopt,
            "keyLocation http://u:***@localhost:80/a@b is not on the host 127.0.0.1", ""},
    };
    // Filled in before the server starts, so that it only ever reads them.
    std::map<std::string, CScriptedReply> replies;
    for (const auto& row : rows) {
        if (row.reply && row.location.front() == '/')
            replies.emplace(row.location, *row.reply);
    }
    CLocalServer server([&replies](const CRecordedRequest& request) {
        const std::string& line = request.m_requestLine;
        const auto reply = replies.find(line.substr(4, line.rfind(' ') - 4));
        return reply != replies.end() ? reply->second : Plain(Key);
    });
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());

    const CKeyCheck check(ShortLimits());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string location = (row.location.front() == '/' ? origin : "") + row.location;
        CKeyFile file;
        CText refusal;
        ASSERT_EQ(KeyFileOf("127.0.0.1", Key, location, file, refusal), row.reply.has_value());
        if (!row.reply) {
            EXPECT_EQ(refusal.English(), row.reason);
            continue;
        }
        const CKeyVerdict verdict = check.Check(file);
        const std::string reason
            = Filled(Filled(row.reason, "{file}", location), "{server}", origin);
        EXPECT_EQ(verdict.m_bOk, reason.empty());
        EXPECT_EQ(verdict.m_reason.English(), reason);
        EXPECT_EQ(verdict.m_note.English(), row.note);
        EXPECT_EQ(verdict.m_strKeyFile, location);
    }
}

TEST(KeyCheck, DefaultPlaceOnTheHost)
{
    CKeyFile file;
    CText refusal;
    EXPECT_TRUE(KeyFileOf("www.example.com:8443", "abcd-1234", std::nullopt, file, refusal));
    EXPECT_EQ(file.m_strUrl, "https://www.example.com:8443/abcd-1234.txt");
    // A key that is not one still makes no query or fragment of the address.
    EXPECT_TRUE(KeyFileOf("www.example.com", "a?b#c d", std::nullopt, file, refusal));
    EXPECT_EQ(file.m_strUrl, "https://www.example.com/a%3fb%23c%20d.txt");
    for (const char* host : {"www.example.com/path", "user@www.example.com", ""}) {
        EXPECT_FALSE(KeyFileOf(host, "abcd-1234", std::nullopt, file, refusal));
        EXPECT_EQ(
            refusal.English(), "IndexNow host “" + std::string(host) + "” is not a host name");
    }
}

TEST(KeyCheck, StopEndsACheckUnderWay)
{
    CLocalServer server([](const CRecordedRequest&) { return CScriptedReply::Hang(); });
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        server.WaitForRequests(1);
        stop = true;
    });
    const CKeyVerdict verdict = CKeyCheck(ShortLimits(), &stop).Check({server.Url("k.txt"), Key});
    stopper.join();
    EXPECT_FALSE(verdict.m_bOk);
    EXPECT_EQ(verdict.m_reason.English(), "Stopped");
}
