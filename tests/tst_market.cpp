#include "bartext.h"
#include "quotes/exchangemarket.h"
#include "quotes/periodaggregator.h"
#include "quotes/quotecache.h"
#include "quotes/quoteprovider.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

QDateTime newYork(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone(QByteArrayLiteral("America/New_York")));
}

QDateTime utc(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), Qt::UTC);
}

// Bars "2026-03-09 1.08 1.09 1.07 1.085" (session, open, high, low, close).
QList<PriceBar> bars(const QStringList &rows)
{
    QList<PriceBar> made;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char(' '));
        made.append(PriceBar{QDate::fromString(f.at(0), Qt::ISODate), f.at(1), f.at(2), f.at(3), f.at(4)});
    }
    return made;
}

// Every day from first to last, inclusive, as a bar whose prices name it:
// open, high, low and close all its day of the month.
QStringList everyDay(const QDate &first, const QDate &last, bool weekdaysOnly)
{
    QStringList rows;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (weekdaysOnly && day.dayOfWeek() > Qt::Friday)
            continue;
        const QString price = QString::number(day.day());
        rows << QStringList{day.toString(Qt::ISODate), price, price, price, price}.join(QLatin1Char(' '));
    }
    return rows;
}

// Daily rows "2026-03-11 130 131 128 129 2" (date, open, high, low, close
// and, if any, the split that took effect that day) as Tiingo sends them.
QByteArray tiingoRows(const QStringList &rows)
{
    QStringList days;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char(' '));
        days << QStringLiteral(R"({"date":"%1T00:00:00.000Z","open":%2,"high":%3,"low":%4,"close":%5,"splitFactor":%6})")
                    .arg(f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), f.value(5, QStringLiteral("1.0")));
    }
    return '[' + days.join(QLatin1Char(',')).toUtf8() + ']';
}

}

Q_DECLARE_METATYPE(Market::State)

// Each market's sessions as the program uses them: the session an instant
// belongs to, whether it trades then and when it opens next; the bar of a
// day, week or month it shows, and how long that bar stands.
class TestMarket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessions_data();
    void sessions();
    void stateAt_data();
    void stateAt();
    void barShown_data();
    void barShown();
    void pairPeriods_data();
    void pairPeriods();
};

// The New York Stock Exchange's full-day holidays as it published them,
// the observance rules' edge cases among them: US stocks keep exactly the
// days they had.
void TestMarket::sessions_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("session");

    QTest::newRow("New Year's Day") << QDate(2026, 1, 1) << false;
    QTest::newRow("New Year's Day on a Sunday: the Monday") << QDate(2023, 1, 2) << false;
    QTest::newRow("New Year's Day on a Saturday: the Friday before trades") << QDate(2021, 12, 31) << true;
    QTest::newRow("Martin Luther King Jr. Day") << QDate(2026, 1, 19) << false;
    QTest::newRow("Washington's Birthday") << QDate(2026, 2, 16) << false;
    QTest::newRow("Good Friday 2026") << QDate(2026, 4, 3) << false;
    QTest::newRow("Good Friday 2024, ending March") << QDate(2024, 3, 29) << false;
    QTest::newRow("Good Friday 2019") << QDate(2019, 4, 19) << false;
    QTest::newRow("Easter Monday trades") << QDate(2026, 4, 6) << true;
    QTest::newRow("Memorial Day") << QDate(2026, 5, 25) << false;
    QTest::newRow("Memorial Day ending May") << QDate(2027, 5, 31) << false;
    QTest::newRow("Juneteenth") << QDate(2026, 6, 19) << false;
    QTest::newRow("Juneteenth on a Sunday: the Monday") << QDate(2022, 6, 20) << false;
    QTest::newRow("before Juneteenth was kept") << QDate(2021, 6, 18) << true;
    QTest::newRow("Independence Day on a Saturday: the Friday") << QDate(2026, 7, 3) << false;
    QTest::newRow("Independence Day on a Sunday: the Monday") << QDate(2027, 7, 5) << false;
    QTest::newRow("Labor Day") << QDate(2026, 9, 7) << false;
    QTest::newRow("Thanksgiving") << QDate(2026, 11, 26) << false;
    QTest::newRow("the Friday after Thanksgiving trades") << QDate(2026, 11, 27) << true;
    QTest::newRow("Christmas") << QDate(2026, 12, 25) << false;
    QTest::newRow("Christmas on a Saturday: the Friday") << QDate(2021, 12, 24) << false;
    QTest::newRow("a Saturday") << QDate(2026, 3, 14) << false;
    QTest::newRow("a plain Friday") << QDate(2026, 3, 13) << true;
}

void TestMarket::sessions()
{
    QFETCH(QDate, day);
    QFETCH(bool, session);

    QCOMPARE(ExchangeMarket::of(ExchangeHours::NewYork).isSession(day), session);
}

// The instant in UTC; the session it falls in, the market's state then and,
// unless it is open, when it opens next (UTC). The week of 9 March 2026 has
// New York on summer time and London and Sydney not: the sessions follow
// each market's own clock.
void TestMarket::stateAt_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDate>("session");
    QTest::addColumn<Market::State>("state");
    QTest::addColumn<QDateTime>("opening");
    // When the state changes next: the opening, the break or the close.
    QTest::addColumn<QDateTime>("change");

    const QDate fri(2026, 3, 13), sat(2026, 3, 14), sun(2026, 3, 15), mon(2026, 3, 16);
    const QDate tue(2026, 3, 10), wed(2026, 3, 11);
    const auto open = Market::Open;
    const auto closed = Market::Closed;
    const QDateTime none;
    QTest::newRow("currencies: Friday 16:59 New York, Friday's session")
        << "EUR/USD" << utc(fri, 20, 59) << fri << open << none << utc(fri, 21);
    QTest::newRow("currencies: Friday 17:00, the week is over")
        << "EUR/USD" << utc(fri, 21) << sat << closed << utc(sun, 21) << utc(sun, 21);
    QTest::newRow("currencies: Sunday 16:59, still closed")
        << "USD/JPY" << utc(sun, 20, 59) << sun << closed << utc(sun, 21) << utc(sun, 21);
    QTest::newRow("currencies: Sunday 17:00 opens Monday's session")
        << "USD/JPY" << utc(sun, 21) << mon << open << none << utc(mon, 21);
    QTest::newRow("currencies: Tuesday 17:00 New York, summer time, opens Wednesday's")
        << "EUR/USD" << utc(tue, 21) << wed << open << none << utc(wed, 21);
    QTest::newRow("currencies: gold keeps the currency day")
        << "XAU/USD" << utc(sat, 12) << sat << closed << utc(sun, 21) << utc(sun, 21);
    QTest::newRow("crypto: Saturday is a session") << "BTC/USD" << utc(sat, 12) << sat << open << none << utc(sun, 0);
    QTest::newRow("crypto: Sunday's last minute") << "BTC/USD" << utc(sun, 23, 59) << sun << open << none << utc(mon, 0);
    QTest::newRow("crypto: Monday from midnight UTC") << "ETH/USD" << utc(mon, 0) << mon << open << none << utc(mon.addDays(1), 0);
    QTest::newRow("New York: Friday 15:59") << "IBM" << utc(fri, 19, 59) << fri << open << none << utc(fri, 20);
    QTest::newRow("New York: Friday 16:00, closed until Monday 9:30")
        << "IBM" << utc(fri, 20) << fri << closed << utc(mon, 13, 30) << utc(mon, 13, 30);
    QTest::newRow("New York: 9:30 summer time is 13:30 UTC") << "IBM" << utc(tue, 13, 30) << tue << open << none << utc(tue, 20);
    QTest::newRow("London: 8:00 winter time is 8:00 UTC, the same week")
        << "VOD.L" << utc(tue, 8) << tue << open << none << utc(tue, 16, 30);
    QTest::newRow("London: a minute before the opening")
        << "VOD.L" << utc(tue, 7, 59) << tue << closed << utc(tue, 8) << utc(tue, 8);
    QTest::newRow("London: Easter Monday, closed until Tuesday 8:00 summer time")
        << "VOD.L" << utc(QDate(2026, 4, 6), 10) << QDate(2026, 4, 6) << closed << utc(QDate(2026, 4, 7), 7) << utc(QDate(2026, 4, 7), 7);
    QTest::newRow("Tokyo: lunch, resuming at 12:30")
        << "7203.T" << utc(tue, 3) << tue << Market::Lunch << utc(tue, 3, 30) << utc(tue, 3, 30);
    QTest::newRow("Tokyo: the morning, until the break")
        << "7203.T" << utc(tue, 1) << tue << open << none << utc(tue, 2, 30);
    QTest::newRow("Tokyo: the afternoon") << "7203.T" << utc(tue, 4) << tue << open << none << utc(tue, 6, 30);
    QTest::newRow("Hong Kong: lunch") << "0005.HK" << utc(tue, 4, 30) << tue << Market::Lunch << utc(tue, 5) << utc(tue, 5);
    QTest::newRow("Sydney: Tuesday's session starts on Monday in UTC")
        << "BHP.AX" << utc(QDate(2026, 3, 9), 23, 30) << tue << open << none << utc(tue, 5);
}

void TestMarket::stateAt()
{
    QFETCH(QString, symbol);
    QFETCH(QDateTime, at);
    QFETCH(QDate, session);
    QFETCH(Market::State, state);
    QFETCH(QDateTime, opening);
    QFETCH(QDateTime, change);

    const Market &market = Instrument::fromTyped(symbol).market();
    QCOMPARE(market.today(at), session);
    QCOMPARE(market.stateAt(at), state);
    if (opening.isValid())
        QCOMPARE(market.nextOpening(at), opening);
    QCOMPARE(market.nextChange(at), change);
}

// What a page shows at a moment and how long the answer is kept: the bars
// come in Tiingo's format, split factors and all; the provider named sets
// when a session's bar is final (Tiingo 17:30, Twelve Data 20:00).
void TestMarket::barShown_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("provisional");
    QTest::addColumn<QDateTime>("until");

    const QDate friday(2026, 3, 13);
    const QStringList thursday{"2026-03-11 10 12 9 11", "2026-03-12 11 13 10 12"};
    const QStringList withFriday{"2026-03-12 11 13 10 12", "2026-03-13 12 14 11 13"};
    const QString thursdayBar = QStringLiteral("2026-03-12|11.00|13.00|10.00|12.00");
    const QString fridayBar = QStringLiteral("2026-03-13|12.00|14.00|11.00|13.00");

    QTest::newRow("Friday 16:30, before publication: Thursday stands in")
        << "tiingo" << QuoteQuery::Daily << newYork(friday, 16, 30) << thursday << thursdayBar
        << true << newYork(friday, 16, 45);
    QTest::newRow("Friday 16:30, before publication: the provider's Friday so far")
        << "twelvedata" << QuoteQuery::Daily << newYork(friday, 16, 30) << withFriday << fridayBar
        << true << newYork(friday, 16, 45);
    QTest::newRow("Friday 17:20: kept no longer than to the publication")
        << "tiingo" << QuoteQuery::Daily << newYork(friday, 17, 20) << withFriday << fridayBar
        << true << newYork(friday, 17, 30);
    QTest::newRow("Friday 17:45, after publication: final until Monday's close")
        << "tiingo" << QuoteQuery::Daily << newYork(friday, 17, 45) << withFriday << fridayBar
        << false << newYork(QDate(2026, 3, 16), 16);
    QTest::newRow("Friday 17:45, the provider late: Thursday stands in")
        << "tiingo" << QuoteQuery::Daily << newYork(friday, 17, 45) << thursday << thursdayBar
        << true << newYork(friday, 18, 0);
    QTest::newRow("Friday 11:00: the forming bar is never used")
        << "twelvedata" << QuoteQuery::Daily << newYork(friday, 11) << withFriday << thursdayBar
        << false << newYork(friday, 16);
    QTest::newRow("Good Friday: Thursday's bar until Monday's close")
        << "tiingo" << QuoteQuery::Daily << newYork(QDate(2026, 4, 3), 10)
        << QStringList{"2026-04-01 10 12 9 11", "2026-04-02 11 13 10 12"}
        << "2026-04-02|11.00|13.00|10.00|12.00" << false << newYork(QDate(2026, 4, 6), 16);

    const QStringList holyWeek{"2026-03-27 9 10 8 9.5", "2026-03-30 10 12 9 11",
                               "2026-03-31 11 15 10 14", "2026-04-01 14 14.5 8.5 9",
                               "2026-04-02 9 10 7 9.5"};
    const QString holyWeekBar = QStringLiteral("2026-04-02|10.00|15.00|7.00|9.50");
    QTest::newRow("week ending on Good Friday's eve, before publication")
        << "tiingo" << QuoteQuery::Weekly << newYork(QDate(2026, 4, 2), 17) << holyWeek
        << holyWeekBar << true << newYork(QDate(2026, 4, 2), 17, 15);
    QTest::newRow("week ending on Good Friday's eve, after publication: until next Friday")
        << "tiingo" << QuoteQuery::Weekly << newYork(QDate(2026, 4, 2), 18) << holyWeek
        << holyWeekBar << false << newYork(QDate(2026, 4, 10), 16);
    QTest::newRow("Monday holiday: Friday's bar all day, until Tuesday's close")
        << "tiingo" << QuoteQuery::Daily << newYork(QDate(2026, 5, 25), 12)
        << QStringList{"2026-05-21 10 12 9 11", "2026-05-22 11 13 10 12"}
        << "2026-05-22|11.00|13.00|10.00|12.00" << false << newYork(QDate(2026, 5, 26), 16);
    // 2-for-1 on Wednesday: as traded, the week's high is Monday's 264.50.
    QTest::newRow("split mid-week: the whole week in post-split prices")
        << "tiingo" << QuoteQuery::Weekly << newYork(QDate(2026, 3, 14), 10)
        << QStringList{"2026-03-06 250 255 245 252", "2026-03-09 260 264.5 258 262",
                       "2026-03-10 262 266 255 258", "2026-03-11 130 131 128 129 2",
                       "2026-03-12 129 133 127 132", "2026-03-13 132 135.25 130.5 134"}
        << "2026-03-13|130.00|135.25|127.00|134.00" << false << newYork(QDate(2026, 3, 20), 16);
    QTest::newRow("month ending on a holiday: final from its last session until April's")
        << "tiingo" << QuoteQuery::Monthly << newYork(QDate(2024, 3, 28), 18)
        << QStringList{"2024-02-29 9 10 8 9", "2024-03-01 10 12 9 11", "2024-03-15 11 16 10 15",
                       "2024-03-28 15 15.5 14 14.5"}
        << "2024-03-28|10.00|16.00|9.00|14.50" << false << newYork(QDate(2024, 4, 30), 16);
    QTest::newRow("month without its last session yet: the month before stands in")
        << "tiingo" << QuoteQuery::Monthly << newYork(QDate(2026, 3, 31), 17)
        << QStringList{"2026-01-30 9 10 8 9", "2026-02-02 10 12 9 11", "2026-02-27 11 13 10 12",
                       "2026-03-02 12 14 11 13", "2026-03-30 13 15 12 14"}
        << "2026-02-27|10.00|13.00|9.00|12.00" << true << newYork(QDate(2026, 3, 31), 17, 15);
}

void TestMarket::barShown()
{
    QFETCH(QString, provider);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, rows);
    QFETCH(QString, shown);
    QFETCH(bool, provisional);
    QFETCH(QDateTime, until);

    const QuoteAnswer read = QuoteProvider::create(QStringLiteral("tiingo"))->read(QuoteQuery(QStringLiteral("IBM")), 200, tiingoRows(rows));
    const Instrument ibm = Instrument::fromTyped(QStringLiteral("IBM"));
    const QuoteAnswer answer = PeriodAggregator(period, ibm.market(), provider).bar(read.bars, now);
    QCOMPARE(barText(answer), shown);
    QCOMPARE(answer.provisional, provisional);
    QCOMPARE(answer.until, until);

    // The cache keeps it that long, and not a second longer.
    QTemporaryDir folder;
    const QuoteCache cache(folder.path());
    const QuoteQuery query(QStringLiteral("IBM"), period);
    cache.store(provider, query, now, answer);
    const std::optional<QuoteAnswer> kept = cache.find(provider, query, until.addSecs(-1));
    QVERIFY(kept);
    QCOMPARE(barText(*kept), shown);
    QCOMPARE(kept->provisional, provisional);
    QVERIFY(!cache.find(provider, query, until));
}

// The currency day's and crypto's days, weeks and months: a currency week
// is Monday's to Friday's sessions, from Sunday 17:00 to Friday 17:00 New
// York time, and crypto's runs Monday to Sunday in UTC, weekend included.
void TestMarket::pairPeriods_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("provisional");
    QTest::addColumn<QDateTime>("until");

    const QDate fri(2026, 3, 13);
    QTest::newRow("currency day: Friday 16:00 New York, Thursday's session")
        << "EUR/USD" << QuoteQuery::Daily << newYork(fri, 16) << "2026-03-12|12|12|12|12" << false
        << newYork(fri, 17);
    QTest::newRow("currency day: Monday 08:00 New York, Friday's session serves")
        << "EUR/USD" << QuoteQuery::Daily << newYork(QDate(2026, 3, 16), 8) << "2026-03-13|13|13|13|13" << false
        << newYork(QDate(2026, 3, 16), 17);
    QTest::newRow("currency week: Friday 16:00, the week before")
        << "EUR/USD" << QuoteQuery::Weekly << newYork(fri, 16) << "2026-03-06|2|6|2|6" << false
        << newYork(fri, 17);
    QTest::newRow("currency week: Friday 17:05, the week's bar not yet final")
        << "EUR/USD" << QuoteQuery::Weekly << newYork(fri, 17, 5) << "2026-03-13|9|13|9|13" << true
        << newYork(fri, 17, 15);
    QTest::newRow("currency week: Saturday, final until next Friday 17:00")
        << "EUR/USD" << QuoteQuery::Weekly << newYork(QDate(2026, 3, 14), 10) << "2026-03-13|9|13|9|13" << false
        << newYork(QDate(2026, 3, 20), 17);
    QTest::newRow("currency month: 31 March 17:30, March's last session is over")
        << "EUR/USD" << QuoteQuery::Monthly << newYork(QDate(2026, 3, 31), 17, 30) << "2026-03-31|2|31|2|31"
        << false << newYork(QDate(2026, 4, 30), 17);
    QTest::newRow("crypto day: Monday morning, Sunday's session")
        << "BTC/USD" << QuoteQuery::Daily << utc(QDate(2026, 3, 16), 10) << "2026-03-15|15|15|15|15" << false
        << utc(QDate(2026, 3, 17), 0);
    QTest::newRow("crypto week: Monday 00:30 UTC, Monday to Sunday")
        << "BTC/USD" << QuoteQuery::Weekly << utc(QDate(2026, 3, 16), 0, 30) << "2026-03-15|9|15|9|15" << false
        << utc(QDate(2026, 3, 23), 0);
    QTest::newRow("crypto month: February ends on a Saturday")
        << "BTC/USD" << QuoteQuery::Monthly << utc(QDate(2026, 3, 1), 12) << "2026-02-28|1|28|1|28" << false
        << utc(QDate(2026, 4, 1), 0);
}

void TestMarket::pairPeriods()
{
    QFETCH(QString, symbol);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(QString, shown);
    QFETCH(bool, provisional);
    QFETCH(QDateTime, until);

    const Instrument instrument = Instrument::fromTyped(symbol);
    const bool weekdaysOnly = instrument.kind() == Instrument::Currency;
    // Every session of January to April, the one still forming included.
    const QList<PriceBar> daily = bars(everyDay(QDate(2026, 1, 26), QDate(2026, 4, 3), weekdaysOnly));
    const QuoteAnswer answer =
        PeriodAggregator(period, instrument.market(), QStringLiteral("twelvedata")).bar(daily, now);
    QCOMPARE(barText(answer), shown);
    QCOMPARE(answer.provisional, provisional);
    QCOMPARE(answer.until, until);
}

QTEST_GUILESS_MAIN(TestMarket)
#include "tst_market.moc"
