#include "bartext.h"
#include "quotes/exchangemarket.h"
#include "quotes/periodaggregator.h"

#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)
Q_DECLARE_METATYPE(PeriodAggregator::OpenSource)

namespace {


// A few sessions of early 2026, newest first as Twelve Data sends them.
// Monday 16 February is a holiday; February ends on a Saturday; highs
// straddle 100, where comparing texts instead of numbers goes wrong.
const QList<PriceBar> Sessions = {
    {QDate(2026, 3, 4), "114.00", "116.00", "90.00", "95.00"},
    {QDate(2026, 3, 3), "109.00", "115.00", "109.00", "114.00"},
    {QDate(2026, 3, 2), "110.00", "111.00", "108.00", "109.00"},
    {QDate(2026, 2, 27), "104.00", "113.00", "102.00", "110.00"},
    {QDate(2026, 2, 23), "105.00", "106.00", "103.00", "104.00"},
    {QDate(2026, 2, 20), "96.00", "97.00", "94.50", "95.25"},
    {QDate(2026, 2, 19), "101.00", "101.50", "95.00", "96.00"},
    {QDate(2026, 2, 18), "99.00", "102.25", "98.50", "101.00"},
    {QDate(2026, 2, 17), "97.50", "99.50", "96.00", "99.00"},
    {QDate(2026, 2, 13), "104.00", "108.00", "103.00", "107.00"},
    {QDate(2026, 2, 2), "101.00", "103.00", "100.00", "102.00"},
    {QDate(2026, 1, 30), "100.00", "101.00", "99.00", "100.50"},
};

// A moment in New York, given to the aggregator in UTC: the zone's the
// exchange's, not the clock's.
QDateTime newYork(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone(QByteArrayLiteral("America/New_York"))).toUTC();
}

}

class TestPeriodAggregator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bar_data();
    void bar();
    void comingOpen_data();
    void comingOpen();
};

void TestPeriodAggregator::bar_data()
{
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("oldestKept");
    QTest::addColumn<QString>("expected");

    const int all = Sessions.size();
    const QString weekOf16th = QStringLiteral("2026-02-20|97.50|102.25|94.50|95.25");
    const QString weekOf23rd = QStringLiteral("2026-02-27|105.00|113.00|102.00|110.00");
    const QString february = QStringLiteral("2026-02-27|101.00|113.00|94.50|110.00");
    const QString tooShort = invalid(QuoteFailure::ShortHistory);

    QTest::newRow("week, mid-week: the week before")
        << QuoteQuery::Weekly << newYork(3, 4, 11) << all << weekOf23rd;
    QTest::newRow("week, Friday 15:59: the week before")
        << QuoteQuery::Weekly << newYork(2, 27, 15, 59) << all << weekOf16th;
    QTest::newRow("week, Friday 16:01: this week")
        << QuoteQuery::Weekly << newYork(2, 27, 16, 1) << all << weekOf23rd;
    QTest::newRow("week, Monday holiday: opens on Tuesday")
        << QuoteQuery::Weekly << newYork(2, 21, 9) << all << weekOf16th;
    QTest::newRow("week, no longer traded: its last week")
        << QuoteQuery::Weekly << newYork(3, 23, 9) << all << "2026-03-04|110.00|116.00|90.00|95.00";
    QTest::newRow("month ending on a Saturday, its last Friday 15:59: too short for January")
        << QuoteQuery::Monthly << newYork(2, 27, 15, 59) << all << tooShort;
    QTest::newRow("month ending on a Saturday, its last Friday 16:01")
        << QuoteQuery::Monthly << newYork(2, 27, 16, 1) << all << february;
    QTest::newRow("month ending on a Saturday, on that Saturday")
        << QuoteQuery::Monthly << newYork(2, 28, 12) << all << february;
    QTest::newRow("month, first session of the new month closed: still the month before")
        << QuoteQuery::Monthly << newYork(3, 2, 16, 30) << all << february;
    QTest::newRow("month, history starting on its first session")
        << QuoteQuery::Monthly << newYork(3, 2, 16, 30) << all - 1 << tooShort;
    QTest::newRow("week, history starting inside it")
        << QuoteQuery::Weekly << newYork(2, 21, 9) << all - 3 << tooShort;
    QTest::newRow("week, no history at all")
        << QuoteQuery::Weekly << newYork(2, 21, 9) << 0
        << invalid(QuoteFailure::UnknownSymbol);
    QTest::newRow("day, Friday 16:01: that Friday")
        << QuoteQuery::Daily << newYork(2, 27, 16, 1) << all << "2026-02-27|104.00|113.00|102.00|110.00";
}

void TestPeriodAggregator::bar()
{
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(int, oldestKept);
    QFETCH(QString, expected);

    const QList<PriceBar> history = Sessions.mid(0, oldestKept);
    QCOMPARE(barText(PeriodAggregator(period, ExchangeMarket::of(ExchangeHours::NewYork), QString()).bar(history, now)), expected);
}

void TestPeriodAggregator::comingOpen_data()
{
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("newestDropped");
    QTest::addColumn<PeriodAggregator::OpenSource>("source");
    QTest::addColumn<QString>("open");

    const auto notOpened = PeriodAggregator::NotOpened;
    const auto live = PeriodAggregator::LiveOpen;
    const auto daily = PeriodAggregator::DailyBarOpen;
    QTest::newRow("day, in the session: today's, live") << QuoteQuery::Daily << newYork(3, 4, 11) << 0 << live << "114.00";
    QTest::newRow("day, after the close: the next session's, not yet")
        << QuoteQuery::Daily << newYork(3, 4, 16, 1) << 0 << notOpened << "";
    QTest::newRow("week, Monday before the open: not yet")
        << QuoteQuery::Weekly << newYork(3, 2, 9, 29) << 0 << notOpened << "";
    QTest::newRow("week, Monday in the session: live") << QuoteQuery::Weekly << newYork(3, 2, 9, 31) << 0 << live
                                                       << "110.00";
    QTest::newRow("week, Monday after the close: its bar")
        << QuoteQuery::Weekly << newYork(3, 2, 16, 30) << 0 << daily << "110.00";
    QTest::newRow("week, mid-week: Monday's bar") << QuoteQuery::Weekly << newYork(3, 4, 11) << 0 << daily << "110.00";
    QTest::newRow("week, mid-week, Monday's bar missing")
        << QuoteQuery::Weekly << newYork(3, 4, 11) << 3 << daily << "";
    QTest::newRow("week after a Monday holiday, Tuesday: live")
        << QuoteQuery::Weekly << newYork(2, 17, 11) << 0 << live << "97.50";
    QTest::newRow("week after a Monday holiday, Wednesday: Tuesday's bar")
        << QuoteQuery::Weekly << newYork(2, 18, 11) << 0 << daily << "97.50";
    QTest::newRow("week, Saturday: the next week's, not yet")
        << QuoteQuery::Weekly << newYork(2, 28, 12) << 0 << notOpened << "";
    QTest::newRow("month ended on a Friday, that evening: not yet")
        << QuoteQuery::Monthly << newYork(2, 27, 16, 1) << 0 << notOpened << "";
    QTest::newRow("month, its third session: its first's bar")
        << QuoteQuery::Monthly << newYork(3, 4, 11) << 0 << daily << "110.00";
}

// The open of the period the levels are drawn for is its first session's,
// told by the market's sessions, not by the calendar.
void TestPeriodAggregator::comingOpen()
{
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(int, newestDropped);
    QFETCH(PeriodAggregator::OpenSource, source);
    QFETCH(QString, open);

    const PeriodAggregator aggregator(period, ExchangeMarket::of(ExchangeHours::NewYork), QString());
    QCOMPARE(aggregator.openSource(now), source);
    if (source != PeriodAggregator::NotOpened)
        QCOMPARE(aggregator.comingOpen(Sessions.mid(newestDropped), now), open);
}

QTEST_GUILESS_MAIN(TestPeriodAggregator)
#include "tst_periodaggregator.moc"
