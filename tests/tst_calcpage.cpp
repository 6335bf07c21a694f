#include "app/tallowickcalculator.h"
#include "common/calculatorview.h"
#include "common/webconfig.h"
#include "messagesite.h"
#include "testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

using TestSupport::eval;

namespace {

const char CalcPage[] = "qrc:/full_version/html/full_version/calc.html";
const char MenuPage[] = "qrc:/full_version/html/full_version/menu.html";
const char MessageAddress[] = "https://www.tallowick.example/message.php";

const char *const Outputs[] = {"D", "E", "F", "G", "H", "I", "J", "K", "L"};

const char FriendlyMessage[] = "<html><body>Market news</body></html>";

// A message page that tries to take over the window it is shown in, were
// its script to run.
const char HostileMessage[] =
    "<html><head><script>"
    "window.onload = function () { top.location = 'http://www.tallowick.example/phish'; };"
    "</script></head><body style='margin:0'>"
    "<a id='offer' href='http://www.tallowick.example/offer'>Spring offer</a> "
    "<a id='topOffer' target='_top' href='http://www.tallowick.example/top'>Outlet</a>"
    "</body></html>";

QStringList noLevels()
{
    return QStringList() << "" << "" << "" << "" << "" << "" << "" << "" << "";
}

// Levels of a stock whose high, low and close are all the same price.
QStringList flatLevels(const QString &price)
{
    return QStringList() << price << price << price << price << price << price
                         << "0.000" << price << price;
}

}

class TestCalcPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void calculate_data();
    void calculate();
    void format_data();
    void format();
    void inputLimits_data();
    void inputLimits();
    void resetEmptiesEveryField();
    void sessionLine_data();
    void sessionLine();
    void typingStartsInSymbolBox_data();
    void typingStartsInSymbolBox();
    void enterKey_data();
    void enterKey();
    void menuReturnsToCalculator_data();
    void menuReturnsToCalculator();
    void linksLeavePageInPlace_data();
    void linksLeavePageInPlace();
    void messageFrameCannotNavigateWindow();
    void levelSheet_data();
    void levelSheet();

private:
    QWebFrame *calcFrame() const;
    QString frameAddress() const;
    QString value(const char *id) const;
    void enter(const char *id, const QString &text);
    void clearFields();
    void openMenu();

    MessageSite site{QLatin1String(MessageAddress)};
    UrlCatcher *desktop = nullptr;
    TallowickCalculator *window = nullptr;
    QWebView *view = nullptr;
};

void TestCalcPage::initTestCase()
{
    WebConfig::apply();
    QVERIFY(site.start());
    site.page = FriendlyMessage;
    // Links to the maker's site go to the desktop's browser; keep them here.
    desktop = new UrlCatcher;

    window = new TallowickCalculator;
    window->show();
    view = window->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(view);
    QVERIFY(TestSupport::waitForLoad(view));
    QVERIFY(calcFrame());
}

void TestCalcPage::cleanupTestCase()
{
    delete window;
    delete desktop;
}

void TestCalcPage::init()
{
    if (frameAddress() != QLatin1String(CalcPage))
        eval(calcFrame(), QStringLiteral("location.replace('calc.html')"));
    QTRY_COMPARE(frameAddress(), QString::fromLatin1(CalcPage));
    QVERIFY(TestSupport::waitForLoad(view));
}

QWebFrame *TestCalcPage::calcFrame() const
{
    return TestSupport::frameNamed(view, QStringLiteral("iframeMain"));
}

QString TestCalcPage::frameAddress() const
{
    return eval(calcFrame(), QStringLiteral("location.href")).toString();
}

QString TestCalcPage::value(const char *id) const
{
    return eval(calcFrame(), QStringLiteral("document.getElementById('%1').value")
                                 .arg(QLatin1String(id))).toString();
}

void TestCalcPage::enter(const char *id, const QString &text)
{
    const QString selector = QLatin1Char('#') + QLatin1String(id);
    // The keyboard stops at the inputs' seven characters; longer prices are
    // written by script, as the table page would take them.
    if (text.size() <= 7) {
        TestSupport::typeInto(view, calcFrame(), selector, text);
    } else {
        calcFrame()->findFirstElement(selector).evaluateJavaScript(
            QStringLiteral("this.value = '%1'").arg(text));
    }
    QCOMPARE(value(id), text);
}

void TestCalcPage::clearFields()
{
    eval(calcFrame(), QStringLiteral(
        "var inputs = document.querySelectorAll('input[type=text]');"
        "for (var i = 0; i < inputs.length; ++i) inputs[i].value = '';"));
}

void TestCalcPage::openMenu()
{
    TestSupport::click(view, calcFrame(), QStringLiteral("a[href='menu.html']"));
    QTRY_COMPARE(frameAddress(), QString::fromLatin1(MenuPage));
    QVERIFY(TestSupport::waitForLoad(view));
}

void TestCalcPage::calculate_data()
{
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QStringList>("levels"); // D, E, F, G, H, I, J, K, L

    QTest::newRow("example 1") << "25.40" << "24.10" << "25.00" << QStringList(
        {"24.833", "25.567", "24.267", "26.133", "23.533", "22.800", "1.133", "25.200", "24.550"});
    QTest::newRow("example 2") << "130.75" << "127.30" << "129.10" << QStringList(
        {"129.050", "130.800", "127.350", "132.500", "125.600", "123.850", "3.400", "129.925", "128.200"});
    QTest::newRow("example 3") << "10" << "9" << "9.5" << QStringList(
        {"9.500", "10.000", "9.000", "10.500", "8.500", "8.000", "1.000", "9.750", "9.250"});
    QTest::newRow("example 4, close set by script") << "1,234.5" << "1,200" << "1,220.25" << QStringList(
        {"1218.250", "1236.500", "1202.000", "1252.750", "1183.750", "1165.500", "32.500", "1227.375", "1210.125"});
    QTest::newRow("example 5, negative") << "-1" << "-3" << "-2" << QStringList(
        {"-2.000", "-1.000", "-3.000", "0.000", "-4.000", "-5.000", "2.000", "-1.500", "-2.500"});
    QTest::newRow("trailing zeros make no difference") << "25.4" << "24.1" << "25" << QStringList(
        {"24.833", "25.567", "24.267", "26.133", "23.533", "22.800", "1.133", "25.200", "24.550"});

    QTest::newRow("thousands comma") << "1,234.5" << "1,234.5" << "1,234.5" << flatLevels("1234.500");
    QTest::newRow("second comma ends number, set by script")
        << "1,234,567" << "1,234,567" << "1,234,567" << flatLevels("1234.000");
    QTest::newRow("comma is no decimal point") << "12,5" << "12,5" << "12,5" << flatLevels("125.000");
    QTest::newRow("blanks around") << " 42 " << " 42 " << " 42 " << flatLevels("42.000");
    QTest::newRow("trailing letters") << "25.4abc" << "25.4abc" << "25.4abc" << flatLevels("25.400");
    QTest::newRow("exponent") << "2.5e1" << "2.5e1" << "2.5e1" << flatLevels("25.000");
    QTest::newRow("second point ends number") << "1.2.3" << "1.2.3" << "1.2.3" << flatLevels("1.200");
    QTest::newRow("leading point") << ".5" << ".5" << ".5" << flatLevels("0.500");
    QTest::newRow("no hexadecimal") << "0x10" << "0x10" << "0x10" << flatLevels("0.000");
    QTest::newRow("negative zero shows unsigned") << "-0" << "-0" << "-0" << flatLevels("0.000");

    QTest::newRow("all empty") << "" << "" << "" << noLevels();
    QTest::newRow("low empty") << "25.40" << "" << "25.00" << noLevels();
    QTest::newRow("close only blanks") << "25.40" << "24.10" << "   " << noLevels();
    QTest::newRow("dollar sign") << "$25" << "24.10" << "25.00" << noLevels();
    QTest::newRow("infinite high") << "1e999" << "24.10" << "25.00" << QStringList(
        {"Infinity.000", "Infinity.000", "", "", "", "", "", "Infinity.000", ""});
}

void TestCalcPage::calculate()
{
    QFETCH(QString, high);
    QFETCH(QString, low);
    QFETCH(QString, close);
    QFETCH(QStringList, levels);

    clearFields();
    enter("A", high);
    enter("B", low);
    enter("C", close);
    TestSupport::click(view, calcFrame(), QStringLiteral("input[value='Calculate']"));

    QStringList shown;
    for (const char *id : Outputs)
        shown << value(id);
    QCOMPARE(shown, levels);
    // The inputs keep what was typed, commas and all.
    QCOMPARE(value("A"), high);
    QCOMPARE(value("B"), low);
    QCOMPARE(value("C"), close);
}

void TestCalcPage::format_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("tie rounds up") << "1.2345" << "1.235";
    QTest::newRow("negative tie rounds toward zero") << "-1.2345" << "-1.234";
    QTest::newRow("product just below tie") << "2.0035" << "2.003";
    QTest::newRow("product exactly tie") << "1.0005" << "1.001";
    QTest::newRow("-0.0005") << "-0.0005" << "0.000";
    QTest::newRow("-0.0004") << "-0.0004" << "0.000";
    QTest::newRow("zero") << "0" << "0.000";
    QTest::newRow("negative zero") << "-0" << "0.000";
    QTest::newRow("whole") << "12" << "12.000";
    QTest::newRow("one decimal") << "12.5" << "12.500";
    QTest::newRow("two decimals") << "12.25" << "12.250";
    QTest::newRow("no thousands separator") << "-1234567.8912" << "-1234567.891";
    QTest::newRow("exponent form, whole") << "1e21" << "1e+21.000";
    QTest::newRow("exponent form, fraction") << "1.5e21" << "1.5e+21";
    QTest::newRow("not a number") << "NaN" << "";
    QTest::newRow("infinite") << "Infinity" << "Infinity.000";
    QTest::newRow("negative infinite") << "-Infinity" << "-Infinity.000";
}

void TestCalcPage::format()
{
    QFETCH(QString, number);
    QFETCH(QString, text);

    const QVariant shown = eval(calcFrame(), QStringLiteral("format(%1)").arg(number));
    QCOMPARE(shown.type(), QVariant::String);
    QCOMPARE(shown.toString(), text);
}

void TestCalcPage::inputLimits_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");

    // A price is kept whole, however long: Berkshire A's has nine characters.
    QTest::newRow("high") << "A" << "600074.08" << "600074.08";
    QTest::newRow("low") << "B" << "25.40123" << "25.40123";
    QTest::newRow("close") << "C" << "1,234.56" << "1,234.56";
    QTest::newRow("symbol takes any length") << "symbol" << "ABCDEFGHIJKL" << "ABCDEFGHIJKL";
    QTest::newRow("output takes any length") << "J" << "1234567.890" << "1234567.890";
}

void TestCalcPage::inputLimits()
{
    QFETCH(QString, id);
    QFETCH(QString, typed);
    QFETCH(QString, kept);

    clearFields();
    TestSupport::typeInto(view, calcFrame(), QLatin1Char('#') + id, typed);
    QCOMPARE(value(id.toLatin1().constData()), kept);
}

void TestCalcPage::resetEmptiesEveryField()
{
    clearFields();
    enter("symbol", QStringLiteral("IBM"));
    enter("A", QStringLiteral("25.40"));
    enter("B", QStringLiteral("24.10"));
    enter("C", QStringLiteral("25.00"));
    TestSupport::click(view, calcFrame(), QStringLiteral("input[value='Calculate']"));
    QCOMPARE(value("L"), QStringLiteral("24.550"));

    TestSupport::click(view, calcFrame(), QStringLiteral("input[value='Reset']"));
    QStringList fields;
    for (const char *id : {"symbol", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"})
        fields << QLatin1String(id) + QLatin1Char('=') + value(id);
    QCOMPARE(fields, QStringList({"symbol=", "A=", "B=", "C=", "D=", "E=", "F=", "G=", "H=",
                                  "I=", "J=", "K=", "L="}));
}

void TestCalcPage::sessionLine_data()
{
    QTest::addColumn<QString>("symbol");
    // Afterwards, a field typed into or a button clicked.
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("line");

    const QString shown = QStringLiteral("Prices of 2026-03-12");
    QTest::newRow("fetched") << "IBM" << "" << shown;
    QTest::newRow("not fetched") << "NOSUCH" << "" << "";
    QTest::newRow("high typed over") << "IBM" << "#A" << "";
    QTest::newRow("low typed over") << "IBM" << "#B" << "";
    QTest::newRow("close typed over") << "IBM" << "#C" << "";
    QTest::newRow("symbol typed") << "IBM" << "#symbol" << shown;
    QTest::newRow("level typed") << "IBM" << "#D" << shown;
    QTest::newRow("Reset") << "IBM" << "input[value='Reset']" << "";
}

// The line under the prices names the session "Get Prices" fetched them
// from, for as long as they are the fetched ones.
void TestCalcPage::sessionLine()
{
    QFETCH(QString, symbol);
    QFETCH(QString, then);
    QFETCH(QString, line);

    clearFields();
    TestSupport::answerQuotes(calcFrame(), {{QStringLiteral("IBM"), QStringLiteral("2026-03-12")}});
    enter("symbol", symbol);
    TestSupport::click(view, calcFrame(), QStringLiteral("#symb_get"));
    if (then.startsWith(QLatin1Char('#')))
        TestSupport::typeInto(view, calcFrame(), then, QStringLiteral("1"));
    else if (!then.isEmpty())
        TestSupport::click(view, calcFrame(), then);
    QCOMPARE(eval(calcFrame(), QStringLiteral("document.getElementById('priceSession').textContent"))
                 .toString(),
             line);
}

// Keys typed into the window, as a person types them, go over the symbol
// box's text when the page has opened, when the window comes back from the
// tray and when a second launch brings it forward, wherever the caret was.
void TestCalcPage::typingStartsInSymbolBox_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("close");

    QTest::newRow("page opened") << "open" << "";
    QTest::newRow("back from the tray") << "tray" << "25";
    QTest::newRow("second launch") << "launch" << "25";
}

void TestCalcPage::typingStartsInSymbolBox()
{
    QFETCH(QString, way);
    QFETCH(QString, close);

    clearFields();
    enter("symbol", QStringLiteral("KO"));
    enter("C", QStringLiteral("25"));
    if (way == QLatin1String("open")) {
        const QString again = QLatin1String(CalcPage) + QLatin1String("?again");
        eval(calcFrame(), QStringLiteral("location.replace('%1')").arg(again));
        QTRY_COMPARE(frameAddress(), again);
        QVERIFY(TestSupport::waitForLoad(view));
    } else if (way == QLatin1String("tray")) {
        window->hide();
        window->show();
    } else {
        window->showFromAnotherLaunch();
    }
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (const char key : {'I', 'B', 'M'})
        QTest::keyClick(window->windowHandle(), key);
    QCOMPARE(value("symbol"), QStringLiteral("IBM"));
    QCOMPARE(value("C"), close);
}

// Enter in the symbol box is "Get Prices", in a price box "Calculate"; in a
// level box it changes nothing, nor does the form leave the page.
void TestCalcPage::enterKey_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("pivot");

    // No quote service answers here: the fetch marks the three prices.
    QTest::newRow("symbol") << "symbol" << "INVALID|INVALID|INVALID" << "";
    QTest::newRow("high") << "A" << "25.40|24.10|25.00" << "24.833";
    QTest::newRow("low") << "B" << "25.40|24.10|25.00" << "24.833";
    QTest::newRow("close") << "C" << "25.40|24.10|25.00" << "24.833";
    QTest::newRow("a level") << "K" << "25.40|24.10|25.00" << "";
}

void TestCalcPage::enterKey()
{
    QFETCH(QString, field);
    QFETCH(QString, prices);
    QFETCH(QString, pivot);

    clearFields();
    enter("symbol", QStringLiteral("IBM"));
    enter("A", QStringLiteral("25.40"));
    enter("B", QStringLiteral("24.10"));
    enter("C", QStringLiteral("25.00"));
    eval(calcFrame(), QStringLiteral("window.mark = 'still here'"));
    TestSupport::click(view, calcFrame(), QLatin1Char('#') + field);
    TestSupport::routeThroughProxy(TestSupport::closedPort());
    QTest::keyClick(view, Qt::Key_Return);
    TestSupport::routeThroughProxy(site.serverPort());

    QCOMPARE(QStringList({value("A"), value("B"), value("C")}).join(QLatin1Char('|')), prices);
    QCOMPARE(value("D"), pivot);
    QCOMPARE(eval(calcFrame(), QStringLiteral("window.mark")).toString(), QStringLiteral("still here"));
}

void TestCalcPage::menuReturnsToCalculator_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");

    QTest::newRow("Back") << "#backLink" << "Back";
    QTest::newRow("Calculator") << "#calculatorLink" << "Calculator";
}

void TestCalcPage::menuReturnsToCalculator()
{
    QFETCH(QString, link);
    QFETCH(QString, text);

    openMenu();
    QCOMPARE(calcFrame()->findFirstElement(link).toPlainText(), text);
    TestSupport::click(view, calcFrame(), link);
    QTRY_COMPARE(frameAddress(), QString::fromLatin1(CalcPage));
    QVERIFY(TestSupport::waitForLoad(view));
    QVERIFY(!calcFrame()->findFirstElement(QStringLiteral("form#inputData #A")).isNull());
}

void TestCalcPage::linksLeavePageInPlace_data()
{
    QTest::addColumn<bool>("onMenu");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");

    const auto calcLink = [](const char *text, const QString &address,
                             const QString &selector = QString()) {
        QTest::newRow(text) << false
                            << (selector.isEmpty() ? "a[href='" + address + "']" : selector)
                            << text << address;
    };
    calcLink("Yesterday's High", "http://none.none/yesterdays_high.html");
    calcLink("Yesterday's Low", "http://none.none/yesterdays_low.html");
    calcLink("Yesterday's Close", "http://none.none/yesterdays_close.html");
    calcLink("Second Resistance", "http://none.none/resistance2.html");
    calcLink("First Resistance", "http://none.none/resistance1.html");
    calcLink("Help", "http://none.none/general_help.html");
    calcLink("Sub-Resistance", "http://none.none/sub-r.html");
    calcLink("Pivot", "http://none.none/pivot.html");
    calcLink("Sub-Support", "http://none.none/sub-s.html");
    calcLink("First-Support", "http://none.none/support1.html");
    calcLink("Second Support", "http://none.none/support2.html");
    calcLink("Third Support", "http://none.none/support3.html", ".link1 a[href$='support3.html']");
    calcLink("Reversal Point", "http://none.none/support3.html", ".reversalSupport a");
    calcLink("Profit Spread", "http://none.none/profit.html");
    calcLink("10 Stock Calc", "http://none.none/open_calc_table");

    QTest::newRow("menu: 10 Stock Calc") << true << "#calcTableLink" << "10 Stock Calc"
                                         << "http://none.none/open_calc_table";
    QTest::newRow("menu: Training Videos") << true << "#videosLink" << "Training Videos"
                                           << "https://www.tallowick.example/videos/";
    QTest::newRow("menu: Other Products") << true << "#productsLink" << "Other Products"
                                          << "https://www.tallowick.example/products";
}

void TestCalcPage::linksLeavePageInPlace()
{
    QFETCH(bool, onMenu);
    QFETCH(QString, selector);
    QFETCH(QString, text);
    QFETCH(QString, address);

    if (onMenu)
        openMenu();
    const QString page = frameAddress();
    QCOMPARE(calcFrame()->findFirstElement(selector).toPlainText(), text);
    // A reload or another document would drop this mark.
    eval(calcFrame(), QStringLiteral("window.mark = 'still here'"));

    QSignalSpy raised(view->page(), SIGNAL(linkClicked(QUrl)));
    TestSupport::click(view, calcFrame(), selector);
    QTRY_COMPARE(raised.count(), 1);
    QCOMPARE(raised.at(0).at(0).toUrl(), QUrl(address));
    QTest::qWait(50);
    QCOMPARE(frameAddress(), page);
    QCOMPARE(eval(calcFrame(), QStringLiteral("window.mark")).toString(), QStringLiteral("still here"));
}

void TestCalcPage::messageFrameCannotNavigateWindow()
{
    // Guarded: a frame that did take the window over would delete this one.
    QPointer<QWebFrame> message = TestSupport::frameNamed(view, QStringLiteral("ad_frame"));
    QVERIFY(message);
    // This page's own request, not a late one of a page shown before.
    QTRY_COMPARE(message->toPlainText(), QStringLiteral("Market news"));

    site.page = HostileMessage;
    site.requests.clear();
    // What the hourly timer runs: the frame asks the site again.
    eval(calcFrame(), QStringLiteral("refreshMessage()"));
    QTRY_VERIFY(!message || message->toPlainText() == QStringLiteral("Spring offer Outlet"));
    QTest::qWait(200);
    site.page = FriendlyMessage;

    QCOMPARE(view->page()->mainFrame()->url(),
             QUrl(QStringLiteral("qrc:/full_version/html/full_version/index.html")));
    QCOMPARE(site.requests, QStringList(QLatin1String(MessageAddress)));
    QVERIFY(message);
    QCOMPARE(frameAddress(), QString::fromLatin1(CalcPage));

    // Its links still reach the native side, those aimed at the top too.
    QSignalSpy raised(view->page(), SIGNAL(linkClicked(QUrl)));
    TestSupport::click(view, message, QStringLiteral("#offer"));
    TestSupport::click(view, message, QStringLiteral("#topOffer"));
    QTRY_COMPARE(raised.count(), 2);
    QCOMPARE(raised.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://www.tallowick.example/offer")));
    QCOMPARE(raised.at(1).at(0).toUrl(), QUrl(QStringLiteral("http://www.tallowick.example/top")));
    QCOMPARE(frameAddress(), QString::fromLatin1(CalcPage));
}

void TestCalcPage::levelSheet_data()
{
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("session");

    QTest::newRow("fetched") << true << "2026-03-12";
    QTest::newRow("typed") << false << "";
}

// What the main window exports, copies and prints of the calculator: a row
// for each field, keyed and named as the pivot methods page gives the
// Tallowick method's levels, with the session of fetched prices. The menu
// page has no levels.
void TestCalcPage::levelSheet()
{
    QFETCH(bool, fetched);
    QFETCH(QString, session);

    clearFields();
    TestSupport::answerQuotes(calcFrame(), {{QStringLiteral("IBM"), QStringLiteral("2026-03-12")}});
    enter("symbol", QStringLiteral("IBM"));
    if (fetched) {
        TestSupport::click(view, calcFrame(), QStringLiteral("#symb_get"));
    } else {
        enter("A", QStringLiteral("25.40"));
        enter("B", QStringLiteral("24.10"));
        enter("C", QStringLiteral("25.00"));
    }
    TestSupport::click(view, calcFrame(), QStringLiteral("input[value='Calculate']"));

    const struct { const char *id, *key, *name; } levels[] = {
        {"G", "R2", "Second Resistance"}, {"E", "R1", "First Resistance"}, {"K", "SR", "Sub-Resistance"},
        {"D", "P", "Pivot"}, {"L", "SS", "Sub-Support"}, {"F", "S1", "First Support"},
        {"H", "S2", "Second Support"}, {"I", "S3", "Third Support"}, {"J", "PS", "Profit Spread"}};
    QStringList expected;
    for (const auto &level : levels) {
        QVERIFY(!value(level.id).isEmpty());
        expected << QStringList{"IBM", "day", session, "tallowick", level.key, level.name, value(level.id)}
                        .join(QLatin1Char('|'));
    }
    const std::optional<LevelSheet> sheet = static_cast<CalculatorView *>(view)->levelSheet();
    QVERIFY(sheet);
    QStringList rows;
    for (const QStringList &row : sheet->rows.rows())
        rows << row.join(QLatin1Char('|'));
    QCOMPARE(rows, expected);
    QCOMPARE(sheet->rows.header(), (QStringList{"symbol", "period", "session", "method", "level", "name", "value"}));
    QCOMPARE(sheet->title, QString::fromUtf8("IBM — Tallowick"));

    openMenu();
    QVERIFY(!static_cast<CalculatorView *>(view)->levelSheet());
}

QTEST_MAIN(TestCalcPage)
#include "tst_calcpage.moc"
