// The browser helper program given input the main program never writes: it ends with a
// reason instead of waiting for more or opening a window.
#include "core/post/RequestFrame.h"

#include <QProcess>
#include <QTest>

namespace {

struct Outcome
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QString reason;
};

// Runs the helper to its end on the given input; a helper that hangs fails the test
// instead of holding it up.
Outcome RunHelper(const QByteArray& input)
{
    QProcess helper;
    helper.start(QStringLiteral(QUILLPOST_HELPER_PATH), QStringList());
    helper.write(input);
    helper.closeWriteChannel();
    Outcome outcome;
    outcome.finished = helper.waitForFinished(30000);
    if (!outcome.finished)
        helper.kill();
    helper.waitForFinished();
    outcome.exitCode = helper.exitCode();
    outcome.out = helper.readAllStandardOutput();
    const QList<QByteArray> lines = helper.readAllStandardError().trimmed().split('\n');
    const QByteArray last = lines.back();
    if (last.startsWith(RequestFrame::ReasonPrefix))
        outcome.reason = QString::fromUtf8(last.mid(int(qstrlen(RequestFrame::ReasonPrefix))));
    return outcome;
}

QByteArray SampleFrame()
{
    CPostRequest request;
    request.m_address = CAddress::Read("http://127.0.0.1:9/");
    request.m_strBody = "a=1";
    return QByteArray::fromStdString(RequestFrame::Write(request));
}

} // namespace

class HelperProgramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void badInputEndsWithReason_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("truncated body") << SampleFrame().chopped(2);
        QTest::newRow("not a request") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        QTest::newRow("a count beyond the input")
            << QByteArray("quillpost-browser-request 2\n0 0 1073741824\nshort");
        // What libcurl refuses is posted by no road, the window's neither.
        QTest::newRow("an address libcurl refuses")
            << QByteArray("quillpost-browser-request 2\n26 0 3\nhttp://u:p?#@127.0.0.1:9/xa=1");
    }
    void badInputEndsWithReason()
    {
        QFETCH(QByteArray, input);
        const Outcome outcome = RunHelper(input);
        QVERIFY(outcome.finished);
        QVERIFY(outcome.exitCode != 0);
        QVERIFY(outcome.out.isEmpty());
        QVERIFY2(!outcome.reason.isEmpty(), "no reason on the last line of standard error");
    }
};

QTEST_GUILESS_MAIN(HelperProgramTest)
#include "HelperProgramTest.moc"
