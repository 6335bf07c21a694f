// "Get Stock Prices" for ten symbols against the providers' stand-in, which
// answers each request after 150 ms: cold (nothing cached) and after the
// warm-up that showing the table window starts, timed around the page's own
// call. Each round starts with an empty cache and a fresh quote service; the
// table prints medians and the warmed figure as a ratio to the cold one.

#include "common/webconfig.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"
#include "webquotes/quotegateway.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <algorithm>
#include <functional>

namespace {

const int Rounds = 5;
const int AnswerDelayMs = 150;
const char PageUrl[] = "qrc:/full_version/html/full_version/calc_table.html";
const QStringList Symbols = {"IBM", "MSFT", "AAPL", "KO", "PEP", "XOM", "CVX", "JPM", "GS", "WMT"};

void waitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds the page's "Get Stock Prices" takes.
double getStockPrices(QWebFrame *frame)
{
    QElapsedTimer timer;
    timer.start();
    frame->evaluateJavaScript(QStringLiteral("populateStockFields()"));
    const double ms = timer.nsecsElapsed() / 1e6;
    const QString last = frame->evaluateJavaScript(QStringLiteral("cellInput(10, 3).value")).toString();
    if (last.isEmpty() || last == QLatin1String("INVALID"))
        qFatal("the table was not filled: %s", qPrintable(last));
    return ms;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ProviderStandIn standIn;
    standIn.setDelay(AnswerDelayMs);
    if (!standIn.listen())
        qFatal("the stand-in cannot listen");
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
    WebConfig::apply();

    QWebView view;
    auto *gateway = new QuoteGateway(view.page());
    view.page()->setNetworkAccessManager(gateway);
    // As the table window does: a click's first request fetches all its rows.
    gateway->setClickSymbols([] { return Symbols; });
    view.load(QUrl(QLatin1String(PageUrl)));
    QWebFrame *frame = view.page()->mainFrame();
    waitUntil([frame] {
        return frame->evaluateJavaScript(QStringLiteral("typeof cellInput == 'function' && getTable().rows.length > 10")).toBool();
    });
    for (int row = 1; row <= Symbols.size(); ++row) {
        frame->evaluateJavaScript(QStringLiteral("cellInput(%1, 0).value = '%2'")
                                      .arg(row)
                                      .arg(Symbols.at(row - 1)));
    }

    QList<double> cold;
    QList<double> warmed;
    for (int round = 0; round < Rounds; ++round) {
        for (bool warm : {false, true}) {
            QDir(QuoteCache::defaultDirectory()).removeRecursively();
            standIn.clear();
            QuoteService service;
            service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
            gateway->setService(&service);
            if (warm) {
                service.warmUp(Symbols);
                const QuoteCache cache;
                waitUntil([&cache] {
                    const QDateTime now = QDateTime::currentDateTimeUtc();
                    return std::all_of(Symbols.begin(), Symbols.end(), [&](const QString &symbol) {
                        return bool(cache.find(QStringLiteral("tiingo"), QuoteQuery(symbol), now));
                    });
                });
            }
            (warm ? warmed : cold) << getStockPrices(frame);
            gateway->setService(nullptr);
        }
    }

    QTextStream out(stdout);
    const double coldMs = median(cold);
    const double warmMs = median(warmed);
    out << "Get Stock Prices, 10 symbols, stand-in answering after " << AnswerDelayMs
        << " ms, median of " << Rounds << " rounds\n\n"
        << "| figure | cold | after warm-up | ratio | goal |\n"
        << "| --- | --- | --- | --- | --- |\n"
        << QStringLiteral("| time to fill ten rows | %1 ms | %2 ms | %3 | < 0.05 |\n")
               .arg(coldMs, 0, 'f', 0)
               .arg(warmMs, 0, 'f', 1)
               .arg(warmMs / coldMs, 0, 'f', 4);
    return 0;
}
