#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "fakequoteservice.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QNetworkProxy>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

using TestSupport::eval;
using TestSupport::topLevel;

namespace {

const char QueryHost[] = "query.tallowick.example";
const char StoreHost[] = "tables.tallowick.example";
const char QuoteSite[] = "quotes.tallowick.example";
const char QueryPath[] = "/v1/public/yql";

const char *const Levels[] = {"D", "E", "F", "G", "H", "I", "J", "K", "L"};

// What the price fields hold before a fetch; a fetch that skips them keeps it.
const char Untouched[] = "1.5|2.5|3.5";
const char Invalid[] = "INVALID|INVALID|INVALID";
const char LevelMark[] = "7.777";

const int TableRows = 10;

// The request line a page sends for a symbol, given as it must be escaped.
QString expectedRequestLine(const QString &escapedSymbol)
{
    return QLatin1String("GET http://") + QueryHost + QueryPath
           + "?q=select%20*%20from%20html%20where%20url%3D%22http%3A%2F%2F" + QuoteSite
           + "%2Fq%2Fhp%3Fs%3D" + escapedSymbol
           + "%26g%3Dd%22%20and%20xpath%3D'%2F%2Ftable%5B%40id%3D%22yfncsumtab%22%5D"
             "%2F%2Ftd%5B%40class%3D%22yfnc_tabledata1%22%5D'"
           + "&format=xml&env=store%3A%2F%2F" + StoreHost + "%2Falltableswithkeys HTTP/1.1";
}

QString decoded(const QString &encoded)
{
    return QString::fromLatin1(QByteArray::fromPercentEncoding(encoded.toLatin1()));
}

}

// Both calculator pages fetch prices from the fake service, which the engine
// reaches as its HTTP proxy: the pages send exactly what they would send to
// the real service.
class TestQuotes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void calcPagePrices_data();
    void calcPagePrices();
    void tablePagePrices_data();
    void tablePagePrices();
    void request_data();
    void request();

private:
    QWebFrame *calcFrame() const;
    QWebFrame *tableFrame() const;
    void prepareCalcPage(const QString &symbol);
    void prepareTablePage(const QStringList &symbols);
    QString calcField(const QString &id) const;
    QString calcPrices() const;
    QStringList calcLevels() const;
    QString tableCell(int row, int cell) const;
    QString tablePrices(int row) const;
    void getPrices(bool onTable);
    QStringList quoteRequests() const;

    FakeQuoteService service;
    TallowickCalculator *window = nullptr;
    QWebView *calcView = nullptr;
    CalcTable *table = nullptr;
    QWebView *tableView = nullptr;
};

void TestQuotes::initTestCase()
{
    WebConfig::apply();
    QVERIFY(service.listen());
    // Before the first load: the message frames go through the service too.
    TestSupport::routeThroughProxy(service.port());

    window = new TallowickCalculator;
    window->show();
    calcView = window->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(calcView);
    table = topLevel<CalcTable>();
    QVERIFY(table);
    table->show();
    tableView = table->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(tableView);
    QVERIFY(TestSupport::waitForLoad(calcView));
    QVERIFY(TestSupport::waitForLoad(tableView));
    QVERIFY(calcFrame());
    const QString rowCount = QStringLiteral("document.getElementById('calcTable').rows.length");
    QTRY_COMPARE(eval(tableFrame(), rowCount).toInt(), TableRows + 1);
}

void TestQuotes::cleanupTestCase()
{
    delete window;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// A case may have pointed the engine at a closed port.
void TestQuotes::init()
{
    TestSupport::routeThroughProxy(service.port());
}

QWebFrame *TestQuotes::calcFrame() const
{
    return TestSupport::frameNamed(calcView, QStringLiteral("iframeMain"));
}

QWebFrame *TestQuotes::tableFrame() const
{
    return tableView->page()->mainFrame();
}

// Prices and levels get markers, so both a write and a missing write show.
void TestQuotes::prepareCalcPage(const QString &symbol)
{
    const QStringList prices = QString::fromLatin1(Untouched).split(QLatin1Char('|'));
    eval(calcFrame(), QStringLiteral("(function () {"
                                     "  var f = document.forms['inputData'].elements;"
                                     "  f['symbol'].value = ''; f['A'].value = '%1';"
                                     "  f['B'].value = '%2'; f['C'].value = '%3';"
                                     "})()")
                          .arg(prices.at(0), prices.at(1), prices.at(2)));
    for (const char *level : Levels) {
        eval(calcFrame(), QStringLiteral("document.getElementById('%1').value = '%2'")
                              .arg(QLatin1String(level), QLatin1String(LevelMark)));
    }
    if (!symbol.isEmpty())
        TestSupport::typeInto(calcView, calcFrame(), QStringLiteral("#symbol"), symbol);
    QCOMPARE(calcField(QStringLiteral("symbol")), symbol);
}

// Symbols go into rows 1, 2, ... as typed; every price cell gets the marker
// and every level cell LevelMark.
void TestQuotes::prepareTablePage(const QStringList &symbols)
{
    const QStringList prices = QString::fromLatin1(Untouched).split(QLatin1Char('|'));
    eval(tableFrame(), QStringLiteral(
        "(function () {"
        "  var rows = document.getElementById('calcTable').rows;"
        "  for (var r = 1; r < rows.length; r++) {"
        "    var inputs = rows[r].getElementsByTagName('input');"
        "    inputs[0].value = '';"
        "    inputs[1].value = '%1'; inputs[2].value = '%2'; inputs[3].value = '%3';"
        "    for (var i = 4; i < inputs.length; i++) inputs[i].value = '%4';"
        "  }"
        "})()").arg(prices.at(0), prices.at(1), prices.at(2), QLatin1String(LevelMark)));
    for (int row = 1; row <= symbols.size(); ++row) {
        const QString &symbol = symbols.at(row - 1);
        if (symbol.isEmpty())
            continue;
        const QString input = QStringLiteral("#calcTable tr:nth-child(%1) td.symbol input");
        TestSupport::typeInto(tableView, tableFrame(), input.arg(row + 1), symbol);
        QCOMPARE(tableCell(row, 0), symbol);
    }
}

QString TestQuotes::calcField(const QString &id) const
{
    return eval(calcFrame(), QStringLiteral("document.getElementById('%1').value").arg(id))
        .toString();
}

QString TestQuotes::calcPrices() const
{
    return calcField(QStringLiteral("A")) + QLatin1Char('|') + calcField(QStringLiteral("B"))
           + QLatin1Char('|') + calcField(QStringLiteral("C"));
}

QStringList TestQuotes::calcLevels() const
{
    QStringList values;
    for (const char *level : Levels)
        values << calcField(QLatin1String(level));
    return values;
}

QString TestQuotes::tableCell(int row, int cell) const
{
    const QString script = QStringLiteral("document.getElementById('calcTable').rows[%1]"
                                          ".cells[%2].getElementsByTagName('input')[0].value");
    return eval(tableFrame(), script.arg(row).arg(cell)).toString();
}

QString TestQuotes::tablePrices(int row) const
{
    return tableCell(row, 1) + QLatin1Char('|') + tableCell(row, 2) + QLatin1Char('|')
           + tableCell(row, 3);
}

// Clicks the page's fetch button; the page's request is synchronous, so the
// fields are final once the click has been handled.
void TestQuotes::getPrices(bool onTable)
{
    service.clearRequests();
    if (onTable) {
        TestSupport::click(tableView, tableFrame(), QStringLiteral("input[value='Get Stock Prices']"));
    } else {
        TestSupport::click(calcView, calcFrame(), QStringLiteral("#symb_get"));
    }
}

// Request lines for the query service, leaving out the message frames' loads.
QStringList TestQuotes::quoteRequests() const
{
    QStringList quotes;
    const QStringList lines = service.requestLines();
    for (const QString &line : lines) {
        if (line.contains(QLatin1String(QueryPath)))
            quotes << line;
    }
    return quotes;
}

void TestQuotes::calcPagePrices_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("prices");

    QTest::newRow("known symbol") << "IBM" << true << "170.55|168.20|169.03";
    QTest::newRow("blanks around the texts are kept") << "BLANKS" << true << " 101.50 |  99.25|100.75  ";
    QTest::newRow("symbol with a blank") << "BRK A" << true << "625000.00|620010.00|621705.00";
    QTest::newRow("error status, usable body") << "ERR500" << true << "7.70|6.60|7.00";
    QTest::newRow("unknown symbol, no cells") << "NOSUCH" << true << Invalid;
    QTest::newRow("empty symbol is asked too") << "" << true << Invalid;
    QTest::newRow("four p elements") << "FEWP" << true << Invalid;
    QTest::newRow("close without a child") << "NOCHILD" << true << Invalid;
    QTest::newRow("HTML page, not XML") << "NOTXML" << true << Invalid;
    QTest::newRow("malformed XML") << "BADXML" << true << Invalid;
    QTest::newRow("connection refused") << "IBM" << false << Invalid;
    // The engine waits about 30 s before it gives up; one such case is enough.
    QTest::newRow("stalled service") << "STALL" << true << Invalid;
}

void TestQuotes::calcPagePrices()
{
    QFETCH(QString, symbol);
    QFETCH(bool, serviceUp);
    QFETCH(QString, prices);

    prepareCalcPage(symbol);
    if (!serviceUp)
        TestSupport::routeThroughProxy(TestSupport::closedPort());
    getPrices(false);

    QCOMPARE(calcPrices(), prices);
    QStringList marks;
    for (int i = 0; i < 9; ++i)
        marks << QLatin1String(LevelMark);
    QCOMPARE(calcLevels(), marks);
    QCOMPARE(calcField(QStringLiteral("symbol")), symbol);
    QCOMPARE(quoteRequests().size(), serviceUp ? 1 : 0);
}

void TestQuotes::tablePagePrices_data()
{
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QStringList>("prices"); // of every row

    const auto rows = [](QStringList first) {
        while (first.size() < TableRows)
            first << QLatin1String(Untouched);
        return first;
    };
    QTest::newRow("rows 1 and 3 only")
        << QStringList({"IBM", "", "MSFT"}) << true
        << rows({"170.55|168.20|169.03", Untouched, "424.80|419.72|420.21"});
    QTest::newRow("failing row, next still fetched")
        << QStringList({"NOCHILD", "IBM"}) << true << rows({Invalid, "170.55|168.20|169.03"});
    QTest::newRow("not XML, then blanks kept")
        << QStringList({"NOTXML", "BLANKS", "FEWP"}) << true
        << rows({Invalid, " 101.50 |  99.25|100.75  ", Invalid});
    QTest::newRow("error status, usable body, in the last row")
        << QStringList({"", "", "", "", "", "", "", "", "", "ERR500"}) << true
        << rows({Untouched, Untouched, Untouched, Untouched, Untouched, Untouched, Untouched,
                 Untouched, Untouched, "7.70|6.60|7.00"});
    QTest::newRow("connection refused, every row with a symbol")
        << QStringList({"IBM", "", "MSFT"}) << false << rows({Invalid, Untouched, Invalid});
}

void TestQuotes::tablePagePrices()
{
    QFETCH(QStringList, symbols);
    QFETCH(bool, serviceUp);
    QFETCH(QStringList, prices);

    prepareTablePage(symbols);
    if (!serviceUp)
        TestSupport::routeThroughProxy(TestSupport::closedPort());
    getPrices(true);

    QStringList shown;
    for (int row = 1; row <= TableRows; ++row)
        shown << tablePrices(row);
    QCOMPARE(shown, prices);

    // Nothing is calculated, and each symbol is asked once, in row order.
    for (int row = 1; row <= TableRows; ++row) {
        for (int cell = 4; cell < 13; ++cell)
            QCOMPARE(tableCell(row, cell), QString::fromLatin1(LevelMark));
    }
    QStringList expected;
    if (serviceUp) {
        for (const QString &symbol : qAsConst(symbols)) {
            if (!symbol.isEmpty())
                expected << expectedRequestLine(symbol);
        }
    }
    QCOMPARE(quoteRequests(), expected);
}

void TestQuotes::request_data()
{
    QTest::addColumn<bool>("onTable");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("escaped");

    const QList<QPair<const char *, const char *>> symbols = {
        {"IBM", "IBM"},
        {"BRK A", "BRK%20A"},
        {"^DJI", "%5EDJI"},
        {"R&D", "R%26D"},
        {"A/B+C@D.E_F-G*", "A/B+C@D.E_F-G*"},
        {"a%b", "a%25b"},
    };
    for (bool onTable : {false, true}) {
        const char *page = onTable ? "table page" : "calculator page";
        for (const auto &symbol : symbols) {
            QTest::addRow("%s: %s", page, symbol.first) << onTable << symbol.first << symbol.second;
        }
    }
    QTest::newRow("calculator page: empty") << false << "" << "";
}

void TestQuotes::request()
{
    QFETCH(bool, onTable);
    QFETCH(QString, symbol);
    QFETCH(QString, escaped);

    if (onTable)
        prepareTablePage({symbol});
    else
        prepareCalcPage(symbol);
    getPrices(onTable);

    const QStringList requests = quoteRequests();
    QCOMPARE(requests.size(), 1);
    const QStringList parts = requests.first().split(QLatin1Char(' '));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(0), QStringLiteral("GET"));
    // Taken apart by hand: QUrl would normalise the encoding under test.
    const QString target = parts.at(1);
    QCOMPARE(target.section(QLatin1Char('?'), 0, 0),
             QLatin1String("http://") + QueryHost + QueryPath);

    const QStringList parameters = target.section(QLatin1Char('?'), 1).split(QLatin1Char('&'));
    QStringList names;
    for (const QString &parameter : parameters)
        names << parameter.section(QLatin1Char('='), 0, 0);
    QCOMPARE(names, QStringList({"q", "format", "env"}));
    QCOMPARE(decoded(parameters.at(0).section(QLatin1Char('='), 1)),
             QLatin1String("select * from html where url=\"http://") + QuoteSite + "/q/hp?s="
                 + symbol + "&g=d\" and xpath='//table[@id=\"yfncsumtab\"]"
                            "//td[@class=\"yfnc_tabledata1\"]'");
    QCOMPARE(parameters.at(1), QStringLiteral("format=xml"));
    QCOMPARE(decoded(parameters.at(2).section(QLatin1Char('='), 1)),
             QLatin1String("store://") + StoreHost + "/alltableswithkeys");

    // Byte for byte, the symbol escaped inside the already encoded statement.
    QCOMPARE(requests.first(), expectedRequestLine(escaped));
}

QTEST_MAIN(TestQuotes)
#include "tst_quotes.moc"
