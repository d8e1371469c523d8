#include "core/post/PostScheduler.h"
#include "core/post/PostTransfer.h"
#include "tests/support/ResultSummary.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Collects what the scheduler reports, from its worker thread.
class Collector
{
public:
    CPostScheduler::ResultCallback OnResult()
    {
        return [this](const CPostResult& result) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_results.push_back(result);
            m_changed.notify_all();
        };
    }
    bool WaitFor(std::size_t count)
    {
        return WaitUntil(
            [count](const std::vector<CPostResult>& results) { return results.size() >= count; });
    }
    bool WaitUntil(const std::function<bool(const std::vector<CPostResult>&)>& done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return done(m_results); });
    }
    std::vector<CPostResult> Results()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    // "n:summary" of every result, in the order they came: n counts the post from first, the
    // id Add gave.
    std::vector<std::string> Posts(std::uint64_t first)
    {
        std::vector<std::string> posts;
        for (const CPostResult& result : Results())
            posts.push_back(std::to_string(result.m_postId - first) + ":" + Summary(result));
        return posts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CPostResult> m_results;
};

CPostRequest Post(CScriptedServer& server, const std::string& path, const std::string& body = "a=1")
{
    CPostRequest request;
    request.m_address = CAddress::Read(server.Url(path));
    request.m_strBody = body;
    return request;
}

CPostRequest Post(const std::string& url)
{
    CPostRequest request;
    request.m_address = CAddress::Read(url);
    request.m_strBody = "a=1";
    return request;
}

TEST(PostScheduler, PostsInOrderAndReportsEachPost)
{
    CScriptedServer server;
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::uint64_t first
        = scheduler.Add({Post(server, "ok1"), Post(server, "fail2"), Post(server, "status/202")});
    ASSERT_TRUE(collector.WaitFor(3));
    EXPECT_EQ(collector.Posts(first),
        (std::vector<std::string>{"0:200 OK", "1:500 Internal Server Error", "2:202 Accepted"}));
    EXPECT_EQ(server.Lines(),
        (std::vector<std::string>{"POST /ok1 HTTP/1.0 a=1", "POST /fail2 HTTP/1.0 a=1",
            "POST /status/202 HTTP/1.0 a=1"}));

    // Posts added later get later ids.
    EXPECT_EQ(scheduler.Add({Post(server, "late")}), first + 3);
    ASSERT_TRUE(collector.WaitFor(4));
}

TEST(PostScheduler, PostsChangedBeforeTheyStart)
{
    CScriptedServer server;
    CScriptedServer other;
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    // Everything waits behind the gated post to the same server.
    const std::uint64_t first = scheduler.Add({Post(server, "gate"), Post(server, "deleted"),
        Post(server, "edited", "old=1"), Post(server, "moved")});
    ASSERT_TRUE(server.Server().WaitForRequests(1));
    EXPECT_FALSE(scheduler.Cancel(first)); // in flight already
    EXPECT_FALSE(scheduler.Update(first, Post(server, "x", "")));
    EXPECT_TRUE(scheduler.Cancel(first + 1));
    EXPECT_FALSE(scheduler.Cancel(first + 1));
    EXPECT_TRUE(scheduler.Update(first + 2, Post(server, "edited", "new=1")));
    // Moved to a free server, it no longer waits for the gate.
    EXPECT_TRUE(scheduler.Update(first + 3, Post(other, "moved", "m=1")));
    ASSERT_TRUE(collector.WaitFor(1));
    EXPECT_EQ(collector.Posts(first), (std::vector<std::string>{"3:200 OK"}));
    server.Open();
    ASSERT_TRUE(collector.WaitFor(3));

    EXPECT_EQ(
        collector.Posts(first), (std::vector<std::string>{"3:200 OK", "0:200 OK", "2:200 OK"}));
    EXPECT_EQ(server.Lines(),
        (std::vector<std::string>{"POST /gate HTTP/1.0 a=1", "POST /edited HTTP/1.0 new=1"}));
    EXPECT_EQ(other.Lines(), (std::vector<std::string>{"POST /moved HTTP/1.0 m=1"}));
}

TEST(PostScheduler, StopEndsPostsInFlightAtOnce)
{
    CScriptedServer first;
    CScriptedServer second;
    Collector collector;
    // The real limits: only Stop can end these posts in reasonable time.
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::uint64_t id
        = scheduler.Add({Post(first, "hang"), Post(first, "waiting"), Post(second, "hang")});
    ASSERT_TRUE(first.Server().WaitForRequests(1));
    ASSERT_TRUE(second.Server().WaitForRequests(1));

    EXPECT_EQ(scheduler.Stop(), (std::vector<std::uint64_t>{id + 1}));
    ASSERT_TRUE(collector.WaitFor(2));
    for (const CPostResult& result : collector.Results()) {
        EXPECT_EQ(Summary(result), "Stopped");
        EXPECT_FALSE(result.Succeeded());
    }
    EXPECT_EQ(first.Server().Requests().size(), 1u);

    // The scheduler goes on working after a stop.
    const std::uint64_t after = scheduler.Add({Post(second, "ok")});
    ASSERT_TRUE(collector.WaitFor(3));
    EXPECT_EQ(collector.Posts(after).back(), "0:200 OK");
}

TEST(PostScheduler, DestroyingEndsPostsWithoutReports)
{
    CScriptedServer server;
    Collector collector;
    {
        CPostScheduler scheduler(CPostSettings(), collector.OnResult());
        scheduler.Add({Post(server, "hang"), Post(server, "ok")});
        ASSERT_TRUE(server.Server().WaitForRequests(1));
    }
    EXPECT_TRUE(collector.Results().empty());
    EXPECT_EQ(server.Server().Requests().size(), 1u);
}

// Two runs at once over twelve slow servers: each server sees its posts one after another in
// row order, and no more than eight are in flight in all.
TEST(PostScheduler, OnePostPerServerAndEightInAll)
{
    constexpr int Servers = 12;
    CInFlightMeter overall;
    std::vector<std::unique_ptr<CScriptedServer>> servers;
    for (int i = 0; i < Servers; ++i)
        servers.push_back(
            std::make_unique<CScriptedServer>(std::chrono::milliseconds(20), &overall));
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    std::vector<CPostRequest> run;
    for (int row = 0; row < 4 * Servers; ++row)
        run.push_back(Post(*servers[row % Servers], "row" + std::to_string(row)));
    scheduler.Add(run);
    scheduler.Add(run);
    ASSERT_TRUE(collector.WaitFor(2 * run.size()));

    for (const CPostResult& result : collector.Results())
        EXPECT_TRUE(result.Succeeded()) << Summary(result);
    for (int i = 0; i < Servers; ++i) {
        EXPECT_EQ(servers[i]->Peak(), 1) << "server " << i;
        std::vector<std::string> expected;
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = i; row < 4 * Servers; row += Servers)
                expected.push_back("POST /row" + std::to_string(row) + " HTTP/1.0 a=1");
        }
        EXPECT_EQ(servers[i]->Lines(), expected) << "server " << i;
    }
    EXPECT_LE(overall.Peak(), 8);
    EXPECT_GT(overall.Peak(), 1);
}

TEST(PostScheduler, CancelDropsOnlyWaitingPosts)
{
    CScriptedServer server;
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::uint64_t id
        = scheduler.Add({Post(server, "gate"), Post(server, "b"), Post(server, "c")});
    ASSERT_TRUE(server.Server().WaitForRequests(1));
    // As a run cancels the posts of rows taken out of it, one by one.
    std::vector<std::uint64_t> cancelled;
    for (std::uint64_t post = id; post <= id + 2; ++post) {
        if (scheduler.Cancel(post))
            cancelled.push_back(post);
    }
    EXPECT_EQ(cancelled, (std::vector<std::uint64_t>{id + 1, id + 2}));
    server.Open();
    ASSERT_TRUE(collector.WaitFor(1));
    EXPECT_EQ(collector.Posts(id), (std::vector<std::string>{"0:200 OK"}));
    EXPECT_EQ(server.Server().Requests().size(), 1u);
}

// Spellings libcurl takes to one server are one server here, or the rule of one post per
// server breaks.
TEST(PostScheduler, AddressesNamingOneServer)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"http://Host.Example/x", "HOST.example/y", true},
        {"http://host", "http://host:80/", true},
        {"http://host:080/", "host:80", true},
        {"http://host:/", "http://host/", true},
        {"https://host/", "HTTPS://host:443/a", true},
        {"https://host/", "http://host:443/", false},
        {"http://host/", "https://host/", false},
        {"http://host:8080/", "http://host/", false},
        {"http://[::1]/", "http://[::1]:80/", true},
        {"http://[::1]:8080/", "http://[::1]/", false},
        {"http://user:pw@host/", "http://host:80/", true},
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(
            CAddress::Read(pair.a).ServerKey() == CAddress::Read(pair.b).ServerKey(), pair.same)
            << pair.a << " vs " << pair.b;
    }
}

TEST(PostScheduler, PortSpellingsWaitForEachOther)
{
    CScriptedServer server(std::chrono::milliseconds(50));
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::string port = std::to_string(server.Server().Port());
    scheduler.Add({Post("http://127.0.0.1:" + port + "/a"),
        Post("http://127.0.0.1:0" + port + "/b"), Post("HTTP://127.0.0.1:00" + port + "/c")});
    ASSERT_TRUE(collector.WaitFor(3));
    for (const CPostResult& result : collector.Results())
        EXPECT_TRUE(result.Succeeded()) << Summary(result);
    EXPECT_EQ(server.Peak(), 1);
}

} // namespace

namespace {

// "p:summary · message" of every result, final or not, in the order they came.
std::vector<std::string> Notes(Collector& collector, std::uint64_t first)
{
    std::vector<std::string> notes;
    for (const CPostResult& result : collector.Results()) {
        std::string note = std::to_string(result.m_postId - first) + ":" + Summary(result);
        if (!result.m_serviceMessage.IsEmpty())
            note += " · " + result.m_serviceMessage.English();
        notes.push_back(result.IsFinal() ? note : note + " (waits)");
    }
    return notes;
}

// The request lines a server got, in order.
std::vector<std::string> RequestLines(const CLocalServer& server)
{
    std::vector<std::string> lines;
    for (const CRecordedRequest& request : server.Requests())
        lines.push_back(request.m_requestLine);
    return lines;
}

} // namespace

// Row A's server redirects to B while B is busy with another post: the redirect waits its
// turn at B like any post to B.
TEST(PostScheduler, RedirectWaitsForTheServerItNames)
{
    CScriptedServer target(std::chrono::milliseconds(100));
    CLocalServer origin([&target](const CRecordedRequest&) {
        return CScriptedReply::Redirect(307, target.Url("moved"));
    });
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::uint64_t first = scheduler.Add(
        {Post(target, "b1"), Post(origin.Url("a")), Post(target, "b2"), Post(target, "b3")});
    ASSERT_TRUE(collector.WaitFor(4));
    for (const CPostResult& result : collector.Results())
        EXPECT_TRUE(result.Succeeded()) << Summary(result);
    EXPECT_EQ(target.Peak(), 1);
    EXPECT_EQ(target.Lines(),
        (std::vector<std::string>{"POST /b1 HTTP/1.0 a=1", "POST /moved HTTP/1.0 a=1",
            "POST /b2 HTTP/1.0 a=1", "POST /b3 HTTP/1.0 a=1"}));
    EXPECT_EQ(collector.Posts(first)[1], "1:200 OK");
}

// Credentials given in an address go with a redirect to the same server, never to another.
TEST(PostScheduler, CredentialsStayWithTheirServer)
{
    CLocalServer other([](const CRecordedRequest&) { return CScriptedReply::Status(200); });
    CLocalServer own([&other](const CRecordedRequest& request) {
        if (request.m_requestLine.find("/first") != std::string::npos)
            return CScriptedReply::Redirect(307, "/second");
        if (request.m_requestLine.find("/second") != std::string::npos)
            return CScriptedReply::Redirect(302, other.Url("third"));
        return CScriptedReply::Status(200);
    });
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    scheduler.Add({Post("http://me:secret@127.0.0.1:" + std::to_string(own.Port()) + "/first")});
    ASSERT_TRUE(collector.WaitFor(1));
    EXPECT_TRUE(collector.Results()[0].Succeeded());
    const auto ownRequests = own.Requests();
    ASSERT_EQ(ownRequests.size(), 2u);
    for (const CRecordedRequest& request : ownRequests)
        EXPECT_EQ(request.Header("Authorization"), "Basic bWU6c2VjcmV0");
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(other.Requests()[0].m_requestLine, "POST /third HTTP/1.0");
    EXPECT_EQ(other.Requests()[0].Header("Authorization"), "");
}

// A busy server that says when to come back is posted to again then. Meanwhile its other
// posts wait, and a post to another server goes ahead although only one may be in flight.
TEST(PostScheduler, BusyServerIsTriedAgainWhenItSays)
{
    std::atomic<int> refused{0};
    CLocalServer busy([&refused](const CRecordedRequest& request) {
        if (request.m_requestLine.find("/again") != std::string::npos && refused++ == 0)
            return CScriptedReply::Status(429, "", "Retry-After: 1\r\n");
        return CScriptedReply::Status(200);
    });
    CScriptedServer elsewhere;
    CPostSettings settings;
    settings.m_limits.m_maxInFlight = 1;
    Collector collector;
    CPostScheduler scheduler(settings, collector.OnResult());
    const std::uint64_t first = scheduler.Add(
        {Post(busy.Url("again")), Post(busy.Url("later")), Post(elsewhere, "free")});
    ASSERT_TRUE(collector.WaitFor(4));
    EXPECT_EQ(Notes(collector, first),
        (std::vector<std::string>{
            "0:429 Too Many Requests · again in 1 s (waits)", "2:200 OK", "0:200 OK", "1:200 OK"}));
    EXPECT_EQ(RequestLines(busy),
        (std::vector<std::string>{
            "POST /again HTTP/1.0", "POST /again HTTP/1.0", "POST /later HTTP/1.0"}));
}

TEST(PostScheduler, BusyServerIsTriedThreeTimesAtMost)
{
    const struct
    {
        const char* retryAfter;
        std::size_t tries;
    } rows[] = {
        {"Retry-After: 0\r\n", 3},
        {"Retry-After: Thu, 01 Jan 1970 00:00:00 GMT\r\n", 3},
        {"Retry-After: 121\r\n", 1},
        {"Retry-After: soon\r\n", 1},
        {"", 1},
    };
    for (const auto& row : rows) {
        CLocalServer server([&row](const CRecordedRequest&) {
            return CScriptedReply::Status(503, "", row.retryAfter);
        });
        Collector collector;
        CPostScheduler scheduler(CPostSettings(), collector.OnResult());
        scheduler.Add({Post(server.Url("x"))});
        ASSERT_TRUE(collector.WaitFor(row.tries));
        const CPostResult last = collector.Results().back();
        EXPECT_TRUE(last.IsFinal()) << row.retryAfter;
        EXPECT_FALSE(last.Succeeded()) << row.retryAfter;
        EXPECT_EQ(server.Requests().size(), row.tries) << row.retryAfter;
    }
}

TEST(PostScheduler, StopEndsTheWait)
{
    CLocalServer busy([](const CRecordedRequest&) {
        return CScriptedReply::Status(429, "", "Retry-After: 60\r\n");
    });
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    const std::uint64_t first = scheduler.Add({Post(busy.Url("x")), Post(busy.Url("y"))});
    ASSERT_TRUE(collector.WaitFor(1));
    EXPECT_EQ(scheduler.Stop(), std::vector<std::uint64_t>{first + 1});
    ASSERT_TRUE(collector.WaitFor(2));
    EXPECT_EQ(Notes(collector, first),
        (std::vector<std::string>{"0:429 Too Many Requests · again in 60 s (waits)", "0:Stopped"}));
    EXPECT_EQ(busy.Requests().size(), 1u);
}

namespace {

// What a test does to a post from the worker, between taking it and starting it.
enum class Action
{
    Stop,
    Cancel,
    End,
    Update,
};

// What the worker did at the seam, for the test's thread.
struct Seam
{
    std::mutex mutex;
    std::condition_variable called;
    int takes = 0;
    bool answer = false;
    std::vector<std::uint64_t> cancelled;
};

} // namespace

// A Stop, Cancel, End or Update that lands after the worker took a post to start it and
// before it started, the first time or again after a redirect or a wait. The post then does
// what the call says, as if it had come a moment earlier, and nothing starts that should not.
TEST(PostScheduler, CallsBetweenTakingAndStarting)
{
    const struct
    {
        const char* name;
        // The path on the origin: "ok" answers at once, "redirect" sends the post on to the
        // target, "busy" asks to be tried again at once, the first time.
        const char* path;
        // Which time the post is taken: 1 before it ever starts, 2 before it goes on.
        int take;
        Action action;
        bool answer;
        bool cancelled;
        std::vector<std::string> notes;
        std::size_t atOrigin;
        std::size_t atTarget;
    } rows[] = {
        {"stop before the first start", "ok", 1, Action::Stop, true, true, {}, 0, 0},
        {"stop before going on after a redirect", "redirect", 2, Action::Stop, true, false,
            {"0:Stopped"}, 1, 0},
        {"stop before trying again", "busy", 2, Action::Stop, true, false,
            {"0:429 Too Many Requests (waits)", "0:Stopped"}, 1, 0},
        {"cancel before trying again", "busy", 2, Action::Cancel, true, false,
            {"0:429 Too Many Requests (waits)"}, 1, 0},
        {"end before going on after a redirect", "redirect", 2, Action::End, true, false,
            {"0:Stopped"}, 1, 0},
        {"update before the first start", "ok", 1, Action::Update, true, false, {"0:200 OK"}, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CScriptedServer target;
        std::atomic<int> busyAnswers{0};
        CLocalServer origin([&target, &busyAnswers](const CRecordedRequest& request) {
            if (request.m_requestLine.find("/redirect") != std::string::npos)
                return CScriptedReply::Redirect(307, target.Url("moved"));
            if (request.m_requestLine.find("/busy") != std::string::npos && busyAnswers++ == 0)
                return CScriptedReply::Status(429, "", "Retry-After: 0\r\n");
            return CScriptedReply::Status(200);
        });
        Collector collector;
        CPostScheduler scheduler(CPostSettings(), collector.OnResult());
        Seam seam;
        scheduler.SetStartHook([&](std::uint64_t id) {
            const std::lock_guard<std::mutex> lock(seam.mutex);
            seam.called.notify_all();
            if (++seam.takes != row.take)
                return;
            switch (row.action) {
            case Action::Stop:
                seam.cancelled = scheduler.Stop();
                seam.answer = true;
                break;
            case Action::Cancel:
                seam.answer = scheduler.Cancel(id);
                break;
            case Action::End:
                seam.answer = scheduler.End(id);
                break;
            case Action::Update:
                seam.answer = scheduler.Update(id, Post(target, "updated"));
                break;
            }
        });
        const std::uint64_t first = scheduler.Add({Post(origin.Url(row.path))});

        // Once the call is made, a post added after it goes through: the scheduler works on,
        // and whatever the row's post should not do, it would have done by then.
        {
            std::unique_lock<std::mutex> lock(seam.mutex);
            ASSERT_TRUE(seam.called.wait_for(
                lock, std::chrono::seconds(60), [&] { return seam.takes >= row.take; }));
        }
        scheduler.SetStartHook(nullptr);
        // The update's post goes to the target; the post after it waits there behind it.
        const std::uint64_t after = scheduler.Add({Post(target, "after")});
        const std::size_t expected = row.notes.size() + 1;
        ASSERT_TRUE(collector.WaitFor(expected));
        // No note of the post should come in after the last post's, either.
        ASSERT_TRUE(target.Server().WaitForRequests(row.atTarget + 1));

        std::vector<std::string> notes;
        for (const CPostResult& result : collector.Results()) {
            std::string note = std::to_string(result.m_postId - first) + ":" + Summary(result);
            notes.push_back(result.IsFinal() ? note : note + " (waits)");
        }
        ASSERT_EQ(notes.size(), expected);
        EXPECT_EQ(notes.back(), std::to_string(after - first) + ":200 OK");
        notes.pop_back();
        EXPECT_EQ(notes, row.notes);
        const std::lock_guard<std::mutex> lock(seam.mutex);
        EXPECT_EQ(seam.answer, row.answer);
        EXPECT_EQ(seam.cancelled,
            row.cancelled ? std::vector<std::uint64_t>{first} : std::vector<std::uint64_t>{});
        EXPECT_EQ(origin.Requests().size(), row.atOrigin);
        EXPECT_EQ(target.Server().Requests().size(), row.atTarget + 1);
    }
}

// Whenever a Stop lands, every post added before it ends "Stopped" (or had its answer), and
// none starts again: a post sent on to the target only hangs there, so one started after the
// Stop would end only when the stall limit gave up on it.
TEST(PostScheduler, StopAtAnyMomentEndsEveryPost)
{
    CScriptedServer target;
    std::atomic<int> tries{0};
    CLocalServer origin([&target, &tries](const CRecordedRequest& request) {
        if (request.m_requestLine.find("/redirect") != std::string::npos)
            return CScriptedReply::Redirect(307, target.Url("hang"));
        // Every other try asks for another at once.
        if (tries++ % 2 == 0)
            return CScriptedReply::Status(503, "", "Retry-After: 0\r\n");
        return CScriptedReply::Status(200);
    });
    Collector collector;
    CPostSettings settings;
    settings.m_limits.m_lowSpeedSeconds = 2;
    CPostScheduler scheduler(settings, collector.OnResult());
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        const std::uint64_t first
            = scheduler.Add({Post(origin.Url("redirect")), Post(origin.Url("busy"))});
        // From before the first start to after the posts have gone on.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 30 * 50));
        const std::vector<std::uint64_t> cancelled = scheduler.Stop();
        const auto ended = [&](const std::vector<CPostResult>& results) {
            std::size_t finals = 0;
            for (const CPostResult& result : results)
                finals += result.m_postId >= first && result.IsFinal() ? 1 : 0;
            return finals + cancelled.size() >= 2;
        };
        ASSERT_TRUE(collector.WaitUntil(ended));
    }
    // Nothing of a post after its final result, and that is "Stopped" or the answer.
    std::set<std::uint64_t> ended;
    for (const CPostResult& result : collector.Results()) {
        EXPECT_EQ(ended.count(result.m_postId), 0u) << result.m_postId;
        const std::string summary = Summary(result);
        if (result.IsFinal())
            ended.insert(result.m_postId);
        EXPECT_TRUE(!result.IsFinal() || summary == "Stopped" || summary == "200 OK")
            << result.m_postId << ": " << summary;
    }
}

// A run's posts keep no answer beyond the excerpt, so a long run holds little; a request
// that asks for the answer, as a single post does, gets it whole, failed or not.
TEST(PostScheduler, KeepsTheAnswerOnlyWhenAsked)
{
    CScriptedServer server;
    Collector collector;
    CPostScheduler scheduler(CPostSettings(), collector.OnResult());
    CPostRequest kept = Post(server, "kept");
    kept.m_bKeepAnswer = true;
    const std::uint64_t first = scheduler.Add({Post(server, "plain"), kept});
    ASSERT_TRUE(collector.WaitFor(2));
    for (const CPostResult& result : collector.Results()) {
        ASSERT_TRUE(result.Succeeded()) << Summary(result);
        if (result.m_postId == first) {
            EXPECT_EQ(result.m_strAnswer, "");
        } else {
            EXPECT_NE(result.m_strAnswer.find("Posted"), std::string::npos) << result.m_strAnswer;
            EXPECT_EQ(
                result.m_strAnswer.compare(0, result.m_strExcerpt.size(), result.m_strExcerpt), 0);
        }
    }
}
