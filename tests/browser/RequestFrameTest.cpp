// The frame that carries a Submit's request to the browser helper program.
#include "core/post/RequestFrame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string EveryByte()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

std::optional<CPostRequest> ReadFrame(const std::string& frame, std::string& error)
{
    std::istringstream in(frame);
    return RequestFrame::Read(in, error);
}

void ExpectRoundTrip(const CPostRequest& request)
{
    std::string error;
    const std::optional<CPostRequest> back = ReadFrame(RequestFrame::Write(request), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->m_address.Url(), request.m_address.Url());
    EXPECT_EQ(back->m_strContentType, request.m_strContentType);
    EXPECT_EQ(back->m_strBody, request.m_strBody);
}

CPostRequest Sample()
{
    CPostRequest request;
    request.m_address = CAddress::Read("http://127.0.0.1:8080/cgi/submit?u=1");
    request.m_strBody = "a=1&b=x%20y";
    return request;
}

} // namespace

// The address goes as libcurl reads it; content type and body may hold any byte.
TEST(RequestFrame, CarriesEveryByteValueInEveryPart)
{
    CPostRequest request;
    request.m_address = CAddress::Read("http://u%00:p%FF@127.0.0.1:8080/%00%FF?\xC3\xA9#f");
    request.m_strContentType = EveryByte();
    request.m_strBody = EveryByte() + EveryByte();
    ExpectRoundTrip(request);
}

// The helper reads the address as libcurl gave it back; one it cannot read is not posted.
TEST(RequestFrame, CarriesTheAddressAsRead)
{
    CPostRequest request = Sample();
    request.m_address = CAddress::Read("http://A?@B/x");
    std::string error;
    std::optional<CPostRequest> back = ReadFrame(RequestFrame::Write(request), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->m_address.Url(), "http://A/?@B/x");
    EXPECT_EQ(back->m_address.Host(), "A");
    back = ReadFrame("quillpost-browser-request 2\n10 0 0\nhttp://a b", error);
    ASSERT_TRUE(back) << error;
    EXPECT_FALSE(back->m_address.IsValid());
}

TEST(RequestFrame, EmptyAndLargeParts)
{
    CPostRequest empty = Sample();
    empty.m_strBody.clear();
    empty.m_strContentType.clear();
    ExpectRoundTrip(empty);

    CPostRequest large = Sample();
    large.m_strBody.resize(1024 * 1024);
    for (std::size_t i = 0; i < large.m_strBody.size(); ++i)
        large.m_strBody[i] = static_cast<char>((i * 7919) >> 3);
    ExpectRoundTrip(large);
}

// Whatever the helper is handed, it ends reading with an answer, never waits for more.
TEST(RequestFrame, RefusesTruncatedAndMalformedInput)
{
    const std::string frame = RequestFrame::Write(Sample());
    std::string error;
    for (std::size_t length = 0; length < frame.size(); ++length) {
        error.clear();
        EXPECT_FALSE(ReadFrame(frame.substr(0, length), error)) << length;
        EXPECT_FALSE(error.empty()) << length;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }

    const std::string magic = "quillpost-browser-request 2\n";
    const struct
    {
        const char* name;
        std::string input;
    } bad[] = {
        {"not a request", "GET / HTTP/1.1\r\n\r\n"},
        {"other version", "quillpost-browser-request 1\n0 0 0\n"},
        {"no counts", magic},
        {"two counts", magic + "0 0\n"},
        {"four counts", magic + "0 0 0 0\n"},
        {"signed count", magic + "+1 0 0\nx"},
        {"negative count", magic + "-1 0 0\n"},
        {"count with letters", magic + "1x 0 0\nx"},
        {"double space", magic + "0  0 0\n"},
        {"leading space", magic + " 0 0 0\n"},
        {"huge count", magic + "0 0 99999999999\n"},
        {"count beyond the input", magic + "0 0 1000000\nabc"},
        {"overlong line", magic + std::string(100, '1') + "\n"},
        {"bytes after body", magic + "0 0 1\nab"},
    };
    for (const auto& row : bad) {
        error.clear();
        EXPECT_FALSE(ReadFrame(row.input, error)) << row.name;
        EXPECT_FALSE(error.empty()) << row.name;
    }
}
