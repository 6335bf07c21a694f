// The level board's cost on the GUI thread: one live update of ten rows
// (the request, the answer taken in, the rows, their alerts and what changed
// on the board painted) beside the table page's "Calculate" for ten rows
// (the script and what changed on the page painted), in the same run. Both
// are measured in the GUI thread's own CPU time, so the quote fetcher's and
// the stand-in's threads do not count; nor does what the GUI thread does
// while the answer is on its way: the update's time is the request's and
// then, from the answer's arrival on the GUI thread, its taking in and
// painting. The board runs on a clock of its own, on Friday 13 March 2026
// from 10:00 New York, two minutes on at each refresh: always in the session
// and within its share of Tiingo's limit.

#include "board/levelboard.h"
#include "board/levelwatch.h"
#include "common/webconfig.h"
#include "core/config.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"
#include "tablepage.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkCookie>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

const int Runs = 25;
const QStringList Symbols = {"IBM", "MSFT", "AAPL", "KO", "PEP", "XOM", "CVX", "JPM", "GS", "WMT"};

double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// What run() reports of the GUI thread's time, each of Runs times after
// prepare().
QList<double> timed(const std::function<void()> &prepare, const std::function<double()> &run)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        times << run();
    }
    return times;
}

// The GUI thread's time for work().
double timeOf(const std::function<void()> &work)
{
    const double start = threadMicroseconds();
    work();
    return threadMicroseconds() - start;
}

// Notes the GUI thread's clock when the first queued call reaches the
// watched object: the fetcher's thread hands its answer to the quote service
// so.
class Arrival : public QObject
{
public:
    double at = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall && at < 0)
            at = threadMicroseconds();
        return QObject::eventFilter(watched, event);
    }
};

// The table as the table page stores it.
void storeTable()
{
    QVariantList cookies{QNetworkCookie("rowCount", QByteArray::number(Symbols.size())).toRawForm()};
    for (int row = 1; row <= Symbols.size(); ++row)
        cookies << QNetworkCookie("symbol_" + QByteArray::number(row), Symbols.at(row - 1).toLatin1()).toRawForm();
    Config::set(Config::TableCookies, cookies);
}

// What the event loop paints of what changed, as it would in the program.
void paint()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void waitFor(const std::function<bool()> &done)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Never touch the user's own store.
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    ProviderStandIn standIn;
    if (!standIn.listen())
        qFatal("the stand-in cannot listen");
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
    WebConfig::apply();
    storeTable();

    QDateTime now(QDate(2026, 3, 13), QTime(14, 0), Qt::UTC);
    QuoteService service;
    service.setClock([&now] { return now; });
    service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    LevelWatch watch(&service, [&now] { return now; });
    LevelBoard board(&watch);
    board.resize(1060, 520);
    board.show();
    LevelBoardModel *rows = watch.model();
    waitFor([rows] {
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->row(i).levels.isEmpty() || !rows->row(i).price.time.isValid())
                return false;
        }
        return rows->rowCount() == Symbols.size();
    });

    // Prices that move a cent each time, crossing no level.
    int step = 0;
    const QList<double> update = timed(
        [&] {
            now = now.addSecs(120);
            ++step;
            for (const QString &symbol : Symbols)
                standIn.setLivePrice(symbol, 172 + step * 0.01);
        },
        [&] {
            QEventLoop answered;
            const auto connection = QObject::connect(
                rows, &QAbstractItemModel::dataChanged, &answered, [&](const QModelIndex &first) {
                    if (first.row() == Symbols.size() - 1 && first.column() == LevelBoardModel::Ladder)
                        answered.quit();
                });
            Arrival arrival;
            const double asked = timeOf([&] { watch.refreshNow(); });
            service.installEventFilter(&arrival);
            answered.exec();
            QObject::disconnect(connection);
            paint();
            const double done = threadMicroseconds();
            service.removeEventFilter(&arrival);
            if (arrival.at < 0)
                qFatal("the live answer reached the GUI thread other than by a queued call");
            return asked + done - arrival.at;
        });
    board.hide();

    TablePage table;
    table.view.resize(800, 400);
    table.view.show();
    table.setRows(Symbols.size());
    const QList<double> calculate = timed([] {}, [&] {
        return timeOf([&] {
            table.eval(QStringLiteral("calculateTable()"));
            paint();
        });
    });

    const double boardUs = median(update);
    const double tableUs = median(calculate);
    QTextStream(stdout) << "Level board: the GUI thread's CPU time, median of " << Runs << " runs\n\n"
                        << "| figure | time | ratio to Calculate | goal |\n"
                        << "| --- | --- | --- | --- |\n"
                        << QStringLiteral("| table page's Calculate, ten rows, painted | %1 us | 1.00 | |\n")
                               .arg(tableUs, 0, 'f', 0)
                        << QStringLiteral("| board's live update, ten rows, painted | %1 us | %2 | <= 1 |\n")
                               .arg(boardUs, 0, 'f', 0)
                               .arg(boardUs / tableUs, 0, 'f', 2);
    return 0;
}
