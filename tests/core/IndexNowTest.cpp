#include "core/indexnow/IndexNow.h"
#include "core/net/Address.h"
#include "core/post/PostRequest.h"

#include "BodyOrReason.h"

#include <gtest/gtest.h>

#include <string>

TEST(IndexNow, AddressSpellings)
{
    const struct
    {
        const char* url;
        bool indexNow;
    } rows[] = {
        {"https://search.example/indexnow", true},
        {"HTTPS://search.example/indexnow", true},
        {"search.example/indexnow", true},
        {"search.example:8080/indexnow", true},
        {"Https://user:pw@search.example:8443/api/indexnow?url=a&key=b#top", true},
        {"https://search.example/indexnow \t ", true},
        // Case, trailing "/", ";params" and escapes do not count.
        {"https://search.example/IndexNow", true},
        {"https://search.example/indexnow/", true},
        {"https://search.example/index%6Eow", true},
        {"https://search.example/indexnow;v=1/", true},
        {"https://search.example/indexnow.html", false},
        {"https://search.example/notindexnow", false},
        {"https://search.example/index%2Fnow", false},
        {"https://indexnow.example/", false},
        {"https://indexnow", false},
        {"https://search.example/?to=/indexnow", false},
        {"https://search.example/#/indexnow", false},
        {"ftp://search.example/indexnow", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsIndexNowAddress(CAddress::Read(row.url)), row.indexNow) << row.url;

    // Only a JSON target posts to IndexNow.
    CSubmitHost target;
    FillHost(target, {{"host", "search.example"}, {"key", std::string(8, 'k')}});
    target.m_strUrl = "https://search.example/indexnow";
    CPostRequest request;
    CText refusal;
    for (const char* kind : {"", "xml-rpc", "form", "json"}) {
        if (*kind)
            target.m_strBodyKind = kind;
        PrepareRequest(target, request, refusal);
        EXPECT_EQ(request.m_bIndexNow, std::string(kind) == "json") << kind;
    }
}

namespace {

// "" when the target may be posted, else "refused: " and the reason.
std::string check(const TestParams& params)
{
    return BodyOrReason(
        [](const CSubmitHost& host, std::string&, CText& refusal) {
            CKeyFile file;
            return CheckIndexNow(host, file, refusal);
        },
        params);
}

} // namespace

TEST(IndexNow, ChecksBeforePosting)
{
    const std::string key(8, 'k');
    EXPECT_EQ(check({{"host", "www.example.com"}, {"key", "aZ09-" + std::string(123, 'x')},
                  {"urlList[]", "https://www.example.com/a"},
                  {"urlList[]", "HTTP://me:pw@WWW.Example.COM:8080/b?c"},
                  {"urlList[]", "www.example.com/c"}}),
        "");
    EXPECT_EQ(check({{"urlList[]", "https://www.example.com/"}, {"key", key},
                  {"host", "www.example.com"}}),
        "");
    EXPECT_EQ(
        check({{"key", key}}), "refused: IndexNow needs a \xE2\x80\x9Chost\xE2\x80\x9D parameter");
    EXPECT_EQ(check({{"host", "www.example.com"}}),
        "refused: IndexNow needs a \xE2\x80\x9Ckey\xE2\x80\x9D parameter");
    for (const std::string& bad : {std::string(7, 'k'), std::string(129, 'k'),
             std::string("abcd_efgh"), std::string("abcdefg\xC3\xA9")}) {
        EXPECT_EQ(check({{"host", "h"}, {"key", bad}}),
            "refused: The IndexNow key must be 8 to 128 letters, digits or hyphens");
    }
    for (const std::string away : {"https://example.com/a", "https://www.example.com.evil.example/",
             "https://www.example.com@evil.example/"}) {
        EXPECT_EQ(check({{"host", "www.example.com"}, {"key", key},
                      {"urlList[]", "https://www.example.com/"}, {"urlList[]", away}}),
            "refused: " + away + " is not on the host www.example.com");
    }
}

// The host and every listed address are read as a post reads addresses, and compared by
// host alone.
TEST(IndexNow, HostAsLibcurlReadsIt)
{
    const std::string key(8, 'k');
    const std::string empty
        = "refused: The IndexNow \xE2\x80\x9Chost\xE2\x80\x9D parameter is empty";
    const auto notHost = [](const std::string& host) {
        return "refused: IndexNow host \xE2\x80\x9C" + host + "\xE2\x80\x9D is not a host name";
    };
    const struct
    {
        const char* name;
        std::string host;
        std::string address;
        std::string outcome;
    } rows[] = {
        {"caseAndPortsAside", "WWW.Example.COM:8080", "https://www.example.com:8443/a", ""},
        {"withoutScheme", "www.example.com", "www.example.com/a", ""},
        {"empty", " \t", "https://www.example.com/", empty},
        {"withScheme", "https://www.example.com", "https://www.example.com/",
            notHost("https://www.example.com")},
        {"withUser", "me@www.example.com", "https://www.example.com/",
            notHost("me@www.example.com")},
        {"atAfterQuery", "evil.example", "https://www.example.com?@evil.example/",
            "refused: https://www.example.com?@evil.example/ is not on the host evil.example"},
        {"unreadableAddress", "www.example.com", "https://www.example.com/a b",
            "refused: https://www.example.com/a b is not on the host www.example.com"},
        {"passwordMasked", "www.example.com", "https://me:pw@evil.example/",
            "refused: https://me:***@evil.example/ is not on the host www.example.com"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(
            check({{"host", row.host}, {"key", key}, {"urlList[]", row.address}}), row.outcome)
            << row.name;
        // A plain "urlList" is checked as "urlList[]" is.
        EXPECT_EQ(check({{"host", row.host}, {"key", key}, {"urlList", row.address}}), row.outcome)
            << row.name;
    }
}

TEST(IndexNow, MeaningOnlyWhereTheStatusNeedsOne)
{
    EXPECT_EQ(IndexNowMeaning(202).English(), "key not yet verified");
    EXPECT_TRUE(IndexNowMeaning(200).IsEmpty());
    EXPECT_TRUE(IndexNowMeaning(500).IsEmpty());
}
