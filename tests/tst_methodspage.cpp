#include "app/tallowickcalculator.h"
#include "common/calculatorview.h"
#include "common/webconfig.h"
#include "fakequoteservice.h"
#include "help/helpsystem.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QNetworkProxy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

using TestSupport::eval;

namespace {

const char Folder[] = "qrc:/full_version/html/full_version/";
const char Invalid[] = "INVALID|INVALID|INVALID|INVALID";

QString pageUrl(const char *file)
{
    return QLatin1String(Folder) + QLatin1String(file);
}

// "R1=130.8 P=129.05" as a map of level to number.
QVariantMap levelMap(const QString &text)
{
    QVariantMap levels;
    const auto pairs = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &pair : pairs)
        levels.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toDouble());
    return levels;
}

}

// The pivot methods page inside the real main window, reached and used with
// real clicks and keys; prices come from the loopback quote stand-in.
class TestMethodsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pivotLevels_data();
    void pivotLevels();
    void shownLevels_data();
    void shownLevels();
    void demarkAsksForOpen();
    void returnLinks_data();
    void returnLinks();
    void headingOpensHelp();
    void getPrices_data();
    void getPrices();
    void typedSymbolAndEnterGetPrices();
    void sameRequestAsCalculator_data();
    void sameRequestAsCalculator();
    void levelSheet_data();
    void levelSheet();
    void givenTheOpen_data();
    void givenTheOpen();
    void woodieWaitsForTheOpen();

private:
    QWebFrame *frame() const;
    QString frameAddress() const;
    void clickAndWaitFor(const QString &selector, const char *file);
    void choose(const char *selectId, const QString &optionText);
    void enter(const char *id, const QString &text);
    QString prices() const;
    QStringList shownColumn() const;
    bool noticeShown() const;

    FakeQuoteService service;
    TallowickCalculator *window = nullptr;
    QWebView *view = nullptr;
};

void TestMethodsPage::initTestCase()
{
    WebConfig::apply();
    QVERIFY(service.listen());
    // Before the first load: the calculator's message frame asks the stand-in too.
    TestSupport::routeThroughProxy(service.port());

    window = new TallowickCalculator;
    window->show();
    view = window->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(view);
    QVERIFY(TestSupport::waitForLoad(view));
    QVERIFY(frame());
}

void TestMethodsPage::cleanupTestCase()
{
    delete window;
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// Every case starts on a fresh methods page reached as a person would:
// the calculator's "Menu", then "Pivot Methods".
void TestMethodsPage::init()
{
    TestSupport::routeThroughProxy(service.port());
    if (frameAddress() != pageUrl("calc.html")) {
        eval(frame(), QStringLiteral("location.replace('calc.html')"));
        QTRY_COMPARE(frameAddress(), pageUrl("calc.html"));
        QVERIFY(TestSupport::waitForLoad(view));
    }
    clickAndWaitFor(QStringLiteral("a[href='menu.html']"), "menu.html");
    QCOMPARE(frame()->findFirstElement(QStringLiteral("a[href='methods.html']")).toPlainText(),
             QStringLiteral("Pivot Methods"));
    clickAndWaitFor(QStringLiteral("a[href='methods.html']"), "methods.html");
}

QWebFrame *TestMethodsPage::frame() const
{
    return TestSupport::frameNamed(view, QStringLiteral("iframeMain"));
}

QString TestMethodsPage::frameAddress() const
{
    return eval(frame(), QStringLiteral("location.href")).toString();
}

void TestMethodsPage::clickAndWaitFor(const QString &selector, const char *file)
{
    TestSupport::click(view, frame(), selector);
    QTRY_COMPARE(frameAddress(), pageUrl(file));
    QVERIFY(TestSupport::waitForLoad(view));
}

// Opens the list (select) with a click, types the option's name to find it
// in the list, and takes it with Return.
void TestMethodsPage::choose(const char *selectId, const QString &optionText)
{
    TestSupport::click(view, frame(), QLatin1Char('#') + QLatin1String(selectId));
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *list = QApplication::activePopupWidget()->findChild<QAbstractItemView *>();
    QVERIFY(list);
    QTest::keyClicks(list, optionText);
    QCOMPARE(list->currentIndex().data().toString(), optionText);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The page hears of the choice a moment after the list closes.
    const QString shown = QStringLiteral("var m = document.getElementById('%1');"
                                         "m.options[m.selectedIndex].text").arg(QLatin1String(selectId));
    QTRY_COMPARE(eval(frame(), shown).toString(), optionText);
}

void TestMethodsPage::enter(const char *id, const QString &text)
{
    const QString selector = QLatin1Char('#') + QLatin1String(id);
    if (!text.isEmpty())
        TestSupport::typeInto(view, frame(), selector, text);
    QCOMPARE(frame()->findFirstElement(selector).evaluateJavaScript(QStringLiteral("this.value"))
                 .toString(), text);
}

QString TestMethodsPage::prices() const
{
    return eval(frame(), QStringLiteral("var f = document.forms['methodsData'].elements;"
                                        "[f.O.value, f.H.value, f.L.value, f.C.value].join('|')"))
        .toString();
}

// The drawn column, top to bottom, as "id=text".
QStringList TestMethodsPage::shownColumn() const
{
    QStringList shown;
    const auto cells = frame()->findAllElements(QStringLiteral("#levels td[id]"));
    for (const QWebElement &cell : cells)
        shown << cell.attribute(QStringLiteral("id")) + QLatin1Char('=') + cell.toPlainText();
    return shown;
}

bool TestMethodsPage::noticeShown() const
{
    return eval(frame(), QStringLiteral("getComputedStyle(document.getElementById('notice')).visibility"))
               .toString() == QLatin1String("visible");
}

void TestMethodsPage::pivotLevels_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("levels");
    QTest::addColumn<QString>("sessionOpen");

    // The calculator's first worked example, unrounded.
    QTest::newRow("tallowick") << "tallowick" << "" << "25.40" << "24.10" << "25.00"
        << "R2=26.1333333333 R1=25.5666666667 SR=25.2 P=24.8333333333 SS=24.55 "
           "S1=24.2666666667 S2=23.5333333333 S3=22.8" << "";
    QTest::newRow("traditional, the worked example") << "traditional" << "" << "25.40" << "24.10" << "25.00"
        << "R5=28.3333333333 R4=27.6 R3=26.8666666667 R2=26.1333333333 R1=25.5666666667 "
           "P=24.8333333333 S1=24.2666666667 S2=23.5333333333 S3=22.9666666667 S4=22.4 "
           "S5=21.8333333333" << "";
    QTest::newRow("traditional") << "traditional" << "" << "130.75" << "127.30" << "129.10"
        << "R5=137.75 R4=136 R3=134.25 R2=132.5 R1=130.8 P=129.05 S1=127.35 S2=125.6 S3=123.9 "
           "S4=122.2 S5=120.5" << "";
    QTest::newRow("traditional, prices read as the calculator reads them")
        << "traditional" << "" << "1,234.5" << " 1,200" << "1,220.25abc"
        << "R5=1307.5 R4=1289.25 R3=1271 R2=1252.75 R1=1236.5 P=1218.25 S1=1202 S2=1183.75 "
           "S3=1167.5 S4=1151.25 S5=1135" << "";
    // Steps of the range 1.30 from the pivot, not Traditional's floor formula.
    QTest::newRow("classic, the worked example") << "classic" << "" << "25.40" << "24.10" << "25.00"
        << "R4=28.7333333333 R3=27.4333333333 R2=26.1333333333 R1=25.5666666667 P=24.8333333333 "
           "S1=24.2666666667 S2=23.5333333333 S3=22.2333333333 S4=20.9333333333" << "";
    // Close above the midpoint 24.75: the top is 2P - 24.75.
    QTest::newRow("cpr, the worked example") << "cpr" << "" << "25.40" << "24.10" << "25.00"
        << "R3=26.8666666667 R2=26.1333333333 R1=25.5666666667 TC=24.9166666667 P=24.8333333333 "
           "BC=24.75 S1=24.2666666667 S2=23.5333333333 S3=22.9666666667" << "";
    // Close below the midpoint: 2P - 24.75 = 24.3833 falls below it and is the bottom.
    QTest::newRow("cpr, close below the midpoint") << "cpr" << "" << "25.40" << "24.10" << "24.20"
        << "R3=26.3333333333 R2=25.8666666667 R1=25.0333333333 TC=24.75 P=24.5666666667 "
           "BC=24.3833333333 S1=23.7333333333 S2=23.2666666667 S3=22.4333333333" << "";
    QTest::newRow("fibonacci") << "fibonacci" << "" << "130.75" << "127.30" << "129.10"
        << "R3=132.5 R2=131.1821 R1=130.3679 P=129.05 S1=127.7321 S2=126.9179 S3=125.6" << "";
    // P = (130.75 + 127.30 + 2 * 129.10) / 4; R3 = H + 2(P - L), S3 = L - 2(H - P),
    // the fourth levels a range further out.
    QTest::newRow("woodie") << "woodie" << "" << "130.75" << "127.30" << "129.10"
        << "R4=137.725 R3=134.275 R2=132.5125 R1=130.825 P=129.0625 S1=127.375 S2=125.6125 "
           "S3=123.925 S4=120.475" << "";
    // The pivot from the session's own open, 131: (130.75 + 127.30 + 262) / 4.
    QTest::newRow("woodie-open") << "woodie-open" << "" << "130.75" << "127.30" << "129.10"
        << "R4=139.625 R3=136.175 R2=133.4625 R1=132.725 P=130.0125 S1=129.275 S2=126.5625 "
           "S3=125.825 S4=122.375" << "131";
    QTest::newRow("woodie-open: the session's open read as the calculator reads it")
        << "woodie-open" << "" << "1,130.75" << "1,127.30" << "1,129.10"
        << "R4=1139.625 R3=1136.175 R2=1133.4625 R1=1132.725 P=1130.0125 S1=1129.275 "
           "S2=1126.5625 S3=1125.825 S4=1122.375" << "1,131";
    QTest::newRow("woodie-open: no session's open yet") << "woodie-open" << "129.50" << "130.75"
        << "127.30" << "129.10" << "" << "";
    QTest::newRow("woodie: the session's open changes nothing") << "woodie" << "" << "130.75"
        << "127.30" << "129.10" << "R4=137.725 R3=134.275 R2=132.5125 R1=130.825 P=129.0625 "
           "S1=127.375 S2=125.6125 S3=123.925 S4=120.475" << "131";
    QTest::newRow("camarilla") << "camarilla" << "" << "130.75" << "127.30" << "129.10"
        << "R4=130.9975 R3=130.04875 R2=129.7325 R1=129.41625 P=129.05 "
           "S1=128.78375 S2=128.4675 S3=128.15125 S4=127.2025" << "";
    QTest::newRow("demark, close below open") << "demark" << "129.50" << "130.75" << "127.30" << "129.10"
        << "R1=129.925 P=128.6125 S1=126.475" << "";
    QTest::newRow("demark, close above open") << "demark" << "128.00" << "130.75" << "127.30" << "129.10"
        << "R1=131.65 P=129.475 S1=128.2" << "";
    QTest::newRow("demark, close equal to open as written otherwise")
        << "demark" << "129.1" << "130.75" << "127.30" << "129.10"
        << "R1=130.825 P=129.0625 S1=127.375" << "";

    for (const char *method : {"tallowick", "traditional", "classic", "fibonacci", "woodie", "woodie-open",
                               "camarilla", "demark", "cpr"}) {
        QTest::addRow("%s: high empty", method) << method << "129.50" << "" << "127.30" << "129.10" << "" << "";
        QTest::addRow("%s: low not a number", method) << method << "129.50" << "130.75" << "$127" << "129.10" << "" << "";
        QTest::addRow("%s: close INVALID", method) << method << "129.50" << "130.75" << "127.30" << "INVALID" << "" << "";
    }
    QTest::newRow("demark: open missing") << "demark" << "" << "130.75" << "127.30" << "129.10" << "" << "";
    QTest::newRow("demark: open INVALID") << "demark" << "INVALID" << "130.75" << "127.30" << "129.10" << "" << "";
    QTest::newRow("unknown method") << "median" << "129.50" << "130.75" << "127.30" << "129.10" << "" << "";
}

void TestMethodsPage::pivotLevels()
{
    QFETCH(QString, method);
    QFETCH(QString, open);
    QFETCH(QString, high);
    QFETCH(QString, low);
    QFETCH(QString, close);
    QFETCH(QString, levels);
    QFETCH(QString, sessionOpen);

    const QVariant result = eval(frame(), QStringLiteral("pivotLevels('%1', '%2', '%3', '%4', '%5', '%6')")
                                              .arg(method, open, high, low, close, sessionOpen));
    QCOMPARE(result.type(), QVariant::Map);
    const QVariantMap got = result.toMap();
    const QVariantMap expected = levelMap(levels);
    QCOMPARE(got.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = got.value(it.key());
        QCOMPARE(value.type(), QVariant::Double);
        if (qAbs(value.toDouble() - it.value().toDouble()) > 1e-9)
            QFAIL(qPrintable(QStringLiteral("%1 is %2, not %3").arg(it.key())
                                 .arg(value.toDouble(), 0, 'g', 17).arg(it.value().toDouble())));
    }
}

void TestMethodsPage::shownLevels_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("column");
    QTest::addColumn<QString>("width");

    // High 25.40, low 24.10, close 25.00: the calculator's first worked example.
    // Each case starts on the method the one before chose, so the order puts
    // a shorter column and the empty width line after longer ones.
    QTest::newRow("Tallowick, the calculator's own figures") << "Tallowick" << "" << QStringList(
        {"R2=26.133", "R1=25.567", "SR=25.200", "P=24.833", "SS=24.550", "S1=24.267", "S2=23.533",
         "S3=22.800"}) << "";
    QTest::newRow("Traditional") << "Traditional" << "" << QStringList(
        {"R5=28.333", "R4=27.600", "R3=26.867", "R2=26.133", "R1=25.567", "P=24.833", "S1=24.267",
         "S2=23.533", "S3=22.967", "S4=22.400", "S5=21.833"}) << "";
    // (24.917 - 24.75) / 24.833 = 0.671 %.
    QTest::newRow("Central Pivot Range") << "Central Pivot Range" << "" << QStringList(
        {"R3=26.867", "R2=26.133", "R1=25.567", "TC=24.917", "P=24.833", "BC=24.750", "S1=24.267",
         "S2=23.533", "S3=22.967"}) << "CPR width 0.67%";
    QTest::newRow("Classic") << "Classic" << "" << QStringList(
        {"R4=28.733", "R3=27.433", "R2=26.133", "R1=25.567", "P=24.833", "S1=24.267", "S2=23.533",
         "S3=22.233", "S4=20.933"}) << "";
    QTest::newRow("Fibonacci") << "Fibonacci" << "" << QStringList(
        {"R3=26.133", "R2=25.637", "R1=25.330", "P=24.833", "S1=24.337", "S2=24.030", "S3=23.533"})
        << "";
    QTest::newRow("Woodie") << "Woodie" << "" << QStringList(
        {"R4=28.250", "R3=26.950", "R2=26.175", "R1=25.650", "P=24.875", "S1=24.350", "S2=23.575",
         "S3=23.050", "S4=21.750"}) << "";
    // R3 is 25.3575 on paper; 25.40 - 24.10 is a hair under 1.3 in double
    // precision, so it shows as the calculator would show that number.
    QTest::newRow("Camarilla") << "Camarilla" << "" << QStringList(
        {"R4=25.715", "R3=25.357", "R2=25.238", "R1=25.119", "P=24.833", "S1=24.881", "S2=24.762",
         "S3=24.643", "S4=24.285"}) << "";
    QTest::newRow("DeMark, close above open") << "DeMark" << "24.50" << QStringList(
        {"R1=25.850", "P=24.975", "S1=24.550"}) << "";
}

void TestMethodsPage::shownLevels()
{
    QFETCH(QString, option);
    QFETCH(QString, open);
    QFETCH(QStringList, column);
    QFETCH(QString, width);

    enter("O", open);
    enter("H", QStringLiteral("25.40"));
    enter("L", QStringLiteral("24.10"));
    enter("C", QStringLiteral("25.00"));
    choose("method", option);

    QCOMPARE(shownColumn(), column);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#cprWidth")).toPlainText(), width);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#methodName")).toPlainText(), option);
    QVERIFY(!noticeShown());
    // Only the pivot carries the pivot's colour.
    QCOMPARE(eval(frame(), QStringLiteral(
                 "var cells = document.querySelectorAll('#levels td[id]'), green = [];"
                 "for (var i = 0; i < cells.length; ++i)"
                 "  if (getComputedStyle(cells[i]).backgroundColor == 'rgb(0, 255, 0)')"
                 "    green.push(cells[i].id);"
                 "green.join()")).toString(), QStringLiteral("P"));
}

// DeMark draws nothing until the open is there, and says so; typing it
// brings the levels at once.
void TestMethodsPage::demarkAsksForOpen()
{
    choose("method", QStringLiteral("DeMark"));
    enter("H", QStringLiteral("25.40"));
    enter("L", QStringLiteral("24.10"));
    enter("C", QStringLiteral("25.00"));
    QCOMPARE(shownColumn(), QStringList());
    QVERIFY(noticeShown());
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#notice")).toPlainText(),
             QStringLiteral("DeMark needs yesterday's open."));

    enter("O", QStringLiteral("25.50"));
    // Close below open: X = 25.40 + 2 * 24.10 + 25.00 = 98.60.
    QCOMPARE(shownColumn(), QStringList({"R1=25.200", "P=24.650", "S1=23.900"}));
    QVERIFY(!noticeShown());
}

void TestMethodsPage::returnLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("page");

    QTest::newRow("Calculator") << "#calculatorLink" << "Calculator" << "calc.html";
    QTest::newRow("Back") << "#backLink" << "Back" << "menu.html";
}

void TestMethodsPage::returnLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(QString, page);

    QCOMPARE(frame()->findFirstElement(link).toPlainText(), text);
    clickAndWaitFor(link, page.toLatin1().constData());
}

void TestMethodsPage::headingOpensHelp()
{
    auto *help = TestSupport::topLevel<helpsystem>();
    QVERIFY(help);
    QWebView *helpView = help->findChild<QWebView *>();
    QVERIFY(helpView);

    const QString heading = QStringLiteral("#methodsHelp");
    QCOMPARE(frame()->findFirstElement(heading).toPlainText(), QStringLiteral("Pivot Methods"));
    TestSupport::click(view, frame(), heading);
    QTRY_COMPARE(helpView->url(), QUrl(QStringLiteral("qrc:/help/html/help/pivot_methods.html")));
    QVERIFY(TestSupport::waitForLoad(helpView));
    QCOMPARE(helpView->page()->mainFrame()->findFirstElement(QStringLiteral("h2")).toPlainText(),
             QStringLiteral("Pivot Methods"));
    QCOMPARE(frameAddress(), pageUrl("methods.html"));
    help->hide();
}

void TestMethodsPage::getPrices_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QString>("pivot");
    QTest::addColumn<QString>("source");

    // Classic: (170.55 + 168.20 + 169.03) / 3.
    QTest::newRow("known symbol")
        << "IBM" << true << "168.90|170.55|168.20|169.03" << "169.260" << "Day of 2024-05-17";
    QTest::newRow("blanks around the texts are kept")
        << "BLANKS" << true << " 100.10 | 101.50 |  99.25|100.75  " << "100.500" << "Day of 2024-05-17";
    QTest::newRow("close without a child") << "NOCHILD" << true << Invalid << "" << "";
    QTest::newRow("unknown symbol") << "NOSUCH" << true << Invalid << "" << "";
    QTest::newRow("connection refused") << "IBM" << false << Invalid << "" << "";
}

void TestMethodsPage::getPrices()
{
    QFETCH(QString, symbol);
    QFETCH(bool, serviceUp);
    QFETCH(QString, prices);
    QFETCH(QString, pivot);
    QFETCH(QString, source);

    choose("method", QStringLiteral("Classic"));
    // What an earlier fetch said must not outlive a failed one.
    eval(frame(), QStringLiteral("showSource('Week ending 2024-05-10')"));
    for (const char *id : {"O", "H", "L", "C"})
        enter(id, QStringLiteral("1.5"));
    enter("symbol", symbol);
    if (!serviceUp)
        TestSupport::routeThroughProxy(TestSupport::closedPort());

    TestSupport::click(view, frame(), QStringLiteral("#symb_get"));
    QTRY_COMPARE(this->prices(), prices);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#priceSource")).toPlainText(), source);
    const QStringList column = shownColumn();
    if (pivot.isEmpty())
        QCOMPARE(column, QStringList());
    else
        QVERIFY2(column.contains(QLatin1String("P=") + pivot), qPrintable(column.join(QLatin1Char(' '))));

    // The source names fetched prices only: typing a symbol keeps it, typing
    // over a price drops it.
    if (!source.isEmpty()) {
        const QString sourceShown = QStringLiteral("document.getElementById('priceSource').textContent");
        TestSupport::typeInto(view, frame(), QStringLiteral("#symbol"), QStringLiteral("X"));
        QCOMPARE(eval(frame(), sourceShown).toString(), source);
        TestSupport::typeInto(view, frame(), QStringLiteral("#H"), QStringLiteral("1"));
        QCOMPARE(eval(frame(), sourceShown).toString(), QString());
    }
}

// The page opens with the caret in its symbol box, and Enter there is "Get
// Prices".
void TestMethodsPage::typedSymbolAndEnterGetPrices()
{
    choose("method", QStringLiteral("Classic"));
    clickAndWaitFor(QStringLiteral("#backLink"), "menu.html");
    clickAndWaitFor(QStringLiteral("a[href='methods.html']"), "methods.html");
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (const char key : {'I', 'B', 'M'})
        QTest::keyClick(window->windowHandle(), key);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);

    QCOMPARE(prices(), QStringLiteral("168.90|170.55|168.20|169.03"));
    QVERIFY(shownColumn().contains(QStringLiteral("P=169.260")));
}

void TestMethodsPage::sameRequestAsCalculator_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("letter");

    // Day last: the page keeps the choice for the cases after this one.
    QTest::newRow("week") << "Week" << "w";
    QTest::newRow("month") << "Month" << "m";
    QTest::newRow("day") << "Day" << "d";
}

// Both pages ask the quote service exactly alike for a symbol, except that
// this page names the chosen period where the calculator always asks for a
// day, and asks for the level record after the statement; the choice is
// still there when the page is opened again.
void TestMethodsPage::sameRequestAsCalculator()
{
    QFETCH(QString, period);
    QFETCH(QString, letter);

    choose("period", period);
    service.clearRequests();
    enter("symbol", QStringLiteral("BRK A"));
    TestSupport::click(view, frame(), QStringLiteral("#symb_get"));
    QTRY_COMPARE(service.requestLines().size(), 1);
    const QString fromMethods = service.requestLines().first();

    clickAndWaitFor(QStringLiteral("#calculatorLink"), "calc.html");
    service.clearRequests();
    enter("symbol", QStringLiteral("BRK A"));
    TestSupport::click(view, frame(), QStringLiteral("#symb_get"));
    QTRY_COMPARE(service.requestLines().size(), 1);
    const QString fromCalculator = service.requestLines().first();
    const QString daily = QStringLiteral("%26g%3Dd%22");
    QCOMPARE(fromCalculator.count(daily), 1);
    const QString statementEnd = QStringLiteral("%2Falltableswithkeys");
    QCOMPARE(fromCalculator.count(statementEnd), 1);
    QCOMPARE(fromMethods, QString(fromCalculator)
                              .replace(daily, QStringLiteral("%26g%3D%1%22").arg(letter))
                              .replace(statementEnd, statementEnd + QStringLiteral("&record=1")));
    QVERIFY(fromMethods.contains(QLatin1String("BRK%20A")));

    clickAndWaitFor(QStringLiteral("a[href='menu.html']"), "menu.html");
    clickAndWaitFor(QStringLiteral("a[href='methods.html']"), "methods.html");
    QCOMPARE(eval(frame(), QStringLiteral("document.getElementById('period').value")).toString(), letter);
}

void TestMethodsPage::levelSheet_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("typedOver");
    QTest::addColumn<bool>("record");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("session");

    QTest::newRow("week fetched") << "Week" << false << false << "week" << "2026-03-06";
    QTest::newRow("week typed over") << "Week" << true << false << "week" << "";
    // Day last: the page keeps the choice for the cases after this one.
    QTest::newRow("day fetched, with its record") << "Day" << false << true << "day" << "2026-03-12";
}

// What the main window exports, copies and prints of this page: a row for
// each level shown, top to bottom, with the method's key and the period
// and session of the prices the line under the method names; and with the
// record, where the page shows one, its shares (as the command line writes
// them) and how many sessions it counted.
void TestMethodsPage::levelSheet()
{
    QFETCH(QString, period);
    QFETCH(bool, typedOver);
    QFETCH(bool, record);
    QFETCH(QString, source);
    QFETCH(QString, session);

    choose("method", QStringLiteral("Fibonacci"));
    choose("period", period);
    TestSupport::answerQuotes(frame(), {{QStringLiteral("IBM"), typedOver ? "2026-03-06" : session}});
    enter("symbol", QStringLiteral("IBM"));
    TestSupport::click(view, frame(), QStringLiteral("#symb_get"));
    QTRY_COMPARE(prices(), QStringLiteral("171.00|172.75|170.50|172.10"));
    if (typedOver)
        TestSupport::typeInto(view, frame(), QStringLiteral("#C"), QStringLiteral("1"));
    // As the quote gateway's answer brings it: a share the record lacks is empty.
    if (record) {
        eval(frame(), QStringLiteral(
            "shownRecord = { line: 'Record of 250 days, 2025-03-13 to 2026-03-12', sessions: '250',"
            "  methods: { fibonacci: { R1: { reached: '51.2', held: '40.6' }, P: { reached: '80.0', held: '' } } } };"
            "showLevels();"));
    }

    QStringList expected;
    const auto shown = frame()->findAllElements(QStringLiteral("#levels tr")).toList();
    for (const QWebElement &row : shown) {
        const QWebElement value = row.findFirst(QStringLiteral("td.level"));
        if (value.isNull())
            continue;
        QStringList fields{"IBM", source, session, "fibonacci", value.attribute(QStringLiteral("id")),
                           row.findFirst(QStringLiteral("td.levelName")).toPlainText(), value.toPlainText()};
        const auto shares = row.findAll(QStringLiteral("td.share")).toList();
        for (const QWebElement &share : shares)
            fields << share.toPlainText().remove(QLatin1Char('%'));
        if (record)
            fields << QStringLiteral("250");
        expected << fields.join(QLatin1Char('|'));
    }
    QCOMPARE(expected.size(), 7);
    QCOMPARE(expected.filter(QStringLiteral("|51.2|40.6|250")).size(), record ? 1 : 0);
    const std::optional<LevelSheet> sheet = static_cast<CalculatorView *>(view)->levelSheet();
    QVERIFY(sheet);
    QStringList rows;
    for (const QStringList &row : sheet->rows.rows())
        rows << row.join(QLatin1Char('|'));
    QCOMPARE(rows, expected);
    QCOMPARE(sheet->rows.header().mid(7), record ? QStringList({"reached", "held", "sessions"}) : QStringList());
    QCOMPARE(sheet->title, QString::fromUtf8("IBM — Fibonacci"));
    QCOMPARE(sheet->session, frame()->findFirstElement(QStringLiteral("#priceSource")).toPlainText());
}

void TestMethodsPage::givenTheOpen_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sessions");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("caseLine");
    QTest::addColumn<bool>("few");

    const QString day = QStringLiteral("Day of 2026-03-12");
    QTest::newRow("above the high") << day << "250" << "above-high" << 31
                                    << "Opened above yesterday's high (31 of 250 sessions)" << false;
    QTest::newRow("upper, few") << day << "250" << "upper" << 19
                                << "Opened between the pivot and yesterday's high (19 of 250 sessions, few)" << true;
    QTest::newRow("lower, just not few") << day << "250" << "lower" << 20
                                         << "Opened between yesterday's low and the pivot (20 of 250 sessions)" << false;
    QTest::newRow("below the low") << day << "250" << "below-low" << 1
                                   << "Opened below yesterday's low (1 of 250 sessions, few)" << true;
    // A week's or a month's open is against the last week's or month's bar.
    QTest::newRow("week, above the high") << "Week ending 2026-03-06" << "52" << "above-high" << 8
                                          << "Opened above last week's high (8 of 52 weeks, few)" << true;
    QTest::newRow("week, upper") << "Week ending 2026-03-06" << "52" << "upper" << 21
                                 << "Opened between the pivot and last week's high (21 of 52 weeks)" << false;
    QTest::newRow("month, lower") << "Month ending 2026-02-27" << "24" << "lower" << 9
                                  << "Opened between last month's low and the pivot (9 of 24 months, few)" << true;
    QTest::newRow("month, below the low") << "Month ending 2026-02-27" << "24" << "below-low" << 2
                                          << "Opened below last month's low (2 of 24 months, few)" << true;
}

// Once the session (week, month) has opened, the record as the gateway
// brings it names the open's class and the sessions of that class: the
// case line says it in a trader's words, two more columns give those
// sessions' shares, greyed where they are few, and the export has them as
// the command line writes them.
void TestMethodsPage::givenTheOpen()
{
    QFETCH(QString, source);
    QFETCH(QString, sessions);
    QFETCH(QString, opened);
    QFETCH(int, given);
    QFETCH(QString, caseLine);
    QFETCH(bool, few);

    choose("method", QStringLiteral("Fibonacci"));
    enter("symbol", QStringLiteral("IBM"));
    enter("H", QStringLiteral("172.75"));
    enter("L", QStringLiteral("170.50"));
    enter("C", QStringLiteral("172.10"));
    eval(frame(), QStringLiteral(
        "showSource('%3');"
        "shownRecord = { line: 'Record of %4', sessions: '%4', open: '173.40',"
        "  methods: { fibonacci: { R1: { reached: '51.2', held: '40.6', givenReached: '68.8', givenHeld: '' } } },"
        "  given: { fibonacci: { opened: '%1', sessions: %2 } } };"
        "showLevels();").arg(opened).arg(given).arg(source, sessions));

    QCOMPARE(frame()->findFirstElement(QStringLiteral("#caseLine")).toPlainText(), caseLine);
    QStringList head;
    for (const QWebElement &cell : frame()->findAllElements(QStringLiteral("#levels tr:first-child td")).toList())
        head << cell.toPlainText();
    QCOMPARE(head, QStringList({"Chart", "", "Reached", "Held", "Given the open"}));
    const QWebElement firstResistance = frame()->findFirstElement(QStringLiteral("#R1")).parent();
    QStringList cells;
    for (const QWebElement &cell : firstResistance.findAll(QStringLiteral("td.share")).toList())
        cells << cell.toPlainText();
    QCOMPARE(cells, QStringList({"51.2%", "40.6%", "68.8%", ""}));
    QCOMPARE(firstResistance.findAll(QStringLiteral("td.few")).count(), few ? 2 : 0);

    const std::optional<LevelSheet> sheet = static_cast<CalculatorView *>(view)->levelSheet();
    QVERIFY(sheet);
    QCOMPARE(sheet->rows.header().mid(7), QStringList({"reached", "held", "sessions", "open_class",
                                                       "given_sessions", "given_reached", "given_held"}));
    QCOMPARE(sheet->rows.rows().value(2).mid(4), QStringList({"R1", "First Resistance", "172.643", "51.2", "40.6",
                                                              sessions, opened, QString::number(given), "68.8", ""}));
    QCOMPARE(sheet->session, source + QStringLiteral("; ") + caseLine);

    // Typed prices are no longer the fetched bar's, nor is the open given.
    TestSupport::typeInto(view, frame(), QStringLiteral("#C"), QStringLiteral("1"));
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#caseLine")).toPlainText(), QString());
    QCOMPARE(frame()->findAllElements(QStringLiteral("#levels td.share")).count(), 0);
}

// Woodie from today's open says it waits for the open until the session has
// opened, and then draws its levels from it.
void TestMethodsPage::woodieWaitsForTheOpen()
{
    enter("H", QStringLiteral("172.75"));
    enter("L", QStringLiteral("170.50"));
    enter("C", QStringLiteral("172.10"));
    eval(frame(), QStringLiteral("shownRecord = null;"));
    choose("method", QStringLiteral("Woodie, today's open"));
    QVERIFY(noticeShown());
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#notice")).toPlainText(),
             QStringLiteral("Woodie, today's open waits for the open."));
    QCOMPARE(shownColumn(), QStringList());

    // (172.75 + 170.50 + 2 x 173.40) / 4.
    eval(frame(), QStringLiteral("shownRecord = { line: 'Record of 250 days, 2025-03-13 to 2026-03-12', sessions: '250',"
                                 " open: '173.40', methods: {}, given: {} }; showLevels();"));
    QVERIFY(!noticeShown());
    QCOMPARE(shownColumn().filter(QStringLiteral("P=")), QStringList{"P=172.513"});

    // DeMark's notice is its own again.
    enter("O", QString());
    choose("method", QStringLiteral("DeMark"));
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#notice")).toPlainText(),
             QStringLiteral("DeMark needs yesterday's open."));
    QVERIFY(noticeShown());
}

QTEST_MAIN(TestMethodsPage)
#include "tst_methodspage.moc"
