#include "bartext.h"
#include "quotes/exchangecalendar.h"
#include "quotes/periodaggregator.h"
#include "quotes/quotecache.h"
#include "quotes/quoteprovider.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

QDateTime newYork(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), ExchangeCalendar::zone());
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

class TestExchangeCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessions_data();
    void sessions();
    void barShown_data();
    void barShown();
};

// The New York Stock Exchange's full-day holidays as it published them,
// the observance rules' edge cases among them.
void TestExchangeCalendar::sessions_data()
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

void TestExchangeCalendar::sessions()
{
    QFETCH(QDate, day);
    QFETCH(bool, session);

    QCOMPARE(ExchangeCalendar::isSession(day), session);
}

// What a page shows at a moment and how long the answer is kept: the bars
// come in Tiingo's format, split factors and all; the provider named sets
// when a session's bar is final (Tiingo 17:30, Twelve Data 20:00).
void TestExchangeCalendar::barShown_data()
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

void TestExchangeCalendar::barShown()
{
    QFETCH(QString, provider);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, rows);
    QFETCH(QString, shown);
    QFETCH(bool, provisional);
    QFETCH(QDateTime, until);

    const QuoteAnswer read = QuoteProvider::create(QStringLiteral("tiingo"))->read(QuoteQuery(QStringLiteral("IBM")), 200, tiingoRows(rows));
    const QuoteAnswer answer = PeriodAggregator(period, ExchangeCalendar(provider)).bar(read.bars, now);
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

QTEST_GUILESS_MAIN(TestExchangeCalendar)
#include "tst_exchangecalendar.moc"
