#include "board/refreshschedule.h"
#include "quotes/exchangemarket.h"

#include <QTest>
#include <QTimeZone>

#include <algorithm>

namespace {

const QTimeZone NewYork(QByteArrayLiteral("America/New_York"));
const QDate Monday(2026, 3, 16);

QDateTime newYork(const QDate &day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second), NewYork).toUTC();
}

struct Sent
{
    QDateTime at;
    QDateTime asked;
    int credits;
    bool live;
    bool byHand;
};

// A trading day as the program lives it, 8:00 to 17:00 in New York: the
// board asks for live prices when its schedule says, and by F5 at noon
// (twice in a row) and after the close; daily bars are asked for by the
// board when the session opens, by the table's "Get Stock Prices" at 11:00
// and by the methods page at 13:00. Every request queues, first come first
// served, for the provider's limit, as in the quote fetcher.
// Whether New York's exchange trades then.
bool trades(const QDateTime &at)
{
    return ExchangeMarket::of(ExchangeHours::NewYork).stateAt(at) == Market::Open;
}

QList<Sent> tradingDay(const RateLimit &limit, const RateLimit &daily, bool perSymbol, int symbols, int kinds)
{
    QDateTime now = newYork(Monday, 8);
    RefreshSchedule schedule([&now] { return now; });
    schedule.setProvider({limit, daily}, perSymbol, kinds);
    schedule.setSymbolCount(symbols);
    schedule.setMarkets({&ExchangeMarket::of(ExchangeHours::NewYork)});
    const int batch = schedule.batchSize();
    // What the provider charges for a refresh of the board: a request for
    // each kind of market where it charges by the request.
    const int cost = perSymbol ? batch : kinds;

    QList<QPair<QDateTime, int>> dailyBars = {{newYork(Monday, 9, 30), symbols},
                                              {newYork(Monday, 11), symbols},
                                              {newYork(Monday, 13), 1}};
    QList<QDateTime> presses = {newYork(Monday, 12), newYork(Monday, 12, 0, 1), newYork(Monday, 16, 30)};

    RateLimiter provider(limit);
    QList<Sent> queue;
    QList<Sent> sent;
    const QDateTime end = newYork(Monday, 17);
    while (now <= end) {
        const qint64 ms = now.toMSecsSinceEpoch();
        while (!dailyBars.isEmpty() && dailyBars.first().first == now) {
            for (int i = 0; i < dailyBars.first().second; ++i)
                queue.append({{}, now, 1, false, false});
            dailyBars.removeFirst();
        }
        while (!presses.isEmpty() && presses.first() == now) {
            presses.removeFirst();
            if (schedule.allowedAt(batch) == now) {
                schedule.record(batch);
                queue.append({{}, now, cost, true, true});
            }
        }
        if (schedule.next() == now) {
            schedule.record(batch);
            queue.append({{}, now, cost, true, false});
        }
        while (!queue.isEmpty() && provider.delay(ms, queue.first().credits - 1) == 0) {
            Sent request = queue.takeFirst();
            for (int i = 0; i < request.credits; ++i)
                provider.record(ms);
            request.at = now;
            sent.append(request);
        }

        QList<QDateTime> coming = {schedule.next(), end.addSecs(1)};
        if (!dailyBars.isEmpty())
            coming << dailyBars.first().first;
        if (!presses.isEmpty())
            coming << presses.first();
        if (!queue.isEmpty())
            coming << now.addMSecs(provider.delay(ms, queue.first().credits - 1));
        now = *std::min_element(coming.cbegin(), coming.cend());
    }
    return sent;
}

}

class TestRefreshSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tradingDayWithinTheLimit_data();
    void tradingDayWithinTheLimit();
    void outsideTheSession_data();
    void outsideTheSession();
    void refreshByHand();
    void clockSetBack();
};

void TestRefreshSchedule::tradingDayWithinTheLimit_data()
{
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("windowMs");
    QTest::addColumn<int>("daily");
    QTest::addColumn<bool>("perSymbol");
    QTest::addColumn<int>("symbols");
    QTest::addColumn<int>("kinds");

    // Tiingo's free tier: 50 requests an hour and 1,000 a day, one request
    // for all symbols of a kind of market (stocks, currency pairs, crypto
    // pairs); Twelve Data's: 8 credits a minute and 800 a day, one a symbol.
    for (int symbols : {1, 10, 30})
        QTest::addRow("Tiingo, %d stocks", symbols) << 50 << 3600 * 1000 << 1000 << false << symbols << 1;
    QTest::newRow("Tiingo, stocks, currencies and crypto") << 50 << 3600 * 1000 << 1000 << false << 10 << 3;
    for (int symbols : {1, 10})
        QTest::addRow("Twelve Data, %d symbols", symbols) << 8 << 60 * 1000 << 800 << true << symbols << 1;
}

void TestRefreshSchedule::tradingDayWithinTheLimit()
{
    QFETCH(int, requests);
    QFETCH(int, windowMs);
    QFETCH(int, daily);
    QFETCH(bool, perSymbol);
    QFETCH(int, symbols);
    QFETCH(int, kinds);

    const QList<Sent> sent = tradingDay({requests, windowMs}, {daily, 24 * 3600 * 1000}, perSymbol, symbols, kinds);

    int liveCredits = 0;
    int dailyBars = 0;
    int spent = 0;
    for (const Sent &request : sent) {
        int inWindow = 0;
        for (const Sent &other : sent) {
            if (other.at <= request.at && other.at > request.at.addMSecs(-windowMs))
                inWindow += other.credits;
        }
        const QString when = request.at.toTimeZone(NewYork).toString(QStringLiteral("HH:mm:ss.zzz"));
        QVERIFY2(inWindow <= requests, qPrintable(QStringLiteral("%1 credits in the window up to %2").arg(inWindow).arg(when)));
        // Room is left for the bursts of daily bars: the queue they make
        // is gone before the next one comes, and by the close. A schedule
        // that leaves none keeps prices waiting behind them all day.
        for (const QDateTime &mark : {newYork(Monday, 11), newYork(Monday, 13), newYork(Monday, 16)}) {
            QVERIFY2(request.asked >= mark || request.at <= mark,
                     qPrintable(QLatin1String("a request still waited at ") + mark.toTimeZone(NewYork).toString()
                                + QLatin1String(", sent at ") + when));
        }
        if (request.live && !request.byHand)
            QVERIFY2(trades(request.asked), qPrintable(QLatin1String("asked outside the session: ") + when));
        if (request.live && trades(request.at))
            liveCredits += request.credits;
        dailyBars += request.live ? 0 : 1;
        spent += request.credits;
    }
    QCOMPARE(dailyBars, 2 * symbols + 1);
    QVERIFY2(spent <= daily, qPrintable(QStringLiteral("%1 credits in the day").arg(spent)));
    // No more than half of either limit is held back for daily bars, so the
    // board spends nearly that much on prices all session (the limiter's
    // margin and the queue behind daily bars take a little).
    const double sessionWindows = 6.5 * 3600 * 1000 / windowMs;
    QVERIFY2(liveCredits >= 0.45 * qMin(requests * sessionWindows, double(daily)),
             qPrintable(QStringLiteral("only %1 credits spent on prices").arg(liveCredits)));
}

void TestRefreshSchedule::outsideTheSession_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("opening");

    const QDate friday = Monday.addDays(-3);
    QTest::newRow("Monday before the opening") << newYork(Monday, 9, 29, 59) << newYork(Monday, 9, 30);
    QTest::newRow("Monday at the close") << newYork(Monday, 16) << newYork(Monday.addDays(1), 9, 30);
    QTest::newRow("Friday evening") << newYork(friday, 20) << newYork(Monday, 9, 30);
    QTest::newRow("Saturday noon") << newYork(friday.addDays(1), 12) << newYork(Monday, 9, 30);
    QTest::newRow("Sunday night, past midnight in UTC")
        << newYork(friday.addDays(2), 21) << newYork(Monday, 9, 30);
    QTest::newRow("a holiday: Good Friday")
        << newYork(QDate(2026, 4, 3), 11) << newYork(QDate(2026, 4, 6), 9, 30);
}

// Nothing by the clock until the session opens; F5 fetches at once.
void TestRefreshSchedule::outsideTheSession()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, opening);

    RefreshSchedule schedule([&now] { return now; });
    schedule.setProvider({{50, 3600 * 1000}, {1000, 24 * 3600 * 1000}}, false);
    schedule.setSymbolCount(10);
    schedule.setMarkets({&ExchangeMarket::of(ExchangeHours::NewYork)});
    QVERIFY(!schedule.inSession(now));
    QCOMPARE(schedule.next(), opening);
    QCOMPARE(schedule.allowedAt(10), now);
    schedule.record(10);
    QCOMPARE(schedule.next(), opening);
}

// F5 goes at once until the board's share of the window is spent, then
// says when it may; the clock's next request keeps its spacing after it.
void TestRefreshSchedule::refreshByHand()
{
    QDateTime now = newYork(Monday, 10);
    RefreshSchedule schedule([&now] { return now; });
    schedule.setProvider({{50, 3600 * 1000}, {1000, 24 * 3600 * 1000}}, false);
    schedule.setSymbolCount(10);
    schedule.setMarkets({&ExchangeMarket::of(ExchangeHours::NewYork)});
    QCOMPARE(schedule.next(), now);

    int pressed = 0;
    while (schedule.allowedAt(10) == now) {
        schedule.record(10);
        now = now.addSecs(1);
        ++pressed;
    }
    // Room stays for the ten rows' daily bars; at least half the limit is the board's.
    QVERIFY2(pressed >= 25 && pressed <= 40, qPrintable(QString::number(pressed)));
    const QDateTime first = newYork(Monday, 10);
    QVERIFY(schedule.allowedAt(10) > first.addSecs(3600));
    QVERIFY(schedule.allowedAt(10) < first.addSecs(3600 + 60));
    QCOMPARE(schedule.next(), schedule.allowedAt(10));
}

// A time sync puts the clock back an hour in the middle of the session, at
// 11:00 by the true time. The refreshes go on, not an hour later, and still
// keep to the board's share of the limit in every hour of the true time:
// the requests the clock now puts in the future went, at the latest, just
// now.
void TestRefreshSchedule::clockSetBack()
{
    const qint64 hour = 3600 * 1000;
    QDateTime truth = newYork(Monday, 10);
    qint64 fast = hour;
    RefreshSchedule schedule([&truth, &fast] { return truth.addMSecs(fast); });
    schedule.setProvider({{50, int(hour)}, {1000, int(24 * hour)}}, false);
    schedule.setSymbolCount(10);
    schedule.setMarkets({&ExchangeMarket::of(ExchangeHours::NewYork)});

    QList<QDateTime> sent;
    while (truth < newYork(Monday, 13)) {
        if (truth >= newYork(Monday, 11))
            fast = 0;
        truth = schedule.next().addMSecs(-fast);
        schedule.record(10);
        sent << truth;
    }
    for (int i = 1; i < sent.size(); ++i) {
        const QString when = sent.at(i).toTimeZone(NewYork).toString(QStringLiteral("HH:mm:ss"));
        // Once, the spacing twice over: the clock was set back some time before the
        // first request that shows it.
        QVERIFY2(sent.at(i - 1).secsTo(sent.at(i)) <= 4 * 60, qPrintable(QLatin1String("a gap before ") + when));
        const auto inHour = std::count_if(sent.cbegin(), sent.cend(), [&sent, i](const QDateTime &at) {
            return at <= sent.at(i) && at > sent.at(i).addSecs(-3600);
        });
        QVERIFY2(inHour <= 30, qPrintable(QStringLiteral("%1 in the hour up to %2").arg(inHour).arg(when)));
    }
}

QTEST_GUILESS_MAIN(TestRefreshSchedule)
#include "tst_refreshschedule.moc"
