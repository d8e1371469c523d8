// How a post's result reads: in the Result column, its tooltip and the status line.
#include "runs/ResultText.h"
#include "core/target/SubmitHost.h"
#include "core/text/ResultRecord.h"
#include "runs/AddressListing.h"
#include "runs/PreparedResult.h"
#include "runs/TargetList.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>

namespace {

CPostResult Answer(long status, const char* reason, CText message = CText())
{
    CPostResult result;
    result.m_status = status;
    result.m_reason = CText::Verbatim(reason);
    result.m_serviceMessage = std::move(message);
    result.m_seconds = 0.314;
    return result;
}

// count addresses the page checks left out, each for a reason of its own.
std::vector<CLeftOutAddress> LeftOut(std::size_t count)
{
    std::vector<CLeftOutAddress> left;
    for (std::size_t i = 0; i < count; ++i)
        left.push_back(CLeftOutAddress{"https://me:pw@www.example.com/p" + std::to_string(i),
            PageVerdict::Moved,
            CText("moved to %1", {"https://www.example.com/n" + std::to_string(i)})});
    return left;
}

CChangeWorker::CPrepared Prepared(CChangeWorker::CPrepared::Kind kind, std::size_t leftOut)
{
    CChangeWorker::CPrepared prepared;
    prepared.m_kind = kind;
    prepared.m_leftOut = LeftOut(leftOut);
    return prepared;
}

} // namespace

class ResultTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbersOfTheStatusLine()
    {
        const std::pair<std::size_t, const char*> counts[] = {
            {0, "0"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"}, {1234567, "1,234,567"}};
        for (const auto& [number, text] : counts)
            QCOMPARE(CResultText::Count(number), QString::fromUtf8(text));
        const std::pair<qint64, const char*> clocks[] = {{0, "0:00"}, {12999, "0:12"},
            {192000, "3:12"}, {3599000, "59:59"}, {3723000, "1:02:03"}, {36000000, "10:00:00"}};
        for (const auto& [ms, text] : clocks)
            QCOMPARE(CResultText::Clock(ms), QString::fromUtf8(text));
    }

    void summaries_data()
    {
        QTest::addColumn<CPostResult>("result");
        QTest::addColumn<QString>("summary");
        QTest::newRow("answer") << Answer(404, "Not Found") << "404 Not Found · 0.31 s";
        QTest::newRow("service's words")
            << Answer(200, "OK", CText::Verbatim("Thanks\r\nfor\tthe ping."))
            << "200 OK · Thanks for the ping. · 0.31 s";
        QTest::newRow("fault") << Answer(
            200, "OK", CText("Fault %1: %2", {"4", "Too many %1 parameters"}))
                               << "200 OK · Fault 4: Too many %1 parameters · 0.31 s";
        CPostResult waiting = Answer(429, "Too Many Requests", CText("again in %1 s", {"30"}));
        waiting.m_outcome = PostOutcome::Waiting;
        QTest::newRow("waiting") << waiting << "429 Too Many Requests · again in 30 s";
        CPostResult refused;
        refused.m_outcome = PostOutcome::NotPosted;
        refused.m_reason = CText("Unknown body kind “%1”", {"x"});
        QTest::newRow("refused") << refused << "Not posted · Unknown body kind “x”";
        refused.m_reason = CText::Nested(
            "No record of what was sent: %1", {CText("HOME (%1) is not an absolute path", {"%2"})});
        QTest::newRow("a text in a text")
            << refused
            << "Not posted · No record of what was sent: HOME (%2) is not an absolute path";
        CPostResult failed;
        failed.m_reason = CText("Connection refused");
        failed.m_strError = "Failed to connect";
        QTest::newRow("failure") << failed << "Connection refused · 0.00 s";

        CPostResult moved = Answer(200, "OK");
        moved.m_strMovedTo = "https://me:secret@new.example/ping";
        QTest::newRow("moved for good")
            << moved << "200 OK · moved to https://me:***@new.example/ping · 0.31 s";
        // What a service says can neither break the line nor turn it around: C1 controls,
        // bidirectional overrides, isolates and marks are spaces, and so is the byte order
        // mark, which would hide in the line.
        QTest::newRow("controls and direction marks") << Answer(299,
            "a\xC2\x85"
            "b\xC2\x9F"
            "c\xE2\x80\xAE"
            "d\xE2\x81\xA6"
            "e\xE2\x80\x8F"
            "f\xEF\xBB\xBF"
            "g\xD8\x9C"
            "h") << "299 a b c d e f g h · 0.31 s";
        // Cut to 200 characters before the seconds, never inside a surrogate pair.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        QString faces;
        for (int i = 0; i < 200; ++i)
            faces += face;
        CPostResult cut = Answer(200, "OK", CText::Verbatim(faces.toStdString()));
        // What the page checks found beside what the post carried; when they left out every
        // address, the target had nothing to announce.
        CPostResult checked = Answer(200, "OK");
        checked.m_addresses = 3;
        checked.m_leftOut = LeftOut(2);
        QTest::newRow("left out") << checked << "200 OK · 3 addresses, 2 left out · 0.31 s";
        checked.m_removed = {"https://www.example.com/gone"};
        QTest::newRow("removed and left out")
            << checked << "200 OK · 3 addresses, 1 removed, 2 left out · 0.31 s";
        QTest::newRow("nothing to announce") << CPreparedResult::Unposted(
            Prepared(CChangeWorker::CPrepared::Kind::Unchanged, 2), CPostResult())
                                             << "Nothing to announce: 2 left out";
        QTest::newRow("cut by characters")
            << cut << "200 OK · " + faces.left(2 * 181) + QChar(0x2026) + " · 0.31 s";
    }

    void summaries()
    {
        QFETCH(CPostResult, result);
        QFETCH(QString, summary);
        QCOMPARE(CResultText::Summary(result), summary);
    }

    // The list and the tooltip show an address with its password masked; the record keeps it
    // for posting.
    void rowShowsNoPassword()
    {
        CTargetList targets;
        auto record = std::make_shared<CSubmitHost>();
        record->m_strUrl = "https://me:p/ss@host.example/x";
        targets.AppendRow(record);
        const QModelIndex url = targets.index(0, CTargetList::UrlColumn);
        QCOMPARE(targets.data(url, Qt::DisplayRole).toString(),
            QStringLiteral("https://me:***@host.example/x"));
        QCOMPARE(targets.data(url, Qt::ToolTipRole).toString(),
            QStringLiteral("https://me:***@host.example/x"));
        QCOMPARE(targets.Text(0), record->m_strUrl);
        CPostResult page = Answer(404, "Not Found");
        page.m_strFinalUrl = record->m_strUrl;
        QVERIFY(!CResultText::Details(page).contains("p/ss"));
    }

    // A service may say a lot: the column shows one line of 200 characters at most, the
    // tooltip the whole.
    void longWordsStayWithinTheScreen()
    {
        const std::string word(2000, 'w');
        const CPostResult result = Answer(200, "OK", CText::Verbatim(word + "\x01"));
        const QString summary = CResultText::Summary(result);
        QCOMPARE(summary.size(), CResultText::SummaryLength);
        QVERIFY(summary.startsWith("200 OK · www"));

        CPostResult page = Answer(404, "Not Found");
        page.m_strExcerpt = std::string(300, 'x') + "<b>&amp;";
        page.m_strFinalUrl = "http://host.example/" + std::string(200, 'p');
        const QString details = CResultText::Details(page);
        QVERIFY(details.contains("&lt;b&gt;&amp;amp;"));
        QVERIFY(QString(details).remove(QChar(0x200B)).contains(QString(300, 'x')));

        QWidget anchor;
        anchor.show();
        QToolTip::showText(anchor.mapToGlobal(QPoint(1, 1)), details, &anchor);
        QLabel* tip = nullptr;
        QTRY_VERIFY((tip = TipLabel()) && tip->isVisible());
        QVERIFY2(tip->width() <= anchor.screen()->geometry().width(),
            qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }

    // The tooltip names the first addresses left out, each with its reason, and counts the
    // rest; a password in one is never shown.
    void leftOutInTheTooltip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("more");
        QTest::newRow("one") << 1 << "p0" << false;
        QTest::newRow("all that are shown") << 20 << "p19" << false;
        QTest::newRow("one more than are shown") << 21 << "p19" << true;
    }

    void leftOutInTheTooltip()
    {
        QFETCH(int, count);
        QFETCH(QString, last);
        QFETCH(bool, more);
        CPostResult result = Answer(200, "OK");
        result.m_leftOut = LeftOut(std::size_t(count));
        const QString details = QString(CResultText::Details(result)).remove(QChar(0x200B));
        QVERIFY(details.contains("https://me:***@www.example.com/p0 – moved to "
                                 "https://www.example.com/n0"));
        QVERIFY(details.contains("www.example.com/" + last + " – "));
        QVERIFY(!details.contains("/p" + QString::number(std::max(count, 20))));
        QCOMPARE(details.contains("and 1 more"), more);
        QVERIFY(!details.contains("pw@"));
    }

    // What the checks left out is said with the first result of a target's run only; its
    // removals go with the post that carries them.
    void preparedResultsSayWhatWasLeftOutOnce()
    {
        using Kind = CChangeWorker::CPrepared::Kind;
        const CPostResult unchanged = CPreparedResult::Unposted(Prepared(Kind::Unchanged, 2), {});
        QCOMPARE(unchanged.m_outcome, PostOutcome::Unchanged);
        QCOMPARE(unchanged.m_leftOut.size(), std::size_t(2));
        QCOMPARE(RecordOf(unchanged).m_leftOut, std::size_t(2));
        QCOMPARE(CResultText::Summary(CPreparedResult::Unposted(Prepared(Kind::Unchanged, 0), {})),
            QStringLiteral("Unchanged"));

        CChangeWorker::CPrepared posts = Prepared(Kind::Post, 3);
        posts.m_batches.resize(2);
        posts.m_batches[0].m_addresses = 2;
        posts.m_batches[1].m_addresses = 1;
        posts.m_batches[1].m_removed = {"https://www.example.com/gone"};
        const CPostResult first = CPreparedResult::WouldPost(posts, 0, {});
        const CPostResult second = CPreparedResult::WouldPost(posts, 1, {});
        QCOMPARE(first.m_outcome, PostOutcome::WouldPost);
        QCOMPARE(first.m_leftOut.size(), std::size_t(3));
        QVERIFY(first.m_removed.empty());
        QVERIFY(second.m_leftOut.empty());
        QCOMPARE(second.m_removed, posts.m_batches[1].m_removed);
        QCOMPARE(RecordOf(second).m_removed, std::size_t(1));
    }

    // A dry run lists what becomes of each address: those of the body announced, as removed
    // where the post says so, and those left out with their reasons, each address first.
    void addressListings_data()
    {
        QTest::addColumn<CPostResult>("result");
        QTest::addColumn<QStringList>("lines");
        CPostResult post;
        post.m_strRequestBody = R"({"host":"www.example.com","key":"k","urlList":)"
                                R"(["https://www.example.com/a","https://www.example.com/gone"]})";
        QTest::newRow("announced") << post
                                   << QStringList{"https://www.example.com/a  would announce",
                                          "https://www.example.com/gone  would announce"};
        post.m_removed = {"https://www.example.com/gone"};
        post.m_leftOut = LeftOut(1);
        QTest::newRow("removed and left out")
            << post
            << QStringList{"https://www.example.com/a  would announce",
                   "https://www.example.com/gone  would announce as removed",
                   "https://me:***@www.example.com/p0  moved to https://www.example.com/n0"};
        CPostResult form;
        form.m_strRequestBody = "url=https%3A%2F%2Fwww.example.com%2F";
        QTest::newRow("a form names none") << form << QStringList();
        CPostResult nothing;
        nothing.m_leftOut = LeftOut(2);
        QTest::newRow("nothing to announce")
            << nothing
            << QStringList{"https://me:***@www.example.com/p0  moved to https://www.example.com/n0",
                   "https://me:***@www.example.com/p1  moved to https://www.example.com/n1"};
    }

    void addressListings()
    {
        QFETCH(CPostResult, result);
        QFETCH(QStringList, lines);
        QCOMPARE(CAddressListing::Lines(result), lines);
    }

    // Output for other programs is English and names the kind as the data file does.
    void recordsForOtherPrograms()
    {
        CSubmitHost host;
        host.m_strUrl = "http://rpc.example/";
        CPostResult fault = Answer(200, "OK", CText("Fault %1: %2", {"4", "Too many parameters"}));
        fault.SetTarget(host);
        CResultRecord record = RecordOf(fault);
        QCOMPARE(record.m_strBody, std::string("form"));
        QCOMPARE(record.m_strReason, std::string("OK"));
        QCOMPARE(record.m_strServiceMessage, std::string("Fault 4: Too many parameters"));
        for (const char* kind : {"xml-rpc", "json", "", "weird"}) {
            host.m_strBodyKind = kind;
            fault.SetTarget(host);
            QCOMPARE(RecordOf(fault).m_strBody, std::string(kind));
        }
    }

private:
    static QLabel* TipLabel()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel"))
                return static_cast<QLabel*>(widget);
        }
        return nullptr;
    }
};

QTEST_MAIN(ResultTextTest)
#include "ResultTextTest.moc"
