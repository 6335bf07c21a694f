#include "board/levelwatch.h"
#include "core/config.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"

#include <QDir>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

QDateTime newYork(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0), QTimeZone(QByteArrayLiteral("America/New_York")));
}

// The table as its page stores it.
void storeTable(const QStringList &symbols)
{
    QVariantList cookies{QNetworkCookie("rowCount", QByteArray::number(symbols.size())).toRawForm()};
    for (int row = 1; row <= symbols.size(); ++row)
        cookies << QNetworkCookie("symbol_" + QByteArray::number(row), symbols.at(row - 1).toLatin1()).toRawForm();
    Config::set(Config::TableCookies, cookies);
}

}

// Nothing keeps prices from the board silently: each reason is in its
// status line, while the rows keep what they have. Against the providers'
// stand-in, on the board's own clock.
class TestLevelWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void status_data();
    void status();
    void levelsOnceAnsweredAgain();
    void openFromLivePrices_data();
    void openFromLivePrices();
    void anotherMethod();
    void laptopSleeps();

private:
    ProviderStandIn standIn;
};

void TestLevelWatch::initTestCase()
{
    QVERIFY(standIn.listen());
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
}

void TestLevelWatch::init()
{
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    // The method and period a test chose are remembered; each starts on the
    // defaults.
    Config::set(Config::BoardMethod, QStringLiteral("tallowick"));
    Config::set(Config::BoardPeriod, LevelWatch::periodKey(QuoteQuery::Daily));
    standIn.clear();
}

void TestLevelWatch::status_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("symbols");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("levels");
    // asked: a request for live prices went out; priced: its prices reached the rows.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("priced");
    // The sessions of the levels' record: what the provider's one request holds.
    QTest::addColumn<int>("recorded");

    const QString good = QLatin1String(ProviderStandIn::GoodKey);
    const QDate friday(2026, 3, 13);
    const QDateTime session = newYork(friday, 10);
    const QStringList ibm{"IBM"};

    QTest::newRow("live prices") << "tiingo" << good << ibm << session << "Prices of" << true << true << true
                                << 250;
    QTest::newRow("Twelve Data's live prices") << "twelvedata" << good << ibm << session << "Prices of"
                                               << true << true << true << 250;
    QTest::newRow("no quote source") << "none" << "" << ibm << session
                                     << "No quote source: choose one under Tools, Quote Source…" << false
                                     << false << false << 0;
    QTest::newRow("Alpha Vantage: the levels only")
        << "alphavantage" << good << ibm << session << "Live prices need Tiingo or Twelve Data" << true
        << false << false << 99;
    QTest::newRow("key refused") << "tiingo" << "bad-key" << ibm << session
                                 << "Tiingo: the API key was refused" << false << true << false << 0;
    QTest::newRow("limit reached") << "twelvedata" << good << QStringList{"LIMIT"} << session
                                   << "Twelve Data: the request limit is reached" << false << true << false << 0;
    QTest::newRow("a symbol without a live price")
        << "tiingo" << good << QStringList{"IBM", "NOSUCH"} << session << "No live price for NOSUCH" << true
        << true << true << 250;
    QTest::newRow("market closed: nothing asked by the clock")
        << "tiingo" << good << ibm << newYork(friday.addDays(1), 12) << "Market closed: the session opens"
        << true << false << false << 250;
    QTest::newRow("no symbols") << "tiingo" << good << QStringList() << session
                                << "The table has no symbols" << false << false << false << 0;
}

void TestLevelWatch::status()
{
    QFETCH(QString, provider);
    QFETCH(QString, key);
    QFETCH(QStringList, symbols);
    QFETCH(QDateTime, now);
    QFETCH(QString, said);
    QFETCH(bool, levels);
    QFETCH(bool, asked);
    QFETCH(bool, priced);
    QFETCH(int, recorded);

    storeTable(symbols);
    QuoteService service;
    service.setClock([now] { return now; });
    service.use(provider, key);
    LevelWatch watch(&service, [now] { return now; });
    watch.setShown(true);
    QTRY_VERIFY2(watch.status().contains(said), qPrintable(watch.status()));
    LevelBoardModel *rows = watch.model();
    QCOMPARE(rows->rowCount(), symbols.size());
    if (levels)
        QTRY_VERIFY(!rows->row(0).levels.isEmpty());
    if (rows->rowCount() > 0)
        QCOMPARE(rows->row(0).record.sessions(), recorded);
    if (priced)
        QTRY_VERIFY(rows->row(0).price.time.isValid());
    const QStringList requests = standIn.requests();
    const bool live = std::any_of(requests.cbegin(), requests.cend(), [](const QString &target) {
        return target.startsWith(QLatin1String("/iex/")) || target.startsWith(QLatin1String("/quote?"));
    });
    QCOMPARE(live, asked);
    for (int i = 0; !priced && i < rows->rowCount(); ++i)
        QVERIFY(!rows->row(i).price.time.isValid());
}

// The refresh by the clock, as when the watch's timer runs out.
void runOut(LevelWatch &watch)
{
    QTimer *timer = watch.findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QMetaObject::invokeMethod(timer, "timeout");
}

int requestsFor(const QStringList &requests, const QString &start)
{
    return int(std::count_if(requests.cbegin(), requests.cend(),
                             [&start](const QString &target) { return target.startsWith(start); }));
}

void TestLevelWatch::openFromLivePrices_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("open");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("pivot");

    // The 12th: high 172.75, low 170.50, close 172.10; the session opened
    // at 172.40, between the pivot and that high.
    const QDate friday(2026, 3, 13);
    QTest::newRow("Tallowick's levels from the close")
        << "tallowick" << QuoteQuery::Daily << friday << "172.40" << int(LevelRecord::Upper) << "171.783";
    QTest::newRow("Woodie's from the open: (172.75 + 170.50 + 2 x 172.40) / 4")
        << "woodie-open" << QuoteQuery::Daily << friday << "172.40" << int(LevelRecord::Upper) << "172.013";
    // The week ending the 6th: high 145.79, low 136.13, pivot 140.91. On
    // Monday the 9th the week opens with the session, far over that high;
    // on Friday its open is still Monday's, 141.08, from Monday's bar.
    QTest::newRow("week, on its first session: today's open")
        << "woodie-open" << QuoteQuery::Weekly << QDate(2026, 3, 9) << "172.40" << int(LevelRecord::AboveHigh)
        << "156.680";
    QTest::newRow("week, on a later session: its first session's open")
        << "tallowick" << QuoteQuery::Weekly << friday << "141.08" << int(LevelRecord::Upper) << "140.910";
    // February: high 153.29, low 137.88; March opened on the 2nd at 141.43,
    // under Woodie's pivot from it: (153.29 + 137.88 + 2 x 141.43) / 4.
    QTest::newRow("month, on a later session: its first session's open")
        << "woodie-open" << QuoteQuery::Monthly << friday << "141.43" << int(LevelRecord::Lower) << "143.50";
}

// The session's open comes with the live prices the board asks for anyway,
// and a week's or month's first session's with the bars it asks for anyway:
// the row's class of it, and Woodie's levels from it, with no request more.
void TestLevelWatch::openFromLivePrices()
{
    QFETCH(QString, method);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDate, day);
    QFETCH(QString, open);
    QFETCH(int, opened);
    QFETCH(QString, pivot);

    storeTable({QStringLiteral("IBM")});
    const QDateTime now = newYork(day, 10);
    QuoteService service;
    service.setClock([now] { return now; });
    service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    LevelWatch watch(&service, [now] { return now; });
    watch.setMethod(method);
    watch.setPeriod(period);
    watch.setShown(true);
    LevelBoardModel *rows = watch.model();
    QTRY_COMPARE(int(rows->row(0).opened), opened);
    QCOMPARE(rows->row(0).sessionOpen, open);
    QTRY_VERIFY(!rows->row(0).levels.isEmpty());
    QStringList levels;
    for (const PivotLevel &level : rows->row(0).levels)
        levels << level.key + QLatin1Char('=') + level.text;
    QVERIFY2(levels.filter(QStringLiteral("P=") + pivot).size() == 1, qPrintable(levels.join(QLatin1Char(' '))));
    const QStringList requests = standIn.requests();
    QCOMPARE(requestsFor(requests, QStringLiteral("/tiingo/daily/IBM/")) + requestsFor(requests, QStringLiteral("/iex/")),
             requests.size());
}

// Another method's levels and record come from the bars the quote service
// keeps, not from a request: the rows hold no bars of their own.
void TestLevelWatch::anotherMethod()
{
    storeTable({QStringLiteral("IBM")});
    const QDateTime now = newYork(QDate(2026, 3, 13), 10);
    QuoteService service;
    service.setClock([now] { return now; });
    service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    LevelWatch watch(&service, [now] { return now; });
    watch.setMethod(QStringLiteral("tallowick"));
    watch.setShown(true);
    LevelBoardModel *rows = watch.model();
    QTRY_VERIFY(!rows->row(0).levels.isEmpty());
    const int asked = standIn.requests().size();

    // The 12th: high 172.75, low 170.50, close 172.10.
    watch.setMethod(QStringLiteral("classic"));
    QStringList levels;
    for (const PivotLevel &level : rows->row(0).levels)
        levels << level.key + QLatin1Char('=') + level.text;
    QVERIFY2(levels.contains(QStringLiteral("R4=178.533")), qPrintable(levels.join(QLatin1Char(' '))));
    QVERIFY(rows->row(0).record.sessions() > 0);
    QCOMPARE(rows->row(0).record.levels().first().key, QStringLiteral("R4"));
    QCOMPARE(standIn.requests().size(), asked);
}

// The provider refuses the session's first requests ("too many requests"
// for a second): its next answer brings the levels that failed as well,
// without F5, so that alerts can come again. That prices stopped is said
// once, for the alert channels.
void TestLevelWatch::levelsOnceAnsweredAgain()
{
    storeTable({"IBM"});
    QDateTime now = newYork(QDate(2026, 3, 13), 10);
    QuoteService service;
    service.setClock([&now] { return now; });
    service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    standIn.refuse(1);
    LevelWatch watch(&service, [&now] { return now; });
    QSignalSpy stopped(&watch, &LevelWatch::pricesStopped);
    watch.setShown(true);
    QTRY_VERIFY(watch.status().contains(QLatin1String("the request limit is reached")));
    QCOMPARE(stopped.count(), 1);
    QVERIFY(stopped.first().first().toString().contains(QLatin1String("the request limit is reached")));
    QTRY_COMPARE(requestsFor(standIn.requests(), QStringLiteral("/iex/")), 1);
    QTest::qWait(1500);

    now = now.addSecs(120);
    runOut(watch);
    QTRY_VERIFY2(!watch.model()->row(0).levels.isEmpty(), qPrintable(watch.status()));
    QCOMPARE(requestsFor(standIn.requests(), QStringLiteral("/tiingo/daily/IBM/")), 2);
    QVERIFY2(!watch.status().contains(QLatin1String("limit")), qPrintable(watch.status()));
    QCOMPARE(stopped.count(), 1);
}

// The laptop sleeps from Thursday 22:00 to Friday noon with the board
// closed. Its timers wait on a clock that stops while it sleeps: the watch
// must not wait for the opening it worked out in the evening, but look at
// the clock again soon, and then refresh once, at once, and go on at the
// schedule's spacing.
void TestLevelWatch::laptopSleeps()
{
    storeTable({"IBM"});
    QDateTime now = newYork(QDate(2026, 3, 12), 22);
    QuoteService service;
    service.setClock([&now] { return now; });
    service.use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    LevelWatch watch(&service, [&now] { return now; });
    watch.setWatching(true);
    QTRY_VERIFY(!watch.model()->row(0).levels.isEmpty());
    QCOMPARE(watch.nextRefresh(), newYork(QDate(2026, 3, 13), 9).addSecs(30 * 60));
    QTimer *timer = watch.findChild<QTimer *>();
    QVERIFY(timer->remainingTime() <= LevelWatch::LookAgainMs);

    now = newYork(QDate(2026, 3, 13), 12);
    runOut(watch);
    QTRY_COMPARE(requestsFor(standIn.requests(), QStringLiteral("/iex/")), 1);
    QTRY_VERIFY(watch.model()->row(0).price.time.isValid());
    // Tiingo's hourly limit, less room for daily bars, spaces them.
    const QDateTime next = watch.nextRefresh();
    QVERIFY2(next > now.addSecs(60) && next <= now.addSecs(120), qPrintable(next.toString()));
    QVERIFY(timer->remainingTime() <= now.msecsTo(next));
    QCOMPARE(requestsFor(standIn.requests(), QStringLiteral("/iex/")), 1);
}

QTEST_MAIN(TestLevelWatch)
#include "tst_levelwatch.moc"
