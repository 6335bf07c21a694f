// The level record of ten symbols, for every method of the methods page and
// all three periods, from the bars the cache holds, beside fetching those
// ten symbols' bars from the providers' stand-in on loopback (Tiingo, two
// years of daily bars each) in the same run. The fetch is timed from the
// first request to the last symbol's bars kept in the cache, each round with
// an empty cache and a fresh quote service; the record from reading the
// cache to the last figure, the figures given an open (the coming
// session's class for each method, and each level's shares of the sessions
// of that class) included. Goal: the record costs no more than half the
// fetch.

#include "board/pivotscript.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

const int Rounds = 7;
const QStringList Symbols = {"IBM", "MSFT", "AAPL", "KO", "PEP", "XOM", "CVX", "JPM", "GS", "WMT"};
const char Provider[] = "tiingo";
// After the close of Friday 13 March 2026, once it is published.
const QDateTime Now(QDate(2026, 3, 13), QTime(23, 0), Qt::UTC);

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds from asking for the ten symbols to all their answers.
double fetchAll()
{
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    QuoteService service;
    service.use(QLatin1String(Provider), QLatin1String(ProviderStandIn::GoodKey));
    service.setClock([] { return Now; });
    int pending = Symbols.size();
    QElapsedTimer timer;
    timer.start();
    for (const QString &symbol : Symbols) {
        service.fetch(QuoteQuery(symbol), [&pending](const QuoteAnswer &answer) {
            if (answer.failure != QuoteFailure::None)
                qFatal("no bars: %s", qPrintable(describe(answer.failure)));
            --pending;
        });
    }
    while (pending > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

// The figures given an open at the last close, as a page shows them: the
// open's class for the method, then each level's shares of that class;
// how many shares there were.
int givenFigures(const PivotScript &script, const QString &method, const LevelRecord &record,
                 const PriceBar &last)
{
    const LevelRecord::OpenClass opened = script.openClass(method, last, last.close);
    int figures = 0;
    for (const LevelRecord::Level &level : record.levels())
        figures += !record.givenReached(level.key, opened).isEmpty() + !record.givenHeld(level.key, opened).isEmpty();
    return figures;
}

// Milliseconds for every method's record over every period of the ten
// symbols, from the cache as the fetch left it, with the figures given an
// open.
double recordAll(const PivotScript &script, int *records, int *given)
{
    const QuoteCache cache;
    QElapsedTimer timer;
    timer.start();
    *records = 0;
    *given = 0;
    for (const QString &symbol : Symbols) {
        for (const QuoteQuery::Period period : QuoteQuery::Periods) {
            const QuoteQuery query(symbol, period, QuoteQuery::WithHistory);
            const std::optional<QuoteAnswer> cached = cache.find(QLatin1String(Provider), query, Now);
            if (!cached)
                qFatal("nothing cached for %s", qPrintable(symbol));
            for (const auto &record : script.records(cached->history, query)) {
                *records += record.second.sessions() > 0;
                *given += givenFigures(script, record.first, record.second, cached->history.last());
            }
        }
    }
    return timer.nsecsElapsed() / 1e6;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ProviderStandIn standIn;
    if (!standIn.listen())
        qFatal("the stand-in cannot listen");
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
    PivotScript script;
    script.methods();

    QList<double> fetched;
    QList<double> recorded;
    int records = 0;
    int given = 0;
    for (int round = 0; round < Rounds; ++round) {
        fetched << fetchAll();
        recorded << recordAll(script, &records, &given);
    }

    QTextStream out(stdout);
    const double fetchMs = median(fetched);
    const double recordMs = median(recorded);
    out << "Level record of " << Symbols.size() << " symbols, " << records
        << " records (every method, day, week and month) with " << given
        << " shares given an open, median of " << Rounds << " rounds\n\n"
        << "| figure | fetching the bars | the record from the cache | ratio | goal |\n"
        << "| --- | --- | --- | --- | --- |\n"
        << QStringLiteral("| time | %1 ms | %2 ms | %3 | <= 0.5 |\n")
               .arg(fetchMs, 0, 'f', 1)
               .arg(recordMs, 0, 'f', 1)
               .arg(recordMs / fetchMs, 0, 'f', 2);
    return 0;
}
