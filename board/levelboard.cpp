#include "board/levelboard.h"
#include "ui_levelboard.h"

#include "board/boardsheet.h"
#include "board/ladderdelegate.h"
#include "board/levelwatch.h"
#include "board/textcelldelegate.h"
#include "common/windowkeys.h"
#include "common/windowplacement.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QShortcut>

namespace {
const int AgeingMs = 30 * 1000;
}

LevelBoard::LevelBoard(LevelWatch *watch, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::LevelBoard)
    , watch(watch)
{
    ui->setupUi(this);
    ui->boardLayout->setMenuBar(ui->menuBar);
    auto *levels = new LevelExport(this, [this]() -> std::optional<LevelSheet> {
        const QString title = tr("%1 — %2, %3")
                                  .arg(windowTitle(), ui->methodBox->currentText(), ui->periodBox->currentText());
        return BoardSheet::sheet(*ui->table, title, this->watch->method(), this->watch->period());
    });
    levels->attach(ui->actionExport_Levels, ui->actionCopy, ui->actionPrint);
    // Closing the board never ends the program: watching goes on from the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    WindowKeys::addQuit(this);
    WindowKeys::addClose(this, QKeySequence(Qt::Key_Escape));
    ui->table->setModel(watch->model());
    auto *text = new TextCellDelegate(this);
    for (int column = LevelBoardModel::Session; column < LevelBoardModel::Ladder; ++column)
        ui->table->setItemDelegateForColumn(column, text);
    // Widened after the paint that found the text too wide, not within it.
    connect(text, &TextCellDelegate::shortened, this, &LevelBoard::widen, Qt::QueuedConnection);
    connect(ui->table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!fittingNow)
            resizedByHand.insert(column);
    });
    ui->table->setItemDelegateForColumn(LevelBoardModel::Ladder, new LadderDelegate(this));
    fillChoices();
    // Columns fit their contents when rows or levels change, not at every
    // price: measuring every cell at each refresh would cost the GUI thread
    // more than all the rest of it.
    fitting.setSingleShot(true);
    connect(&fitting, &QTimer::timeout, this, &LevelBoard::fitColumns);
    connect(watch->model(), &QAbstractItemModel::modelReset, &fitting, QOverload<>::of(&QTimer::start));
    connect(watch->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &first) {
        if (first.column() == LevelBoardModel::Symbol)
            fitting.start();
    });

    connect(ui->methodBox, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        this->watch->setMethod(ui->methodBox->itemData(index).toString());
    });
    connect(ui->periodBox, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        this->watch->setPeriod(QuoteQuery::Periods.at(index));
    });
    connect(ui->watchBox, &QCheckBox::toggled, watch, &LevelWatch::setWatching);
    connect(ui->soundBox, &QCheckBox::toggled, watch, &LevelWatch::setAlertSound);
    connect(ui->refreshButton, &QPushButton::clicked, watch, &LevelWatch::refreshNow);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, watch,
            &LevelWatch::refreshNow);
    const auto chart = [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT chartRequested(this->watch->model()->row(index.row()).instrument.symbol());
    };
    connect(ui->table, &QAbstractItemView::activated, this, chart);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, this,
            [this, chart] { chart(ui->table->currentIndex()); });
    // Said once for all the changes of the moment.
    showing.setSingleShot(true);
    connect(&showing, &QTimer::timeout, this, &LevelBoard::showState);
    connect(watch, &LevelWatch::changed, &showing, QOverload<>::of(&QTimer::start));
    connect(watch, &LevelWatch::alerted, &showing, QOverload<>::of(&QTimer::start));
    connect(&ageing, &QTimer::timeout, this, &LevelBoard::showState);
    ageing.setInterval(AgeingMs);
    WindowPlacement::restore(this, Config::BoardGeometry);
}

LevelBoard::~LevelBoard()
{
    if (isVisible())
        WindowPlacement::save(this, Config::BoardGeometry);
}

// What the price columns will hold once prices come, before they do: a
// price up to half again the highest level (at two decimals), a time on
// any day of the week, a two-digit change either way. The nearest levels change with
// every price: their columns take the widest of the rows' levels with a
// two-digit distance.
QStringList LevelBoard::expectedTexts(int column) const
{
    const LevelBoardModel *rows = watch->model();
    QStringList texts;
    switch (column) {
    case LevelBoardModel::Last:
        for (int i = 0; i < rows->rowCount(); ++i) {
            double highest = 0;
            for (const PivotLevel &level : rows->row(i).levels)
                highest = qMax(highest, level.value);
            texts << QString::number(highest * 1.5, 'f', 2);
        }
        break;
    case LevelBoardModel::Time: {
        const QDate today = QDate::currentDate();
        for (int day = 0; day < 7; ++day)
            texts << LevelBoardModel::clockTime(QDateTime(today.addDays(-day), QTime(0, 0)));
        break;
    }
    case LevelBoardModel::Change:
        texts << QStringLiteral("+00.00 %") << QStringLiteral("-00.00 %");
        break;
    case LevelBoardModel::Below:
    case LevelBoardModel::Above:
        for (int i = 0; i < rows->rowCount(); ++i) {
            for (const PivotLevel &level : rows->row(i).levels)
                texts << level.name + QLatin1Char(' ') + level.text + QStringLiteral("  00.00 %");
        }
        break;
    }
    return texts;
}

void LevelBoard::fitColumns()
{
    const QScopedValueRollback<bool> fitting(fittingNow, true);
    ui->table->resizeColumnsToContents();
    const QFontMetrics metrics(ui->table->font());
    const int padding = 2 * TextCellDelegate::margin(ui->table) + gridWidth();
    for (int column = LevelBoardModel::Last; column < LevelBoardModel::Ladder; ++column) {
        int width = ui->table->columnWidth(column);
        for (const QString &text : expectedTexts(column))
            width = qMax(width, metrics.horizontalAdvance(text) + padding);
        ui->table->setColumnWidth(column, width);
    }
}

// A text wider than anything foreseen: its column grows at once, unless the
// trader sized that column by hand, and then sees the text shortened.
void LevelBoard::widen(const QModelIndex &index, int width)
{
    const int column = index.column();
    const int needed = width + gridWidth();
    if (resizedByHand.contains(column) || ui->table->columnWidth(column) >= needed)
        return;
    const QScopedValueRollback<bool> fitting(fittingNow, true);
    ui->table->setColumnWidth(column, needed);
}

// A column is that much wider than its cells.
int LevelBoard::gridWidth() const
{
    return ui->table->showGrid() ? 1 : 0;
}

void LevelBoard::fillChoices()
{
    for (const auto &method : watch->methods())
        ui->methodBox->addItem(method.second, method.first);
    ui->methodBox->setCurrentIndex(qMax(0, ui->methodBox->findData(watch->method())));
    ui->periodBox->setCurrentIndex(QuoteQuery::Periods.indexOf(watch->period()));
    ui->watchBox->setChecked(watch->watching());
    ui->soundBox->setChecked(watch->alertSound());
}

void LevelBoard::showSymbol(const QString &symbol)
{
    const int row = watch->model()->rowOf(symbol);
    if (row < 0)
        return;
    ui->table->selectRow(row);
    ui->table->setFocus();
}

void LevelBoard::setAlertTrouble(const QStringList &lines)
{
    alertTrouble = lines;
    showState();
}

void LevelBoard::showState()
{
    const QDateTime next = watch->nextRefresh();
    ui->nextLabel->setText(next.isNull() ? QString()
                                         : tr("Next refresh %1").arg(LevelBoardModel::clockTime(next)));
    QStringList status{watch->status()};
    status += alertTrouble;
    status.removeAll(QString());
    ui->statusLabel->setText(status.join(QStringLiteral(" · ")));
    const QList<Crossing> alerts = watch->sessionAlerts();
    if (ui->alertList->count() != alerts.size()) {
        ui->alertList->clear();
        for (const Crossing &crossing : alerts)
            ui->alertList->addItem(crossing.message());
    }
}

void LevelBoard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watch->setShown(true);
    showState();
    ageing.start();
}

void LevelBoard::hideEvent(QHideEvent *event)
{
    WindowPlacement::save(this, Config::BoardGeometry);
    ageing.stop();
    watch->setShown(false);
    QWidget::hideEvent(event);
}
