#include "common/storedtable.h"
#include "common/webconfig.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QWebFrame>
#include <QWebView>

namespace {

QNetworkCookie cookie(const char *name, const char *value, int days = 365, const char *domain = "")
{
    QNetworkCookie made(name, value);
    made.setPath(QStringLiteral("/full_version/html/full_version/"));
    made.setDomain(QLatin1String(domain));
    made.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(days));
    return made;
}

}

class TestStoredTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void rowsAsThePageStoresThem_data();
    void rowsAsThePageStoresThem();
    void storesThePageNeverWrote_data();
    void storesThePageNeverWrote();
};

void TestStoredTable::initTestCase()
{
    WebConfig::apply();
}

void TestStoredTable::init()
{
    TestSupport::clearStore();
}

void TestStoredTable::rowsAsThePageStoresThem_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("symbols");

    QTest::newRow("blank rows skipped")
        << 10 << QStringList{"IBM", "", "MSFT", "", "", "", "", "", "", "AAPL"}
        << QStringList{"IBM", "MSFT", "AAPL"};
    QTest::newRow("escaped by the page")
        << 4 << QStringList{"BRK A", QString::fromUtf8("Ünï"), "A;B=C", " T%20 "}
        << QStringList{"BRK A", QString::fromUtf8("Ünï"), "A;B=C", "T%20"};
    QTest::newRow("twelve rows, the last ones too") << 12
        << QStringList{"", "", "", "", "", "", "", "", "", "", "X", "Y"} << QStringList{"X", "Y"};
    QTest::newRow("rows deleted after they were stored") << 2
        << QStringList{"IBM", "MSFT"} << QStringList{"IBM", "MSFT"};
}

// The table window's own page types the symbols and stores them, as its
// fields do when left; the window says so, and the rows read back.
void TestStoredTable::rowsAsThePageStoresThem()
{
    QFETCH(int, rows);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, symbols);

    CalcTable table;
    table.loadPage();
    QWebView *view = table.findChild<QWebView *>();
    QVERIFY(TestSupport::waitForLoad(view));
    QWebFrame *frame = view->page()->mainFrame();
    QSignalSpy stored(&table, &CalcTable::rowsStored);
    // Twelve rows first, so that deleting some leaves stored symbols behind
    // in rows the table no longer has.
    frame->evaluateJavaScript(QStringLiteral("addRows(2); for (var r = 1; r <= 12; r++)"
                                             " cellInput(r, 0).value = 'GONE' + r; saveData();"));
    QVERIFY(stored.wait());
    frame->evaluateJavaScript(QStringLiteral("while (getTable().rows.length - 1 > %1) deleteRow();").arg(rows));
    for (int row = 1; row <= rows; ++row) {
        frame->evaluateJavaScript(QStringLiteral("cellInput(%1, 0).value = decodeURIComponent('%2');")
                                      .arg(row)
                                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(typed.at(row - 1)))));
    }
    stored.clear();
    frame->evaluateJavaScript(QStringLiteral("saveData()"));
    QVERIFY(stored.wait());
    QCOMPARE(StoredTable::symbols(), symbols);
}

void TestStoredTable::storesThePageNeverWrote_data()
{
    QTest::addColumn<QList<QNetworkCookie>>("cookies");
    QTest::addColumn<QStringList>("symbols");

    QTest::newRow("nothing stored") << QList<QNetworkCookie>() << QStringList();
    QTest::newRow("no row count: the page starts empty")
        << QList<QNetworkCookie>{cookie("symbol_1", "IBM")} << QStringList();
    QTest::newRow("a row count of ten million")
        << QList<QNetworkCookie>{cookie("rowCount", "10000000"), cookie("symbol_2", "MSFT"),
                                 cookie("symbol_1", "IBM")}
        << QStringList{"IBM", "MSFT"};
    QTest::newRow("a row count the script reads as a number")
        << QList<QNetworkCookie>{cookie("rowCount", "1x"), cookie("symbol_1", "IBM"), cookie("symbol_2", "MSFT")}
        << QStringList{"IBM"};
    QTest::newRow("expired and foreign cookies")
        << QList<QNetworkCookie>{cookie("rowCount", "3"), cookie("symbol_1", "OLD", -1),
                                 cookie("symbol_2", "SITE", 365, "www.tallowick.example"),
                                 cookie("symbol_3", "IBM")}
        << QStringList{"IBM"};
}

void TestStoredTable::storesThePageNeverWrote()
{
    QFETCH(QList<QNetworkCookie>, cookies);
    QFETCH(QStringList, symbols);
    QCOMPARE(StoredTable::symbols(cookies), symbols);
}

QTEST_MAIN(TestStoredTable)
#include "tst_storedtable.moc"
