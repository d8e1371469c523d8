#include "core/source/SourceAddress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NormalCase
{
    std::string name;
    std::string text;
    std::string normal; // empty: refused
};

class NormalAddressTest : public testing::TestWithParam<NormalCase>
{
};

TEST_P(NormalAddressTest, OneSpellingPerPage)
{
    const NormalCase& row = GetParam();
    std::string normal = "left over";
    EXPECT_EQ(NormalAddress(row.text, normal), !row.normal.empty());
    EXPECT_EQ(normal, row.normal);
}

// Rows in pairs read by hand and by libcurl (user information, a numeric host, an empty port)
// must come out alike.
INSTANTIATE_TEST_SUITE_P(Addresses, NormalAddressTest,
    testing::ValuesIn(std::vector<NormalCase>{
        {"AlreadyNormal", "https://www.example.com/a/b.html?x=1",
            "https://www.example.com/a/b.html?x=1"},
        {"SchemeAndHostLowerPathKept", "HTTP://WWW.Example.COM/Path",
            "http://www.example.com/Path"},
        {"HttpDefaultPort", "http://example.com:80/x", "http://example.com/x"},
        {"HttpsDefaultPort", "https://example.com:443/", "https://example.com/"},
        {"OtherSchemesPortKept", "http://example.com:443/", "http://example.com:443/"},
        {"PortWithZeros", "http://example.com:0080/", "http://example.com/"},
        {"EscapesUpper", "http://example.com/%7e%2fb?q=%c3%a4",
            "http://example.com/%7E%2Fb?q=%C3%A4"},
        {"DotSegments", "http://example.com/a/./b/../c/", "http://example.com/a/c/"},
        {"DotSegmentsAboveRoot", "http://example.com/../../x", "http://example.com/x"},
        {"DotDotLast", "http://example.com/a/b/..", "http://example.com/a/"},
        {"EmptySegmentsKept", "http://example.com//a//", "http://example.com//a//"},
        {"EmptyPath", "http://example.com", "http://example.com/"},
        {"QueryWithoutPath", "http://example.com?x=1", "http://example.com/?x=1"},
        {"EmptyQuery", "http://example.com/p?", "http://example.com/p"},
        {"Fragment", "http://example.com/p?q=1#top", "http://example.com/p?q=1"},
        {"EmptyQueryAndFragment", "http://example.com/p?#", "http://example.com/p"},
        {"Blanks", " \n\thttp://example.com/ \r\n", "http://example.com/"},
        {"AllByLibcurl", "HTTP://@Example.COM:80/a/./b/../c?x=%2f#f",
            "http://example.com/a/c?x=%2F"},
        {"AllByHand", "HTTP://Example.COM:80/a/./b/../c?x=%2f#f", "http://example.com/a/c?x=%2F"},
        {"EmptyPortByLibcurl", "http://example.com:/x", "http://example.com/x"},
        {"NumericHostAsLibcurlPosts", "http://127.1/x", "http://127.0.0.1/x"},
        {"Ipv4ByHand", "http://127.0.0.1:8080/a/./b", "http://127.0.0.1:8080/a/b"},
        {"Ipv4OctalByLibcurl", "http://127.000.0.010/x", "http://127.0.0.8/x"},
        {"Ipv4ThreePartsByLibcurl", "http://10.1.2/x", "http://10.1.0.2/x"},
        {"Ipv4TrailingDotByLibcurl", "http://127.0.0.1./x", "http://127.0.0.1./x"},
        {"Ipv6", "http://[FE80::1]:80/a/../b", "http://[fe80::1]/b"},
        {"NonAsciiPathKept", "http://example.com/\xC3\xA4", "http://example.com/\xC3\xA4"},
        {"UserName", "http://user@example.com/", ""},
        {"Password", "https://user:secret@example.com/", ""},
        {"PasswordAlone", "https://:secret@example.com/", ""},
        {"EscapeCutShort", "http://example.com/100%", ""},
        {"EscapeNotHex", "http://example.com/%zz", ""},
        {"EscapeCutInQuery", "http://example.com/?q=%4", ""},
        {"OtherScheme", "ftp://example.com/", ""},
        {"Mail", "mailto:someone@example.com", ""},
        {"Relative", "/path", ""},
        {"Blank", "  ", ""},
        {"SpaceInside", "http://example.com/a b", ""},
        {"PortTooLarge", "http://example.com:65536/", ""},
    }),
    [](const testing::TestParamInfo<NormalCase>& info) { return info.param.name; });

} // namespace
