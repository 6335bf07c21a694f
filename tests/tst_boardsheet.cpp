#include "testsupport.h"
#include "board/boardsheet.h"
#include "board/levelboardmodel.h"

#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace {

const PivotLevels Levels = {
    {QStringLiteral("R1"), QStringLiteral("First Resistance"), 104, QStringLiteral("104.000")},
    {QStringLiteral("P"), QStringLiteral("Pivot"), 100.12345, QStringLiteral("100.123")},
    {QStringLiteral("S1"), QStringLiteral("First Support"), 90, QStringLiteral("90.000")},
};

PriceBar bar(const QDate &date)
{
    return {date, "100.00", "110.00", "95.00", "100.00"};
}

const QDateTime Taken(QDate(2026, 3, 13), QTime(14, 42), Qt::UTC);

}

// The board's rows as they leave the program.
class TestBoardSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void session_data();
    void session();
};

// A row with levels from the bar of 2026-03-12 and, unless price is 0, a
// price taken at Taken; "problem": no levels at all.
void TestBoardSheet::rows_data()
{
    QTest::addColumn<bool>("problem");
    QTest::addColumn<double>("price");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("between two levels, by value")
        << false << 101.5 << QStringList{"P", "Pivot", "100.123", "R1", "First Resistance", "104.000"};
    QTest::newRow("on a level: that level is below")
        << false << 104.0 << QStringList{"R1", "First Resistance", "104.000", "", "", ""};
    QTest::newRow("below the lowest level")
        << false << 80.0 << QStringList{"", "", "", "S1", "First Support", "90.000"};
    QTest::newRow("no price yet") << false << 0.0 << QStringList{"", "", "", "", "", ""};
    QTest::newRow("no levels") << true << 101.5 << QStringList{"", "", "", "", "", ""};
}

void TestBoardSheet::rows()
{
    QFETCH(bool, problem);
    QFETCH(double, price);
    QFETCH(QStringList, fields);

    LevelBoardModel model;
    model.setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    if (problem)
        model.setProblem(0, QuoteFailure::UnknownSymbol);
    else
        model.setLevels(0, bar(QDate(2026, 3, 12)), Levels, 100);
    if (price > 0)
        model.setPrice(0, {price, QString::number(price, 'f', 2), Taken});

    const CsvTable table = BoardSheet::rows(model, QStringLiteral("camarilla"), QuoteQuery::Weekly);
    QCOMPARE(table.header(), (QStringList{"symbol", "period", "session", "method", "last", "time",
                                          "below_level", "below_name", "below_value", "above_level",
                                          "above_name", "above_value", "market"}));
    QCOMPARE(table.rows().size(), 1);
    const QStringList row = table.rows().constFirst();
    QCOMPARE(row.mid(0, 5), (QStringList{"IBM", "week", problem ? "" : "2026-03-12", "camarilla",
                                         price > 0 ? QString::number(price, 'f', 2) : QString()}));
    // The time in the desktop's zone, with its offset: the same moment.
    if (price > 0) {
        QVERIFY2(QRegularExpression(QStringLiteral("T14:42:00Z$|T\\d\\d:\\d\\d:00[+-]\\d\\d:\\d\\d$"))
                     .match(row.at(5)).hasMatch(), qPrintable(row.at(5)));
        QCOMPARE(QDateTime::fromString(row.at(5), Qt::ISODate), Taken);
    } else {
        QCOMPARE(row.at(5), QString());
    }
    QCOMPARE(row.mid(6, 6), fields);
    QCOMPARE(row.at(12), QStringLiteral("closed"));
}

// What the printed header says of the sessions: one, when the rows with
// levels agree on it.
void TestBoardSheet::session_data()
{
    QTest::addColumn<QList<QDate>>("sessions");
    QTest::addColumn<QString>("line");

    QTest::newRow("one session") << QList<QDate>{{2026, 3, 12}, {}, {2026, 3, 12}}
                                 << "Levels from 2026-03-12";
    QTest::newRow("two sessions") << QList<QDate>{{2026, 3, 12}, {2026, 3, 11}} << "";
    QTest::newRow("no levels yet") << QList<QDate>{{}, {}} << "";
}

void TestBoardSheet::session()
{
    QFETCH(QList<QDate>, sessions);
    QFETCH(QString, line);

    LevelBoardModel model;
    QStringList symbols;
    for (int i = 0; i < sessions.size(); ++i)
        symbols << QStringLiteral("S%1").arg(i);
    model.setInstruments(TestSupport::instruments(symbols), {});
    for (int i = 0; i < sessions.size(); ++i) {
        if (sessions.at(i).isValid())
            model.setLevels(i, bar(sessions.at(i)), Levels, 100);
    }
    QTableView view;
    view.setModel(&model);
    const LevelSheet sheet = BoardSheet::sheet(view, QStringLiteral("Board"), QStringLiteral("tallowick"),
                                               QuoteQuery::Daily);
    QCOMPARE(sheet.session, line);
    QCOMPARE(sheet.rows.rows().size(), sessions.size());
}

QTEST_MAIN(TestBoardSheet)
#include "tst_boardsheet.moc"
