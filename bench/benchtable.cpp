// Costs of the table page that grow with its rows: the jar's save after a
// keystroke, "Calculate", and the save of a symbol change. Each figure is
// printed as a ratio to the 10-row figure of the same run; ratio / (n/10)
// stays near or below 1 for anything that grows no worse than linearly.
// Last, the page's load with a stored table, up to a stored row count far
// beyond the rows the page builds at most.

#include "besttime.h"
#include "common/webconfig.h"
#include "core/config.h"
#include "table/cookiejar.h"
#include "tablepage.h"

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

namespace {

const int RowCounts[] = {10, 100, 1000};
const char PageFolder[] = "/full_version/html/full_version/";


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
    return bestMicroseconds([&] { jar.saveCookies(); },
                            [&] { jar.insertCookie(symbolCookie(1, QByteArray::number(++edits))); });
}

// Loading the table page with a stored row count and as many stored symbols
// as the page builds rows: from the request to the loaded page laid out, all
// on the program's only thread. Best of three; *built is the number of rows
// built.
double loadMilliseconds(int storedCount, int limit, int *built)
{
    QVariantList stored{QNetworkCookie("rowCount", QByteArray::number(storedCount)).toRawForm()};
    for (int k = 1; k <= std::min(storedCount, limit); ++k)
        stored << symbolCookie(k, "IBM").toRawForm();
    Config::set(Config::TableCookies, stored);

    double best = 0;
    for (int round = 0; round < 3; ++round) {
        QWebView view;
        view.page()->networkAccessManager()->setCookieJar(new cookieJar);
        QWebFrame *frame = view.page()->mainFrame();
        QEventLoop loop;
        QObject::connect(&view, &QWebView::loadFinished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        view.setUrl(QUrl(QLatin1String(TablePage::Url)));
        loop.exec();
        frame->evaluateJavaScript(QStringLiteral("document.body.offsetHeight"));
        const double spent = timer.nsecsElapsed() / 1e6;
        best = round == 0 ? spent : std::min(best, spent);
        *built = frame->evaluateJavaScript(QStringLiteral("getTable().rows.length - 1")).toInt();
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
        calculations[i] = bestMicroseconds([&] { page.eval(QStringLiteral("calculateTable()")); });
        symbolChanges[i] = bestMicroseconds([&] { page.saveData(); });
    }

    QTextStream out(stdout);
    out << "Table benchmarks (expected: ratio/(n/10) no higher than about 1, "
           "that is, no worse than linear growth)\n";
    report(out, "keystroke save (jar with n cookies)", saves);
    report(out, "Calculate", calculations);
    report(out, "symbol change (saveData, n+1 cookie writes)", symbolChanges);

    out << "loading a stored table (the page builds no more rows than its limit)\n";
    const int limit = page.eval(QStringLiteral("MAX_ROWS")).toInt();
    double small = 0;
    for (int storedCount : {10, 100, limit, 10000000}) {
        int built = 0;
        const double spent = loadMilliseconds(storedCount, limit, &built);
        if (small == 0)
            small = spent;
        out << QStringLiteral("  %1 stored, %2 built: %3 ms  ratio %4\n")
                   .arg(storedCount, 8).arg(built, 3).arg(spent, 7, 'f', 1).arg(spent / small, 6, 'f', 2);
    }
    return 0;
}
