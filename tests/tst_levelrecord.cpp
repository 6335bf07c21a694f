#include "board/pivotscript.h"
#include "quotes/exchangemarket.h"
#include "quotes/levelrecord.h"
#include "quotes/periodaggregator.h"
#include "quotes/tiingoprovider.h"

#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

// The bar whose Classic levels are round: pivot 100, range 4, so First
// Resistance 102, Second 104, First Support 98, Second 96.
const char Round[] = "100 102 98 100";

QDateTime newYork(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0), QTimeZone(QByteArrayLiteral("America/New_York")));
}

// "2026-03-10 100.50 102 100.25 101 x2": a session's date, open, high, low
// and close as traded, and a split that took effect that day; made into
// Tiingo's answer, as the provider would send it.
QByteArray tiingo(const QStringList &sessions)
{
    QByteArrayList rows;
    for (const QString &session : sessions) {
        const QStringList f = session.split(QLatin1Char(' '));
        const QString split = f.value(5).isEmpty() ? QStringLiteral("1.0") : f.value(5).mid(1);
        rows << QStringLiteral(R"({"date":"%1T00:00:00.000Z","open":%2,"high":%3,"low":%4,"close":%5,"splitFactor":%6})")
                    .arg(f.at(0), f.at(1), f.at(2), f.at(3), f.at(4), split)
                    .toUtf8();
    }
    return '[' + rows.join(',') + ']';
}

// count sessions from first on, each made by bar(i).
QStringList sessions(const QDate &first, int count, const std::function<QString(int)> &bar)
{
    QStringList made;
    for (QDate day = first; made.size() < count; day = day.addDays(1)) {
        if (ExchangeMarket::of(ExchangeHours::NewYork).isSession(day))
            made << day.toString(Qt::ISODate) + QLatin1Char(' ') + bar(made.size());
    }
    return made;
}

// "3|2026-03-10|2026-03-12" and " R1 33.3/100.0" for each key: the sessions,
// the first and last day, what was reached and held.
QString shown(const LevelRecord &record, const QStringList &keys)
{
    QString text = QStringLiteral("%1|%2|%3").arg(record.sessions())
                       .arg(record.first().toString(Qt::ISODate), record.last().toString(Qt::ISODate));
    for (const QString &key : keys)
        text += QStringLiteral(" %1 %2/%3").arg(key, record.reached(key), record.held(key));
    return text;
}

// "100 102 98 100" and so on: daily bars on New York's sessions from
// 2026-03-02 on.
QList<PriceBar> daily(const QStringList &bars)
{
    QList<PriceBar> history;
    for (const QString &made : sessions(QDate(2026, 3, 2), bars.size(), [&](int i) { return bars.at(i); })) {
        const QStringList f = made.split(QLatin1Char(' '));
        history.append({QDate::fromString(f.at(0), Qt::ISODate), f.at(1), f.at(2), f.at(3), f.at(4)});
    }
    return history;
}

}

// The record as the engine makes it from a provider's answer: Tiingo's rows
// read and split-adjusted, the period's bars made, then the Classic levels
// of each session from the methods page's script tried against the next.
class TestLevelRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void record_data();
    void record();
    void percent_data();
    void percent();
    void given_data();
    void given();

private:
    PivotScript script;
};

void TestLevelRecord::record_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");

    const QDateTime tuesdayEvening = newYork(QDate(2026, 3, 10), 21);
    const QString monday = QStringLiteral("2026-03-09 ") + Round;
    const QStringList firstResistance = {QStringLiteral("R1"), QStringLiteral("R2")};

    QTest::newRow("reached by the high alone, opened and closed under it: held")
        << QStringList{monday, "2026-03-10 100.50 102 100.25 101"} << QuoteQuery::Daily
        << tuesdayEvening << QStringList{"R1", "P"} << "1|2026-03-10|2026-03-10 R1 100.0/100.0 P 0.0/";
    QTest::newRow("gap over a level that never came back: not reached")
        << QStringList{monday, "2026-03-10 103 105 102.50 104.50"} << QuoteQuery::Daily
        << tuesdayEvening << firstResistance << "1|2026-03-10|2026-03-10 R1 0.0/ R2 100.0/0.0";
    QTest::newRow("gap that came back to the level and closed above it: held")
        << QStringList{monday, "2026-03-10 103 103.50 101.50 102.80"} << QuoteQuery::Daily
        << tuesdayEvening << firstResistance << "1|2026-03-10|2026-03-10 R1 100.0/100.0 R2 0.0/";
    QTest::newRow("opened exactly at the level: never held")
        << QStringList{monday, "2026-03-10 102 102.50 101 101.50"} << QuoteQuery::Daily
        << tuesdayEvening << firstResistance << "1|2026-03-10|2026-03-10 R1 100.0/0.0 R2 0.0/";
    QTest::newRow("split inside the window: the day before at its adjusted prices")
        << QStringList{"2026-03-06 204 208 196 200", "2026-03-09 200 204 196 200",
                       "2026-03-10 100.50 102 100.25 101 x2"}
        << QuoteQuery::Daily << tuesdayEvening << firstResistance
        << "2|2026-03-09|2026-03-10 R1 50.0/100.0 R2 0.0/";
    QTest::newRow("window shorter than a year: what there is")
        << QStringList{monday, "2026-03-10 100 101 99 100", "2026-03-11 100 101.50 99.50 101",
                       "2026-03-12 99 102 98.50 101.50"}
        << QuoteQuery::Daily << newYork(QDate(2026, 3, 12), 21) << QStringList{"R1", "P"}
        << "3|2026-03-10|2026-03-12 R1 66.7/50.0 P 100.0/0.0";
    QTest::newRow("session with prices none can have: neither it nor the next counted")
        << QStringList{monday, "2026-03-10 100.50 102 100.25 101", "2026-03-11 100 99 101 100",
                       "2026-03-12 100 102 98 100", "2026-03-13 103 105 102.50 104.50"}
        << QuoteQuery::Daily << newYork(QDate(2026, 3, 13), 21) << firstResistance
        << "2|2026-03-10|2026-03-13 R1 50.0/100.0 R2 50.0/0.0";
    QTest::newRow("forming session left out")
        << QStringList{monday, "2026-03-10 100.50 102 100.25 101", "2026-03-11 101 110 90 95"}
        << QuoteQuery::Daily << newYork(QDate(2026, 3, 11), 11) << QStringList{"R1", "S1"}
        << "1|2026-03-10|2026-03-10 R1 100.0/100.0 S1 0.0/";
    // 50 days of the round bar, then 250 whose levels are a point closer:
    // the round bar's first resistance is out of reach of the narrow day
    // after it, and only there.
    QTest::newRow("history longer than a year: the last 250 days")
        << sessions(QDate(2025, 1, 2), 300, [](int i) {
               return QString::fromLatin1(i < 50 ? Round : "100 101 99 100");
           })
        << QuoteQuery::Daily << newYork(QDate(2026, 3, 13), 21) << QStringList{"R1"}
        << "250|2025-03-17|2026-03-13 R1 99.6/100.0";
    // The week before the first is cut short by the history: it is not
    // whole, so it is no session before the first week.
    QTest::newRow("weeks: the week's range against the levels of the week before")
        << QStringList{"2026-02-27 100 130 70 100",
                       "2026-03-02 100 101 99 100.50", "2026-03-04 100 102 99.50 101",
                       "2026-03-05 101 101 98 99", "2026-03-06 99 100.50 99 100",
                       "2026-03-09 100.50 101 100.25 101", "2026-03-12 101 102 100.50 101.50",
                       "2026-03-13 101.50 101.75 100.75 101"}
        << QuoteQuery::Weekly << newYork(QDate(2026, 3, 14), 12) << firstResistance
        << "1|2026-03-09|2026-03-13 R1 100.0/100.0 R2 0.0/";
    QTest::newRow("months: the month's range against the levels of the month before")
        << QStringList{"2026-01-30 100 130 70 100",
                       "2026-02-02 100 101 99 100", "2026-02-17 100 102 99 101",
                       "2026-02-18 101 101 98 99", "2026-02-27 99 100.50 99 100",
                       "2026-03-02 103 105 103 104", "2026-03-31 104 104.50 102.50 104.25"}
        << QuoteQuery::Monthly << newYork(QDate(2026, 4, 1), 12) << firstResistance
        << "1|2026-03-02|2026-03-31 R1 0.0/ R2 100.0/0.0";
}

void TestLevelRecord::record()
{
    QFETCH(QStringList, rows);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, now);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);

    const QuoteQuery query(QStringLiteral("IBM"), period);
    const QuoteAnswer daily = TiingoProvider().read(query, 200, tiingo(rows));
    QCOMPARE(daily.failure, QuoteFailure::None);
    const QuoteAnswer answer =
        PeriodAggregator(period, query.instrument().market(), QStringLiteral("tiingo")).bar(daily.bars, now);
    QCOMPARE(answer.failure, QuoteFailure::None);
    QCOMPARE(answer.history.last(), answer.bars.first());
    QCOMPARE(shown(script.record(QStringLiteral("classic"), answer.history, query), keys), expected);
}

// Halves go up, as they are away from zero here: 6.25 is 6.3, never the
// 6.2 that rounding a binary fraction to even gives.
void TestLevelRecord::percent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("all");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a half up from an even tenth") << 1 << 16 << "6.3";
    QTest::newRow("a half of a tenth up from an odd one") << 1 << 400 << "0.3";
    QTest::newRow("exact") << 1 << 8 << "12.5";
    QTest::newRow("thirds") << 2 << 3 << "66.7";
    QTest::newRow("all of a year but one") << 249 << 250 << "99.6";
    QTest::newRow("all") << 52 << 52 << "100.0";
    QTest::newRow("none") << 0 << 24 << "0.0";
    QTest::newRow("of nothing: empty") << 0 << 0 << "";
}

void TestLevelRecord::percent()
{
    QFETCH(int, count);
    QFETCH(int, all);
    QFETCH(QString, expected);

    QCOMPARE(LevelRecord::percent(count, all), expected);
}

// The record given the open, on a daily history: the class of the given
// open against the last bar and the pivot drawn from it, how many sessions
// opened so ("few" under 20), and each key's shares of those sessions.
// The Round bar's Classic levels: P 100, R1 102, S1 98, high 102, low 98.
void TestLevelRecord::given_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");

    const QString round = QString::fromLatin1(Round);
    const QStringList pivot{"R1", "P"};

    QTest::newRow("above the high")
        << "classic" << QStringList{round, "103 104 101.5 102.5"} << "105" << pivot
        << "above-high 1 few: R1 100.0/100.0 P 0.0/";
    QTest::newRow("upper: from the pivot to the high")
        << "classic" << QStringList{round, "101 102 99.5 100.5"} << "101" << pivot
        << "upper 1 few: R1 100.0/100.0 P 100.0/100.0";
    QTest::newRow("lower: from the low to under the pivot")
        << "classic" << QStringList{round, "99 100.5 97 97.5"} << "98" << QStringList{"R1", "P", "S1"}
        << "lower 1 few: R1 0.0/ P 100.0/100.0 S1 100.0/0.0";
    QTest::newRow("below the low")
        << "classic" << QStringList{round, "97 99 96 98.5"} << "95" << QStringList{"P", "S1"}
        << "below-low 1 few: P 0.0/ S1 100.0/0.0";
    QTest::newRow("open exactly at the pivot: upper")
        << "classic" << QStringList{round, "100 101 99 100"} << "100" << QStringList{"P"}
        << "upper 1 few: P 100.0/0.0";
    QTest::newRow("open exactly at the high: upper")
        << "classic" << QStringList{round, "102 102.5 101 101"} << "102.5" << QStringList{"R1"}
        << "upper 1 few: R1 100.0/0.0";
    QTest::newRow("open exactly at the low: lower")
        << "classic" << QStringList{round, "98 99 97.5 98.5"} << "97.5" << QStringList{"S1"}
        << "lower 1 few: S1 100.0/0.0";
    // The second session opened upper, the third lower (under the pivot
    // 100.667): of all, First Resistance was reached half the time.
    QTest::newRow("only the sessions of the class")
        << "classic" << QStringList{round, "101 102 99.5 100.5", "99.8 100.9 99.6 100.6"} << "100.5"
        << pivot << "upper 1 few: R1 100.0/100.0 P 100.0/100.0";
    QTest::newRow("a class with no sessions")
        << "classic" << QStringList{round, "101 102 99.5 100.5"} << "110" << pivot
        << "above-high 0 few: R1 / P /";
    QTest::newRow("19 sessions: few")
        << "classic" << QStringList(QVector<QString>(20, round).toList()) << "101" << pivot
        << "upper 19 few: R1 100.0/100.0 P 100.0/0.0";
    QTest::newRow("20 sessions: not few")
        << "classic" << QStringList(QVector<QString>(21, round).toList()) << "101" << pivot
        << "upper 20: R1 100.0/100.0 P 100.0/0.0";
    // Woodie's pivot 100: R3 106, R4 110, S3 94, S4 90, the session's range
    // from exactly S4 to exactly R3.
    QTest::newRow("woodie: third and fourth levels")
        << "woodie" << QStringList{round, "100 106 90 100"} << "100" << QStringList{"R4", "R3", "S3", "S4"}
        << "upper 1 few: R4 0.0/ R3 100.0/100.0 S3 100.0/100.0 S4 100.0/100.0";
    // Each session's own open: 101 makes the pivot 100.5, R1 103 and S1 99,
    // the session's high and low (Woodie's would be 102 and 98). The given
    // open 101.1 is over its own pivot 101.05, under Woodie's 101.5.
    QTest::newRow("woodie-open: the pivot from the session's open")
        << "woodie-open" << QStringList{round, "101 103 99 102"} << "101.1" << QStringList{"R1", "P", "S1"}
        << "upper 1 few: R1 100.0/100.0 P 100.0/100.0 S1 100.0/100.0";
    QTest::newRow("woodie: the same session and open against its own pivot")
        << "woodie" << QStringList{round, "101 103 99 102"} << "101.1" << QStringList{"R1", "S1"}
        << "lower 0 few: R1 / S1 /";
    // Pivot 100.5 with the band from 100 to 101: 100.3 is under the pivot
    // though inside the band.
    QTest::newRow("cpr: against its pivot, not the band")
        << "cpr" << QStringList{"100 102 98 101.5", "100.3 101 99.5 100.8"} << "100.4" << QStringList{"P"}
        << "lower 1 few: P 100.0/0.0";
}

void TestLevelRecord::given()
{
    QFETCH(QString, method);
    QFETCH(QStringList, bars);
    QFETCH(QString, open);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);

    const QList<PriceBar> history = daily(bars);
    const LevelRecord record = script.record(method, history, QuoteQuery(QStringLiteral("IBM")));
    const LevelRecord::OpenClass opened = script.openClass(method, history.last(), open);
    QString shown = QStringLiteral("%1 %2%3:").arg(LevelRecord::className(opened))
                        .arg(record.givenSessions(opened))
                        .arg(record.fewGiven(opened) ? QStringLiteral(" few") : QString());
    for (const QString &key : keys)
        shown += QStringLiteral(" %1 %2/%3").arg(key, record.givenReached(key, opened), record.givenHeld(key, opened));
    QCOMPARE(shown, expected);
}

QTEST_GUILESS_MAIN(TestLevelRecord)
#include "tst_levelrecord.moc"
