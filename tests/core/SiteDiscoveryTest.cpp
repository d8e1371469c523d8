#include "core/site/SiteDiscovery.h"

#include "tests/support/LocalServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// An answer with {port} and {unused} in its body and headers for the ports of the test.
struct CPage
{
    int m_status = 200;
    std::string m_body;
    std::string m_headers;
};
using CSite = std::map<std::string, CPage>;

CPage Html(const std::string& head)
{
    return {200, "<!DOCTYPE html><html><head>" + head + "</head><body>x",
        "Content-Type: text/html\r\n"};
}

CPage Xml(const std::string& body, const std::string& headers = {})
{
    return {200, "<?xml version=\"1.0\"?>" + body, headers};
}

CPage Moved(const std::string& location)
{
    return {301, "moved", "Location: " + location + "\r\n"};
}

CPage Rss(const std::string& links)
{
    return Xml("<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel>" + links
        + "<item><atom:link rel=\"hub\" href=\"/item-hub\"/></item></channel></rss>");
}

const std::string Atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
const std::string Urlset = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\"/>";

std::string Filled(std::string text, const std::string& port, const std::string& unused)
{
    for (const auto& [place, value] :
        {std::pair<std::string, std::string>{"{port}", port}, {"{unused}", unused}}) {
        for (auto at = text.find(place); at != std::string::npos; at = text.find(place))
            text.replace(at, place.size(), value);
    }
    return text;
}

// What was found, one line a thing, in English; {port} for the local server's port.
std::vector<std::string> Lines(const CDiscovery& found, const std::string& port)
{
    std::vector<std::string> lines;
    const auto add = [&](std::string line) {
        for (auto at = line.find(port); at != std::string::npos; at = line.find(port, at))
            line.replace(at, port.size(), "{port}");
        lines.push_back(line);
    };
    if (!found.m_strSite.empty())
        add("site " + found.m_strSite + (found.m_bMoved ? " moved" : ""));
    if (!found.m_strTitle.empty())
        add("title " + found.m_strTitle);
    for (const CFoundSitemap& sitemap : found.m_sitemaps)
        add("sitemap " + sitemap.m_strUrl + (sitemap.m_bGuessed ? " guessed" : ""));
    for (const CFoundFeed& feed : found.m_feeds) {
        std::string line = "feed " + feed.m_strUrl + " self " + feed.m_strSelf;
        for (const std::string& hub : feed.m_hubs)
            line += " hub " + hub;
        add(line + (feed.m_bGuessed ? " guessed" : "") + (feed.m_bOtherSite ? " other" : ""));
    }
    for (const std::string& hub : found.m_hubs)
        add("hub " + hub);
    for (const CText& unread : found.m_unread)
        add("unread " + unread.English());
    for (const CText& note : found.m_notes)
        add("note " + note.English());
    return lines;
}

} // namespace

TEST(SiteDiscovery, FindsWhatTheSiteOffers)
{
    const std::string robotsSitemaps = "User-agent: *\nSitemap: /s1.xml\nSitemap: /s2.xml.gz\n";
    std::map<std::string, CSite> sites = {
        {"robots.example",
            {{"/robots.txt", CPage{200, robotsSitemaps, ""}},
                {"/",
                    Html("<title> A  blog </title><link rel=\"Alternate feed\" "
                         "type=\"application/rss+xml\" href=\"feed.rss?a=1&amp;b=2\">"
                         "<link rel=sitemap href=/s1.xml>")},
                {"/feed.rss?a=1&b=2",
                    Rss("<atom:link rel=\"self\" href=\"/rss\"/>"
                        "<atom:link rel=\"hub\" href=\"https://hub.example/\"/>"
                        "<atom:link rel=\"hub\" href=\"ftp://hub.example/\"/>")}}},
        {"guesses.example",
            {{"/blog/", Html("<title>Guessed</title>")}, {"/blog/sitemap.xml", Xml(Urlset)},
                {"/blog/sitemap_index.xml", Html("<title>Not found</title>")},
                {"/blog/feed",
                    Xml(Atom + "<link rel=\"hub\" href=\"http://hub.example/a\"/></feed>",
                        "Link: <http://hub.example/b>; rel=\"hub\"\r\n")},
                {"/blog/atom.xml", Moved("/blog/feed")},
                {"/blog/rss.xml", CPage{200, "<rss version=\"2.0\"", ""}}}},
        {"head.example",
            {{"/robots.txt", CPage{200, "Sitemap: /map.xml\n", ""}},
                {"/",
                    Html("<base href=\"/b/\"><link rel=alternate type=application/atom+xml "
                         "href=atom title=Posts><link rel=alternate type=application/rss+xml "
                         "href=\"http://other.example:{port}/f.rss\"><link rel=alternate "
                         "type=application/rss+xml "
                         "href=\"http://gone.example:{unused}/f.rss\"><link rel=alternate "
                         "type=application/feed+json href=/f.json><link rel=hub "
                         "href=\"https://hub.example/\">")},
                {"/b/atom", Xml(Atom + "<link rel=\"self\" href=\"/b/atom\"/></feed>")}}},
        {"site.example",
            {{"/robots.txt", Moved("http://www.site.example:{port}/robots.txt")},
                {"/", Moved("http://www.site.example:{port}/")}}},
        {"www.site.example",
            {{"/robots.txt", CPage{200, "Sitemap: /moved.xml\n", ""}}, {"/", Html("")}}},
        {"nothing.example", {{"/", Html("<title>Empty</title>")}}},
        {"other.example", {{"/f.rss", Rss("")}}},
        {"127.0.0.1", {{"/", Html("")}, {"/robots.txt", CPage{200, "Sitemap: /p.xml", ""}}}},
    };
    std::string port;
    const std::string unused = std::to_string(CLocalServer::UnusedPort());
    CLocalServer server([&](const CRecordedRequest& request) {
        const std::string host = request.Header("Host");
        const std::string& line = request.m_requestLine;
        const std::string path
            = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        const CSite& site = sites[host.substr(0, host.rfind(':'))];
        const auto reply = site.find(path);
        if (reply == site.end())
            return CScriptedReply::Status(404, "no");
        const CPage& page = reply->second;
        return CScriptedReply::Status(
            page.m_status, Filled(page.m_body, port, unused), Filled(page.m_headers, port, unused));
    });
    port = std::to_string(server.Port());

    CDiscoverySettings settings;
    settings.m_fetch.m_post.m_limits.m_connectTimeoutMs = 5000;
    settings.m_fetch.m_post.m_limits.m_totalTimeoutMs = 10000;
    for (const auto& [name, site] : sites)
        settings.m_fetch.m_resolve.push_back(name + ":" + port + ":127.0.0.1");
    for (const char* name : {"unreached.example", "gone.example"})
        settings.m_fetch.m_resolve.push_back(std::string(name) + ":" + unused + ":127.0.0.1");

    const std::string privateNote
        = " is a private site: no search engine or public service can reach it";
    const struct
    {
        const char* name;
        std::string site;
        std::vector<std::string> lines;
    } rows[] = {
        {"robots with sitemaps, a feed with hubs", "http://robots.example:{port}",
            {"site http://robots.example:{port}/", "title A blog",
                "sitemap http://robots.example:{port}/s1.xml",
                "sitemap http://robots.example:{port}/s2.xml.gz",
                "feed http://robots.example:{port}/feed.rss?a=1&b=2 self "
                "http://robots.example:{port}/rss hub https://hub.example/",
                "note robots.example" + privateNote}},
        {"no robots, so guesses by their content", "http://guesses.example:{port}/blog",
            {"site http://guesses.example:{port}/blog/", "title Guessed",
                "sitemap http://guesses.example:{port}/blog/sitemap.xml guessed",
                "feed http://guesses.example:{port}/blog/feed self "
                "http://guesses.example:{port}/blog/feed hub http://hub.example/a hub "
                "http://hub.example/b guessed",
                "note guesses.example" + privateNote}},
        {"feeds of the head, another site's marked", "http://head.example:{port}/",
            {"site http://head.example:{port}/", "sitemap http://head.example:{port}/map.xml",
                "feed http://head.example:{port}/b/atom self http://head.example:{port}/b/atom",
                "feed http://other.example:{port}/f.rss self http://other.example:{port}/f.rss "
                "other",
                "hub https://hub.example/",
                "unread http://gone.example:" + unused + "/f.rss not read: Connection refused",
                "note head.example" + privateNote,
                "note JSON Feed http://head.example:{port}/f.json is not used: no service reads "
                "one"}},
        {"bare name to www followed", "http://site.example:{port}",
            {"site http://www.site.example:{port}/ moved",
                "sitemap http://www.site.example:{port}/moved.xml",
                "note site.example" + privateNote,
                "note http://site.example:{port}/ moved to http://www.site.example:{port}/"}},
        // The https attempt meets a plain server waiting for a request: it ends at the
        // connect time-out.
        {"no scheme: http after https", "nothing.example:{port}",
            {"site http://nothing.example:{port}/", "title Empty",
                "note nothing.example" + privateNote,
                "note nothing.example gave no answer over https: http is used",
                "note http://nothing.example:{port}/ offers no sitemap or feed"}},
        {"a private site", "http://127.0.0.1:{port}",
            {"site http://127.0.0.1:{port}/", "sitemap http://127.0.0.1:{port}/p.xml",
                "note 127.0.0.1" + privateNote}},
        {"unreachable", "http://unreached.example:" + unused,
            {"site http://unreached.example:" + unused + "/",
                "unread http://unreached.example:" + unused + "/ not read: Connection refused",
                "note unreached.example" + privateNote}},
        {"a password refused", "http://user:secret@robots.example:{port}",
            {"note http://user:***@robots.example:{port}/ holds a user name or password, which "
             "services would publish"}},
    };
    const CSiteDiscovery discovery(settings);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string site = row.site;
        if (const auto at = site.find("{port}"); at != std::string::npos)
            site.replace(at, 6, port);
        EXPECT_EQ(Lines(discovery.Discover(site), port), row.lines);
    }
}
