#include "core/text/ResultRecord.h"
#include "core/net/Address.h"
#include "core/net/TransferFailure.h"
#include "core/post/PostResult.h"
#include "core/text/TimeText.h"
#include "tests/support/CsvReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;

const std::vector<std::string> FieldNames
    = {"url", "body", "success", "outcome", "addresses", "status", "reason", "service_message",
        "error", "seconds", "final_url", "finished_at", "moved_to", "left_out", "removed"};

system_clock::time_point at(long long millisSinceEpoch)
{
    return system_clock::time_point(milliseconds(millisSinceEpoch));
}

struct RecordCase
{
    const char* name;
    CResultRecord record;
    // What a reader gets back, as CSV text, field by field.
    std::vector<std::string> csv;
};

CResultRecord record(std::string url, std::string reason, std::string message,
    std::string finalUrl = "", double seconds = 0, system_clock::time_point finishedAt = {})
{
    CResultRecord r;
    r.m_strUrl = std::move(url);
    r.m_strBody = "form";
    r.m_strReason = std::move(reason);
    r.m_strServiceMessage = std::move(message);
    r.m_strFinalUrl = std::move(finalUrl);
    r.m_seconds = seconds;
    r.m_finishedAt = finishedAt;
    return r;
}

CResultRecord succeeded()
{
    CResultRecord r = record("https://ping.example/add?site=a,b", "OK", "Thanks, \"noted\".",
        "https://ping.example/done", 1.23456, at(1796737507123));
    r.m_outcome = PostOutcome::Succeeded;
    r.m_status = 200;
    r.m_strMovedTo = "https://ping.example/new";
    r.m_addresses = 3;
    r.m_removed = 1;
    r.m_leftOut = 2;
    return r;
}

CResultRecord refused()
{
    CResultRecord r = record("HTTP://me:s3cr,et@ping.example/x?to=a@b.example",
        "Connection refused", "", "http://me:other@ping.example/x");
    r.m_strBody = "yaml";
    r.m_strError = "Failed to connect to ping.example port 80";
    r.m_strMovedTo = "http://me:pw@moved.example/";
    return r;
}

class ResultRecordOutput : public testing::TestWithParam<RecordCase>
{
};

TEST_P(ResultRecordOutput, CsvReadsBack)
{
    const auto rows
        = ReadCsv(FieldsOf(CResultRecord()).CsvHeader() + FieldsOf(GetParam().record).CsvLine());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0), FieldNames);
    EXPECT_EQ(rows->at(1), GetParam().csv);
}

TEST_P(ResultRecordOutput, JsonReadsBackAsOneLine)
{
    const std::string line = FieldsOf(GetParam().record).JsonLine();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one object a line";
    const auto object = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, FieldNames);

    const auto& csv = GetParam().csv;
    const CResultRecord& r = GetParam().record;
    EXPECT_EQ(object["success"], r.m_outcome == PostOutcome::Succeeded);
    EXPECT_EQ(object["outcome"], csv[3]);
    EXPECT_EQ(object["status"], r.m_status);
    EXPECT_EQ(object["addresses"], r.m_addresses);
    EXPECT_EQ(object["left_out"], r.m_leftOut);
    EXPECT_EQ(object["removed"], r.m_removed);
    EXPECT_TRUE(object["seconds"].is_number());
    EXPECT_DOUBLE_EQ(object["seconds"].get<double>(), std::stod(csv[9]));
    for (const std::size_t text : {0, 1, 6, 7, 8, 10, 11, 12}) {
        SCOPED_TRACE(FieldNames[text]);
        EXPECT_EQ(object[FieldNames[text]], csv[text]);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, ResultRecordOutput,
    testing::Values(RecordCase{"empty", CResultRecord(),
                        {"", "", "false", "failed", "0", "0", "", "", "", "0.0", "",
                            "1970-01-01T00:00:00.000Z", "", "0", "0"}},
        RecordCase{"commaAndQuotes", succeeded(),
            {"https://ping.example/add?site=a,b", "form", "true", "succeeded", "3", "200", "OK",
                "Thanks, \"noted\".", "", "1.235", "https://ping.example/done",
                "2026-12-08T13:45:07.123Z", "https://ping.example/new", "2", "1"}},
        // Up to the last "@": the password might run on into the query.
        RecordCase{"passwordsMasked", refused(),
            {"HTTP://me:***@b.example", "yaml", "false", "failed", "0", "0", "Connection refused",
                "", "Failed to connect to ping.example port 80", "0.0",
                "http://me:***@ping.example/x", "1970-01-01T00:00:00.000Z",
                "http://me:***@moved.example/", "0", "0"}},
        RecordCase{"lineBreaks",
            record("https://ping.example/\r", "Bad\nGateway", "line one\r\nline two\r", "", 2.5,
                at(951868799999)),
            {"https://ping.example/\r", "form", "false", "failed", "0", "0", "Bad\nGateway",
                "line one\r\nline two\r", "", "2.5", "", "2000-02-29T23:59:59.999Z", "", "0",
                "0"}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

TEST(ResultRecord, BytesNotUtf8)
{
    const CResultRecord r = record("https://ping.example/\xff", "Caf\xe9", "\xc3(");

    // CSV is text too, as JSON: each bad byte becomes U+FFFD.
    const auto rows = ReadCsv(FieldsOf(r).CsvLine());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at(0)[0], "https://ping.example/\xef\xbf\xbd");
    EXPECT_EQ(rows->at(0)[6], "Caf\xef\xbf\xbd");
    EXPECT_EQ(rows->at(0)[7], "\xef\xbf\xbd(");

    // JSON must stay valid text: each bad byte becomes U+FFFD.
    std::string line;
    ASSERT_NO_THROW(line = FieldsOf(r).JsonLine());
    const auto object = nlohmann::json::parse(line);
    EXPECT_EQ(object["url"], "https://ping.example/\xef\xbf\xbd");
    EXPECT_EQ(object["reason"], "Caf\xef\xbf\xbd");
    EXPECT_EQ(object["service_message"], "\xef\xbf\xbd(");
}

// A CSV cell a spreadsheet would run as a formula is written as text; a service's words are
// cut to 1,000 whole characters, in CSV and JSON alike.
TEST(ResultRecord, CellsAndLongTexts)
{
    const auto times = [](const std::string& text, std::size_t count) {
        std::string repeated;
        for (std::size_t i = 0; i < count; ++i)
            repeated += text;
        return repeated;
    };
    const std::string cut = "\xE2\x80\xA6";
    const struct
    {
        std::string reason;
        std::string json;
        std::string csv; // as a CSV reader gets it back
    } rows[] = {
        {"=1+1", "=1+1", "'=1+1"},
        {"+1", "+1", "'+1"},
        {"-1", "-1", "'-1"},
        {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "\tx", "'\tx"},
        {"\rx", "\rx", "'\rx"},
        {"a=b", "a=b", "a=b"},
        {std::string(1000, 'x'), std::string(1000, 'x'), std::string(1000, 'x')},
        {std::string(1001, 'x'), std::string(999, 'x') + cut, std::string(999, 'x') + cut},
        {times("\xC3\xA9", 1001), times("\xC3\xA9", 999) + cut, times("\xC3\xA9", 999) + cut},
        {"a" + times("\xF0\x9F\x98\x80", 1000), "a" + times("\xF0\x9F\x98\x80", 998) + cut,
            "a" + times("\xF0\x9F\x98\x80", 998) + cut},
        {std::string(1001, '\xFF'), times("\xEF\xBF\xBD", 999) + cut,
            times("\xEF\xBF\xBD", 999) + cut},
    };
    for (const auto& row : rows) {
        const CResultRecord r = record("https://ping.example/", row.reason, "");
        EXPECT_EQ(nlohmann::json::parse(FieldsOf(r).JsonLine())["reason"], row.json) << row.reason;
        const auto csv = ReadCsv(FieldsOf(r).CsvLine());
        ASSERT_TRUE(csv) << row.reason;
        EXPECT_EQ(csv->at(0)[6], row.csv) << row.reason;
    }
}

struct MaskCase
{
    const char* name;
    std::string url;
    std::string expected;
};

class MaskPasswordExamples : public testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskPasswordExamples, Mask)
{
    EXPECT_EQ(MaskPassword(GetParam().url), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, MaskPasswordExamples,
    testing::Values(
        MaskCase{"plain", "https://me:secret@host.example/x", "https://me:***@host.example/x"},
        MaskCase{"schemeCase", "HtTpS://me:secret@host.example", "HtTpS://me:***@host.example"},
        MaskCase{"noScheme", "me:secret@host.example/x", "me:***@host.example/x"},
        MaskCase{"schemeRelative", "//me:secret@host.example", "//me:***@host.example"},
        MaskCase{"leadingBlank", "  http://me:pw@host.example", "  http://me:***@host.example"},
        MaskCase{"withPort", "http://me:pw@host.example:8080/", "http://me:***@host.example:8080/"},
        MaskCase{"atInPassword", "http://me:p@ss@host.example/", "http://me:***@host.example/"},
        MaskCase{"colonInPassword", "http://me:a:b@host.example", "http://me:***@host.example"},
        MaskCase{"queryOnly", "http://me:pw@host.example?x=1", "http://me:***@host.example?x=1"},
        MaskCase{"userOnly", "https://me@host.example/x", "https://me@host.example/x"},
        MaskCase{"emptyPassword", "https://me:@host.example/", "https://me:@host.example/"},
        // A ":" and a later "@" may enclose a password holding "/", "?" or "#": never shown,
        // though a port and a path go with it.
        MaskCase{"portThenAtInPath", "http://host.example:8080/a@b", "http://host.example:***@b"},
        MaskCase{"colonAndAtInPath", "https://host.example/u:p@x", "https://host.example/u:***@x"},
        MaskCase{
            "colonAndAtInQuery", "https://host.example?u=a:b@c", "https://host.example?u=a:***@c"},
        MaskCase{
            "colonAndAtInFragment", "https://host.example#a:b@c", "https://host.example#a:***@c"},
        MaskCase{"noSchemeColonAndAtInPath", "host.example/a:b@c", "host.example/a:***@c"},
        MaskCase{"portOnly", "http://host:8080/x", "http://host:8080/x"},
        MaskCase{"atInQueryNoColon", "https://host/x?mail=a@b", "https://host/x?mail=a@b"},
        MaskCase{"questionAndHashInPassword", "http://u:p?#@host/x", "http://u:***@host/x"},
        MaskCase{"slashInPassword", "http://u:p/w@host/x", "http://u:***@host/x"},
        MaskCase{"twoAts", "http://u:p@w@host/x", "http://u:***@host/x"},
        MaskCase{"empty", "", ""}),
    [](const testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

// The why a notification gives: a status that says success says nothing of the failure.
TEST(ResultRecord, WhyFailed)
{
    CPostLogEntry fault;
    fault.m_status = 200;
    fault.m_strReason = "OK";
    fault.m_strServiceMessage = "Fault 4: Bad URL";
    EXPECT_EQ(WhyFailed(fault), "Fault 4: Bad URL");
    fault.m_status = 500;
    fault.m_strReason = "Internal Server Error";
    EXPECT_EQ(WhyFailed(fault), "Internal Server Error");
}

TEST(ResultRecord, IsoUtc)
{
    EXPECT_EQ(IsoUtc(system_clock::time_point()), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(IsoUtc(at(1796737507123)), "2026-12-08T13:45:07.123Z");
    EXPECT_EQ(IsoUtc(at(1796737507000) + microseconds(999)), "2026-12-08T13:45:07.000Z")
        << "cut to the millisecond, never rounded up";
    EXPECT_EQ(IsoUtc(at(-1)), "1969-12-31T23:59:59.999Z");
    EXPECT_EQ(IsoUtc(at(-1) - microseconds(1)), "1969-12-31T23:59:59.998Z");
    // A lock's time and a damaged file's name: floored as well.
    EXPECT_EQ(IsoUtc(at(1796737507999), IsoPrecision::Seconds), "2026-12-08T13:45:07Z");
    EXPECT_EQ(IsoUtc(at(-1), IsoPrecision::Seconds), "1969-12-31T23:59:59Z");
    EXPECT_EQ(IsoUtc(at(1796774399999), IsoPrecision::Day), "2026-12-08");
    EXPECT_EQ(IsoUtc(at(-1), IsoPrecision::Day), "1969-12-31");
}

// A time for people, in local time (Berlin here), as each of its writers has it:
//   month counted from 0, the year from 1900  | every row
//   UTC taken for local time                  | winter, new year
//   summer time not applied                   | summer
//   minutes or seconds without their zero     | a single digit
struct LocalCase
{
    const char* name;
    long long millis;
    const char* time; // LocalTime, in English
    const char* stamp;
    const char* clock;
};

class LocalTimeExamples : public testing::TestWithParam<LocalCase>
{
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        m_oldZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "Europe/Berlin", 1);
    }
    void TearDown() override
    {
        if (m_oldZone)
            ::setenv("TZ", m_oldZone->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

private:
    std::optional<std::string> m_oldZone;
};

TEST_P(LocalTimeExamples, Written)
{
    const system_clock::time_point time = at(GetParam().millis);
    EXPECT_EQ(LocalTime(time).English(), GetParam().time);
    EXPECT_EQ(LocalStamp(time), GetParam().stamp);
    EXPECT_EQ(LocalClock(time), GetParam().clock);
}

INSTANTIATE_TEST_SUITE_P(Berlin, LocalTimeExamples,
    testing::Values(
        LocalCase{"winter", 1796734920000, "8 Dec 2026 14:02", "2026-12-08 14:02:00", "14:02"},
        LocalCase{"summer", 1782945005000, "2 Jul 2026 00:30", "2026-07-02 00:30:05", "00:30"},
        LocalCase{"newYear", 1798758000000, "1 Jan 2027 00:00", "2027-01-01 00:00:00", "00:00"},
        LocalCase{
            "singleDigits", 1777788367000, "3 May 2026 08:06", "2026-05-03 08:06:07", "08:06"}),
    [](const testing::TestParamInfo<LocalCase>& info) { return info.param.name; });

// A status and its reason read alike wherever they show: no "0" for a post that got no
// answer, no blank after a status without a reason.
TEST(ResultRecord, StatusLine)
{
    EXPECT_EQ(StatusLine(200, "OK"), "200 OK");
    EXPECT_EQ(StatusLine(599, ""), "599");
    EXPECT_EQ(StatusLine(0, "Connection refused"), "Connection refused");
    EXPECT_EQ(StatusLine(0, ""), "");
}

// One table of words per outcome:
//   a word that reads back as another outcome, or as none    | machine word
//   an outcome missing from the table (takes another's words) | every word
//   a log entry's success stored or read apart from its outcome | success
//   the History's word not the Result's, "Stopped" twice     | name
class OutcomeWords : public testing::TestWithParam<PostOutcome>
{
};

TEST_P(OutcomeWords, OneOfEach)
{
    const PostOutcome outcome = GetParam();
    EXPECT_EQ(OutcomeOf(OutcomeWord(outcome)), outcome);
    CPostLogEntry entry;
    entry.m_outcome = outcome;
    EXPECT_EQ(nlohmann::json::parse(FieldsOf(entry).JsonLine())["success"],
        outcome == PostOutcome::Succeeded);
    for (const PostOutcome other : {PostOutcome::Waiting, PostOutcome::Succeeded,
             PostOutcome::Failed, PostOutcome::NotPosted, PostOutcome::Stopped,
             PostOutcome::Unchanged, PostOutcome::Baseline, PostOutcome::WouldPost}) {
        if (other == outcome)
            continue;
        EXPECT_NE(OutcomeName(other).English(), OutcomeName(outcome).English());
        EXPECT_NE(OutcomeLineWord(other).English(), OutcomeLineWord(outcome).English());
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, OutcomeWords,
    testing::Values(PostOutcome::Waiting, PostOutcome::Succeeded, PostOutcome::Failed,
        PostOutcome::NotPosted, PostOutcome::Stopped, PostOutcome::Unchanged, PostOutcome::Baseline,
        PostOutcome::WouldPost),
    [](const testing::TestParamInfo<PostOutcome>& info) {
        return std::string(OutcomeWord(info.param));
    });

TEST(ResultRecord, OutcomeNamesAsRowsShowThem)
{
    EXPECT_EQ(OutcomeName(PostOutcome::Unchanged).English(), "Unchanged");
    EXPECT_EQ(OutcomeName(PostOutcome::Stopped), StoppedText());
    EXPECT_EQ(OutcomeLineWord(PostOutcome::NotPosted).English(), "not posted");
    EXPECT_EQ(OutcomeLineWord(PostOutcome::WouldPost).English(), "would_post");
}

} // namespace
