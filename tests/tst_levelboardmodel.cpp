#include "testsupport.h"
#include "board/levelboardmodel.h"

#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

// Out of value order on purpose: a method's pivot may lie above its first
// resistance (Camarilla's does after a close near the low).
const PivotLevels Levels = {
    {QStringLiteral("R2"), QStringLiteral("Second Resistance"), 120, QStringLiteral("120.000")},
    {QStringLiteral("R1"), QStringLiteral("First Resistance"), 104, QStringLiteral("104.000")},
    {QStringLiteral("P"), QStringLiteral("Pivot"), 105, QStringLiteral("105.000")},
    {QStringLiteral("S1"), QStringLiteral("First Support"), 90, QStringLiteral("90.000")},
};

const PriceBar Bar{QDate(2026, 3, 12), "100.00", "110.00", "95.00", "100.00"};

// periods: "days", "weeks" or "months", as the record counts its bars.
QString firstResistanceAlone(const QString &periods = QStringLiteral("days"))
{
    return QStringLiteral("First Resistance was reached in 2 of the last 4 %1 (50.0 %) and held in 2 of those (100.0 %).")
        .arg(periods);
}

QString cell(const LevelBoardModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

// Four sessions after the first tried against Levels, whatever the bar
// before: First Resistance and the pivot reached twice and held, First
// Support reached once, not held; Second Resistance never reached.
LevelRecord record(QuoteQuery::Period period = QuoteQuery::Daily)
{
    const QList<PriceBar> history = {
        {QDate(2026, 3, 6), "100.00", "101.00", "99.00", "100.00"},
        {QDate(2026, 3, 9), "100.00", "110.00", "100.00", "102.00"},
        {QDate(2026, 3, 10), "94.00", "95.00", "85.00", "86.00"},
        {QDate(2026, 3, 11), "105.50", "106.00", "100.00", "105.50"},
        {QDate(2026, 3, 12), "100.00", "100.00", "95.00", "96.00"},
    };
    return LevelRecord(history, QuoteQuery(QStringLiteral("IBM"), period), [](const LevelRecord::Window &window) {
        LevelSeries series;
        for (const PivotLevel &level : Levels)
            series.keys << level.key;
        for (int i = 0; i < window.before.size(); ++i) {
            for (const PivotLevel &level : Levels)
                series.values << level.value;
        }
        return series;
    });
}

}

class TestLevelBoardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priceAmongLevels_data();
    void priceAmongLevels();
    void reachedBesideNearestLevels_data();
    void reachedBesideNearestLevels();
    void givenTheOpen_data();
    void givenTheOpen();
    void waitsForTheOpen();
    void lastAtTheMarketsPrecision_data();
    void lastAtTheMarketsPrecision();
    void rowsFollowTheTable();
};

void TestLevelBoardModel::priceAmongLevels_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("change");

    QTest::newRow("between two levels, by value not by order")
        << 104.5 << "First Resistance 104.000  0.48 %" << "Pivot 105.000  0.48 %" << "+4.50 %";
    QTest::newRow("on a level: that level is below")
        << 90.0 << "First Support 90.000  0.00 %" << "First Resistance 104.000  15.56 %" << "-10.00 %";
    QTest::newRow("above the highest level")
        << 125.0 << "Second Resistance 120.000  4.00 %" << "above the highest level" << "+25.00 %";
    QTest::newRow("below the lowest level")
        << 80.0 << "below the lowest level" << "First Support 90.000  12.50 %" << "-20.00 %";
}

void TestLevelBoardModel::priceAmongLevels()
{
    QFETCH(double, price);
    QFETCH(QString, below);
    QFETCH(QString, above);
    QFETCH(QString, change);

    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    model.setLevels(0, Bar, Levels, 100);
    QCOMPARE(cell(model, 0, LevelBoardModel::Below), QString());
    model.setPrice(0, {price, QString::number(price, 'f', 2), QDateTime::currentDateTime()});
    QCOMPARE(cell(model, 0, LevelBoardModel::Below), below);
    QCOMPARE(cell(model, 0, LevelBoardModel::Above), above);
    QCOMPARE(cell(model, 0, LevelBoardModel::Change), change);
    QCOMPARE(cell(model, 0, LevelBoardModel::Session), QStringLiteral("2026-03-12"));
}

void TestLevelBoardModel::reachedBesideNearestLevels_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("belowTip");
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("aboveTip");

    QTest::newRow("both reached")
        << 104.5 << "First Resistance 104.000  0.48 %"
        << "First Resistance was reached in 2 of the last 4 days (50.0 %) and held in 2 of those (100.0 %)."
        << "Pivot 105.000  0.48 %"
        << "Pivot was reached in 2 of the last 4 days (50.0 %) and held in 2 of those (100.0 %).";
    QTest::newRow("one never reached, none beyond")
        << 125.0 << "Second Resistance 120.000  4.00 %"
        << "Second Resistance was not reached in the last 4 days." << "above the highest level" << "";
    QTest::newRow("reached, never held")
        << 80.0 << "below the lowest level" << ""
        << "First Support 90.000  12.50 %"
        << "First Support was reached in 1 of the last 4 days (25.0 %) and held in 0 of those (0.0 %).";
}

// How often the nearest levels were reached and held, in the tips of their
// cells; the cells say what they said without a record.
void TestLevelBoardModel::reachedBesideNearestLevels()
{
    QFETCH(double, price);
    QFETCH(QString, below);
    QFETCH(QString, belowTip);
    QFETCH(QString, above);
    QFETCH(QString, aboveTip);

    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    model.setLevels(0, Bar, Levels, 100);
    model.setRecord(0, record());
    model.setPrice(0, {price, QString::number(price, 'f', 2), QDateTime::currentDateTime()});
    QCOMPARE(cell(model, 0, LevelBoardModel::Below), below);
    QCOMPARE(cell(model, 0, LevelBoardModel::Below, Qt::ToolTipRole), belowTip);
    QCOMPARE(cell(model, 0, LevelBoardModel::Above), above);
    QCOMPARE(cell(model, 0, LevelBoardModel::Above, Qt::ToolTipRole), aboveTip);
}

// The record's sessions opened lower on the 9th and the 12th (between the
// low before and the pivot 105), below the low on the 10th and above the
// high on the 11th: of the two lower ones, only the 9th reached First
// Resistance and the pivot, and held both; the 11th came down to First
// Resistance and held it.
void TestLevelBoardModel::givenTheOpen_data()
{
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("stateTip");
    QTest::addColumn<QString>("belowTip");

    const QString firstResistance = firstResistanceAlone() + QLatin1Char('\n');
    QTest::newRow("lower, few")
        << QuoteQuery::Daily << int(LevelRecord::Lower) << "open, lower"
        << "New York: open, opened at 101.00 between yesterday's low and the pivot (2 of 4 sessions, few)"
        << firstResistance + "Of the 2 days that opened between yesterday's low and the pivot (few): "
                             "reached in 50.0 %, held in 100.0 %.";
    QTest::newRow("above the high, one session")
        << QuoteQuery::Daily << int(LevelRecord::AboveHigh) << "open, over high"
        << "New York: open, opened at 101.00 above yesterday's high (1 of 4 sessions, few)"
        << firstResistance + "Of the 1 day that opened above yesterday's high (few): reached in 100.0 %, "
                             "held in 100.0 %.";
    QTest::newRow("a class with no sessions")
        << QuoteQuery::Daily << int(LevelRecord::Upper) << "open, upper"
        << "New York: open, opened at 101.00 between the pivot and yesterday's high (0 of 4 sessions, few)"
        << firstResistance + "No session of the last 4 opened between the pivot and yesterday's high.";
    // A week's or a month's open against the week's or month's before.
    QTest::newRow("week, lower, few")
        << QuoteQuery::Weekly << int(LevelRecord::Lower) << "open, lower"
        << "New York: open, opened at 101.00 between last week's low and the pivot (2 of 4 weeks, few)"
        << firstResistanceAlone(QStringLiteral("weeks")) + "\nOf the 2 weeks that opened between last week's low "
                                                            "and the pivot (few): reached in 50.0 %, held in 100.0 %.";
    QTest::newRow("month, a class with no months")
        << QuoteQuery::Monthly << int(LevelRecord::Upper) << "open, upper"
        << "New York: open, opened at 101.00 between the pivot and last month's high (0 of 4 months, few)"
        << firstResistanceAlone(QStringLiteral("months"))
               + "\nNo month of the last 4 opened between the pivot and last month's high.";
}

// Once the session (week, month) has opened, the row says where at a
// glance, the market's tip says it in words, and the nearest levels' tips
// add the record of the sessions that opened alike; the close takes it all
// away.
void TestLevelBoardModel::givenTheOpen()
{
    QFETCH(QuoteQuery::Period, period);
    QFETCH(int, opened);
    QFETCH(QString, mark);
    QFETCH(QString, stateTip);
    QFETCH(QString, belowTip);

    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    model.setLevels(0, Bar, Levels, 100);
    model.setRecord(0, record(period));
    model.setState(0, Market::Open, QDateTime());
    model.setOpen(0, QStringLiteral("101.00"), LevelRecord::OpenClass(opened));
    model.setPrice(0, {104.5, QStringLiteral("104.50"), QDateTime::currentDateTime()});
    QCOMPARE(cell(model, 0, LevelBoardModel::State), mark);
    QCOMPARE(cell(model, 0, LevelBoardModel::State, Qt::ToolTipRole), stateTip);
    QCOMPARE(cell(model, 0, LevelBoardModel::Below, Qt::ToolTipRole), belowTip);

    const QDateTime monday(QDate(2026, 3, 16), QTime(13, 30), Qt::UTC);
    model.setState(0, Market::Closed, monday);
    QCOMPARE(cell(model, 0, LevelBoardModel::State), QStringLiteral("closed"));
    QCOMPARE(cell(model, 0, LevelBoardModel::Below, Qt::ToolTipRole), belowTip.section(QLatin1Char('\n'), 0, 0));
}

// A method that draws its levels from the session's open has none before it.
void TestLevelBoardModel::waitsForTheOpen()
{
    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    model.setLevels(0, Bar, PivotLevels(), 100);
    QCOMPARE(cell(model, 0, LevelBoardModel::Session), QStringLiteral("2026-03-12, waits for the open"));
    model.setLevels(0, Bar, Levels, 100);
    QCOMPARE(cell(model, 0, LevelBoardModel::Session), QStringLiteral("2026-03-12"));
}

// The last price reads at its market's precision, whatever digits the
// provider wrote: a stock's as written, a pair's to its decimals.
void TestLevelBoardModel::lastAtTheMarketsPrecision_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a US stock as written") << "IBM" << 173.5 << "173.50" << "173.50";
    QTest::newRow("London, in pence") << "VOD.L" << 72.14 << "72.14" << "72.14 GBp";
    QTest::newRow("EUR/USD to five decimals") << "EUR/USD" << 1.1216 << "1.1216" << "1.12160";
    QTest::newRow("USD/JPY to three") << "USD/JPY" << 149.5 << "149.5" << "149.500";
    QTest::newRow("BTC/USD to two") << "BTC/USD" << 44640.6 << "44640.6" << "44640.60";
}

void TestLevelBoardModel::lastAtTheMarketsPrecision()
{
    QFETCH(QString, symbol);
    QFETCH(double, value);
    QFETCH(QString, written);
    QFETCH(QString, shown);

    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({symbol}), {});
    model.setPrice(0, {value, written, QDateTime::currentDateTime()});
    QCOMPARE(cell(model, 0, LevelBoardModel::Last), shown);
}

// Rows keep their levels and prices when the table changes around them;
// switching a row's alerts off is said, and a new table list keeps it off.
void TestLevelBoardModel::rowsFollowTheTable()
{
    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM"), QStringLiteral("MSFT")}), {QStringLiteral("MSFT")});
    model.setLevels(0, Bar, Levels, 100);
    model.setPrice(0, {101, QStringLiteral("101.00"), QDateTime::currentDateTime()});
    QCOMPARE(model.data(model.index(1, LevelBoardModel::Symbol), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QList<QPair<QString, bool>> switched;
    connect(&model, &LevelBoardModel::alertsSwitched, this,
            [&switched](const QString &symbol, bool on) { switched.append({symbol, on}); });
    QVERIFY(model.setData(model.index(0, LevelBoardModel::Symbol), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(switched, (QList<QPair<QString, bool>>{{QStringLiteral("IBM"), false}}));

    model.setInstruments(TestSupport::instruments({QStringLiteral("AAPL"), QStringLiteral("IBM")}), {QStringLiteral("IBM")});
    QCOMPARE(model.symbols(), (QStringList{"AAPL", "IBM"}));
    QCOMPARE(model.row(1).levels, Levels);
    QCOMPARE(cell(model, 1, LevelBoardModel::Last), QStringLiteral("101.00"));
    QVERIFY(!model.row(1).alerts);
    QVERIFY(model.row(0).levels.isEmpty());
    QVERIFY(model.row(0).alerts);
}

QTEST_GUILESS_MAIN(TestLevelBoardModel)
#include "tst_levelboardmodel.moc"
