#include "board/pivotscript.h"
#include "common/webconfig.h"
#include "testsupport.h"

#include <QTest>
#include <QWebFrame>
#include <QWebView>

Q_DECLARE_METATYPE(PriceBar)

namespace {

const char MethodsPage[] = "qrc:/full_version/html/full_version/methods.html";

// "Name=text" of each level as a page or the script gives them, top to bottom.
QStringList named(const PivotLevels &levels)
{
    QStringList lines;
    for (const PivotLevel &level : levels)
        lines << level.name + QLatin1Char('=') + level.text;
    return lines;
}

QString exactly(const QString &key, double value)
{
    return key + QLatin1Char('=') + QString::number(value, 'g', 17);
}

QStringList exactly(const PivotLevels &levels)
{
    QStringList lines;
    for (const PivotLevel &level : levels)
        lines << exactly(level.key, level.value);
    return lines;
}

// The levels drawn from bar number row of a series.
QStringList exactly(const LevelSeries &series, int row)
{
    QStringList lines;
    const int width = series.keys.size();
    for (int k = 0; k < width; ++k) {
        if (!qIsNaN(series.values.at(row * width + k)))
            lines << exactly(series.keys.at(k), series.values.at(row * width + k));
    }
    return lines;
}

}

// The board's levels are the methods page's: the same methods, and for
// every method the same names and values, in the same order, as the page
// shows for the same prices.
class TestPivotScript : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void methodsOfThePage();
    void levelsOfThePage_data();
    void levelsOfThePage();

private:
    QWebFrame *page() { return view->page()->mainFrame(); }

    QWebView *view = nullptr;
    PivotScript script;
};

void TestPivotScript::initTestCase()
{
    WebConfig::apply();
    view = new QWebView;
    view->setUrl(QUrl(QLatin1String(MethodsPage)));
    QVERIFY(TestSupport::waitForLoad(view));
}

void TestPivotScript::cleanupTestCase()
{
    delete view;
}

void TestPivotScript::methodsOfThePage()
{
    const QStringList offered = page()->evaluateJavaScript(QStringLiteral(
        "Array.prototype.map.call(document.getElementById('method').options,"
        " function (o) { return o.value + '=' + o.text; })")).toStringList();
    QStringList methods;
    for (const auto &method : script.methods())
        methods << method.first + QLatin1Char('=') + method.second;
    QCOMPARE(methods, offered);
    QVERIFY(methods.size() >= 6);
}

void TestPivotScript::levelsOfThePage_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<PriceBar>("bar");

    const QList<QPair<const char *, PriceBar>> bars = {
        {"up day", {QDate(2026, 3, 12), "171.00", "172.75", "170.50", "172.10"}},
        {"down day, pasted with a comma", {QDate(2026, 3, 12), "1,250.5", "1,260.25", "1,198", "1,201.75"}},
        {"no open", {QDate(2026, 3, 12), "", "12.5", "11.75", "12.05"}},
        {"no high", {QDate(2026, 3, 12), "12", "n/a", "11.75", "12.05"}},
        {"texts read as far as they are numbers", {QDate(2026, 3, 12), "12.5.3", " 13", "11.75 USD", "12."}},
    };
    for (const auto &method : script.methods()) {
        for (const auto &bar : bars)
            QTest::addRow("%s, %s", qPrintable(method.first), bar.first) << method.first << bar.second;
    }
}

void TestPivotScript::levelsOfThePage()
{
    QFETCH(QString, method);
    QFETCH(PriceBar, bar);

    const QStringList shown = page()->evaluateJavaScript(QStringLiteral(
        "var f = document.forms.methodsData; f.method.value = '%1';"
        "f.O.value = '%2'; f.H.value = '%3'; f.L.value = '%4'; f.C.value = '%5'; showLevels();"
        "Array.prototype.map.call(document.getElementById('levels').rows,"
        " function (r) { return r.cells[0].textContent + '=' + r.cells[1].textContent; })")
        .arg(method, bar.open, bar.high, bar.low, bar.close)).toStringList();
    QCOMPARE(named(script.levels(method, bar, 3)), shown);

    // The records take the same numbers, many bars at a time, with the open
    // of the session after each for the methods that take it.
    const PriceBar other{QDate(2026, 3, 11), "168.00", "170.25", "167.50", "169.90"};
    const QStringList opens{"171.35", "1,201.5"};
    const LevelSeries series = script.series(method, {other, bar}, opens);
    QCOMPARE(exactly(series, 0), exactly(script.levels(method, other, 3, opens.at(0))));
    QCOMPARE(exactly(series, 1), exactly(script.levels(method, bar, 3, opens.at(1))));
}

QTEST_MAIN(TestPivotScript)
#include "tst_pivotscript.moc"
