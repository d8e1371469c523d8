#include "core/net/PrivateHost.h"

#include "core/net/Address.h"
#include "core/post/PostRequest.h"
#include "core/target/SubmitHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct HostCase
{
    std::string name;
    std::string url;
    bool isPrivate;
};

using PrivateHostTest = testing::TestWithParam<HostCase>;

TEST_P(PrivateHostTest, JudgedByTextAlone)
{
    EXPECT_EQ(IsPrivateHost(CAddress::Read(GetParam().url)), GetParam().isPrivate);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PrivateHostTest,
    testing::ValuesIn(std::vector<HostCase>{
        {"ExampleCom", "https://example.com/", false},
        {"ExampleOrg", "http://EXAMPLE.ORG./a", false},
        {"LocalhostLabelInPublicName", "https://localhost.example.com/", false},
        {"TestInsideLabel", "https://mytest.com/", false},
        {"PublicIpv4", "http://8.8.8.8/", false},
        {"Above172Private", "http://172.32.0.1/", false},
        {"AboveShared", "http://100.128.0.1/", false},
        {"PublicIpv6", "http://[2001:4860::8888]/", false},
        {"MappedPublic", "http://[::ffff:8.8.8.8]/", false},
        {"Localhost", "http://localhost:8080/", true},
        {"LocalhostDotAnyCase", "http://LocalHost./", true},
        {"UnderLocalhost", "http://app.localhost/", true},
        {"HomeArpa", "http://router.home.arpa/", true},
        {"ExampleTld", "https://www.example/", true},
        {"StagingLocal", "https://staging.local/", true},
        {"SingleLabel", "http://intranet/", true},
        {"LoopbackShort", "http://127.1/", true},
        {"LoopbackDecimal", "http://2130706433/", true},
        {"LoopbackHex", "http://0x7f.1/", true},
        {"LoopbackOctal", "http://0177.0.0.1/", true},
        {"TenTrailingDot", "http://10.0.0.1./", true},
        {"Private172", "http://172.31.255.255/", true},
        {"Shared", "http://100.64.0.1/", true},
        {"LinkLocal", "http://169.254.169.254/", true},
        {"Unspecified", "http://0.0.0.0/", true},
        {"Ipv6Loopback", "http://[::1]/", true},
        {"Ipv6LinkLocalZone", "http://[fe80::1%25eth0]/", true},
        {"UniqueLocal", "http://[fd12:3456::1]/", true},
        {"MappedPrivate", "http://[::ffff:10.0.0.1]/", true},
        {"MappedLoopbackHex", "http://[::ffff:7f00:1]/", true},
        {"NoAddress", "", false},
    }),
    [](const testing::TestParamInfo<HostCase>& info) { return info.param.name; });

struct TargetCase
{
    std::string name;
    std::string service;
    std::optional<std::string> changes;
    std::string param;
    // Empty where the target is posted.
    std::string refusal;
};

using PrivateAddressTest = testing::TestWithParam<TargetCase>;

// A public service is never told of a private host, whatever field names it; a private one
// (a test server, an intranet) may be.
TEST_P(PrivateAddressTest, StaysHome)
{
    CSubmitHost host;
    host.m_strUrl = GetParam().service;
    host.m_strChanges = GetParam().changes;
    host.AddParam({"url", GetParam().param});
    CPostRequest request;
    CText refusal;
    EXPECT_EQ(PrepareRequest(host, request, refusal), GetParam().refusal.empty());
    EXPECT_EQ(refusal.English(), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Targets, PrivateAddressTest,
    testing::ValuesIn(std::vector<TargetCase>{
        {"PublicPage", "https://rpc.service.com/ping", {}, "https://www.mysite.com/", ""},
        {"WordNotAddress", "https://rpc.service.com/ping", {}, "localhost", ""},
        {"PrivateParameter", "https://rpc.service.com/ping", {}, " HTTP://staging.local/a ",
            "http://staging.local/a is a private address"},
        {"PasswordMasked", "https://rpc.service.com/ping", {}, "http://me:secret@10.0.0.1/",
            "http://me:***@10.0.0.1/ is a private address"},
        {"PrivateSource", "https://rpc.service.com/ping", "http://[::1]/sitemap.xml",
            "https://www.mysite.com/", "http://[::1]/sitemap.xml is a private address"},
        {"PrivateService", "http://127.0.0.1:8080/ping", "http://localhost/feed",
            "http://intranet/", ""},
    }),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

// IndexNow's key file is fetched from its "host", which is a name, not an address.
TEST(PrivateAddress, IndexNowSiteHostStaysHome)
{
    CSubmitHost host;
    host.m_strUrl = "https://api.indexnow.org/indexnow";
    host.m_strBodyKind = "json";
    host.AddParam({"host", "Staging.Local"});
    host.AddParam({"key", "0123456789abcdef"});
    CPostRequest request;
    CText refusal;
    EXPECT_FALSE(PrepareRequest(host, request, refusal));
    EXPECT_EQ(refusal.English(), "https://Staging.Local/ is a private address");
}

} // namespace
