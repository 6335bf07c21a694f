#include "app/shutdownsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestShutdownSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalReachesEventLoop_data();
    void signalReachesEventLoop();
};

void TestShutdownSignals::signalReachesEventLoop_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestShutdownSignals::signalReachesEventLoop()
{
    QFETCH(int, signal);

    struct sigaction before = {};
    sigaction(signal, nullptr, &before);
    {
        ShutdownSignals shutdown;
        QSignalSpy received(&shutdown, &ShutdownSignals::received);
        // The process lives on, and the loop hears of it.
        ::raise(signal);
        QVERIFY(received.wait(5000));
    }
    // The handler it replaced is back.
    struct sigaction after = {};
    sigaction(signal, nullptr, &after);
    QCOMPARE(reinterpret_cast<void *>(after.sa_handler), reinterpret_cast<void *>(before.sa_handler));
}

QTEST_GUILESS_MAIN(TestShutdownSignals)
#include "tst_shutdownsignals.moc"
