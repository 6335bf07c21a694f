#include "board/levelalerts.h"

#include <QTest>

namespace {

// Tallowick levels of a session; the band around First Resistance is
// 109.945 to 110.055.
const PivotLevels Levels = {
    {QStringLiteral("R2"), QStringLiteral("Second Resistance"), 120, QStringLiteral("120.000")},
    {QStringLiteral("R1"), QStringLiteral("First Resistance"), 110, QStringLiteral("110.000")},
    {QStringLiteral("P"), QStringLiteral("Pivot"), 100, QStringLiteral("100.000")},
    {QStringLiteral("S1"), QStringLiteral("First Support"), 90, QStringLiteral("90.000")},
};

const QDate Friday(2026, 3, 13);

}

class TestLevelAlerts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crossings_data();
    void crossings();
    void messages();
};

void TestLevelAlerts::crossings_data()
{
    // Each step: "SYMBOL PRICE", or "SYMBOL PRICE +DAYS" for a later session.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("alerts");

    // Each alert: "SYMBOL above|below LEVEL".
    const QString upR1 = QStringLiteral("IBM above R1");
    const QString downR1 = QStringLiteral("IBM below R1");

    QTest::newRow("the first price sets the sides, even beyond every level")
        << QStringList{"IBM 130"} << QStringList{};
    QTest::newRow("upward") << QStringList{"IBM 105", "IBM 110.2"} << QStringList{upR1};
    QTest::newRow("downward") << QStringList{"IBM 112", "IBM 109.9"} << QStringList{downR1};
    QTest::newRow("inside the band: no crossing either way")
        << QStringList{"IBM 105", "IBM 110.05", "IBM 112", "IBM 109.95"} << QStringList{upR1};
    QTest::newRow("just beyond the band")
        << QStringList{"IBM 110.055", "IBM 109.944", "IBM 110.056"} << QStringList{downR1, upR1};
    QTest::newRow("a first price on the level counts as above")
        << QStringList{"IBM 110", "IBM 110.5", "IBM 109.94"} << QStringList{downR1};
    QTest::newRow("each crossing once, back and forth")
        << QStringList{"IBM 105", "IBM 111", "IBM 112", "IBM 109", "IBM 108", "IBM 111"}
        << QStringList{upR1, downR1, upR1};
    QTest::newRow("a jump up across two levels: the lower first")
        << QStringList{"IBM 95", "IBM 111"}
        << QStringList{"IBM above P", upR1};
    QTest::newRow("a jump down across three levels: the higher first")
        << QStringList{"IBM 125", "IBM 95"}
        << QStringList{"IBM below R2", downR1, "IBM below P"};
    QTest::newRow("a new session starts afresh")
        << QStringList{"IBM 105", "IBM 111 +3", "IBM 109 +3"} << QStringList{downR1};
    QTest::newRow("each symbol its own sides")
        << QStringList{"IBM 105", "MSFT 111", "IBM 111", "MSFT 109"}
        << QStringList{upR1, "MSFT below R1"};
}

void TestLevelAlerts::crossings()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, alerts);

    LevelAlerts rule;
    QStringList seen;
    for (const QString &step : qAsConst(steps)) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const QDate session = Friday.addDays(parts.value(2).toInt());
        const LivePrice price{parts.at(1).toDouble(), parts.at(1), QDateTime(session, QTime(10, 42))};
        for (const Crossing &crossing : rule.update(parts.at(0), session, Levels, price))
            seen << crossing.symbol + (crossing.upward ? QLatin1String(" above ") : QLatin1String(" below "))
                        + crossing.level.key;
    }
    QCOMPARE(seen, alerts);
}

// Other levels (another method or period) start afresh like a new session;
// the texts of a crossing as the tray and standard error show them.
void TestLevelAlerts::messages()
{
    LevelAlerts rule;
    const QString ibm = QStringLiteral("IBM");
    const QDateTime at(Friday, QTime(10, 42));
    PivotLevels other = Levels;
    other[1].value = 109;
    QVERIFY(rule.update(ibm, Friday, other, {108, QStringLiteral("108.00"), at}).isEmpty());
    QVERIFY(rule.update(ibm, Friday, Levels, {110.22, QStringLiteral("110.22"), at}).isEmpty());

    const QList<Crossing> crossings = rule.update(ibm, Friday, Levels, {109.5, QStringLiteral("109.50"), at});
    QCOMPARE(crossings.size(), 1);
    QCOMPARE(crossings.first().message(),
             QStringLiteral("IBM crossed below First Resistance 110.000 — last 109.50 at 10:42"));
    QCOMPARE(crossings.first().logLine(),
             QStringLiteral("Alert: IBM crossed below First Resistance 110.000 (last 109.500)"));
}

QTEST_GUILESS_MAIN(TestLevelAlerts)
#include "tst_levelalerts.moc"
