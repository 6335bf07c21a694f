// Costs of the table page that grow with its rows: the jar's save after a
// keystroke, "Calculate", and the save of a symbol change. Each figure is
// printed as a ratio to the 10-row figure of the same run; ratio / (n/10)
// stays near or below 1 for anything that grows no worse than linearly.

#include "cookiejar.h"
#include "settingsidentity.h"
#include "webconfig.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <algorithm>
#include <functional>

namespace {

const int RowCounts[] = {10, 100, 1000};
const char PageUrl[] = "qrc:/full_version/html/full_version/calc_table.html";
const char PageFolder[] = "/full_version/html/full_version/";

// Best of several batches of at least 50 ms each, in microseconds per run.
double microseconds(const std::function<void()> &prepare, const std::function<void()> &run)
{
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        qint64 spent = 0;
        int runs = 0;
        while (spent < 50 * 1000 * 1000 || runs < 3) {
            prepare();
            QElapsedTimer timer;
            timer.start();
            run();
            spent += timer.nsecsElapsed();
            ++runs;
        }
        const double perRun = spent / 1000.0 / runs;
        best = batch == 0 ? perRun : std::min(best, perRun);
    }
    return best;
}

QNetworkCookie symbolCookie(int k, const QByteArray &value)
{
    QNetworkCookie cookie("symbol_" + QByteArray::number(k), value);
    cookie.setPath(QLatin1String(PageFolder));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(365));
    return cookie;
}

// A keystroke's save in a table of n rows, after the symbol of row 1 changed,
// so that the whole list is really rewritten.
double keystrokeSave(int rows)
{
    cookieJar jar;
    for (int k = 1; k <= rows; ++k)
        jar.insertCookie(symbolCookie(k, "IBM"));
    int edits = 0;
    return microseconds([&] { jar.insertCookie(symbolCookie(1, QByteArray::number(++edits))); },
                        [&] { jar.saveCookies(); });
}

class TablePage
{
public:
    TablePage()
    {
        view.page()->networkAccessManager()->setCookieJar(jar);
        QEventLoop loop;
        QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
        view.setUrl(QUrl(QLatin1String(PageUrl)));
        loop.exec();
    }

    void setRows(int rows)
    {
        eval(QStringLiteral(
                 "var table = document.getElementById('calcTable');"
                 "while (table.rows.length - 1 > %1) table.deleteRow(table.rows.length - 1);"
                 "addRows(%1 - (table.rows.length - 1));"
                 "for (var r = 1; r <= %1; r++) {"
                 "  cellInput(r, 0).value = 'S' + r;"
                 "  cellInput(r, 1).value = '1,234.5'; cellInput(r, 2).value = '1,200';"
                 "  cellInput(r, 3).value = '1,220.25';"
                 "}").arg(rows));
    }

    void eval(const QString &script) { view.page()->mainFrame()->evaluateJavaScript(script); }

    // What leaving a changed symbol field costs, the jar's deferred save included.
    void saveData()
    {
        eval(QStringLiteral("saveData()"));
        QCoreApplication::sendPostedEvents(jar, QEvent::MetaCall);
    }

private:
    QWebView view;
    cookieJar *jar = new cookieJar; // the page's network access manager takes it
};

// Opening the table page with a stored table of the given rows: from the
// request to the page's load event having built them. Best of three.
double loadMilliseconds(int rows)
{
    QVariantList stored{QNetworkCookie("rowCount", QByteArray::number(rows)).toRawForm()};
    for (int k = 1; k <= rows; ++k)
        stored << symbolCookie(k, "IBM").toRawForm();
    QSettings(QLatin1String(SettingsIdentity::Organization),
              QLatin1String(SettingsIdentity::Application))
        .setValue(QStringLiteral("cookieJar"), stored);

    double best = 0;
    for (int round = 0; round < 3; ++round) {
        QWebView view;
        view.page()->networkAccessManager()->setCookieJar(new cookieJar);
        QEventLoop loop;
        QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        view.setUrl(QUrl(QLatin1String(PageUrl)));
        loop.exec();
        const double spent = timer.nsecsElapsed() / 1e6;
        best = round == 0 ? spent : std::min(best, spent);
    }
    return best;
}

void report(QTextStream &out, const char *what, const double (&figures)[3])
{
    out << what << "\n";
    for (int i = 0; i < 3; ++i) {
        const double ratio = figures[i] / figures[0];
        const double linear = ratio / (RowCounts[i] / 10.0);
        out << QStringLiteral("  %1 rows: %2 us  ratio %3  ratio/(n/10) %4\n")
                   .arg(RowCounts[i], 5)
                   .arg(figures[i], 10, 'f', 1)
                   .arg(ratio, 7, 'f', 2)
                   .arg(linear, 5, 'f', 2);
    }
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Never touch the user's own store.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    WebConfig::apply();

    double saves[3];
    double calculations[3];
    double symbolChanges[3];
    TablePage page;
    for (int i = 0; i < 3; ++i) {
        const int rows = RowCounts[i];
        saves[i] = keystrokeSave(rows);
        page.setRows(rows);
        calculations[i] = microseconds([] {}, [&] { page.eval(QStringLiteral("calculateTable()")); });
        symbolChanges[i] = microseconds([] {}, [&] { page.saveData(); });
    }

    QTextStream out(stdout);
    out << "Table benchmarks (expected: ratio/(n/10) no higher than about 1, "
           "that is, no worse than linear growth)\n";
    report(out, "keystroke save (jar with n cookies)", saves);
    report(out, "Calculate", calculations);
    report(out, "symbol change (saveData, n+1 cookie writes)", symbolChanges);

    // The table page builds at most this many rows, whatever is stored.
    const int rowLimit = 500;
    const double small = loadMilliseconds(10);
    const double atLimit = loadMilliseconds(rowLimit);
    out << QStringLiteral("loading a stored table\n  %1 rows: %2 ms\n  %3 rows (the limit): %4 ms  ratio %5\n")
               .arg(10, 5).arg(small, 8, 'f', 1).arg(rowLimit, 5).arg(atLimit, 8, 'f', 1)
               .arg(atLimit / small, 7, 'f', 2);
    return 0;
}
