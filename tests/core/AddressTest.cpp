// How a target's address is read: once, by libcurl's URL API, for every use.
#include "core/Address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadCase
{
    const char* name;
    std::string written;
    // As libcurl gives it back; empty for an address it refuses.
    std::string url;
    std::string host;
    std::string port;
    std::string path;
    std::string serverKey;
};

class AddressRead : public testing::TestWithParam<ReadCase>
{
};

TEST_P(AddressRead, ReadsAsLibcurlDoes)
{
    const ReadCase& c = GetParam();
    const CAddress address = CAddress::Read(c.written);
    EXPECT_EQ(address.IsValid(), !c.url.empty());
    EXPECT_EQ(address.Refusal().IsEmpty(), address.IsValid());
    EXPECT_EQ(address.Url(), c.url);
    EXPECT_EQ(address.Host(), c.host);
    EXPECT_EQ(address.Port(), c.port);
    EXPECT_EQ(address.Path(), c.path);
    EXPECT_EQ(address.ServerKey(), c.serverKey);
    // A copy reads the same, and can be posted from.
    const CAddress copy = address;
    EXPECT_EQ(copy.Url(), c.url);
    EXPECT_EQ(copy.RequestHandle() != nullptr, address.IsValid());
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressRead,
    testing::Values(ReadCase{"plain", "http://host.example/a?b=1#c", "http://host.example/a?b=1#c",
                        "host.example", "", "/a", "http://host.example:80"},
        // Without a scheme an address is http, as it always was here (libcurl would say https).
        ReadCase{"noScheme", "Host.Example/path", "http://Host.Example/path", "Host.Example", "",
            "/path", "http://host.example:80"},
        ReadCase{"noSchemeWithPort", "127.0.0.1:8080/p", "http://127.0.0.1:8080/p", "127.0.0.1",
            "8080", "/p", "http://127.0.0.1:8080"},
        ReadCase{"noSchemeNamedLikeOne", "https.example/x", "http://https.example/x",
            "https.example", "", "/x", "http://https.example:80"},
        ReadCase{"schemeInCapitals", "HTTPS://host.example", "https://host.example/",
            "host.example", "", "/", "https://host.example:443"},
        ReadCase{"oneSlash", "http:/host.example/x", "http://host.example/x", "host.example", "",
            "/x", "http://host.example:80"},
        ReadCase{"blanksAndControlsAround", " \t\r\n http://host.example/x \x01\n",
            "http://host.example/x", "host.example", "", "/x", "http://host.example:80"},
        ReadCase{"pathAsWritten", "http://host.example/a/../b/./c",
            "http://host.example/a/../b/./c", "host.example", "", "/a/../b/./c",
            "http://host.example:80"},
        ReadCase{"portWithZeros", "http://host.example:0080/", "http://host.example:80/",
            "host.example", "80", "/", "http://host.example:80"},
        ReadCase{"emptyPort", "http://host.example:/", "http://host.example/", "host.example", "",
            "/", "http://host.example:80"},
        ReadCase{"ipv6", "http://[::1]:8080/x", "http://[::1]:8080/x", "[::1]", "8080", "/x",
            "http://[::1]:8080"},
        // The server is the one before "?": what follows is the query, "@" and all.
        ReadCase{"queryBeforeAt", "http://A?@B/x", "http://A/?@B/x", "A", "", "/", "http://a:80"},
        ReadCase{"credentials", "https://me:s%40cret@host.example/",
            "https://me:s%40cret@host.example/", "host.example", "", "/",
            "https://host.example:443"},
        // What libcurl refuses is refused here, with the reason.
        ReadCase{"questionMarkInPassword", "http://u:p?#@host.example/x", "", "", "", "", ""},
        ReadCase{"secondAt", "http://u:p@w@host.example/x", "", "", "", "", ""},
        ReadCase{"blankInside", "http://host.example/a b", "", "", "", "", ""},
        ReadCase{"lineBreakInside", "http://host.example/a\r\nX: y", "", "", "", "", ""},
        ReadCase{"noHost", "http://user@/x", "", "", "", "", ""},
        ReadCase{"portTooLarge", "http://host.example:65536/", "", "", "", "", ""},
        ReadCase{"backslash", "http://host.example\\x/", "", "", "", "", ""},
        ReadCase{"controlInUser", "http://u%0A:p@host.example/", "", "", "", "", ""},
        ReadCase{"otherScheme", "ftp://host.example/x", "", "", "", "", ""},
        ReadCase{"file", "file:///etc/passwd", "", "", "", "", ""},
        ReadCase{"script", "javascript:alert(1)", "", "", "", "", ""},
        ReadCase{"empty", " \t ", "", "", "", "", ""}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(Address, RefusalsSayWhy)
{
    const struct
    {
        const char* written;
        const char* refusal;
    } rows[] = {
        {"", "No address"},
        {"ftp://host.example/", "Not a web address"},
        {"file:///etc/passwd", "Not a web address"},
        {"http://user@/x", "No server name in the address"},
        {"http://host.example:99999/",
            "Not a usable address (Port number was not a decimal "
            "number between 0 and 65535)"},
        {"http://host.example/a b", "Not a usable address (Bad path)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CAddress::Read(row.written).Refusal().English(), row.refusal) << row.written;
    EXPECT_TRUE(CAddress::Read("ftp://host.example/").IsOtherScheme());
    EXPECT_FALSE(CAddress::Read("http://user@/x").IsOtherScheme());
}

// User information goes as basic authentication: decoded, and only as given.
TEST(Address, Credentials)
{
    const struct
    {
        const char* written;
        bool credentials;
        const char* user;
        const char* password;
    } rows[] = {
        {"http://me:secret@host.example/", true, "me", "secret"},
        {"http://us%40er:p:ss%20w@host.example/", true, "us@er", "p:ss w"},
        {"http://me@host.example/", true, "me", ""},
        {"http://me:@host.example/", true, "me", ""},
        {"http://:pw@host.example/", true, "", "pw"},
        {"http://@host.example/", false, "", ""},
        {"http://host.example/", false, "", ""},
    };
    for (const auto& row : rows) {
        const CAddress address = CAddress::Read(row.written);
        ASSERT_TRUE(address.IsValid()) << row.written;
        EXPECT_EQ(address.HasCredentials(), row.credentials) << row.written;
        EXPECT_EQ(address.User(), row.user) << row.written;
        EXPECT_EQ(address.Password(), row.password) << row.written;
    }
}

// One comparison of hosts: letters in any case, ports aside.
TEST(Address, SameHost)
{
    const struct
    {
        const char* a;
        const char* b;
        bool same;
    } pairs[] = {
        {"http://WWW.Example.COM/", "https://www.example.com:8443/x", true},
        {"www.example.com", "http://me:pw@www.example.com/", true},
        {"http://[::1]/", "http://[::1]:8080/", true},
        {"http://www.example.com/", "http://example.com/", false},
        {"http://www.example.com/", "http://www.example.com.evil.example/", false},
        {"http://www.example.com/", "http://www.example.com@evil.example/", false},
        {"http://www.example.com/", "ftp://www.example.com/", false},
        {"http://www.example.com/", "", false},
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(CAddress::Read(pair.a).SameHost(CAddress::Read(pair.b)), pair.same)
            << pair.a << " vs " << pair.b;
        EXPECT_EQ(CAddress::Read(pair.b).SameHost(CAddress::Read(pair.a)), pair.same)
            << pair.b << " vs " << pair.a;
    }
}

} // namespace
