#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "fakequoteservice.h"
#include "table/calctable.h"
#include "testsupport.h"

#include <QTemporaryFile>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

using TestSupport::eval;
using TestSupport::topLevel;

namespace {

// Prices from a penny stock's to Berkshire A's, a price beyond any market's,
// and symbols as long as markets write them. NOSUCH gets no prices: its
// fields read INVALID.
const char Quotes[] =
    "PENNYSTK\t2026-03-12\t0.50\t0.52\t0.49\t0.50\t100\n"
    "EUR/USD\t2026-03-12\t100.00\t105.00\t95.00\t100.00\t100\n"
    "IBM\t2026-03-12\t171.00\t172.75\t170.50\t172.10\t100\n"
    "BRK A\t2026-03-12\t598000.00\t600074.08\t590000.50\t598000.25\t100\n"
    "7203.T\t2026-03-12\t600108995050.50\t600108995050.50\t600108995050.50\t600108995050.50\t100\n";

// Fields of the page (or of its frame) whose text is wider than the room
// left inside them, measured as the page lays out text in the field's own
// font, and those drawn in a font other than the page's; each as "id or
// row:cell value (needed > room)". A field whose whole text is in its
// tooltip may be wider than its room.
const char Unfit[] = R"js((function () {
    var cut = [], shrunk = [];
    var inputs = document.querySelectorAll("input[type='text']");
    for (var i = 0; i < inputs.length; i++) {
        var input = inputs[i], style = getComputedStyle(input);
        var cell = input.parentNode;
        var name = input.id || cell.parentNode.rowIndex + ":" + cell.cellIndex;
        var text = document.createElement("span");
        ["fontFamily", "fontSize", "fontWeight", "fontStyle", "fontVariant", "letterSpacing"].forEach(
            function (property) { text.style[property] = style[property]; });
        text.style.whiteSpace = "pre";
        text.style.position = "absolute";
        text.textContent = input.value;
        document.body.appendChild(text);
        var needed = text.getBoundingClientRect().width;
        document.body.removeChild(text);
        var room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        var line = name + " " + input.value + " (" + needed.toFixed(1) + " > " + room + ")";
        if (needed > room && input.title != input.value)
            cut.push(line);
        if (input.style.fontSize)
            shrunk.push(name + " " + input.value);
    }
    return { cut: cut, shrunk: shrunk };
})())js";

struct Fit
{
    QStringList cut;
    QStringList shrunk;
};

// As the screen shows the page, then as the printer gets it.
QList<Fit> fitOf(QWebFrame *frame)
{
    QList<Fit> looks;
    for (bool printing : {false, true}) {
        eval(frame, QStringLiteral("document.documentElement.classList.toggle('printing', %1)")
                        .arg(printing ? "true" : "false"));
        const QVariantMap found = eval(frame, QLatin1String(Unfit)).toMap();
        looks.append({found.value("cut").toStringList(), found.value("shrunk").toStringList()});
    }
    eval(frame, QStringLiteral("document.documentElement.classList.remove('printing')"));
    return looks;
}

// Whether the page fits its frame's width, with no scroll bar sideways.
bool holdsItsWidth(QWebFrame *frame)
{
    return eval(frame, QStringLiteral("document.documentElement.scrollWidth <= document.documentElement.clientWidth"))
        .toBool();
}

QString sidewaysOf(QWebFrame *frame)
{
    return eval(frame, QStringLiteral("document.documentElement.scrollWidth + ' > '"
                                      " + document.documentElement.clientWidth"))
        .toString();
}

}

// Both pages filled through their own buttons, from the old quote service's
// stand-in, in the program's windows and web settings, as the screen (xcb,
// where text is laid out as the program shows it) draws them.
class TestPageFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void calculator_data();
    void calculator();
    void table();

private:
    QTemporaryFile quotes;
    FakeQuoteService service;
    TallowickCalculator *window = nullptr;
};

void TestPageFields::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    WebConfig::apply();
    QVERIFY(quotes.open());
    quotes.write(Quotes);
    quotes.close();
    QVERIFY(service.loadQuotes(quotes.fileName()));
    QVERIFY(service.listen());
    TestSupport::routeThroughProxy(service.port());
    window = new TallowickCalculator;
    window->show();
    auto *view = window->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(TestSupport::waitForLoad(view));
}

void TestPageFields::cleanupTestCase()
{
    delete window;
}

void TestPageFields::calculator_data()
{
    QTest::addColumn<QString>("symbol");
    // Whether every field keeps the page's font.
    QTest::addColumn<bool>("pageFont");

    QTest::newRow("a penny stock") << "PENNYSTK" << true;
    QTest::newRow("a hundred dollars") << "EUR/USD" << true;
    QTest::newRow("IBM: First Resistance 173.067") << "IBM" << true;
    QTest::newRow("Berkshire A") << "BRK A" << true;
    QTest::newRow("no prices: INVALID") << "NOSUCH" << true;
    QTest::newRow("beyond any market") << "7203.T" << false;
}

void TestPageFields::calculator()
{
    QFETCH(QString, symbol);
    QFETCH(bool, pageFont);

    auto *view = window->findChild<QWebView *>(QStringLiteral("webView"));
    QWebFrame *frame = TestSupport::frameNamed(view, QStringLiteral("iframeMain"));
    QVERIFY(frame);
    TestSupport::click(view, frame, QStringLiteral("input[type='reset']"));
    TestSupport::typeInto(view, frame, QStringLiteral("#symbol"), symbol);
    TestSupport::click(view, frame, QStringLiteral("#symb_get"));
    TestSupport::click(view, frame, QStringLiteral("input[value='Calculate']"));
    QTRY_VERIFY(!eval(frame, QStringLiteral("document.getElementById('A').value")).toString().isEmpty());
    QTest::qWait(50); // the fit follows the click

    for (const Fit &look : fitOf(frame)) {
        QVERIFY2(look.cut.isEmpty(), qPrintable(look.cut.join(QStringLiteral("; "))));
        if (pageFont)
            QVERIFY2(look.shrunk.isEmpty(), qPrintable(look.shrunk.join(QStringLiteral("; "))));
    }
    if (symbol == QLatin1String("7203.T")) {
        const QString tip = eval(frame, QStringLiteral("document.getElementById('G').title")).toString();
        QCOMPARE(tip, eval(frame, QStringLiteral("document.getElementById('G').value")).toString());
    }
    QVERIFY2(holdsItsWidth(frame), qPrintable(sidewaysOf(frame)));
}

// The same symbols in the table's rows, and the table's window at its size.
void TestPageFields::table()
{
    auto *tableWindow = topLevel<CalcTable>();
    QVERIFY(tableWindow);
    QVERIFY(TestSupport::showWhole(tableWindow));
    auto *view = tableWindow->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(TestSupport::waitForLoad(view));
    QWebFrame *frame = view->page()->mainFrame();
    const QStringList symbols = {"PENNYSTK", "EUR/USD", "IBM", "NOSUCH", "BRK A", "7203.T"};
    for (int row = 1; row <= symbols.size(); ++row) {
        TestSupport::typeInto(view, frame, QStringLiteral("#calcTable tr:nth-child(%1) td.symbol input").arg(row + 1),
                              symbols.at(row - 1));
    }
    TestSupport::click(view, frame, QStringLiteral("input[value='Get Stock Prices']"));
    TestSupport::click(view, frame, QStringLiteral("input[value='Calculate']"));
    QTRY_COMPARE(eval(frame, QStringLiteral("cellInput(3, 5).value")).toString(), QString("173.067"));
    QTest::qWait(50);

    // Rows 1 to 4 keep the page's font; Berkshire's and the price beyond
    // any market's rows may not.
    for (const Fit &look : fitOf(frame)) {
        QVERIFY2(look.cut.isEmpty(), qPrintable(look.cut.join(QStringLiteral("; "))));
        for (const QString &field : look.shrunk)
            QVERIFY2(field.startsWith(QLatin1String("5:")) || field.startsWith(QLatin1String("6:")), qPrintable(field));
    }
    QVERIFY(!eval(frame, QStringLiteral("cellInput(6, 7).title")).toString().isEmpty());
    // The window holds the whole table without scrolling sideways.
    QVERIFY2(holdsItsWidth(frame), qPrintable(sidewaysOf(frame)));
}

QTEST_MAIN(TestPageFields)
#include "tst_pagefields.moc"
