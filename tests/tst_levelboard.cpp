#include "testsupport.h"
#include "board/levelboard.h"
#include "board/levelwatch.h"
#include "core/config.h"
#include "quotes/quoteservice.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QToolTip>

namespace {

// A session's levels around a price, as a method spreads them.
PivotLevels levelsAround(double price)
{
    PivotLevels levels;
    const QStringList names = {"Second Resistance", "First Resistance", "Pivot", "First Support"};
    const QList<double> steps = {1.04, 1.02, 1.0, 0.98};
    for (int i = 0; i < names.size(); ++i) {
        const double value = price * steps.at(i);
        levels.append({names.at(i).left(1), names.at(i), value, QString::number(value, 'f', 3)});
    }
    return levels;
}

LivePrice priceOf(double value, const QTime &at)
{
    return {value, QString::number(value, 'f', 2), QDateTime(QDate::currentDate(), at)};
}

}

// The board's cells as the trader reads them: no number cut, whatever the
// order rows, levels and prices arrive in.
class TestLevelBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void priceCellsFit_data();
    void priceCellsFit();
    void handSizedColumnShortensWithTooltip();
    void opensWithinTheScreen();
    void alertTroubleOnStatusLine();

private:
    // Rows and levels first, as the watch fills them, then prices.
    void fill(const QList<QPair<QString, double>> &rows);
    void setPrices(const QList<QPair<QString, double>> &prices);
    QString unfitCells() const;

    QScopedPointer<QuoteService> service;
    QScopedPointer<LevelWatch> watch;
    QScopedPointer<LevelBoard> board;
    QTableView *table = nullptr;
};

void TestLevelBoard::init()
{
    Config::open()->clear();
    service.reset(new QuoteService);
    watch.reset(new LevelWatch(service.data()));
    board.reset(new LevelBoard(watch.data()));
    board->show();
    QVERIFY(QTest::qWaitForWindowExposed(board.data()));
    table = board->findChild<QTableView *>();
    QVERIFY(table);
}

void TestLevelBoard::cleanup()
{
    board.reset();
    watch.reset();
    service.reset();
}

void TestLevelBoard::fill(const QList<QPair<QString, double>> &rows)
{
    LevelBoardModel *model = watch->model();
    QStringList symbols;
    for (const auto &row : rows)
        symbols << row.first;
    model->setInstruments(TestSupport::instruments(symbols), {});
    for (int i = 0; i < rows.size(); ++i) {
        const double at = rows.at(i).second;
        const QString text = QString::number(at, 'f', 2);
        model->setLevels(i, {QDate::currentDate().addDays(-1), text, text, text, text}, levelsAround(at), at);
    }
    // The columns are fitted once the changes of the moment are in.
    QTest::qWait(50);
}

void TestLevelBoard::setPrices(const QList<QPair<QString, double>> &prices)
{
    for (int i = 0; i < prices.size(); ++i)
        watch->model()->setPrice(i, priceOf(prices.at(i).second, QTime(22, 56)));
}

QString TestLevelBoard::unfitCells() const
{
    const QAbstractItemModel *model = table->model();
    const QFontMetrics metrics(table->font());
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    QStringList unfit;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = LevelBoardModel::Symbol + 1; column < LevelBoardModel::Ladder; ++column) {
            const QString text = model->index(row, column).data().toString();
            const int room = table->visualRect(model->index(row, column)).width() - 2 * margin;
            if (metrics.horizontalAdvance(text) > room)
                unfit << QStringLiteral("%1 in column %2 (%3 px)").arg(text).arg(column).arg(room);
        }
    }
    return unfit.join(QStringLiteral(", "));
}

void TestLevelBoard::priceCellsFit_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("price");

    QTest::newRow("5") << 5.0 << 5.0;
    QTest::newRow("73.5") << 73.5 << 73.5;
    QTest::newRow("1234.5") << 1234.5 << 1234.5;
    QTest::newRow("600108.9") << 600108.9 << 600108.9;
    QTest::newRow("a fall below the lowest level") << 600108.9 << 540098.01;
    QTest::newRow("half again the highest level") << 99.0 << 154.44;
}

// Widths foreseen from the levels alone: the first price needs no widening.
void TestLevelBoard::priceCellsFit()
{
    QFETCH(double, level);
    QFETCH(double, price);

    fill({{"IBM", 73.5}, {"BIG", level}, {"SMALL", 5}});
    setPrices({{"IBM", 73.5}, {"BIG", price}, {"SMALL", 5}});
    QVERIFY2(unfitCells().isEmpty(), qPrintable(unfitCells()));
}

void TestLevelBoard::handSizedColumnShortensWithTooltip()
{
    fill({{"IBM", 73.5}});
    // Beyond anything the levels foresee (after a reverse split, say): the
    // column grows once the text has been painted shortened.
    setPrices({{"IBM", 60010899.5}});
    QTRY_VERIFY2(unfitCells().isEmpty(), qPrintable(unfitCells()));

    // A column the trader narrowed stays narrow: its text is shortened,
    // and the whole of it is in the tooltip.
    table->horizontalHeader()->resizeSection(LevelBoardModel::Last, 20);
    const int narrow = table->columnWidth(LevelBoardModel::Last);
    setPrices({{"IBM", 600108.9}});
    QTest::qWait(50);
    QCOMPARE(table->columnWidth(LevelBoardModel::Last), narrow);
    const QModelIndex cell = table->model()->index(0, LevelBoardModel::Last);
    const QRect rect = table->visualRect(cell);
    QHelpEvent tip(QEvent::ToolTip, rect.center(), table->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(table->viewport(), &tip);
    QTRY_COMPARE(QToolTip::text(), QString("600108.90"));

    // A cell that fits has no tooltip of its own.
    const QRect fits = table->visualRect(table->model()->index(0, LevelBoardModel::Session));
    QHelpEvent none(QEvent::ToolTip, fits.center(), table->viewport()->mapToGlobal(fits.center()));
    QApplication::sendEvent(table->viewport(), &none);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestLevelBoard::opensWithinTheScreen()
{
    const QRect room = board->screen()->availableGeometry();
    QVERIFY2(board->width() <= room.width(), qPrintable(QStringLiteral("%1 > %2").arg(board->width()).arg(room.width())));
    // Room enough at twice the scale on a screen 1280 pixels wide.
    QVERIFY2(board->minimumSizeHint().width() <= 640, qPrintable(QString::number(board->minimumSizeHint().width())));

    // A place kept from a larger screen is brought back inside this one.
    const QSize kept = board->minimumSizeHint() + QSize(20, 20);
    board->setGeometry(QRect(room.topLeft() + QPoint(40, 30), kept));
    board->close();
    QVERIFY(!Config::get(Config::BoardGeometry).toByteArray().isEmpty());
    board.reset(new LevelBoard(watch.data()));
    QCOMPARE(board->size(), kept);
    QCOMPARE(board->pos(), QPoint(room.left() + 40, room.top() + 30));

    QWidget wide;
    wide.setGeometry(room.left(), room.top(), room.width() * 2, 300);
    Config::set(Config::BoardGeometry, wide.saveGeometry());
    board.reset(new LevelBoard(watch.data()));
    QVERIFY2(board->width() <= room.width(), qPrintable(QString::number(board->width())));
}

// A failing alert channel is said after the watch's own status, and stays
// there as the watch says its status anew.
void TestLevelBoard::alertTroubleOnStatusLine()
{
    auto *status = board->findChild<QLabel *>(QStringLiteral("statusLabel"));
    QVERIFY(status);
    const QString trouble = QStringLiteral("Alerts to Telegram fail: 401 Unauthorized");
    board->setAlertTrouble({trouble});
    QCOMPARE(status->text(), watch->status() + QStringLiteral(" · ") + trouble);
    watch->reloadSymbols();
    // The board says the watch's change a moment later.
    QTest::qWait(300);
    QVERIFY(status->text().endsWith(trouble));
    board->setAlertTrouble({});
    QCOMPARE(status->text(), watch->status());
}

QTEST_MAIN(TestLevelBoard)
#include "tst_levelboard.moc"
