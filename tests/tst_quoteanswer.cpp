#include "quotes/quoteanswer.h"

#include <QTest>

#include <cstring>

// Prices read as numbers: the plainly written ones straight from their
// digits, every other text as QString::toDouble() reads it. Either way the
// same double to the last bit, as the level records and the methods page
// must agree on every level.
class TestQuoteAnswer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void number_data();
    void number();
};

void TestQuoteAnswer::number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");

    QTest::newRow("cents") << "171.25" << true;
    QTest::newRow("a tenth, which no double holds exactly") << "0.1" << true;
    QTest::newRow("no decimals") << "42" << true;
    QTest::newRow("leading zeros") << "007.50" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("three tenths, which three times a tenth misses") << "0.3" << true;
    QTest::newRow("fifteen digits") << "99999999999999.9" << true;
    QTest::newRow("sixteen digits: read as toDouble() reads them") << "1234567890123.456" << false;
    QTest::newRow("a comma") << "1,234.5" << false;
    QTest::newRow("an exponent") << "1e3" << false;
    QTest::newRow("spaces around") << " 13 " << false;
    QTest::newRow("a sign") << "-2.5" << false;
    QTest::newRow("a point with nothing after it") << "12." << false;
    QTest::newRow("a point with nothing before it") << ".5" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a word") << "n/a" << false;
}

void TestQuoteAnswer::number()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);

    bool expectedOk = false;
    const double expected = text.toDouble(&expectedOk);
    double value = -1;
    QCOMPARE(PriceBar::plainNumber(text, &value), plain);
    bool ok = !expectedOk;
    const double read = PriceBar::number(text, &ok);
    QCOMPARE(ok, expectedOk);
    QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0,
             qPrintable(QStringLiteral("%1, not %2").arg(read, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    if (plain)
        QVERIFY(std::memcmp(&value, &expected, sizeof value) == 0);
}

QTEST_GUILESS_MAIN(TestQuoteAnswer)
#include "tst_quoteanswer.moc"
