#include "board/levelwatch.h"
#include "chart/chartview.h"
#include "chart/levelchart.h"
#include "core/config.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

namespace {

// Whether text reads as pattern, "*" standing for anything.
bool reads(const QString &text, const QString &pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(text).hasMatch();
}

}

// The chart window against the providers' stand-in on Friday 13 March
// 2026, 10:00 in New York, Tiingo chosen: the method and period chosen
// reach the sessions drawn and the record beside them.
class TestLevelChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void shows_data();
    void shows();
    void periodFromTheCache();
    void opensWithinTheScreen();
    void givenTheOpen();

private:
    ProviderStandIn standIn;
    std::unique_ptr<QuoteService> quotes;
    std::unique_ptr<LevelWatch> watch;
};

void TestLevelChart::initTestCase()
{
    QVERIFY(standIn.listen());
    qputenv("TALLOWICK_QUOTES_URL", standIn.address().toUtf8());
}

void TestLevelChart::init()
{
    QDir(QuoteCache::defaultDirectory()).removeRecursively();
    standIn.clear();
    quotes = std::make_unique<QuoteService>();
    quotes->use(QStringLiteral("tiingo"), QLatin1String(ProviderStandIn::GoodKey));
    const QDateTime now(QDate(2026, 3, 13), QTime(10, 0), QTimeZone(QByteArrayLiteral("America/New_York")));
    quotes->setClock([now] { return now; });
    watch = std::make_unique<LevelWatch>(quotes.get());
}

void TestLevelChart::shows_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("period");
    // The newest session drawn, the record's line, its first level; or the
    // status line where nothing is drawn.
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("status");

    QTest::newRow("days, the calculator's levels")
        << "IBM" << "tallowick" << "d" << "2026-03-12" << "Record of 250 days, * to 2026-03-12"
        << "Second Resistance" << "IBM: *";
    // The week under way opened on Monday at 141.08, over the pivot of the
    // week before (high 145.79, low 136.13, close 140.81: 140.91); March on
    // the 2nd at 141.43, under February's (153.29, 137.88, 142.54: 144.57):
    // their first sessions' bars came with the weeks' and months'.
    QTest::newRow("weeks, Camarilla: the week under way left out, its open given")
        << "IBM" << "camarilla" << "w" << "2026-03-06"
        << "Record of 52 weeks, * to 2026-03-06\nOpened between the pivot and last week's high (* of 52 weeks)"
        << "Fourth Resistance" << "IBM: *";
    QTest::newRow("months, the Central Pivot Range, the month's open given")
        << "IBM" << "cpr" << "m" << "2026-02-27"
        << "Record of 24 months, * to 2026-02-27\nOpened between last month's low and the pivot (* of 24 months*)"
        << "Third Resistance" << "IBM: *";
    QTest::newRow("a symbol the provider does not know")
        << "NOSUCH" << "tallowick" << "d" << "" << "" << "" << "Tiingo: unknown symbol";
}

void TestLevelChart::shows()
{
    QFETCH(QString, symbol);
    QFETCH(QString, method);
    QFETCH(QString, period);
    QFETCH(QString, newest);
    QFETCH(QString, record);
    QFETCH(QString, first);
    QFETCH(QString, status);

    LevelChart window(quotes.get(), watch.get());
    window.open(symbol, method, period);
    auto *statusLabel = window.findChild<QLabel *>(QStringLiteral("statusLabel"));
    QTRY_VERIFY(!statusLabel->text().startsWith(QLatin1String("Fetching")));
    QVERIFY2(reads(statusLabel->text(), status), qPrintable(statusLabel->text()));

    const QList<ChartSession> &sessions = window.findChild<ChartView *>()->history().sessions;
    QCOMPARE(sessions.isEmpty() ? QString() : sessions.last().date.toString(Qt::ISODate), newest);
    const QString line = window.findChild<QLabel *>(QStringLiteral("recordLabel"))->text();
    QVERIFY2(reads(line, record), qPrintable(line));
    const auto *table = window.findChild<QTableWidget *>(QStringLiteral("recordTable"));
    QCOMPARE(table->rowCount() ? table->item(0, 0)->text() : QString(), first);
}

// Days, then weeks: one request brought both.
void TestLevelChart::periodFromTheCache()
{
    LevelChart window(quotes.get(), watch.get());
    window.open(QStringLiteral("IBM"), QStringLiteral("tallowick"), QStringLiteral("d"));
    auto *record = window.findChild<QLabel *>(QStringLiteral("recordLabel"));
    QTRY_VERIFY(record->text().startsWith(QLatin1String("Record of 250 days")));
    auto *periods = window.findChild<QComboBox *>(QStringLiteral("periodBox"));
    periods->setCurrentIndex(1);
    Q_EMIT periods->activated(1);
    QTRY_VERIFY(record->text().startsWith(QLatin1String("Record of 52 weeks")));
    QCOMPARE(standIn.requests().size(), 1);
}

// The window is laid out for a wide screen; on a smaller or scaled one it
// opens within the room the screen leaves, and shrinks to half of a 1280 x
// 1024 screen at twice the scale, its prices and status shown.
void TestLevelChart::opensWithinTheScreen()
{
    auto chart = std::make_unique<LevelChart>(quotes.get(), watch.get());
    const QRect room = chart->screen()->availableGeometry();
    QVERIFY2(chart->width() <= room.width() && chart->height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(chart->width()).arg(chart->height())));
    chart->open(QStringLiteral("IBM"), QStringLiteral("camarilla"), QStringLiteral("d"));
    auto *record = chart->findChild<QLabel *>(QStringLiteral("recordLabel"));
    QTRY_VERIFY(record->text().startsWith(QLatin1String("Record of")));
    const QSize smallest = chart->minimumSizeHint();
    QVERIFY2(smallest.width() <= 640 && smallest.height() <= 512,
             qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));

    QWidget wide;
    wide.setGeometry(room.left(), room.top(), room.width() * 2, room.height() * 2);
    Config::set(Config::ChartWindow, wide.saveGeometry());
    chart = std::make_unique<LevelChart>(quotes.get(), watch.get());
    QVERIFY(room.contains(chart->geometry()));
}

// Once the board has today's open (173.40, over the 12th's high), the
// record's table gets the columns of the sessions that opened so and the
// line says the case; the box fades the candles of the others: the 12th
// opened over the 11th's high, the 11th between the 10th's pivot and high.
void TestLevelChart::givenTheOpen()
{
    LevelBoardModel *rows = watch->model();
    rows->setInstruments(TestSupport::instruments({QStringLiteral("IBM")}), {});
    rows->setLevels(0, {QDate(2026, 3, 12), "171.00", "172.75", "170.50", "172.10"}, PivotLevels(), 169.9);
    rows->setState(0, Market::Open, QDateTime());
    rows->setOpen(0, QStringLiteral("173.40"), LevelRecord::AboveHigh);

    LevelChart window(quotes.get(), watch.get());
    window.open(QStringLiteral("IBM"), QStringLiteral("tallowick"), QStringLiteral("d"));
    auto *record = window.findChild<QLabel *>(QStringLiteral("recordLabel"));
    QTRY_VERIFY(record->text().startsWith(QLatin1String("Record of 250 days")));
    QCOMPARE(record->text().section(QLatin1Char('\n'), 1),
             QStringLiteral("Opened above yesterday's high (16 of 250 sessions, few)"));
    const auto *table = window.findChild<QTableWidget *>(QStringLiteral("recordTable"));
    QVERIFY(reads(table->item(0, 3)->text(), QStringLiteral("*.*%")));

    auto *fade = window.findChild<QCheckBox *>(QStringLiteral("fadeBox"));
    QVERIFY(fade->isEnabled());
    const auto *chart = window.findChild<ChartView *>();
    QVERIFY(!chart->faded().contains(true));
    fade->setChecked(true);
    const QVector<bool> &faded = chart->faded();
    QCOMPARE(faded.size(), chart->history().sessions.size());
    QVERIFY(!faded.last());
    QVERIFY(faded.at(faded.size() - 2));
    QVERIFY(faded.count(false) >= 16);
    fade->setChecked(false);
    QVERIFY(!chart->faded().contains(true));

    // Woodie from each session's own open, and from today's for the coming
    // session: (172.75 + 170.50 + 2 x 173.40) / 4.
    auto *methods = window.findChild<QComboBox *>(QStringLiteral("methodBox"));
    methods->setCurrentIndex(methods->findData(QStringLiteral("woodie-open")));
    Q_EMIT methods->activated(methods->currentIndex());
    const ChartHistory &drawn = chart->history();
    QCOMPARE(drawn.coming.value(4).key, QStringLiteral("P"));
    QCOMPARE(drawn.coming.value(4).text, QStringLiteral("172.513"));
    // The 12th's levels from the 11th's bar (170.25, 167.50) and its own open, 171.
    QCOMPARE(drawn.sessions.last().levels.value(4).text, QStringLiteral("169.938"));

    // The close takes them away; the chart keeps its width.
    const int width = chart->width();
    rows->setState(0, Market::Closed, QDateTime(QDate(2026, 3, 16), QTime(13, 30), Qt::UTC));
    Q_EMIT watch->changed();
    QCOMPARE(table->item(0, 3)->text(), QString());
    QVERIFY(!fade->isEnabled());
    QCOMPARE(chart->width(), width);
    QCOMPARE(record->text().count(QLatin1Char('\n')), 0);
}

QTEST_MAIN(TestLevelChart)
#include "tst_levelchart.moc"
