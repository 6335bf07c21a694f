#include "board/levelwatch.h"
#include "chart/chartview.h"
#include "chart/levelchart.h"
#include "core/config.h"
#include "providerstandin.h"
#include "quotes/quotecache.h"
#include "quotes/quoteservice.h"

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
    QTest::newRow("weeks, Camarilla: the week under way left out")
        << "IBM" << "camarilla" << "w" << "2026-03-06" << "Record of 52 weeks, * to 2026-03-06"
        << "Fourth Resistance" << "IBM: *";
    QTest::newRow("months, the Central Pivot Range")
        << "IBM" << "cpr" << "m" << "2026-02-27" << "Record of 24 months, * to 2026-02-27"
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

QTEST_MAIN(TestLevelChart)
#include "tst_levelchart.moc"
