#include "board/levelboardmodel.h"

#include <QTest>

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

QString cell(const LevelBoardModel &model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

}

class TestLevelBoardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priceAmongLevels_data();
    void priceAmongLevels();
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
    model.setSymbols({QStringLiteral("IBM")}, {});
    model.setLevels(0, Bar, Levels, 100);
    QCOMPARE(cell(model, 0, LevelBoardModel::Below), QString());
    model.setPrice(0, {price, QString::number(price, 'f', 2), QDateTime::currentDateTime()});
    QCOMPARE(cell(model, 0, LevelBoardModel::Below), below);
    QCOMPARE(cell(model, 0, LevelBoardModel::Above), above);
    QCOMPARE(cell(model, 0, LevelBoardModel::Change), change);
    QCOMPARE(cell(model, 0, LevelBoardModel::Session), QStringLiteral("2026-03-12"));
}

// Rows keep their levels and prices when the table changes around them;
// switching a row's alerts off is said, and a new table list keeps it off.
void TestLevelBoardModel::rowsFollowTheTable()
{
    LevelBoardModel model;
    model.setSymbols({QStringLiteral("IBM"), QStringLiteral("MSFT")}, {QStringLiteral("MSFT")});
    model.setLevels(0, Bar, Levels, 100);
    model.setPrice(0, {101, QStringLiteral("101.00"), QDateTime::currentDateTime()});
    QCOMPARE(model.data(model.index(1, LevelBoardModel::Symbol), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QList<QPair<QString, bool>> switched;
    connect(&model, &LevelBoardModel::alertsSwitched, this,
            [&switched](const QString &symbol, bool on) { switched.append({symbol, on}); });
    QVERIFY(model.setData(model.index(0, LevelBoardModel::Symbol), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(switched, (QList<QPair<QString, bool>>{{QStringLiteral("IBM"), false}}));

    model.setSymbols({QStringLiteral("AAPL"), QStringLiteral("IBM")}, {QStringLiteral("IBM")});
    QCOMPARE(model.symbols(), (QStringList{"AAPL", "IBM"}));
    QCOMPARE(model.row(1).levels, Levels);
    QCOMPARE(cell(model, 1, LevelBoardModel::Last), QStringLiteral("101.00"));
    QVERIFY(!model.row(1).alerts);
    QVERIFY(model.row(0).levels.isEmpty());
    QVERIFY(model.row(0).alerts);
}

QTEST_GUILESS_MAIN(TestLevelBoardModel)
#include "tst_levelboardmodel.moc"
