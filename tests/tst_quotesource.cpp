#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "core/config.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quotefetcher.h"
#include "quotes/quoteservice.h"
#include "quotesource/quotesourcedialog.h"
#include "table/calctable.h"
#include "testsupport.h"
#include "webquotes/quotegateway.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <memory>
#include <utility>

using TestSupport::eval;
using TestSupport::topLevel;

Q_DECLARE_METATYPE(QuoteFailure)

namespace {

const char Invalid[] = "INVALID|INVALID|INVALID";
// The stand-in's bars of 2026-03-11 and 2026-03-12: high, low, close.
const char March11[] = "170.25|167.50|169.90";
const char March12[] = "172.75|170.50|172.10";

// A moment on the stand-in's last day, in New York.
QDateTime newYork(const QTime &time, int day = 12)
{
    return QDateTime(QDate(2026, 3, day), time, QTimeZone(QByteArrayLiteral("America/New_York")));
}

QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}

// The program's quote source against a stand-in for the providers: the
// pages' own requests, through the gateway, to the provider and back.
class TestQuoteSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void providers_data();
    void providers();
    void symbols_data();
    void symbols();
    void markets_data();
    void markets();
    void marketNotServed();
    void cache();
    void rateLimit();
    void rateLimitQueue();
    void retryAfter_data();
    void retryAfter();
    void quietBetweenRequests();
    void warmUp();
    void noSourceMessage();
    void unreachable();
    void oneBudgetPerClick();
    void provisionalMessage_data();
    void provisionalMessage();
    void missingKey_data();
    void missingKey();
    void givenTheOpen_data();
    void givenTheOpen();

private:
    QWebFrame *calcFrame() const;
    QWebFrame *tableFrame() const;
    QString fetchOnCalcPage(const QString &symbol);
    QString tableRow(int row) const;
    void choose(const QString &provider, const QString &key, const QDateTime &now);

    ProviderStandIn standIn;
    TallowickCalculator *window = nullptr;
    // A fresh one for every test, so that none inherits another's rate limits.
    std::unique_ptr<QuoteService> service;
    QWebView *calcView = nullptr;
    QWebView *tableView = nullptr;
};

void TestQuoteSource::initTestCase()
{
    QVERIFY(standIn.listen());
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
    WebConfig::apply();
    window = new TallowickCalculator;
    window->show();
    calcView = window->findChild<QWebView *>(QStringLiteral("webView"));
    tableView = topLevel<CalcTable>()->findChild<QWebView *>(QStringLiteral("webView"));
    QVERIFY(TestSupport::waitForLoad(calcView));
    QVERIFY(TestSupport::waitForLoad(tableView));
}

void TestQuoteSource::cleanupTestCase()
{
    delete window;
}

void TestQuoteSource::init()
{
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    standIn.clear();
    service = std::make_unique<QuoteService>();
    static_cast<QuoteGateway *>(calcView->page()->networkAccessManager())->setService(service.get());
    topLevel<CalcTable>()->setQuoteService(service.get());
}

QWebFrame *TestQuoteSource::calcFrame() const
{
    return TestSupport::frameNamed(calcView, QStringLiteral("iframeMain"));
}

QWebFrame *TestQuoteSource::tableFrame() const
{
    return tableView->page()->mainFrame();
}

void TestQuoteSource::choose(const QString &provider, const QString &key, const QDateTime &now)
{
    service->use(provider, key);
    service->setClock([now] { return now; });
}

// "Get Prices" for symbol: what the three price fields then hold.
QString TestQuoteSource::fetchOnCalcPage(const QString &symbol)
{
    return eval(calcFrame(), QStringLiteral("(function () {"
                                            "  var f = document.forms['inputData'].elements;"
                                            "  f['symbol'].value = %1; f['A'].value = '';"
                                            "  populateStockFields();"
                                            "  return [f['A'].value, f['B'].value, f['C'].value].join('|');"
                                            "})()").arg(jsString(symbol)))
        .toString();
}

QString TestQuoteSource::tableRow(int row) const
{
    return eval(tableFrame(), QStringLiteral("[1, 2, 3].map(function (c) { return cellInput(%1, c).value; }).join('|')")
                                  .arg(row))
        .toString();
}

void TestQuoteSource::providers_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QTime>("newYorkTime");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QuoteFailure>("failure");

    const QTime beforeClose(15, 59, 59);
    const QTime atClose(16, 0);
    const QString good = QLatin1String(ProviderStandIn::GoodKey);
    for (const QString &provider : QuoteProvider::ids()) {
        const auto row = [&provider](const char *name) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(provider), name) << provider;
        };
        row("today's bar before the close") << good << "IBM" << beforeClose << March11 << QuoteFailure::None;
        row("today's bar from the close on") << good << "IBM" << atClose << March12 << QuoteFailure::None;
        row("class share") << good << "BRK A" << atClose << March12 << QuoteFailure::None;
        row("unknown symbol") << good << "NOSUCH" << atClose << Invalid << QuoteFailure::UnknownSymbol;
        row("key refused") << "bad-key" << "IBM" << atClose << Invalid << QuoteFailure::KeyRefused;
        row("no key") << "" << "IBM" << atClose << Invalid << QuoteFailure::NoKey;
        row("limit reached") << good << "LIMIT" << atClose << Invalid << QuoteFailure::LimitReached;
        row("malformed JSON") << good << "MALFORMED" << atClose << Invalid << QuoteFailure::BadAnswer;
        row("HTTP 500") << good << "ERR500" << atClose << Invalid << QuoteFailure::BadAnswer;
        row("time-out") << good << "STALL" << atClose << Invalid << QuoteFailure::TimedOut;
        row("answer over the size limit") << good << "HUGE" << atClose << Invalid << QuoteFailure::BadAnswer;
    }
}

void TestQuoteSource::providers()
{
    QFETCH(QString, provider);
    QFETCH(QString, key);
    QFETCH(QString, symbol);
    QFETCH(QTime, newYorkTime);
    QFETCH(QString, prices);
    QFETCH(QuoteFailure, failure);

    choose(provider, key, newYork(newYorkTime));
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);
    QElapsedTimer elapsed;
    elapsed.start();
    QCOMPARE(fetchOnCalcPage(symbol), prices);
    // The page's wait ends with the gateway's limit, not the engine's 30 s.
    QVERIFY2(elapsed.elapsed() < 15000, qPrintable(QString::number(elapsed.elapsed())));

    QCoreApplication::processEvents();
    if (failure == QuoteFailure::None) {
        QCOMPARE(failed.count(), 0);
        return;
    }
    QCOMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(describe(failure)), qPrintable(message));
    QVERIFY2(message.contains(QuoteProvider::create(provider)->name()), qPrintable(message));
}

// Each market's session, precision and unit on the calculator and the
// table, told by the answer, at 16:00 New York on Friday 13 March 2026
// (the stand-in's sessions end on the 12th): the pivot to the market's
// decimals, London's pence said beside the session, and the currency day's
// cut in the session's tooltip.
void TestQuoteSource::markets_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("tip");

    QTest::newRow("US stock, as before") << "IBM" << "Prices of 2026-03-12" << 3 << "";
    QTest::newRow("London, in pence") << "vod.l" << "Prices of 2026-03-12, in pence (GBp)" << 2 << "";
    QTest::newRow("Tokyo") << "7203.T" << "Prices of 2026-03-12" << 1 << "";
    QTest::newRow("currency pair, typed together") << "eurusd" << "Prices of 2026-03-12" << 5
                                                   << "from 17:00 to 17:00 New York time";
    QTest::newRow("yen pair") << "USD/JPY" << "Prices of 2026-03-12" << 3 << "from 17:00 to 17:00 New York time";
    QTest::newRow("crypto pair") << "btc/usd" << "Prices of 2026-03-12" << 2 << "UTC days";
}

void TestQuoteSource::markets()
{
    QFETCH(QString, symbol);
    QFETCH(QString, session);
    QFETCH(int, decimals);
    QFETCH(QString, tip);

    choose(QStringLiteral("twelvedata"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(16, 0), 13));
    const QRegularExpression places(decimals ? QStringLiteral("^\\d+\\.\\d{%1}$").arg(decimals) : QStringLiteral("^\\d+$"));
    QVERIFY(!fetchOnCalcPage(symbol).startsWith(QLatin1String("INVALID")));
    eval(calcFrame(), QStringLiteral("calculate()"));
    const QString pivot = eval(calcFrame(), QStringLiteral("document.forms['inputData'].elements['D'].value")).toString();
    QVERIFY2(places.match(pivot).hasMatch(), qPrintable(pivot));
    QCOMPARE(eval(calcFrame(), QStringLiteral("document.getElementById('priceSession').textContent")).toString(),
             session);
    const QString title = eval(calcFrame(), QStringLiteral("document.getElementById('priceSession').title")).toString();
    QVERIFY2(tip.isEmpty() ? title.isEmpty() : title.contains(tip), qPrintable(title));

    eval(tableFrame(), QStringLiteral("cellInput(1, 0).value = %1; populateRow(1); calculateTable()").arg(jsString(symbol)));
    const QString tablePivot = eval(tableFrame(), QStringLiteral("cellInput(1, 4).value")).toString();
    QCOMPARE(tablePivot, pivot);
    const QString rowNote = eval(tableFrame(), QStringLiteral("getTable().rows[1].cells[0].lastChild.textContent")).toString();
    QCOMPARE(rowNote.contains(QLatin1String("pence")), session.contains(QLatin1String("pence")));
    eval(tableFrame(), QStringLiteral("clearTable()"));
}

// Where the chosen source has no prices of a market, the page says INVALID
// and the message names the sources that have them; nothing is asked.
void TestQuoteSource::marketNotServed()
{
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(16, 0), 13));
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);
    QCOMPARE(fetchOnCalcPage(QStringLiteral("VOD.L")), QLatin1String(Invalid));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("Tiingo has no London prices; Twelve Data and Alpha Vantage do (VOD.L)"));
    QCOMPARE(standIn.requests(), QStringList());
}

// What reaches the provider as its ticker; nothing for no symbol.
void TestQuoteSource::symbols_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("sent");

    QTest::newRow("plain") << "IBM" << "IBM";
    QTest::newRow("class share with a blank") << "BRK A" << "BRK-A";
    QTest::newRow("class share with a dot") << "BRK.A" << "BRK-A";
    QTest::newRow("ampersand") << "R&D" << "R&D";
    QTest::newRow("plus") << "A+B" << "A+B";
    QTest::newRow("quote sign") << "A\"B" << "A\"B";
    QTest::newRow("slash") << "AB/CD" << "AB/CD";
    QTest::newRow("dots only") << ".." << QString();
    QTest::newRow("empty") << "" << QString();
}

void TestQuoteSource::symbols()
{
    QFETCH(QString, symbol);
    QFETCH(QString, sent);

    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(17, 0)));
    for (QWebFrame *frame : {calcFrame(), tableFrame()}) {
        standIn.clear();
        QDir(QuoteCache::defaultDirectory()).removeRecursively();
        eval(frame, QStringLiteral("requestQuote(%1)").arg(jsString(symbol)));
        const QStringList requests = standIn.requests();
        if (sent.isNull()) {
            QCOMPARE(requests.size(), 0);
            continue;
        }
        QCOMPARE(requests.size(), 1);
        // One path segment, whatever the symbol holds.
        const QString path = requests.first().section(QLatin1Char('?'), 0, 0);
        QVERIFY2(path.startsWith(QLatin1String("/tiingo/daily/")) && path.endsWith(QLatin1String("/prices")),
                 qPrintable(path));
        const QString segment = path.mid(14).chopped(7);
        QVERIFY2(!segment.contains(QLatin1Char('/')) && segment != QLatin1String(".."), qPrintable(path));
        QCOMPARE(QUrl::fromPercentEncoding(segment.toLatin1()), sent);
    }
}

// One request per symbol and session, kept across a restart.
void TestQuoteSource::cache()
{
    const QString good = QLatin1String(ProviderStandIn::GoodKey);
    // After Tiingo's publication at 17:30: the bar is final.
    const QDateTime evening = newYork(QTime(18, 0));
    const QuoteQuery ibm(QStringLiteral("IBM"));
    {
        QuoteService first;
        first.use(QStringLiteral("tiingo"), good);
        first.setClock([evening] { return evening; });
        QCOMPARE(first.answer(ibm).bars.value(0).close, QStringLiteral("172.10"));
        QCOMPARE(first.answer(ibm).bars.value(0).close, QStringLiteral("172.10"));
        QCOMPARE(standIn.requests().size(), 1);
    }
    QuoteService restarted;
    restarted.use(QStringLiteral("tiingo"), good);
    restarted.setClock([evening] { return evening.addSecs(3 * 3600); });
    QCOMPARE(restarted.answer(ibm).bars.value(0).close, QStringLiteral("172.10"));
    QCOMPARE(standIn.requests().size(), 1);

    // The next session has closed, but the provider has not published its
    // bar yet: the older bar serves for a quarter of an hour, then it is
    // asked again, and once more after the publication at 17:30.
    const QDateTime nextEvening = newYork(QTime(17, 0), 13);
    for (const auto &[minutesLater, requests] : {std::pair{0, 2}, {14, 2}, {16, 3}, {29, 3}, {31, 4}}) {
        const QDateTime now = nextEvening.addSecs(minutesLater * 60);
        restarted.setClock([now] { return now; });
        QCOMPARE(restarted.answer(ibm).bars.value(0).close, QStringLiteral("172.10"));
        QCOMPARE(standIn.requests().size(), requests);
    }
}

// Eleven requests against a provider allowing ten in a window: none refused,
// and no window ever holds more than ten of them.
void TestQuoteSource::rateLimit()
{
    const RateLimit limit{10, 2000};
    standIn.setRateLimit(limit.requests, limit.windowMs);
    QThread thread;
    QuoteFetcher fetcher;
    fetcher.moveToThread(&thread);
    thread.start();

    QAtomicInt answered;
    QAtomicInt refused;
    for (int i = 0; i < 11; ++i) {
        const QuoteJob job{QuoteProvider::create(QStringLiteral("twelvedata")),
                           QLatin1String(ProviderStandIn::GoodKey),
                           QUrl(standIn.address()), QuoteQuery(QStringLiteral("S") + QChar('A' + i)),
                           QDate(2026, 3, 12), limit};
        QMetaObject::invokeMethod(&fetcher, [&fetcher, job, &answered, &refused] {
            fetcher.fetch(job, [&answered, &refused](const QuoteAnswer &answer) {
                (answer.failure == QuoteFailure::None ? answered : refused).ref();
            });
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered.loadAcquire() + refused.loadAcquire(), 11, 20000);
    thread.quit();
    thread.wait();
    standIn.setRateLimit(0, 0);

    QCOMPARE(refused.loadAcquire(), 0);
    const QList<qint64> arrivals = standIn.arrivals();
    QCOMPARE(arrivals.size(), 11);
    QVERIFY2(arrivals.at(10) - arrivals.at(0) >= limit.windowMs,
             qPrintable(QString::number(arrivals.at(10) - arrivals.at(0))));
}

// Warm-ups queued behind the rate limit: a page's request goes before them,
// and fails at once when the limit would hold it past its deadline, while
// the warm-up of the same symbol keeps its place and is sent in its turn.
void TestQuoteSource::rateLimitQueue()
{
    const RateLimit limit{1, 1000};
    QThread thread;
    QuoteFetcher fetcher;
    fetcher.moveToThread(&thread);
    thread.start();

    QMap<QString, QuoteFailure> answers;
    QMutex mutex;
    const auto ask = [&](const char *symbol, int waitMs) {
        QuoteJob job{QuoteProvider::create(QStringLiteral("twelvedata")),
                     QLatin1String(ProviderStandIn::GoodKey), QUrl(standIn.address()),
                     QuoteQuery(QLatin1String(symbol)), QDate(2026, 3, 12), limit};
        if (waitMs >= 0)
            job.deadline = QDeadlineTimer(waitMs);
        const QString name = QLatin1String(symbol) + (waitMs >= 0 ? " page" : " warm-up");
        QMetaObject::invokeMethod(&fetcher, [&fetcher, job, name, &answers, &mutex] {
            fetcher.fetch(job, [name, &answers, &mutex](const QuoteAnswer &answer) {
                QMutexLocker lock(&mutex);
                answers.insert(name, answer.failure);
            });
        });
    };
    ask("SA", -1);
    ask("SB", -1);
    ask("SC", -1);
    // Its turn comes before the warm-ups' and within its time.
    ask("SD", 1500);
    // Its turn would come after SD's, too late: only this request fails.
    ask("SC", 1500);
    const auto answered = [&answers, &mutex] {
        QMutexLocker lock(&mutex);
        return answers;
    };
    QTRY_COMPARE_WITH_TIMEOUT(answered().size(), 5, 10000);
    thread.quit();
    thread.wait();

    const QMap<QString, QuoteFailure> expected{
        {"SA warm-up", QuoteFailure::None}, {"SB warm-up", QuoteFailure::None},
        {"SC warm-up", QuoteFailure::None}, {"SD page", QuoteFailure::None},
        {"SC page", QuoteFailure::LimitReached}};
    QCOMPARE(answered(), expected);
    QStringList sent;
    for (const QString &target : standIn.requests())
        sent << QUrlQuery(QUrl(target)).queryItemValue(QStringLiteral("symbol"));
    QCOMPARE(sent, QStringList({"SA", "SD", "SC", "SB"}));
}

void TestQuoteSource::retryAfter_data()
{
    QTest::addColumn<bool>("asDate");
    QTest::newRow("in seconds") << false;
    QTest::newRow("as an HTTP date") << true;
}

// "Too many requests" with Retry-After: nothing more reaches the provider
// before that time, and the live prices asked for meanwhile (the board's
// refreshes) go then as one request, not a burst.
void TestQuoteSource::retryAfter()
{
    QFETCH(bool, asDate);
    QThread thread;
    QuoteFetcher fetcher;
    fetcher.moveToThread(&thread);
    thread.start();
    const std::shared_ptr<const QuoteProvider> tiingo = QuoteProvider::create(QStringLiteral("tiingo"));
    const QString key = QLatin1String(ProviderStandIn::GoodKey);
    const LiveJob live{tiingo, key, QUrl(standIn.address()), {QStringLiteral("IBM")}, tiingo->rateLimit()};
    QList<QuoteFailure> answers;
    QMutex mutex;
    const auto answered = [&answers, &mutex](QuoteFailure failure) {
        QMutexLocker lock(&mutex);
        answers.append(failure);
    };
    const auto askLive = [&] {
        QMetaObject::invokeMethod(&fetcher, [&fetcher, live, answered] {
            fetcher.fetchLive(live, [answered](const LiveAnswer &answer) { answered(answer.failure); });
        });
    };
    const auto count = [&answers, &mutex] {
        QMutexLocker lock(&mutex);
        return answers.size();
    };

    standIn.refuse(2, asDate);
    askLive();
    QTRY_COMPARE(count(), 1);
    QCOMPARE(answers.first(), QuoteFailure::LimitReached);
    for (int i = 0; i < 3; ++i)
        askLive();
    const QuoteJob bars{tiingo, key, QUrl(standIn.address()), QuoteQuery(QStringLiteral("MSFT")),
                        QDate(2026, 3, 13), tiingo->rateLimit()};
    QMetaObject::invokeMethod(&fetcher, [&fetcher, bars, answered] {
        fetcher.fetch(bars, [answered](const QuoteAnswer &answer) { answered(answer.failure); });
    });
    QTRY_COMPARE_WITH_TIMEOUT(count(), 5, 10000);
    thread.quit();
    thread.wait();

    // Asked after the limit had lifted, so none of them was refused.
    QCOMPARE(answers.mid(1), QVector<QuoteFailure>(4, QuoteFailure::None).toList());
    QStringList sent = standIn.requests();
    sent.replaceInStrings(QRegularExpression(QStringLiteral("\\?.*")), QString());
    std::sort(sent.begin(), sent.end());
    QCOMPARE(sent, QStringList({"/iex/", "/iex/", "/tiingo/daily/MSFT/prices"}));
}

// Once requests have gone out, nothing in the network stack wakes by itself:
// Qt's bearer management would poll the network interfaces every ten
// seconds, a wake-up a program that sits in the tray all night must not
// have.
void TestQuoteSource::quietBetweenRequests()
{
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(12, 0), 13));
    bool answered = false;
    service->fetch(QuoteQuery(QStringLiteral("IBM")), [&answered](const QuoteAnswer &) { answered = true; });
    QTRY_VERIFY(answered);

    const auto wakeUps = [] {
        qint64 switches = 0;
        const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile status(QStringLiteral("/proc/self/task/%1/status").arg(thread));
            QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(thread));
            if (!status.open(QIODevice::ReadOnly) || !name.open(QIODevice::ReadOnly)
                || !name.readAll().startsWith("Qt bearer"))
                continue;
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.contains("ctxt_switches:"))
                    switches += line.split(':').value(1).trimmed().toLongLong();
            }
        }
        return switches;
    };
    const qint64 before = wakeUps();
    QTest::qWait(11000);
    QCOMPARE(wakeUps(), before);
}

// Showing the table fetches its symbols, so "Get Stock Prices" asks nothing.
void TestQuoteSource::warmUp()
{
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(17, 0)));
    CalcTable *table = topLevel<CalcTable>();
    table->hide();
    eval(tableFrame(), QStringLiteral("var rows = getTable().rows.length;"
                                      "for (var r = 1; r < rows; r++) cellInput(r, 0).value = '';"
                                      "cellInput(1, 0).value = 'IBM'; cellInput(2, 0).value = 'MSFT';"
                                      "cellInput(4, 0).value = 'BRK A';"));
    table->show();
    QTRY_COMPARE(standIn.requests().size(), 3);
    // The answers may still be on their way: a page request for the same
    // symbol then waits for that answer instead of asking again.
    eval(tableFrame(), QStringLiteral("populateStockFields()"));
    QCOMPARE(standIn.requests().size(), 3);
    QCOMPARE(tableRow(1), QLatin1String(March12));
    QCOMPARE(tableRow(2), QLatin1String(March12));
    QCOMPARE(tableRow(4), QLatin1String(March12));
    table->hide();
}

// Without a source, a quote service that cannot be reached points the user
// to the dialog; the request itself goes out as it always did.
void TestQuoteSource::noSourceMessage()
{
    choose(QLatin1String(Config::NoProvider), QString(), newYork(QTime(17, 0)));
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);
    QCOMPARE(fetchOnCalcPage(QStringLiteral("IBM")), QLatin1String(Invalid));
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().contains(QStringLiteral("Quote Source")));
    QCOMPARE(standIn.requests().size(), 0);
}

// The provider's address answers nothing at all.
void TestQuoteSource::unreachable()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();
    qputenv("TALLOWICK_QUOTES_URL", address);
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(17, 0)));
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);
    const QString prices = fetchOnCalcPage(QStringLiteral("IBM"));
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
    QCOMPARE(prices, QLatin1String(Invalid));
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.first().first().toString().contains(describe(QuoteFailure::NoNetwork)));
}

// A provider that takes every connection and never answers: "Get Stock
// Prices" with ten symbols gives the window back within one click's budget,
// not ten request limits, and every row fails for that reason.
void TestQuoteSource::oneBudgetPerClick()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    qputenv("TALLOWICK_QUOTES_URL", "http://127.0.0.1:" + QByteArray::number(silent.serverPort()));
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(17, 0)));
    topLevel<CalcTable>()->hide();
    QStringList symbols;
    for (int row = 1; row <= 10; ++row) {
        symbols << QStringLiteral("S%1").arg(QChar('A' + row - 1));
        eval(tableFrame(), QStringLiteral("cellInput(%1, 0).value = '%2'").arg(row).arg(symbols.last()));
    }
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);

    QElapsedTimer elapsed;
    elapsed.start();
    eval(tableFrame(), QStringLiteral("populateStockFields()"));
    const qint64 clickMs = elapsed.elapsed();
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());

    for (int row = 1; row <= 10; ++row)
        QCOMPARE(tableRow(row), QLatin1String(Invalid));
    QVERIFY2(clickMs < 2 * QuoteService::ClickBudgetMs, qPrintable(QString::number(clickMs)));
    QTRY_COMPARE(failed.count(), 1);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(describe(QuoteFailure::TimedOut)), qPrintable(message));
    for (const QString &symbol : qAsConst(symbols))
        QVERIFY2(message.contains(symbol), qPrintable(message));
}

void TestQuoteSource::provisionalMessage_data()
{
    QTest::addColumn<bool>("failureToo");

    QTest::newRow("alone") << false;
    QTest::newRow("with a failure") << true;
}

// A click that shows a session other than the final one of the last says
// so once, naming the session and its symbols; with a failure in the same
// click, in the failure's message.
void TestQuoteSource::provisionalMessage()
{
    QFETCH(bool, failureToo);

    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), newYork(QTime(17, 0)));
    QSignalSpy failed(service.get(), &QuoteService::fetchFailed);
    QSignalSpy provisional(service.get(), &QuoteService::provisionalShown);
    QuoteAnswer older = QuoteAnswer::of({QDate(2026, 3, 11), "168.00", "170.25", "167.50", "169.90"});
    older.provisional = true;
    for (const char *symbol : {"IBM", "MSFT", "IBM"})
        service->report(older, QLatin1String(symbol));
    service->report(QuoteAnswer::of({QDate(2026, 3, 12), "171.00", "172.75", "170.50", "172.10"}),
                    QStringLiteral("KO"));
    if (failureToo)
        service->report(QuoteAnswer::failed(QuoteFailure::UnknownSymbol), QStringLiteral("NOSUCH"));

    QTRY_COMPARE(failed.count() + provisional.count(), 1);
    QCOMPARE(failed.count(), failureToo ? 1 : 0);
    const QStringList lines = (failureToo ? failed : provisional).first().first().toString().split('\n');
    const QString told = lines.last();
    QVERIFY2(told.startsWith(QLatin1String("Tiingo: prices of 2026-03-11 shown"))
                 && told.endsWith(QLatin1String("(IBM, MSFT)")),
             qPrintable(told));
    QCOMPARE(lines.size(), failureToo ? 2 : 1);
}

// "OK" with a provider chosen and no key keeps the dialog open, stores
// nothing, and says so beside the link to a free key, with the keyboard in
// the key's box.
void TestQuoteSource::missingKey_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("Tiingo, no key") << "tiingo" << "" << false;
    QTest::newRow("Twelve Data, blanks only") << "twelvedata" << "   " << false;
    QTest::newRow("no provider, no key") << Config::NoProvider << "" << true;
    QTest::newRow("Alpha Vantage with a key") << "alphavantage" << "a-key" << true;
}

void TestQuoteSource::missingKey()
{
    QFETCH(QString, provider);
    QFETCH(QString, key);
    QFETCH(bool, accepted);

    const QVariant stored = Config::get(Config::QuoteProvider);
    TestSupport::menuEntry(window, QStringLiteral("Quote Source"))->trigger();
    auto dialog = window->findChild<QuoteSourceDialog *>();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto providers = dialog->findChild<QComboBox *>(QStringLiteral("providerBox"));
    providers->setCurrentIndex(providers->findData(provider));
    auto keyEdit = dialog->findChild<QLineEdit *>(QStringLiteral("keyEdit"));
    keyEdit->clear();
    QTest::keyClicks(keyEdit, key);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);

    if (accepted) {
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Config::get(Config::QuoteProvider).toString(), provider);
        return;
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(Config::get(Config::QuoteProvider), stored);
    auto link = dialog->findChild<QLabel *>(QStringLiteral("keyLinkLabel"));
    QVERIFY(link->isVisible());
    QVERIFY2(link->text().contains(QLatin1String("key is missing")), qPrintable(link->text()));
    const QString keyPage = QuoteProvider::create(provider)->keyPage().toString(QUrl::FullyEncoded);
    QVERIFY2(link->text().contains(QStringLiteral("href=\"%1\"").arg(keyPage)), qPrintable(link->text()));
    QCOMPARE(dialog->focusWidget(), keyEdit);
    dialog->reject();
}

void TestQuoteSource::givenTheOpen_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDateTime>("now");
    // The record's open and Tallowick's class of it, "|" where none is given.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("requests");

    // Pivots: the 12th's 171.783 (high 172.75); the week ending the 6th's
    // 140.91 (high 145.79); February's 144.57 (low 137.88). The session
    // opens at 172.40 in the stand-in's live prices; Monday the 9th opened
    // at 141.08, Monday the 2nd at 141.43.
    const QDateTime friday(QDate(2026, 3, 13), QTime(10, 0), QTimeZone(QByteArrayLiteral("America/New_York")));
    const QDateTime monday(QDate(2026, 3, 9), QTime(10, 0), QTimeZone(QByteArrayLiteral("America/New_York")));
    const QDateTime monthStart(QDate(2026, 3, 2), QTime(9, 29), QTimeZone(QByteArrayLiteral("America/New_York")));
    QTest::newRow("day, before the open: nothing given") << "d" << friday.addSecs(-31 * 60) << "|" << 1;
    QTest::newRow("day, after the open: today's, one request more") << "d" << friday << "172.40|upper" << 2;
    QTest::newRow("week, on its first session: today's, one request more")
        << "w" << monday << "172.40|above-high" << 2;
    QTest::newRow("week, on a later session: its first session's, from the bars")
        << "w" << friday << "141.08|upper" << 1;
    QTest::newRow("month, before its first session: nothing given") << "m" << monthStart << "|" << 1;
    QTest::newRow("month, on a later session: its first session's, from the bars")
        << "m" << friday << "141.43|lower" << 1;
}

// The methods page's request with the record gets the record given the open
// of the session, week or month its levels are for, once that has opened,
// with at most one request more than the bars'.
void TestQuoteSource::givenTheOpen()
{
    QFETCH(QString, period);
    QFETCH(QDateTime, now);
    QFETCH(QString, opened);
    QFETCH(int, requests);

    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey), now);
    const QString given = eval(calcFrame(), QStringLiteral(
        "(function () {"
        "  var record = requestQuote('IBM', '%1', true).getElementsByTagName('record')[0];"
        "  var methods = record.getElementsByTagName('method');"
        "  for (var i = 0; i < methods.length; ++i) {"
        "    if (methods[i].getAttribute('key') == 'tallowick')"
        "      return (record.getAttribute('open') || '') + '|' + (methods[i].getAttribute('opened') || '');"
        "  }"
        "})()").arg(period)).toString();
    QCOMPARE(given, opened);
    QCOMPARE(standIn.requests().size(), requests);
}

QTEST_MAIN(TestQuoteSource)
#include "tst_quotesource.moc"

