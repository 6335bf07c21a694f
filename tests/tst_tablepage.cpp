#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "help/helpsystem.h"
#include "messagesite.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

using TestSupport::eval;
using TestSupport::topLevel;

namespace {

const char PageUrl[] = "qrc:/full_version/html/full_version/calc_table.html";
// Where the engine files the cookies that the bundled table page writes.
const char PageFolder[] = "/full_version/html/full_version/";
const char MessageUrl[] = "https://www.tallowick.example/Message10.php";

// Cell of each level D to L in a data row.
const int LevelCells[] = {4, 5, 6, 7, 8, 9, 12, 10, 11};

using Cookies = QMap<QString, QString>;

// Name to raw (escaped) value of every cookie in the store.
Cookies storedCookies()
{
    Cookies cookies;
    const QVariantList raws = TestSupport::storedJar().toList();
    for (const QVariant &raw : raws) {
        const auto parsed = QNetworkCookie::parseCookies(raw.toByteArray());
        for (const QNetworkCookie &cookie : parsed)
            cookies.insert(QString::fromLatin1(cookie.name()), QString::fromLatin1(cookie.value()));
    }
    return cookies;
}

QNetworkCookie pageCookie(const QString &name, const QString &value)
{
    QNetworkCookie cookie(name.toLatin1(), value.toLatin1());
    cookie.setPath(QLatin1String(PageFolder));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(365));
    return cookie;
}

// Cookies as the page itself would have left them in an earlier run.
void seed(const Cookies &cookies)
{
    QVariantList raws;
    for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
        raws << pageCookie(it.key(), it.value()).toRawForm(QNetworkCookie::Full);
    TestSupport::writeStoredJar(raws);
}

QStringList blank(int rows)
{
    QStringList symbols;
    for (int k = 0; k < rows; ++k)
        symbols << QString();
    return symbols;
}

Cookies savedTable(const QStringList &symbols)
{
    Cookies cookies{{QStringLiteral("rowCount"), QString::number(symbols.size())}};
    for (int k = 1; k <= symbols.size(); ++k)
        cookies.insert(QStringLiteral("symbol_%1").arg(k), symbols.at(k - 1));
    return cookies;
}

QString cellSelector(int row, int cell)
{
    return QStringLiteral("#calcTable tr:nth-child(%1) > :nth-child(%2)").arg(row + 1).arg(cell + 1);
}

QString inputSelector(int row, int cell)
{
    return cellSelector(row, cell) + QLatin1String(" input");
}

QString buttonSelector(const QString &text)
{
    return QStringLiteral("#buttons input[value='%1']").arg(text);
}

// Records the page's timers instead of arming them; runTimer(i) fires one.
const char TimerSpy[] =
    "window.armedTimers = [];"
    "window.setTimeout = function (run, ms) { armedTimers.push({run: run, ms: ms}); return armedTimers.length; };"
    "window.runTimer = function (i) { armedTimers[i].run(); };";

}

class TestTablePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsTenEmptyRows();
    void leavingSymbolSavesTable();
    void priceEditWritesNothing();
    void keystrokeSaves();
    void addAndDeleteRow();
    void lastRowStays();
    void storedRowCount_data();
    void storedRowCount();
    void addRowAtLimit();
    void pendingEditStored_data();
    void pendingEditStored();
    void frameCookiesStored_data();
    void frameCookiesStored();
    void clearWritesNothing();
    void sessions_data();
    void sessions();
    void symbolEscaped_data();
    void symbolEscaped();
    void calculate_data();
    void calculate();
    void calculateEveryRow();
    void scriptsSharedWithCalculatorPage_data();
    void scriptsSharedWithCalculatorPage();
    void rowCells();
    void cellStyles_data();
    void cellStyles();
    void headerLinks_data();
    void headerLinks();
    void controls();
    void messageFrame();
    void tableWindow();
    void typingStartsInFirstSymbolBox();
    void shownBeforeLoaded();
    void enterInSymbolBox();
    void enterInPriceBox_data();
    void enterInPriceBox();

private:
    void createWindow();
    void waitReady();
    void start();
    void stop();
    int rows();
    QStringList symbols();
    QStringList levels(int row);
    QStringList calculatorLevels(const QString &a, const QString &b, const QString &c);
    void clickButton(const QString &text);
    void typeInto(int row, int cell, const QString &text);
    void typeIntoWindow(const QString &text);
    QString prices(int row);

    TallowickCalculator *window = nullptr;
    CalcTable *table = nullptr;
    QWebView *view = nullptr;
    QWebFrame *frame = nullptr;
};

void TestTablePage::initTestCase()
{
    WebConfig::apply();
}

void TestTablePage::init()
{
    TestSupport::clearStore();
}

void TestTablePage::cleanup()
{
    stop();
}

void TestTablePage::createWindow()
{
    window = new TallowickCalculator;
    table = topLevel<CalcTable>();
    QVERIFY(table);
    view = table->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(view);
    frame = view->page()->mainFrame();
}

void TestTablePage::waitReady()
{
    QVERIFY(TestSupport::showWhole(table));
    QVERIFY(TestSupport::waitForLoad(view));
}

void TestTablePage::start()
{
    createWindow();
    waitReady();
}

// Ends the run as quitting does; whatever the jar still holds is saved now.
void TestTablePage::stop()
{
    delete window;
    window = nullptr;
}

int TestTablePage::rows()
{
    return eval(frame, QStringLiteral("document.getElementById('calcTable').rows.length - 1")).toInt();
}

QStringList TestTablePage::symbols()
{
    return eval(frame, QStringLiteral(
                           "Array.prototype.map.call(document.querySelectorAll("
                           "'#calcTable td.symbol input'), function (i) { return i.value; })"))
        .toStringList();
}

QStringList TestTablePage::levels(int row)
{
    QStringList texts;
    for (int cell : LevelCells)
        texts << frame->findFirstElement(inputSelector(row, cell)).evaluateJavaScript(
                         QStringLiteral("this.value")).toString();
    return texts;
}

// The same inputs through the calculator page of the main window.
QStringList TestTablePage::calculatorLevels(const QString &a, const QString &b, const QString &c)
{
    auto mainView = window->centralWidget()->findChild<QWebView *>(QStringLiteral("webView"));
    if (!mainView || !TestSupport::waitForLoad(mainView))
        return {};
    QWebFrame *calculator = TestSupport::frameNamed(mainView, QStringLiteral("iframeMain"));
    if (!calculator)
        return {};
    QWebElement form = calculator->findFirstElement(QStringLiteral("form#inputData"));
    form.findFirst(QStringLiteral("#A")).evaluateJavaScript(QStringLiteral("this.value = '%1'").arg(a));
    form.findFirst(QStringLiteral("#B")).evaluateJavaScript(QStringLiteral("this.value = '%1'").arg(b));
    form.findFirst(QStringLiteral("#C")).evaluateJavaScript(QStringLiteral("this.value = '%1'").arg(c));
    eval(calculator, QStringLiteral("calculate()"));
    QStringList texts;
    for (const char *level : {"D", "E", "F", "G", "H", "I", "J", "K", "L"})
        texts << form.findFirst(QLatin1Char('#') + QLatin1String(level))
                     .evaluateJavaScript(QStringLiteral("this.value")).toString();
    return texts;
}

void TestTablePage::clickButton(const QString &text)
{
    TestSupport::click(view, frame, buttonSelector(text));
}

void TestTablePage::typeInto(int row, int cell, const QString &text)
{
    TestSupport::typeInto(view, frame, inputSelector(row, cell), text);
}

// Keys as a person types them: to whatever part of the window has the caret.
void TestTablePage::typeIntoWindow(const QString &text)
{
    QVERIFY(QTest::qWaitForWindowActive(table));
    for (const char key : text.toLatin1())
        QTest::keyClick(table->windowHandle(), key);
}

QString TestTablePage::prices(int row)
{
    return eval(frame, QStringLiteral("[1, 2, 3].map(function (c) { return cellInput(%1, c).value; }).join('|')")
                           .arg(row)).toString();
}

void TestTablePage::firstStartShowsTenEmptyRows()
{
    start();
    QCOMPARE(symbols(), blank(10));
    stop();
    QVERIFY(!TestSupport::storedJar().isValid());
}

void TestTablePage::leavingSymbolSavesTable()
{
    start();
    typeInto(1, 0, QStringLiteral("IBM"));
    QTest::qWait(20);
    QVERIFY(!TestSupport::storedJar().isValid());
    QTest::keyClick(view, Qt::Key_Tab);
    QStringList expected = blank(10);
    expected[0] = QStringLiteral("IBM");
    QTRY_COMPARE(storedCookies(), savedTable(expected));
}

void TestTablePage::priceEditWritesNothing()
{
    start();
    typeInto(1, 1, QStringLiteral("25.40"));
    QTest::keyClick(view, Qt::Key_Tab);
    typeInto(1, 4, QStringLiteral("1"));
    QTest::keyClick(view, Qt::Key_Tab);
    stop();
    QVERIFY(!TestSupport::storedJar().isValid());
}

// The jar saves on every keystroke, also what reached it on other roads.
void TestTablePage::keystrokeSaves()
{
    start();
    QNetworkCookieJar *jar = view->page()->networkAccessManager()->cookieJar();
    QVERIFY(jar->insertCookie(pageCookie(QStringLiteral("symbol_1"), QStringLiteral("KO"))));
    QTest::qWait(20);
    QVERIFY(!TestSupport::storedJar().isValid());
    typeInto(1, 2, QStringLiteral("2"));
    QCOMPARE(storedCookies(), Cookies({{QStringLiteral("symbol_1"), QStringLiteral("KO")}}));
}

void TestTablePage::addAndDeleteRow()
{
    start();
    clickButton(QStringLiteral("Add Row"));
    QCOMPARE(rows(), 11);
    QTRY_COMPARE(storedCookies(), savedTable(blank(11)));
    clickButton(QStringLiteral("Delete Last Row"));
    QCOMPARE(rows(), 10);
    QTRY_COMPARE(storedCookies(), savedTable(blank(10)));
}

void TestTablePage::lastRowStays()
{
    seed(savedTable({QStringLiteral("KO")}));
    const QVariant before = TestSupport::storedJar();
    start();
    QCOMPARE(rows(), 1);
    clickButton(QStringLiteral("Delete Last Row"));
    QCOMPARE(symbols(), QStringList({QStringLiteral("KO")}));
    stop();
    QCOMPARE(TestSupport::storedJar(), before);
}

void TestTablePage::storedRowCount_data()
{
    QTest::addColumn<QString>("rowCount");
    QTest::addColumn<QStringList>("shown");

    const QStringList three = {QStringLiteral("IBM"), QStringLiteral("KO"), QStringLiteral("BRK.A")};
    QTest::newRow("zero") << "0" << QStringList({"IBM"});
    QTest::newRow("negative") << "-3" << QStringList({"IBM"});
    QTest::newRow("three") << "3" << three;
    QTest::newRow("not a number") << "abc" << blank(10);
    QTest::newRow("trailing letters") << "2abc" << QStringList({"IBM", "KO"});
    QTest::newRow("hex is decimal zero") << "0x10" << QStringList({"IBM"});
    QTest::newRow("missing symbol") << "4" << (three + QStringList({QString()}));
    QTest::newRow("at the limit") << "200" << (three + blank(197));
    QTest::newRow("above the limit") << "201" << (three + blank(197));
    QTest::newRow("ten million") << "10000000" << (three + blank(197));
}

void TestTablePage::storedRowCount()
{
    QFETCH(QString, rowCount);
    QFETCH(QStringList, shown);

    Cookies cookies = savedTable({QStringLiteral("IBM"), QStringLiteral("KO"), QStringLiteral("BRK.A")});
    cookies.insert(QStringLiteral("rowCount"), rowCount);
    seed(cookies);
    const QVariant before = TestSupport::storedJar();
    start();
    QCOMPARE(symbols(), shown);
    stop();
    QCOMPARE(TestSupport::storedJar(), before);
}

void TestTablePage::addRowAtLimit()
{
    seed(savedTable(blank(200)));
    const QVariant before = TestSupport::storedJar();
    start();
    clickButton(QStringLiteral("Add Row"));
    QCOMPARE(rows(), 200);
    stop();
    QCOMPARE(TestSupport::storedJar(), before);
}

// A symbol typed and never left is stored however the table goes away.
void TestTablePage::pendingEditStored_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");

    QTest::newRow("table window closed") << "close" << "KO";
    QTest::newRow("table window hidden") << "hide" << "KO";
    QTest::newRow("main window closed") << "exit" << "KO";
    QTest::newRow("program ends") << "end" << "KO";
    QTest::newRow("box entered, nothing typed") << "close" << "";
}

void TestTablePage::pendingEditStored()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);

    start();
    typeInto(1, 0, typed);
    if (way == QLatin1String("close"))
        table->close();
    else if (way == QLatin1String("hide"))
        table->setVisible(false);
    else if (way == QLatin1String("exit"))
        window->close();
    else
        stop();
    if (typed.isEmpty()) {
        stop();
        QVERIFY(!TestSupport::storedJar().isValid());
        return;
    }
    QStringList expected = blank(10);
    expected[0] = typed;
    QTRY_COMPARE(storedCookies(), savedTable(expected));
}

void TestTablePage::frameCookiesStored_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cookie");

    // Any page of the maker's host counts, not only the message. The frame
    // shows no other host's page; tst_cookiejar has trackers' cookies.
    const QString makerPage = QStringLiteral("https://www.tallowick.example/welcome.html");
    QTest::newRow("maker's site") << makerPage << "visitor=7";
    QTest::newRow("maker's site, whole domain") << makerPage << "visitor=7;domain=.tallowick.example";
}

// A page in the message frame sets a cookie, with its answer (no script runs
// there), next to the table's own.
void TestTablePage::frameCookiesStored()
{
    QFETCH(QString, address);
    QFETCH(QString, cookie);

    MessageSite site{address};
    site.headers = "Set-Cookie: " + cookie.toLatin1() + ";Max-Age=2592000\r\n";
    QVERIFY(site.start());
    start();
    typeInto(1, 0, QStringLiteral("KO"));
    QTest::keyClick(view, Qt::Key_Tab);
    // Given while the frame's own message is still on its way through the
    // stand-in proxy, the address is at times never asked for; once more
    // then, as a person would click again.
    const QString navigate = QStringLiteral("document.getElementById('ad_frame').src = '%1'").arg(address);
    eval(frame, navigate);
    if (!QTest::qWaitFor([&] { return site.requests.contains(address); }, 5000))
        eval(frame, navigate);
    QNetworkCookieJar *jar = view->page()->networkAccessManager()->cookieJar();
    // The frame loads through the stand-in site; a busy machine can take a while.
    QTRY_COMPARE_WITH_TIMEOUT(jar->cookiesForUrl(QUrl(address)).size(), 1, 20000);
    stop();

    const Cookies cookies = storedCookies();
    QCOMPARE(cookies.value(QStringLiteral("symbol_1")), QStringLiteral("KO"));
    QCOMPARE(cookies.value(QStringLiteral("visitor")), QStringLiteral("7"));
}

void TestTablePage::clearWritesNothing()
{
    const QStringList stored = {QStringLiteral("IBM"), QStringLiteral("KO")};
    seed(savedTable(stored));
    const QVariant before = TestSupport::storedJar();
    start();
    typeInto(2, 1, QStringLiteral("25.40"));
    clickButton(QStringLiteral("Calculate"));
    clickButton(QStringLiteral("Clear"));
    QCOMPARE(eval(frame, QStringLiteral(
                             "Array.prototype.every.call(document.querySelectorAll("
                             "'#calcTable input'), function (i) { return i.value == ''; })")),
             QVariant(true));
    stop();
    QCOMPARE(TestSupport::storedJar(), before);
    start();
    QCOMPARE(symbols(), stored);
}

void TestTablePage::sessions_data()
{
    QTest::addColumn<QStringList>("symbols");
    // Afterwards, a cell typed into or a button clicked; empty: nothing.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rowSessions");

    const QString shown = QStringLiteral("Prices of 2026-03-12");
    QTest::newRow("all rows agree")
        << QStringList({"IBM", "", "MSFT"}) << QString() << shown << QStringList();
    QTest::newRow("one row older")
        << QStringList({"IBM", "OLD"}) << QString() << QString()
        << QStringList({"2026-03-12", "2026-03-11"});
    QTest::newRow("a failed row has no prices")
        << QStringList({"IBM", "NOSUCH"}) << QString() << shown << QStringList();
    QTest::newRow("a price typed over")
        << QStringList({"IBM", "MSFT"}) << inputSelector(2, 2) << QString()
        << QStringList({"2026-03-12", ""});
    QTest::newRow("the older row's price typed over")
        << QStringList({"IBM", "OLD"}) << inputSelector(2, 3) << QString()
        << QStringList({"2026-03-12", ""});
    QTest::newRow("a level typed")
        << QStringList({"IBM", "MSFT"}) << inputSelector(2, 4) << shown << QStringList();
    QTest::newRow("Clear")
        << QStringList({"IBM", "OLD"}) << buttonSelector(QStringLiteral("Clear")) << QString()
        << QStringList();
}

// Which session "Get Stock Prices" fetched the prices from: once above the
// table while every row with prices agrees, else in each row; typing over a
// price takes its row's away.
void TestTablePage::sessions()
{
    QFETCH(QStringList, symbols);
    QFETCH(QString, then);
    QFETCH(QString, line);
    QFETCH(QStringList, rowSessions);

    start();
    TestSupport::answerQuotes(frame, {{QStringLiteral("IBM"), QStringLiteral("2026-03-12")},
                                      {QStringLiteral("MSFT"), QStringLiteral("2026-03-12")},
                                      {QStringLiteral("OLD"), QStringLiteral("2026-03-11")}});
    for (int row = 1; row <= symbols.size(); ++row) {
        if (!symbols.at(row - 1).isEmpty())
            typeInto(row, 0, symbols.at(row - 1));
    }
    clickButton(QStringLiteral("Get Stock Prices"));
    if (frame->findFirstElement(then).attribute(QStringLiteral("type")) == QLatin1String("button"))
        TestSupport::click(view, frame, then);
    else if (!then.isEmpty())
        TestSupport::typeInto(view, frame, then, QStringLiteral("1"));

    QCOMPARE(eval(frame, QStringLiteral("document.getElementById('tableSession').textContent"))
                 .toString(),
             line);
    while (rowSessions.size() < rows())
        rowSessions << QString();
    QCOMPARE(eval(frame, QStringLiteral("Array.prototype.map.call("
                                        "  document.querySelectorAll('#calcTable td.symbol .session'),"
                                        "  function (s) { return s.textContent; })"))
                 .toStringList(),
             rowSessions);
}

void TestTablePage::symbolEscaped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("raw");

    QTest::newRow("blank") << "BRK A" << "BRK%20A";
    QTest::newRow("point") << "BRK.A" << "BRK.A";
    QTest::newRow("caret") << "^GSPC" << "%5EGSPC";
    QTest::newRow("separators") << "A;B=C" << "A%3BB%3DC";
}

void TestTablePage::symbolEscaped()
{
    QFETCH(QString, typed);
    QFETCH(QString, raw);

    start();
    typeInto(1, 0, typed);
    QTest::keyClick(view, Qt::Key_Tab);
    QTRY_COMPARE(storedCookies().value(QStringLiteral("symbol_1")), raw);
    stop();
    start();
    QCOMPARE(symbols().value(0), typed);
}

void TestTablePage::calculate_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("expected");

    QTest::newRow("example 1") << "25.40" << "24.10" << "25.00"
        << "24.833 25.567 24.267 26.133 23.533 22.800 1.133 25.200 24.550";
    QTest::newRow("example 2") << "130.75" << "127.30" << "129.10"
        << "129.050 130.800 127.350 132.500 125.600 123.850 3.400 129.925 128.200";
    QTest::newRow("example 3") << "10" << "9" << "9.5"
        << "9.500 10.000 9.000 10.500 8.500 8.000 1.000 9.750 9.250";
    QTest::newRow("example 4, eight characters") << "1,234.5" << "1,200" << "1,220.25"
        << "1218.250 1236.500 1202.000 1252.750 1183.750 1165.500 32.500 1227.375 1210.125";
    QTest::newRow("example 5") << "-1" << "-3" << "-2"
        << "-2.000 -1.000 -3.000 0.000 -4.000 -5.000 2.000 -1.500 -2.500";
    QTest::newRow("all empty") << "" << "" << "" << "        ";
    QTest::newRow("dollar sign") << "$25" << "24" << "25" << "        ";
    QTest::newRow("only the first comma goes") << "12,5" << "1,234,567" << "125"
        << "494.667 -244.667 864.333 -614.333 1603.667 2343.000 -739.333 125.000 679.500";
    QTest::newRow("lenient numbers") << "2.5e1" << " 25 " << "25.4abc"
        << "25.133 25.267 25.267 25.133 25.133 25.000 -0.267 25.200 25.200";
    QTest::newRow("infinite high") << "1e999" << "1" << "1"
        << "Infinity.000 Infinity.000      Infinity.000 ";
}

void TestTablePage::calculate()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, expected);

    start();
    typeInto(1, 1, a);
    typeInto(1, 2, b);
    typeInto(1, 3, c);
    clickButton(QStringLiteral("Calculate"));
    const QStringList shown = levels(1);
    QCOMPARE(shown.join(QLatin1Char(' ')), expected);
    QCOMPARE(shown, calculatorLevels(a, b, c));
    // The inputs keep what was typed.
    QCOMPARE(frame->findFirstElement(inputSelector(1, 3)).evaluateJavaScript(
                 QStringLiteral("this.value")).toString(), c);
}

void TestTablePage::calculateEveryRow()
{
    start();
    clickButton(QStringLiteral("Add Row"));
    for (int row : {1, 5, 11}) {
        for (int cell : {1, 2, 3})
            frame->findFirstElement(inputSelector(row, cell)).evaluateJavaScript(
                QStringLiteral("this.value = '%1'").arg(10 * row + cell));
    }
    clickButton(QStringLiteral("Calculate"));
    for (int row = 1; row <= 11; ++row) {
        const bool filled = row == 1 || row == 5 || row == 11;
        QCOMPARE(levels(row).first(), filled ? QStringLiteral("%1.000").arg(10 * row + 2) : QString());
    }
}

void TestTablePage::scriptsSharedWithCalculatorPage_data()
{
    QTest::addColumn<QString>("function");

    QTest::newRow("format") << "format";
    QTest::newRow("message refresh") << "refreshMessage";
}

// The two pages carry their own copies, which must not drift apart.
void TestTablePage::scriptsSharedWithCalculatorPage()
{
    QFETCH(QString, function);

    start();
    auto mainView = window->centralWidget()->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(mainView);
    QVERIFY(TestSupport::waitForLoad(mainView));
    QWebFrame *calculator = TestSupport::frameNamed(mainView, QStringLiteral("iframeMain"));
    QVERIFY(calculator);
    const QString source = eval(calculator, function + QLatin1String(".toString()")).toString();
    QVERIFY(source.startsWith(QLatin1String("function ") + function));
    QCOMPARE(eval(frame, function + QLatin1String(".toString()")).toString(), source);
}

void TestTablePage::rowCells()
{
    start();
    clickButton(QStringLiteral("Add Row"));
    for (int row : {1, 11}) {
        const QVariant cells = eval(frame, QStringLiteral(
            "Array.prototype.map.call(document.getElementById('calcTable').rows[%1].cells,"
            "  function (cell) {"
            "    var inputs = cell.getElementsByTagName('input');"
            "    var input = inputs[0];"
            "    return cell.className + (inputs.length == 1 && input.type == 'text' ? '' : ' !input')"
            "      + (input.hasAttribute('maxlength') ? ' maxlength' : '')"
            "      + (input.onchange ? ' onchange' : '');"
            "  })").arg(row));
        QCOMPARE(cells.toStringList(),
                 QStringList({"symbol onchange", "A", "B", "C", "D", "E", "F", "G", "H", "I",
                              "K", "L", "J"}));
    }
}

void TestTablePage::cellStyles_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("weight");

    const QString plain; // what a text input without rules of its own gets
    QTest::newRow("symbol") << 0 << "rgb(184, 184, 254)" << plain << 80 << "bold";
    QTest::newRow("A") << 1 << "rgb(206, 241, 255)" << plain << 70 << "800";
    QTest::newRow("B") << 2 << "rgb(206, 241, 255)" << plain << 70 << "800";
    QTest::newRow("C") << 3 << "rgb(206, 241, 255)" << plain << 70 << "800";
    QTest::newRow("D") << 4 << "rgb(0, 255, 0)" << plain << 70 << "800";
    QTest::newRow("E") << 5 << "rgb(255, 153, 0)" << plain << 70 << "800";
    QTest::newRow("F") << 6 << plain << "rgb(153, 0, 0)" << 70 << "800";
    QTest::newRow("G") << 7 << "rgb(255, 255, 0)" << plain << 70 << "800";
    QTest::newRow("H") << 8 << plain << "rgb(153, 0, 0)" << 70 << "800";
    QTest::newRow("I") << 9 << plain << "rgb(153, 0, 0)" << 70 << "800";
    QTest::newRow("K") << 10 << "rgb(255, 204, 102)" << plain << 70 << "800";
    QTest::newRow("L") << 11 << plain << "rgb(153, 0, 0)" << 70 << "800";
    QTest::newRow("J") << 12 << "rgb(0, 102, 0)" << "rgb(255, 255, 255)" << 70 << "800";
}

void TestTablePage::cellStyles()
{
    QFETCH(int, cell);
    QFETCH(QString, background);
    QFETCH(QString, color);
    QFETCH(int, width);
    QFETCH(QString, weight);

    start();
    eval(frame, QStringLiteral("var plain = document.createElement('input');"
                               "plain.type = 'text'; plain.id = 'plain';"
                               "document.body.appendChild(plain);"));
    QWebElement plain = frame->findFirstElement(QStringLiteral("#plain"));
    QWebElement input = frame->findFirstElement(inputSelector(1, cell));
    const auto style = [](QWebElement &element, const char *property) {
        return element.styleProperty(QLatin1String(property), QWebElement::ComputedStyle);
    };
    QCOMPARE(style(input, "background-color"),
             background.isEmpty() ? style(plain, "background-color") : background);
    QCOMPARE(style(input, "color"), color.isEmpty() ? style(plain, "color") : color);
    QCOMPARE(style(input, "width"), QStringLiteral("%1px").arg(width));
    QCOMPARE(style(input, "font-weight"), weight);
    QVERIFY(style(input, "font-family").startsWith(QLatin1String("Verdana")));
}

void TestTablePage::headerLinks_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("topic");

    QTest::newRow("high") << 1 << "Yesterday's High" << "yesterdays_high.html";
    QTest::newRow("low") << 2 << "Yesterdays Low" << "yesterdays_low.html";
    QTest::newRow("close") << 3 << "Yesterday's Close" << "yesterdays_close.html";
    QTest::newRow("pivot") << 4 << "Pivot" << "pivot.html";
    QTest::newRow("resistance 1") << 5 << "First\nResistance" << "resistance1.html";
    QTest::newRow("support 1") << 6 << "First\nSupport" << "support1.html";
    QTest::newRow("resistance 2") << 7 << "Second\nResistance" << "resistance2.html";
    QTest::newRow("support 2") << 8 << "Second\nSupport" << "support2.html";
    QTest::newRow("support 3") << 9 << "Third Support\nReversal\nPoint" << "support3.html";
    QTest::newRow("sub-resistance") << 10 << "Sub- Resistance" << "sub-r.html";
    QTest::newRow("sub-support") << 11 << "Sub-Support" << "sub-s.html";
    QTest::newRow("profit") << 12 << "Profit Spread" << "profit.html";
}

void TestTablePage::headerLinks()
{
    QFETCH(int, cell);
    QFETCH(QString, text);
    QFETCH(QString, topic);

    start();
    QWebElement header = frame->findFirstElement(cellSelector(0, cell));
    QCOMPARE(header.tagName(), QStringLiteral("TH"));
    QCOMPARE(header.evaluateJavaScript(QStringLiteral("this.innerText")).toString(), text);
    QCOMPARE(header.findFirst(QStringLiteral("a")).attribute(QStringLiteral("href")),
             QStringLiteral("http://none.none/") + topic);

    helpsystem *help = topLevel<helpsystem>();
    QVERIFY(help && !help->isVisible());
    TestSupport::click(view, frame, cellSelector(0, cell) + QLatin1String(" a"));
    QTRY_VERIFY(help->isVisible());
    auto helpView = help->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(helpView);
    QCOMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/") + topic));
    QCOMPARE(view->url(), QUrl(QLatin1String(PageUrl)));
}

void TestTablePage::controls()
{
    start();
    QWebElement symbolHeader = frame->findFirstElement(cellSelector(0, 0));
    QCOMPARE(symbolHeader.toPlainText(), QStringLiteral("SYMBOL"));
    QVERIFY(symbolHeader.findFirst(QStringLiteral("a")).isNull());
    QCOMPARE(symbolHeader.styleProperty(QStringLiteral("font-style"), QWebElement::ComputedStyle),
             QStringLiteral("italic"));
    QCOMPARE(symbolHeader.styleProperty(QStringLiteral("font-size"), QWebElement::ComputedStyle),
             QStringLiteral("11px"));

    const QVariant buttons = eval(frame, QStringLiteral(
        "Array.prototype.map.call(document.querySelectorAll('#buttons input'),"
        "  function (b) { return b.type + ':' + b.value + ':' + b.getAttribute('onclick'); })"));
    QCOMPARE(buttons.toStringList(), QStringList({
        "button:Add Row:addRowAndSave()",
        "button:Delete Last Row:deleteRow()",
        "button:Calculate:calculateTable()",
        "button:Clear:clearTable()",
        "button:Get Stock Prices:populateStockFields()"}));

    QWebElement ad = frame->findFirstElement(QStringLiteral("#message iframe#ad_frame"));
    QCOMPARE(ad.geometry().size(), QSize(234, 40));
    QCOMPARE(ad.attribute(QStringLiteral("scrolling")), QStringLiteral("no"));
    QCOMPARE(ad.attribute(QStringLiteral("sandbox")),
             QStringLiteral("allow-popups"));
    QCOMPARE(ad.styleProperty(QStringLiteral("border-top-width"), QWebElement::ComputedStyle),
             QStringLiteral("0px"));

    QWebElement buttonBlock = frame->findFirstElement(QStringLiteral("#buttons"));
    QWebElement messageBlock = frame->findFirstElement(QStringLiteral("#message"));
    QCOMPARE(buttonBlock.geometry().width(), 530);
    QCOMPARE(messageBlock.geometry().width(), 234);
    QCOMPARE(messageBlock.geometry().right() - buttonBlock.geometry().left() + 1, 770);
    QVERIFY(buttonBlock.geometry().top() > frame->findFirstElement(QStringLiteral("#calcTable"))
                                               .geometry().bottom());
}

void TestTablePage::messageFrame()
{
    MessageSite site{QLatin1String(MessageUrl)};
    QVERIFY(site.start());

    createWindow();
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this,
            [this] { eval(frame, QLatin1String(TimerSpy)); });
    waitReady();

    const auto messageRequests = [&site] { return site.requests.count(QLatin1String(MessageUrl)); };
    const auto shown = [this] {
        QWebFrame *ad = TestSupport::frameNamed(view, QStringLiteral("ad_frame"));
        return ad ? ad->toPlainText() : QString();
    };
    // Loaded to the end, so that the reload below is a new request.
    QTRY_COMPARE(shown(), QStringLiteral("Message"));
    QCOMPARE(messageRequests(), 1);
    QCOMPARE(eval(frame, QStringLiteral("armedTimers.map(function (t) { return t.ms; })")),
             QVariant(QVariantList({3600000})));

    site.page = "<html><body>Later message</body></html>";
    eval(frame, QStringLiteral("runTimer(0)"));
    QTRY_COMPARE(shown(), QStringLiteral("Later message"));
    QCOMPARE(messageRequests(), 2);
    QCOMPARE(eval(frame, QStringLiteral("armedTimers.map(function (t) { return t.ms; })")),
             QVariant(QVariantList({3600000, 3600000})));
}

void TestTablePage::tableWindow()
{
    start();
    QCOMPARE(table->size(), QSize(1034, 364));
    table->resize(700, 500);
    QCOMPARE(table->size(), QSize(1034, 500));
    table->resize(1100, 200);
    QCOMPARE(table->size(), QSize(1062, 200));
    QVERIFY(table->windowIcon().pixmap(32, 32).isNull());

    typeInto(1, 0, QStringLiteral("IBM"));
    table->setWindowTitle(QStringLiteral("Other"));
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(table, &languageChange);
    QCOMPARE(table->windowTitle(), QStringLiteral("Tallowick Calculator Table"));

    table->close();
    QVERIFY(!table->isVisible());
    table->show();
    QCOMPARE(view->url(), QUrl(QLatin1String(PageUrl)));
    QCOMPARE(symbols().value(0), QStringLiteral("IBM"));
}

// The window opens with the caret in the first row's symbol box, over its
// text, wherever the caret was when it went.
void TestTablePage::typingStartsInFirstSymbolBox()
{
    seed(savedTable({QStringLiteral("KO"), QStringLiteral("XOM")}));
    start();
    typeIntoWindow(QStringLiteral("IBM"));
    QCOMPARE(symbols(), QStringList({"IBM", "XOM"}));

    typeInto(2, 1, QStringLiteral("5"));
    table->hide();
    table->show();
    typeIntoWindow(QStringLiteral("MSFT"));
    QCOMPARE(symbols(), QStringList({"MSFT", "XOM"}));
    QCOMPARE(prices(2), QStringLiteral("5||"));
}

// Asked for before its page has loaded (the window set fills it only after
// the main window's first paint), the window appears once the page has, with
// the stored rows; what was typed meanwhile, in the main window that still
// had the keyboard, goes into the table's first symbol box and nowhere else.
void TestTablePage::shownBeforeLoaded()
{
    seed(savedTable({QStringLiteral("KO"), QStringLiteral("XOM")}));
    createWindow();
    QStringList shownRows;
    TestSupport::onShow(table, [&] { shownRows = symbols(); });
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table->show();
    QVERIFY(!table->isVisible());
    // As the display delivers them, all before the page can have loaded.
    for (const char letter : QByteArray("IBM")) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, letter, Qt::NoModifier, QString(QLatin1Char(letter)));
            QCoreApplication::sendEvent(window->windowHandle(), &key);
        }
    }
    QTRY_VERIFY(table->isVisible());
    QCOMPARE(shownRows, QStringList({"KO", "XOM"}));
    QTRY_COMPARE(symbols(), QStringList({"IBM", "XOM"}));

    auto mainView = window->centralWidget()->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(TestSupport::waitForLoad(mainView));
    QWebFrame *calculator = TestSupport::frameNamed(mainView, QStringLiteral("iframeMain"));
    QVERIFY(calculator);
    QCOMPARE(eval(calculator, QStringLiteral("document.getElementById('symbol').value")).toString(), QString());
}

// Enter in a row's symbol box fetches that row alone and moves on to the
// next row's, storing the symbol as leaving the box does; typing there goes
// over what it holds. An empty row fetches nothing, and in the last row the
// caret stays.
void TestTablePage::enterInSymbolBox()
{
    seed(savedTable({"", "KO", ""}));
    start();
    // No quote service answers here: a fetch marks the row's three prices.
    TestSupport::routeThroughProxy(TestSupport::closedPort());
    typeIntoWindow(QStringLiteral("IBM"));
    QTest::keyClick(table->windowHandle(), Qt::Key_Return);
    QCOMPARE(prices(1), QStringLiteral("INVALID|INVALID|INVALID"));
    QCOMPARE(prices(2), QStringLiteral("||"));
    QTRY_COMPARE(storedCookies(), savedTable({"IBM", "KO", ""}));

    typeIntoWindow(QStringLiteral("MSFT"));
    QTest::keyClick(table->windowHandle(), Qt::Key_Return);
    QTest::keyClick(table->windowHandle(), Qt::Key_Return);
    typeIntoWindow(QStringLiteral("XOM"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QCOMPARE(symbols(), QStringList({"IBM", "MSFT", "XOM"}));
    QCOMPARE(prices(2), QStringLiteral("INVALID|INVALID|INVALID"));
    QCOMPARE(prices(3), QStringLiteral("||"));
}

// Enter in a row's price box is "Calculate"; in a level box it does nothing,
// and on a heading's link it follows the link.
void TestTablePage::enterInPriceBox_data()
{
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("pivot");
    QTest::addColumn<bool>("helpShown");

    QTest::newRow("high") << inputSelector(1, 1) << "24.833" << false;
    QTest::newRow("low") << inputSelector(1, 2) << "24.833" << false;
    QTest::newRow("close") << inputSelector(1, 3) << "24.833" << false;
    QTest::newRow("pivot") << inputSelector(1, 4) << "" << false;
    QTest::newRow("the high's heading") << cellSelector(0, 1) + " a" << "" << true;
}

void TestTablePage::enterInPriceBox()
{
    QFETCH(QString, selector);
    QFETCH(QString, pivot);
    QFETCH(bool, helpShown);

    start();
    typeInto(1, 1, QStringLiteral("25.40"));
    typeInto(1, 2, QStringLiteral("24.10"));
    typeInto(1, 3, QStringLiteral("25.00"));
    // Where Tab would have brought the keyboard.
    frame->findFirstElement(selector).evaluateJavaScript(QStringLiteral("this.focus()"));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(levels(1).first(), pivot);
    QCOMPARE(prices(1), QStringLiteral("25.40|24.10|25.00"));
    helpsystem *help = topLevel<helpsystem>();
    QTRY_COMPARE(help->isVisible(), helpShown);
    help->hide();
}

QTEST_MAIN(TestTablePage)
#include "tst_tablepage.moc"
