#include "alerts/alertdispatcher.h"
#include "hookstandin.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// How alerts reach a web hook that fails: a server error tried again and
// delivered once, a refusal reported once however many alerts follow, a
// server that never answers given up with the windows still going, a
// burst held to the limit with the rest gathered, a channel switched off.
namespace {

const char Secret[] = "/hook/token-6c1f";

AlertEvent alert(int n)
{
    AlertEvent event;
    event.symbol = QStringLiteral("S%1").arg(n);
    event.text = QStringLiteral("S%1 crossed above First Resistance").arg(n);
    event.time = QDateTime::currentDateTimeUtc();
    return event;
}

AlertChannel hook(bool on = true)
{
    AlertChannel channel;
    channel.id = QStringLiteral("c1");
    channel.kind = AlertChannel::JsonHook;
    channel.name = QStringLiteral("Desk hook");
    channel.on = on;
    return channel;
}

// The symbols a request carries, gathered or not.
QStringList symbolsOf(const HookStandIn::Request &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (!body.contains(QStringLiteral("alerts")))
        return {body.value(QStringLiteral("symbol")).toString()};
    QStringList symbols;
    for (const QJsonValue &one : body.value(QStringLiteral("alerts")).toArray())
        symbols << one.toObject().value(QStringLiteral("symbol")).toString();
    return symbols;
}

}

class TestAlertDispatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void serverErrorThenDelivered();
    void refusedReportedOnce();
    void silentServerGivenUp();
    void burstGathered();
    void switchedOff();

private:
    void makeDispatcher(const AlertDispatcher::Timing &timing, bool on = true);

    std::unique_ptr<HookStandIn> server;
    std::unique_ptr<AlertDispatcher> dispatcher;
};

void TestAlertDispatcher::init()
{
    server = std::make_unique<HookStandIn>();
    QVERIFY(server->listen());
}

void TestAlertDispatcher::cleanup()
{
    dispatcher.reset();
    server.reset();
}

void TestAlertDispatcher::makeDispatcher(const AlertDispatcher::Timing &timing, bool on)
{
    const QString address = QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(QLatin1String(Secret));
    dispatcher = std::make_unique<AlertDispatcher>([address](const QString &) { return address; }, timing);
    dispatcher->setChannels({hook(on)});
}

void TestAlertDispatcher::serverErrorThenDelivered()
{
    server->plan({500});
    AlertDispatcher::Timing timing;
    timing.firstRetryMs = 100;
    makeDispatcher(timing);
    QSignalSpy failing(dispatcher.get(), &AlertDispatcher::channelFailing);
    dispatcher->post({alert(1)});
    QTRY_COMPARE(server->received().size(), 2);
    QTest::qWait(500);
    const QList<HookStandIn::Request> received = server->received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).status, 500);
    QCOMPARE(received.at(1).status, 200);
    QCOMPARE(received.at(1).body, received.at(0).body);
    QCOMPARE(received.at(1).target, QByteArray(Secret));
    QCOMPARE(failing.count(), 0);
    QVERIFY(dispatcher->trouble().isEmpty());
}

void TestAlertDispatcher::refusedReportedOnce()
{
    server->plan({401, 401, 401});
    makeDispatcher({});
    QSignalSpy failing(dispatcher.get(), &AlertDispatcher::channelFailing);
    for (int n = 1; n <= 3; ++n)
        dispatcher->post({alert(n)});
    QTRY_COMPARE(server->received().size(), 3);
    QTest::qWait(300);
    QCOMPARE(server->received().size(), 3);
    QCOMPARE(failing.count(), 1);
    const QString text = QStringLiteral("Alerts to Desk hook fail: 401 Unauthorized");
    QCOMPARE(failing.first().first().toString(), text);
    QCOMPARE(dispatcher->trouble(), QStringList{text});

    // Delivered again: the trouble is over.
    dispatcher->post({alert(4)});
    QTRY_VERIFY(dispatcher->trouble().isEmpty());
    QCOMPARE(server->received().last().status, 200);
}

// The GUI thread's timer keeps its beat while the server keeps silent.
void TestAlertDispatcher::silentServerGivenUp()
{
    server->plan({0, 0, 0, 0, 0, 0, 0, 0});
    AlertDispatcher::Timing timing;
    timing.requestTimeoutMs = 1000;
    timing.firstRetryMs = 100;
    timing.giveUpMs = 2500;
    makeDispatcher(timing);
    QSignalSpy failing(dispatcher.get(), &AlertDispatcher::channelFailing);

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer beat;
    connect(&beat, &QTimer::timeout, [&] {
        longestGap = qMax(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    beat.start(10);
    dispatcher->post({alert(1)});
    QTRY_COMPARE_WITH_TIMEOUT(failing.count(), 1, 8000);
    // A send on this thread would stop the beat for the whole time limit.
    QVERIFY2(longestGap < timing.requestTimeoutMs / 2, qPrintable(QString::number(longestGap)));
    QVERIFY(failing.first().first().toString().startsWith(QLatin1String("Alerts to Desk hook fail: No answer from 127.0.0.1")));
    const int tries = server->received().size();
    QVERIFY2(tries >= 2, qPrintable(QString::number(tries)));
    QTest::qWait(800);
    QCOMPARE(server->received().size(), tries);
}

void TestAlertDispatcher::burstGathered()
{
    makeDispatcher({});
    for (int n = 1; n <= 20; ++n)
        dispatcher->post({alert(n)});
    QTRY_COMPARE(server->received().size(), 6);
    QTest::qWait(500);
    const QList<HookStandIn::Request> received = server->received();
    QCOMPARE(received.size(), 6);
    QStringList all;
    for (const HookStandIn::Request &request : received)
        all += symbolsOf(request);
    QStringList expected;
    for (int n = 1; n <= 20; ++n)
        expected << QStringLiteral("S%1").arg(n);
    QCOMPARE(all, expected);
    QCOMPARE(symbolsOf(received.last()).size(), 15);
}

void TestAlertDispatcher::switchedOff()
{
    makeDispatcher({}, false);
    dispatcher->post({alert(1)});
    QTest::qWait(300);
    QVERIFY(server->received().isEmpty());
}

QTEST_GUILESS_MAIN(TestAlertDispatcher)
#include "tst_alertdispatcher.moc"
