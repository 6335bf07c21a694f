#include "board/levelboard.h"
#include "ui_levelboard.h"

#include "board/boardsheet.h"
#include "board/ladderdelegate.h"
#include "board/levelwatch.h"
#include "board/textcelldelegate.h"
#include "common/windowkeys.h"

#include <QHeaderView>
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
    connect(ui->refreshButton, &QPushButton::clicked, watch, &LevelWatch::refreshNow);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, watch,
            &LevelWatch::refreshNow);
    // Said once for all the changes of the moment.
    showing.setSingleShot(true);
    connect(&showing, &QTimer::timeout, this, &LevelBoard::showState);
    connect(watch, &LevelWatch::changed, &showing, QOverload<>::of(&QTimer::start));
    connect(watch, &LevelWatch::alerted, &showing, QOverload<>::of(&QTimer::start));
    connect(&ageing, &QTimer::timeout, this, &LevelBoard::showState);
    ageing.setInterval(AgeingMs);
}

LevelBoard::~LevelBoard() = default;

// The nearest levels change with every price: their columns are as wide as
// the widest of the rows' levels with a two-digit distance.
void LevelBoard::fitColumns()
{
    ui->table->resizeColumnsToContents();
    const QFontMetrics metrics(ui->table->font());
    const int padding = 2 * (ui->table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const LevelBoardModel *rows = watch->model();
    int width = 0;
    for (int i = 0; i < rows->rowCount(); ++i) {
        for (const PivotLevel &level : rows->row(i).levels)
            width = qMax(width, metrics.horizontalAdvance(level.name + QLatin1Char(' ') + level.text
                                                          + QStringLiteral("  00.00 %")));
    }
    for (int column : {LevelBoardModel::Below, LevelBoardModel::Above})
        ui->table->setColumnWidth(column, qMax(ui->table->columnWidth(column), width + padding));
}

void LevelBoard::fillChoices()
{
    for (const auto &method : watch->methods())
        ui->methodBox->addItem(method.second, method.first);
    ui->methodBox->setCurrentIndex(qMax(0, ui->methodBox->findData(watch->method())));
    ui->periodBox->setCurrentIndex(QuoteQuery::Periods.indexOf(watch->period()));
    ui->watchBox->setChecked(watch->watching());
}

void LevelBoard::showState()
{
    const QDateTime next = watch->nextRefresh();
    ui->nextLabel->setText(next.isNull() ? QString()
                                         : tr("Next refresh %1").arg(LevelBoardModel::clockTime(next)));
    ui->statusLabel->setText(watch->status());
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
    ageing.stop();
    watch->setShown(false);
    QWidget::hideEvent(event);
}
