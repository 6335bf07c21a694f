#include "board/pivotscript.h"
#include "core/config.h"
#include "core/version.h"
#include "providerstandin.h"
#include "quotes/quoteservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

Q_DECLARE_METATYPE(QuoteQuery::Period)

namespace {

// Noon in New York on Friday 13 March 2026: the last closed session is the
// 12th, the last whole week ended on the 6th, the last month in February.
const QDateTime Now(QDate(2026, 3, 13), QTime(16, 0), Qt::UTC);

// libfaketime itself, not its faketime wrapper: the wrapper names a
// semaphore after its own process number and leaves it behind when it is
// killed, and a later wrapper that gets the same number refuses to start.
QString fakeTimeLibrary()
{
    const QDir libraries(QStringLiteral("/usr/lib"));
    for (const QString &folder : libraries.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString library = libraries.filePath(folder + QStringLiteral("/faketime/libfaketime.so.1"));
        if (QFile::exists(library))
            return library;
    }
    return QString();
}

struct Run
{
    int status = -1;
    QString out;
    QStringList errors;
};

// The stand-in's history as the program itself gets it.
QuoteAnswer engineAnswer(const QuoteQuery &query, const QString &provider = QStringLiteral("tiingo"),
                         const QDateTime &now = Now)
{
    QuoteService quotes;
    quotes.use(provider, QLatin1String(ProviderStandIn::GoodKey));
    quotes.setClock([now] { return now; });
    std::optional<QuoteAnswer> found;
    quotes.fetch(query, [&found](const QuoteAnswer &answer) { found = answer; });
    if (!QTest::qWaitFor([&found] { return found.has_value(); }, 15000))
        return QuoteAnswer::failed(QuoteFailure::TimedOut);
    return *found;
}

// The rows the command should print for a symbol: the methods page's levels
// of the period's bar, the engine's record of them.
// Given an open, the record of the sessions that opened alike too.
QStringList expectedRows(const PivotScript &script, const QString &symbol, const QString &method,
                         QuoteQuery::Period period, const QString &periodName, const QString &open = QString(),
                         const QDateTime &now = Now)
{
    const QuoteAnswer answer =
        engineAnswer(QuoteQuery(symbol, period, QuoteQuery::WithHistory), QStringLiteral("tiingo"), now);
    const PriceBar &bar = answer.bars.value(0);
    const LevelRecord record = script.record(method, answer.history, QuoteQuery(symbol, period));
    const LevelRecord::OpenClass opened = script.openClass(method, bar, open);
    QStringList rows;
    for (const PivotLevel &level : script.levels(method, bar, 3, open)) {
        QStringList row{symbol, periodName, bar.date.toString(Qt::ISODate), method, level.key,
                        level.name, level.text, record.reached(level.key), record.held(level.key),
                        QString::number(record.sessions())};
        if (!open.isEmpty()) {
            row << LevelRecord::className(opened) << QString::number(record.givenSessions(opened))
                << record.givenReached(level.key, opened) << record.givenHeld(level.key, opened);
        }
        rows << row.join(QLatin1Char(','));
    }
    return rows;
}

const char GivenHeader[] = "symbol,period,session,method,level,name,value,reached,held,sessions,"
                           "open_class,given_sessions,given_reached,given_held";

}

// tallowick-calculator --levels as a trader runs it from a terminal or a
// script: no display, the quote source and key chosen in the program, the
// providers' stand-in answering with two years of bars, on Friday 13 March
// 2026 at noon in New York (through libfaketime).
class TestLevelsCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void levels_data();
    void levels();
    void givenOpen_data();
    void givenOpen();
    void openToday_data();
    void openToday();
    void recordPerProvider_data();
    void recordPerProvider();
    void markets_data();
    void markets();
    void symbolWithoutPrices_data();
    void symbolWithoutPrices();
    void marketNotServed();
    void notUnderstood_data();
    void notUnderstood();
    void helpAndVersion();
    void besideRunningCopy();

private:
    // The program with arguments, no display; its output and status.
    // at: the clock's time, else a minute after the last run's.
    Run run(const QStringList &arguments, const QString &key = QLatin1String(ProviderStandIn::GoodKey),
            const QDateTime &at = QDateTime());
    void choose(const QString &provider, const QString &key);

    // Each run's clock starts a minute after the last's, still at noon:
    // what a run keeps in the cache was fetched before the next one starts.
    int runs = 0;
    ProviderStandIn standIn;
    PivotScript script;
};

void TestLevelsCommand::initTestCase()
{
    QVERIFY(standIn.listen());
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
}

void TestLevelsCommand::init()
{
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    choose(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
}

// No keyring runs here: the key is kept in the settings file.
void TestLevelsCommand::choose(const QString &provider, const QString &key)
{
    Config::set(Config::QuoteProvider, provider);
    Config::set(Config::QuoteApiKey, key);
}

Run TestLevelsCommand::run(const QStringList &arguments, const QString &key, const QDateTime &at)
{
    choose(Config::get(Config::QuoteProvider).toString(), key);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(display));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    const QDateTime time = at.isValid() ? at : Now.addSecs(60 * ++runs);
    static const QString library = fakeTimeLibrary();
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    environment.insert(QStringLiteral("FAKETIME"),
                       time.toUTC().toString(QStringLiteral("'@'yyyy-MM-dd HH:mm:ss")));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TALLOWICK_BIN), arguments);
    Run done;
    if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit)
        return done;
    done.status = program.exitCode();
    done.out = QString::fromUtf8(program.readAllStandardOutput());
    done.errors = QString::fromUtf8(program.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return done;
}

void TestLevelsCommand::levels_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("sessions");

    QTest::newRow("Tallowick, day") << "tallowick" << QuoteQuery::Daily << "2026-03-12" << 250;
    QTest::newRow("Tallowick, week") << "tallowick" << QuoteQuery::Weekly << "2026-03-06" << 52;
    QTest::newRow("Central Pivot Range, day") << "cpr" << QuoteQuery::Daily << "2026-03-12" << 250;
    QTest::newRow("Central Pivot Range, week") << "cpr" << QuoteQuery::Weekly << "2026-03-06" << 52;
}

// Every level in the page's order with the page's names and values, and its
// record as the engine keeps it; the bars of both stocks from one request each.
void TestLevelsCommand::levels()
{
    QFETCH(QString, method);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QString, session);
    QFETCH(int, sessions);
    const QString periodName = period == QuoteQuery::Daily ? QStringLiteral("day") : QStringLiteral("week");

    standIn.clear();
    const Run done = run({QStringLiteral("--levels"), QStringLiteral("--method"), method,
                          QStringLiteral("--period"), periodName, QStringLiteral("--record"),
                          QStringLiteral("ibm"), QStringLiteral("BRK A")});
    QCOMPARE(done.errors, QStringList());
    QVERIFY2(done.status == 0, qPrintable(done.errors.join(QLatin1Char('\n'))));
    QCOMPARE(standIn.requests().size(), 2);
    QVERIFY(done.out.endsWith(QLatin1String("\r\n")));
    const QStringList lines = done.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("symbol,period,session,method,level,name,value,reached,held,sessions"));

    const QStringList expected = expectedRows(script, QStringLiteral("IBM"), method, period, periodName)
                                 + expectedRows(script, QStringLiteral("BRK.A"), method, period, periodName);
    QCOMPARE(lines.mid(1), expected);
    const QStringList first = lines.value(1).split(QLatin1Char(','));
    QCOMPARE(first.value(2), session);
    QCOMPARE(first.value(9).toInt(), sessions);
    // The stocks' last weeks are alike, their histories are not.
    QStringList figures[2];
    for (int i = 1; i < lines.size(); ++i)
        figures[i > lines.size() / 2] << lines.at(i).section(QLatin1Char(','), 7);
    QVERIFY(figures[0] != figures[1]);
}

// The 12th: high 172.75, low 170.50, pivot 171.783; the week ending the
// 6th: high 145.79, low 136.13, pivot 140.91 (Woodie's from an open of 135:
// 138.26).
void TestLevelsCommand::givenOpen_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("openClass");

    QTest::newRow("Tallowick, day, under the pivot") << "tallowick" << QuoteQuery::Daily << "171" << "lower";
    QTest::newRow("Woodie's open, day, over the high") << "woodie-open" << QuoteQuery::Daily << "173.40"
                                                       << "above-high";
    QTest::newRow("Tallowick, week, over the pivot") << "tallowick" << QuoteQuery::Weekly << "141.5" << "upper";
    QTest::newRow("Woodie's open, week, under the low") << "woodie-open" << QuoteQuery::Weekly << "135"
                                                        << "below-low";
}

// The open's class against the last session and the coming pivot, and the
// record of the sessions of that class beside the whole one's; the given
// sessions are a part of all of them, and what they reached a part of all
// that was reached.
void TestLevelsCommand::givenOpen()
{
    QFETCH(QString, method);
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QString, open);
    QFETCH(QString, openClass);
    const QString periodName = period == QuoteQuery::Daily ? QStringLiteral("day") : QStringLiteral("week");

    standIn.clear();
    const Run done = run({QStringLiteral("--levels"), QStringLiteral("--method"), method, QStringLiteral("--period"),
                          periodName, QStringLiteral("--record"), QStringLiteral("--open"), open,
                          QStringLiteral("IBM")});
    QCOMPARE(done.errors, QStringList());
    QCOMPARE(done.status, 0);
    QCOMPARE(standIn.requests().size(), 1);
    const QStringList lines = done.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QLatin1String(GivenHeader));
    QCOMPARE(lines.mid(1), expectedRows(script, QStringLiteral("IBM"), method, period, periodName, open));
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char(','));
        QCOMPARE(cells.value(10), openClass);
        const int all = cells.value(9).toInt();
        const int given = cells.value(11).toInt();
        QVERIFY2(given > 0 && given < all, qPrintable(line));
        if (cells.value(7).toDouble() == 0)
            QCOMPARE(cells.value(12).toDouble(), 0.0);
    }
}

void TestLevelsCommand::openToday_data()
{
    QTest::addColumn<QuoteQuery::Period>("period");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("pivotRow");
    QTest::addColumn<int>("requests");

    // Half past nine in New York on the 13th, on Monday the 9th, and on
    // Monday the 2nd, before the clocks went forward.
    const QDateTime opening(QDate(2026, 3, 13), QTime(13, 30), Qt::UTC);
    const QDateTime weekOpening(QDate(2026, 3, 9), QTime(13, 30), Qt::UTC);
    const QDateTime monthOpening(QDate(2026, 3, 2), QTime(14, 30), Qt::UTC);
    QTest::newRow("day, a minute before the open: no rows, the reason")
        << QuoteQuery::Daily << opening.addSecs(-60) << 1
        << QStringList{"IBM: New York has not opened a session yet today",
                       "MSFT: New York has not opened a session yet today"}
        << QString() << QStringList() << QString() << 2;
    // The stand-in's session opened at 172.40, between Woodie's pivot from
    // it and the 12th's high; its live prices come in one request for both.
    // The pivot: (172.75 + 170.50 + 2 x 172.40) / 4.
    QTest::newRow("day, after the open: the open from the live prices")
        << QuoteQuery::Daily << opening.addSecs(2 * 3600) << 0 << QStringList() << "172.40"
        << QStringList{"IBM upper", "MSFT upper"} << "IBM,day,2026-03-12,woodie-open,P,Pivot,172.013," << 3;
    QTest::newRow("week, a minute before its first session: no rows, the reason")
        << QuoteQuery::Weekly << weekOpening.addSecs(-60) << 1
        << QStringList{"IBM: New York has not opened the week's first session yet",
                       "MSFT: New York has not opened the week's first session yet"}
        << QString() << QStringList() << QString() << 2;
    // Today is the week's first session: its open is the live one, over
    // the high of the week ending the 6th (145.79, low 136.13); the pivot
    // (145.79 + 136.13 + 2 x 172.40) / 4.
    QTest::newRow("week, in its first session: the open from the live prices")
        << QuoteQuery::Weekly << weekOpening.addSecs(2 * 3600) << 0 << QStringList() << "172.40"
        << QStringList{"IBM above-high", "MSFT above-high"} << "IBM,week,2026-03-06,woodie-open,P,Pivot,156.680,"
        << 3;
    // On Friday the week's open is Monday the 9th's, from its daily bar that
    // came with the week's: (145.79 + 136.13 + 2 x 141.08) / 4 = 141.02.
    QTest::newRow("week, on a later session: the first session's open from its bar")
        << QuoteQuery::Weekly << opening.addSecs(2 * 3600) << 0 << QStringList() << "141.08"
        << QStringList{"IBM upper", "MSFT upper"} << "IBM,week,2026-03-06,woodie-open,P,Pivot,141.020," << 2;
    QTest::newRow("month, a minute before its first session: no rows, the reason")
        << QuoteQuery::Monthly << monthOpening.addSecs(-60) << 1
        << QStringList{"IBM: New York has not opened the month's first session yet",
                       "MSFT: New York has not opened the month's first session yet"}
        << QString() << QStringList() << QString() << 2;
    // March opened on the 2nd at 141.43, under February's pivot from it:
    // (153.29 + 137.88 + 2 x 141.43) / 4 = 143.5075.
    QTest::newRow("month, on a later session: the first session's open from its bar")
        << QuoteQuery::Monthly << opening.addSecs(2 * 3600) << 0 << QStringList() << "141.43"
        << QStringList{"IBM lower", "MSFT lower"} << "IBM,month,2026-02-27,woodie-open,P,Pivot,143.50" << 2;
}

// --open today takes the open of the coming session, week or month from the
// provider, for every symbol at once, and only once it has opened: the
// running session's from the live prices, an earlier first session's from
// the daily bars the period's bar came with.
void TestLevelsCommand::openToday()
{
    QFETCH(QuoteQuery::Period, period);
    QFETCH(QDateTime, at);
    QFETCH(int, status);
    QFETCH(QStringList, errors);
    QFETCH(QString, open);
    QFETCH(QStringList, classes);
    QFETCH(QString, pivotRow);
    QFETCH(int, requests);
    const QString periodName = QStringList{"day", "week", "month"}.at(QuoteQuery::Periods.indexOf(period));

    standIn.clear();
    const Run done = run({QStringLiteral("--levels"), QStringLiteral("--method"), QStringLiteral("woodie-open"),
                          QStringLiteral("--period"), periodName, QStringLiteral("--record"),
                          QStringLiteral("--open"), QStringLiteral("today"), QStringLiteral("IBM"),
                          QStringLiteral("MSFT")},
                         QLatin1String(ProviderStandIn::GoodKey), at);
    QCOMPARE(done.errors, errors);
    QCOMPARE(done.status, status);
    QCOMPARE(standIn.requests().size(), requests);
    const QStringList lines = done.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QLatin1String(GivenHeader));
    QStringList shown;
    for (const QString &line : lines.mid(1)) {
        const QString symbolClass = line.section(QLatin1Char(','), 0, 0) + QLatin1Char(' ')
                                    + line.section(QLatin1Char(','), 10, 10);
        if (!shown.contains(symbolClass))
            shown << symbolClass;
    }
    QCOMPARE(shown, classes);
    if (status != 0)
        return;
    QVERIFY2(done.out.contains(pivotRow), qPrintable(done.out));
    const QString method = QStringLiteral("woodie-open");
    QCOMPARE(lines.mid(1), expectedRows(script, QStringLiteral("IBM"), method, period, periodName, open, at)
                               + expectedRows(script, QStringLiteral("MSFT"), method, period, periodName, open, at));
}

// Each provider's one request brings what its free tier gives: Alpha
// Vantage's 100 sessions hold 99 days, 19 weeks and 3 months.
void TestLevelsCommand::recordPerProvider_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QStringList>("sessions");

    QTest::newRow("Tiingo") << "tiingo" << QStringList{"250", "52", "24"};
    QTest::newRow("Twelve Data") << "twelvedata" << QStringList{"250", "52", "24"};
    QTest::newRow("Alpha Vantage") << "alphavantage" << QStringList{"99", "19", "3"};
}

void TestLevelsCommand::recordPerProvider()
{
    QFETCH(QString, provider);
    QFETCH(QStringList, sessions);

    choose(provider, QLatin1String(ProviderStandIn::GoodKey));
    standIn.clear();
    QStringList counted;
    for (const char *period : {"day", "week", "month"}) {
        const Run done = run({QStringLiteral("--levels"), QStringLiteral("--record"), QStringLiteral("--period"),
                              QLatin1String(period), QStringLiteral("IBM")});
        QVERIFY2(done.status == 0, qPrintable(done.errors.join(QLatin1Char('\n'))));
        counted << done.out.section(QStringLiteral("\r\n"), 1, 1).section(QLatin1Char(','), 9, 9);
    }
    QCOMPARE(counted, sessions);
    QCOMPARE(standIn.requests().size(), 1);
}

// A London stock, a currency pair, a crypto pair and a Tokyo stock at one
// instant, each on its own market's session, as the engine picks it, and at
// its own precision. The stand-in's sessions end on Thursday 12 March 2026.
void TestLevelsCommand::markets_data()
{
    QTest::addColumn<QDateTime>("at");
    // The session of VOD.L, EUR/USD, BTC/USD and 7203.T.
    QTest::addColumn<QStringList>("sessions");

    QTest::newRow("Thursday 14:00 UTC: London, New York and the UTC day still trading")
        << QDateTime(QDate(2026, 3, 12), QTime(14, 0), Qt::UTC)
        << QStringList{"2026-03-11", "2026-03-11", "2026-03-11", "2026-03-12"};
    QTest::newRow("Thursday 21:30 UTC: the currency day over at 17:00 New York, crypto's not")
        << QDateTime(QDate(2026, 3, 12), QTime(21, 30), Qt::UTC)
        << QStringList{"2026-03-12", "2026-03-12", "2026-03-11", "2026-03-12"};
    QTest::newRow("Friday 05:00 UTC: Tokyo trading Friday, the others before Friday's close")
        << QDateTime(QDate(2026, 3, 13), QTime(5, 0), Qt::UTC)
        << QStringList{"2026-03-12", "2026-03-12", "2026-03-12", "2026-03-12"};
}

void TestLevelsCommand::markets()
{
    QFETCH(QDateTime, at);
    QFETCH(QStringList, sessions);

    choose(QStringLiteral("twelvedata"), QLatin1String(ProviderStandIn::GoodKey));
    const QStringList symbols{"VOD.L", "EUR/USD", "BTC/USD", "7203.T"};
    const Run done = run(QStringList{QStringLiteral("--levels")} + symbols,
                         QLatin1String(ProviderStandIn::GoodKey), at);
    QVERIFY2(done.status == 0, qPrintable(done.errors.join(QLatin1Char('\n'))));
    const QStringList lines = done.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    QStringList expected{QStringLiteral("symbol,period,session,method,level,name,value")};
    for (const QString &symbol : symbols) {
        const QuoteQuery query(symbol);
        const QuoteAnswer answer = engineAnswer(query, QStringLiteral("twelvedata"), at);
        QCOMPARE(answer.failure, QuoteFailure::None);
        const PriceBar &bar = answer.bars.first();
        QCOMPARE(bar.date.toString(Qt::ISODate), sessions.at(symbols.indexOf(symbol)));
        const PivotLevels levels = script.levels(QStringLiteral("tallowick"), bar, query.instrument().decimals());
        for (const PivotLevel &level : levels) {
            expected << QStringList{symbol, QStringLiteral("day"), bar.date.toString(Qt::ISODate),
                                    QStringLiteral("tallowick"), level.key, level.name, level.text}
                            .join(QLatin1Char(','));
        }
    }
    QCOMPARE(lines, expected);
    // Each at its market's precision: pence to two decimals, the pair to
    // five, the coin to cents, yen to one.
    const QStringList precision{"\\.\\d{2}$", "\\.\\d{5}$", "\\.\\d{2}$", "\\.\\d$"};
    for (const QString &line : lines.mid(1)) {
        const QString symbol = line.section(QLatin1Char(','), 0, 0);
        const QRegularExpression decimals(precision.at(symbols.indexOf(symbol)));
        QVERIFY2(decimals.match(line).hasMatch(), qPrintable(line));
    }
}

void TestLevelsCommand::symbolWithoutPrices_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("unknown symbol among known ones")
        << QString::fromLatin1(ProviderStandIn::GoodKey) << QStringList{"IBM", "MSFT"}
        << QStringList{"NOSUCH: Tiingo: unknown symbol"};
    QTest::newRow("key refused") << "bad-key" << QStringList()
                                 << QStringList{"IBM: Tiingo: the API key was refused",
                                                "NOSUCH: Tiingo: the API key was refused",
                                                "MSFT: Tiingo: the API key was refused"};
}

// No rows for it and a line why; the others are printed all the same.
void TestLevelsCommand::symbolWithoutPrices()
{
    QFETCH(QString, key);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, errors);

    const Run done = run({QStringLiteral("--levels"), QStringLiteral("IBM"), QStringLiteral("NOSUCH"),
                          QStringLiteral("MSFT")}, key);
    QCOMPARE(done.status, 1);
    QCOMPARE(done.errors, errors);
    const QStringList lines = done.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("symbol,period,session,method,level,name,value"));
    QStringList symbols;
    for (const QString &line : lines.mid(1)) {
        const QString symbol = line.section(QLatin1Char(','), 0, 0);
        if (!symbols.contains(symbol))
            symbols << symbol;
    }
    QCOMPARE(symbols, printed);
    if (!printed.isEmpty())
        QCOMPARE(lines.value(2), QStringLiteral("IBM,day,2026-03-12,tallowick,R1,First Resistance,173.067"));
}

// Where the chosen source has no prices of a market, standard error says
// which sources have; the other symbols are printed all the same.
void TestLevelsCommand::marketNotServed()
{
    standIn.clear();
    const Run done = run({QStringLiteral("--levels"), QStringLiteral("IBM"), QStringLiteral("vod.l")});
    QCOMPARE(done.status, 1);
    QCOMPARE(done.errors, QStringList{"VOD.L: Tiingo has no London prices; Twelve Data and Alpha Vantage do"});
    QVERIFY2(done.out.contains(QLatin1String("\r\nIBM,day,2026-03-12,")), qPrintable(done.out));
    QVERIFY(!done.out.contains(QLatin1String("VOD.L")));
    // Nothing asked for a market the source does not have.
    QCOMPARE(standIn.requests().size(), 1);
}

void TestLevelsCommand::notUnderstood_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");

    QTest::newRow("unknown option") << QStringList{"--levels", "--days", "IBM"} << "Unknown option 'days'.";
    QTest::newRow("unknown period") << QStringList{"--levels", "--period", "year", "IBM"}
                                    << "Unknown period 'year'.";
    QTest::newRow("unknown method") << QStringList{"--levels", "--method", "gann", "IBM"}
                                    << "Unknown method 'gann'.";
    QTest::newRow("method without --levels") << QStringList{"--method", "cpr", "IBM"}
                                             << "--method goes with --levels.";
    QTest::newRow("no symbol") << QStringList{"--levels", "--record"} << "No symbol given.";
    QTest::newRow("open not a price") << QStringList{"--levels", "--open", "high", "IBM"} << "Unknown open 'high'.";
    QTest::newRow("typed open for two symbols") << QStringList{"--levels", "--open", "171", "IBM", "MSFT"}
                                                << "--open PRICE takes one symbol.";
    QTest::newRow("Woodie's open without an open") << QStringList{"--levels", "--method", "woodie-open", "IBM"}
                                                   << "woodie-open needs the session's open: --open PRICE or --open today.";
}

// The reason and the usage line, and nothing asked of the provider.
void TestLevelsCommand::notUnderstood()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);

    standIn.clear();
    const Run done = run(arguments);
    QCOMPARE(done.status, 2);
    QCOMPARE(done.out, QString());
    QCOMPARE(done.errors.value(0), problem);
    QVERIFY2(done.errors.value(1).startsWith(QLatin1String("Usage: tallowick-calculator [--hidden | --levels")),
             qPrintable(done.errors.join(QLatin1Char('\n'))));
    QCOMPARE(standIn.requests(), QStringList());
}

void TestLevelsCommand::helpAndVersion()
{
    const Run help = run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QCOMPARE(help.errors, QStringList());
    for (const QString &part : {QStringLiteral("--levels"), QStringLiteral("--method <KEY>"),
                                QStringLiteral("--period <day|week|month>"), QStringLiteral("--record"),
                                QStringLiteral("--version"), QStringLiteral("camarilla (Camarilla)"),
                                QStringLiteral("reached,held,sessions"), QStringLiteral("TALLOWICK_QUOTES_URL"),
                                QStringLiteral("--open <PRICE|today>"),
                                QStringLiteral("open_class,given_sessions,given_reached,given_held"),
                                QStringLiteral("woodie-open (Woodie, today's open)"),
                                QStringLiteral("Exit status")})
        QVERIFY2(help.out.contains(part), qPrintable(part));

    const Run version = run({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QStringLiteral("tallowick-calculator " TALLOWICK_VERSION "\n"));
}

// A copy with its window open holds the user's single-instance lock; the
// command still prints, as a second launch of the window would not, and the
// copy goes on.
void TestLevelsCommand::besideRunningCopy()
{
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy.setProcessEnvironment(environment);
    copy.start(QStringLiteral(TALLOWICK_BIN), QStringList());
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/tallowick-calculator.socket");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 15000);

    const Run done = run({QStringLiteral("--levels"), QStringLiteral("IBM")});
    QVERIFY2(done.status == 0, qPrintable(done.errors.join(QLatin1Char('\n'))));
    QCOMPARE(done.out.count(QStringLiteral("\r\n")), 9);
    QCOMPARE(copy.state(), QProcess::Running);
    copy.terminate();
    QVERIFY(copy.waitForFinished(10000));
    QCOMPARE(copy.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLevelsCommand)
#include "tst_levelscommand.moc"
