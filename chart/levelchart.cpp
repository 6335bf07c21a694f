#include "chart/levelchart.h"
#include "ui_levelchart.h"

#include "board/ladderdelegate.h"
#include "board/levelboardmodel.h"
#include "board/levelwatch.h"
#include "common/windowkeys.h"
#include "common/windowplacement.h"
#include "core/config.h"
#include "quotes/levelrecord.h"
#include "quotes/quoteservice.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QShortcut>
#include <QStyle>
#include <QStandardPaths>

namespace {

// Prices as a trader reads them: to the cent, fractions of a cent only below
// one, unless the market's levels go finer than thousandths (currency pairs),
// which its prices then do too.
QString price(double value, int decimals)
{
    const int finest = 3;
    return QString::number(value, 'f', decimals > finest ? decimals : value < 1 ? 4 : 2);
}

}

LevelChart::LevelChart(QuoteService *quotes, LevelWatch *watch, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(new Ui::LevelChart)
    , quotes(quotes)
    , watch(watch)
    , saveFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation))
    , colours(LadderDelegate::pageColours())
{
    ui->setupUi(this);
    // Closing the chart never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    WindowKeys::addQuit(this);
    WindowKeys::addClose(this, QKeySequence(Qt::Key_Escape));
    WindowPlacement::restore(this, Config::ChartWindow);
    fillChoices();
    fitRecord();
    ui->fadeBox->setEnabled(false);
    ui->chart->setZoom(Config::get(Config::ChartZoom).toInt());
    showMark(-1);

    connect(ui->symbolBox, &QLineEdit::returnPressed, this, [this] {
        ui->symbolBox->setText(symbol());
        remember();
        fetch();
        ui->chart->setFocus();
    });
    connect(ui->methodBox, QOverload<int>::of(&QComboBox::activated), this, [this] {
        remember();
        redraw();
    });
    connect(ui->periodBox, QOverload<int>::of(&QComboBox::activated), this, [this] {
        remember();
        fetch();
    });
    connect(ui->saveButton, &QPushButton::clicked, this, &LevelChart::savePicture);
    connect(ui->copyButton, &QPushButton::clicked, this, &LevelChart::copyPicture);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &LevelChart::savePicture);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &LevelChart::copyPicture);
    connect(ui->chart, &ChartView::markMoved, this, &LevelChart::showMark);
    connect(ui->chart, &ChartView::zoomChanged, this, [](int sessions) { Config::set(Config::ChartZoom, sessions); });
    // The record's given columns come with the board's first price after
    // the open, and go at the close.
    connect(watch, &LevelWatch::changed, this, [this] {
        showLive();
        if (!bars.isEmpty() && (todays == LevelRecord::Unclassed) != sessionOpen().isEmpty())
            redraw();
    });
    connect(ui->fadeBox, &QCheckBox::toggled, this, &LevelChart::fadeOthers);
}

LevelChart::~LevelChart()
{
    if (isVisible())
        WindowPlacement::save(this, Config::ChartWindow);
}

// The record's table is as wide as the longest name of any method's levels
// needs, with the columns given the open empty before it, so that the chart
// keeps its width whatever the method and the time.
void LevelChart::fitRecord()
{
    QTableWidget *table = ui->recordTable;
    const QFontMetrics metrics(table->font());
    const PriceBar any{QDate(), QStringLiteral("100"), QStringLiteral("110"), QStringLiteral("90"),
                       QStringLiteral("105")};
    int name = 0;
    for (const auto &choice : script.methods()) {
        for (const PivotLevel &level : script.levels(choice.first, any, 0))
            name = std::max(name, metrics.horizontalAdvance(level.name));
    }
    const int padding = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    const int icon = table->style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int share = metrics.horizontalAdvance(QStringLiteral("100.0%")) + padding;
    const QList<int> widths = {name + icon + 2 * padding, share, share, share, share};
    int total = 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < widths.size(); ++column) {
        table->setColumnWidth(column, std::max(widths.at(column),
                                               table->horizontalHeader()->sectionSizeHint(column)));
        total += table->columnWidth(column);
    }
    table->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    table->setFixedWidth(total);
    ui->recordLabel->setFixedWidth(total);
}

void LevelChart::fillChoices()
{
    for (const auto &choice : script.methods())
        ui->methodBox->addItem(choice.second, choice.first);
    ui->symbolBox->setText(Config::get(Config::ChartSymbol).toString());
    ui->methodBox->setCurrentIndex(qMax(0, ui->methodBox->findData(Config::get(Config::ChartMethod))));
    choosePeriod(Config::get(Config::ChartPeriod).toString());
}

void LevelChart::choosePeriod(const QString &key)
{
    for (const QuoteQuery::Period each : QuoteQuery::Periods) {
        if (LevelWatch::periodKey(each) == key)
            ui->periodBox->setCurrentIndex(QuoteQuery::Periods.indexOf(each));
    }
}

QString LevelChart::symbol() const
{
    return Instrument::fromTyped(ui->symbolBox->text()).symbol();
}

QString LevelChart::method() const
{
    return ui->methodBox->currentData().toString();
}

QuoteQuery::Period LevelChart::period() const
{
    return QuoteQuery::Periods.value(ui->periodBox->currentIndex(), QuoteQuery::Daily);
}

void LevelChart::remember()
{
    Config::set(Config::ChartSymbol, symbol());
    Config::set(Config::ChartMethod, method());
    Config::set(Config::ChartPeriod, LevelWatch::periodKey(period()));
}

void LevelChart::open(const QString &symbolText, const QString &methodKey, const QString &periodKey)
{
    const QString typed = Instrument::fromTyped(symbolText).symbol();
    if (!typed.isEmpty())
        ui->symbolBox->setText(typed);
    const int methodIndex = ui->methodBox->findData(methodKey);
    if (methodIndex >= 0)
        ui->methodBox->setCurrentIndex(methodIndex);
    choosePeriod(periodKey);
    remember();
    show();
    raise();
    activateWindow();
    ui->chart->setFocus();
    fetch();
}

void LevelChart::fetch()
{
    const QuoteQuery query(symbol(), period(), QuoteQuery::WithHistory);
    if (query.symbol().isEmpty()) {
        ui->statusLabel->setText(tr("Type a symbol and press Enter."));
        return;
    }
    ui->statusLabel->setText(tr("Fetching the prices of %1…").arg(query.symbol()));
    const QPointer<LevelChart> window(this);
    quotes->fetch(query, [window, query](const QuoteAnswer &answer) {
        if (!window)
            return;
        window->quotes->firstSessionOpen(query, [window, query, answer](const QString &open) {
            if (window)
                window->received(query, answer, open);
        });
    });
}

void LevelChart::received(const QuoteQuery &query, const QuoteAnswer &answer, const QString &firstOpen)
{
    // The window asks for another symbol or period by now: its own answer
    // is on its way.
    if (query.symbol() != symbol() || query.period() != period())
        return;
    charted = query.instrument();
    bars = answer.history;
    firstSessionOpen = firstOpen;
    if (answer.failure != QuoteFailure::None)
        ui->statusLabel->setText(quotes->reason(answer.failure));
    redraw();
}

void LevelChart::redraw()
{
    const QString key = method();
    // The open of the session after each bar, for the methods that take it;
    // after the last, today's once the session has opened.
    QHash<QDate, QString> openAfter;
    for (int i = 0; i + 1 < bars.size(); ++i)
        openAfter.insert(bars.at(i).date, bars.at(i + 1).open);
    if (!bars.isEmpty())
        openAfter.insert(bars.last().date, sessionOpen());
    ChartHistory history = ChartHistory::of(bars, [this, &key, &openAfter](const PriceBar &bar) {
        return script.levels(key, bar, charted.decimals(), openAfter.value(bar.date));
    });
    history.decimals = charted.decimals();
    ui->chart->setHistory(history, period());
    // London's prices are in pence: the title says so.
    const QString unit = charted.priceNote().isEmpty() ? QString() : QStringLiteral(" · ") + charted.priceNote();
    ui->chart->setTitle(!charted.isValid() ? QString()
                                          : tr("%1 · %2 levels · %3")
                                                    .arg(charted.symbol(), ui->methodBox->currentText(),
                                                         ui->periodBox->currentText())
                                                + unit);
    showLive();
    showRecord(history);
    if (bars.isEmpty())
        return;
    const int index = QuoteQuery::Periods.indexOf(period());
    const QStringList many = {tr("days"), tr("weeks"), tr("months")};
    ui->statusLabel->setText(tr("%1: %2 %3, %4 to %5")
                                 .arg(charted.symbol())
                                 .arg(history.sessions.size())
                                 .arg(many.at(index),
                                      history.sessions.first().date.toString(Qt::ISODate),
                                      history.sessions.last().date.toString(Qt::ISODate)));
}

// As the methods page names its record, and each level with its colour there.
void LevelChart::showRecord(const ChartHistory &history)
{
    const LevelRecord record = script.record(method(), bars, QuoteQuery(charted, period()));
    const int index = QuoteQuery::Periods.indexOf(period());
    const QStringList one = {tr("day"), tr("week"), tr("month")};
    const QStringList many = {tr("days"), tr("weeks"), tr("months")};
    ui->recordLabel->setText(record.sessions() == 0
                                 ? QString()
                                 : tr("Record of %1 %2, %3 to %4")
                                       .arg(record.sessions())
                                       .arg((record.sessions() == 1 ? one : many).at(index),
                                            record.first().toString(Qt::ISODate),
                                            record.last().toString(Qt::ISODate)));
    QHash<QString, QString> names;
    for (const PivotLevel &level : history.coming)
        names.insert(level.key, level.name);
    const QString open = record.sessions() ? sessionOpen() : QString();
    const LevelRecord::OpenClass opened =
        open.isEmpty() ? LevelRecord::Unclassed : script.openClass(method(), bars.last(), open);
    const bool given = opened != LevelRecord::Unclassed;
    if (given) {
        ui->recordLabel->setText(ui->recordLabel->text() + QLatin1Char('\n')
                                 + tr("Opened %1 (%2)")
                                       .arg(LevelBoardModel::openedWords(opened, period()),
                                            LevelBoardModel::givenCount(record, opened)));
    }
    ui->fadeBox->setEnabled(given);
    todays = opened;
    fadeOthers();
    const QList<LevelRecord::Level> levels = record.sessions() ? record.levels() : QList<LevelRecord::Level>();
    ui->recordTable->setRowCount(levels.size());
    for (int row = 0; row < levels.size(); ++row) {
        const QString &key = levels.at(row).key;
        QPixmap swatch(10, 10);
        swatch.fill(colours.value(key));
        const QString reached = record.reached(key);
        const QString held = record.held(key);
        const auto shown = [](const QString &share) { return share.isEmpty() ? QString() : share + QLatin1Char('%'); };
        const QStringList texts = {names.value(key, key), shown(reached), shown(held),
                                   shown(record.givenReached(key, opened)), shown(record.givenHeld(key, opened))};
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ui->recordTable->setItem(row, column, item);
        }
        ui->recordTable->item(row, 0)->setIcon(QIcon(swatch));
    }
}

// The board's row is for the same coming session where its bar ends where
// the chart's does, whatever the board's period.
QString LevelChart::sessionOpen() const
{
    if (bars.isEmpty() || !firstSessionOpen.isEmpty())
        return firstSessionOpen;
    const LevelBoardModel *rows = watch->model();
    for (int i = 0; i < rows->rowCount(); ++i) {
        const BoardRow &row = rows->row(i);
        if (row.instrument == charted && row.bar && row.bar->date == bars.last().date)
            return row.sessionOpen;
    }
    return QString();
}

// Each session's open against the session before it and the pivot drawn
// for it, as the record classes it; the first has no session before it.
void LevelChart::fadeOthers()
{
    const QList<ChartSession> &sessions = ui->chart->history().sessions;
    const bool fading = ui->fadeBox->isChecked() && todays != LevelRecord::Unclassed;
    QVector<bool> faded(sessions.size(), fading);
    for (int i = 1; fading && i < sessions.size(); ++i) {
        double pivot = qQNaN();
        for (const PivotLevel &level : sessions.at(i).levels) {
            if (level.key == QLatin1String("P"))
                pivot = level.value;
        }
        const ChartSession &before = sessions.at(i - 1);
        const PriceBar bar{before.date, QString(), QString::number(before.high, 'g', 17),
                           QString::number(before.low, 'g', 17), QString()};
        faded[i] = LevelRecord::classOf(sessions.at(i).open, bar, pivot) != todays;
    }
    ui->chart->setFaded(faded);
}

// The board's last price for the symbol, while it has one.
void LevelChart::showLive()
{
    double live = qQNaN();
    const LevelBoardModel *rows = watch->model();
    for (int i = 0; i < rows->rowCount(); ++i) {
        const BoardRow &row = rows->row(i);
        if (row.instrument == charted && row.price.time.isValid())
            live = row.price.value;
    }
    ui->chart->setLive(live);
}

void LevelChart::showMark(int session)
{
    if (session < 0) {
        ui->markLabel->setText(tr("Point at a session, or press ← or →, to see its prices and the levels it reached."));
        return;
    }
    // As the methods page names where its prices come from.
    const QStringList source = {tr("Day of %1"), tr("Week ending %1"), tr("Month ending %1")};
    const ChartSession &shown = ui->chart->history().sessions.at(session);
    const int decimals = ui->chart->history().decimals;
    QStringList reached;
    for (const PivotLevel &level : shown.reached())
        reached << level.name + QLatin1Char(' ') + level.text;
    const QString levels = shown.levels.isEmpty() ? tr("no levels, as no session came before it here")
                           : reached.isEmpty()     ? tr("reached none of its levels")
                                                   : tr("reached %1").arg(reached.join(QStringLiteral(", ")));
    ui->markLabel->setText(tr("%1: open %2, high %3, low %4, close %5; %6")
                               .arg(source.at(QuoteQuery::Periods.indexOf(period()))
                                        .arg(shown.date.toString(Qt::ISODate)),
                                    price(shown.open, decimals), price(shown.high, decimals), price(shown.low, decimals),
                                    price(shown.close, decimals), levels));
}

QString LevelChart::pictureName() const
{
    const QList<ChartSession> &sessions = ui->chart->history().sessions;
    const QString last = sessions.isEmpty() ? QString() : sessions.last().date.toString(Qt::ISODate);
    QString name = QStringLiteral("%1 %2 %3 %4")
                       .arg(charted.symbol(), ui->methodBox->currentText(), ui->periodBox->currentText(), last);
    return name.simplified().replace(QLatin1Char('/'), QLatin1Char('-')) + QLatin1String(".png");
}

void LevelChart::savePicture()
{
    QFileDialog dialog(this, tr("Save Picture"), saveFolder, tr("PNG pictures (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(pictureName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    saveFolder = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !ui->chart->picture().save(&file, "PNG") || !file.commit()) {
        QMessageBox::warning(this, tr("Save Picture"),
                             tr("The picture could not be saved as %1: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void LevelChart::copyPicture()
{
    QGuiApplication::clipboard()->setPixmap(ui->chart->picture());
}

void LevelChart::hideEvent(QHideEvent *event)
{
    WindowPlacement::save(this, Config::ChartWindow);
    QWidget::hideEvent(event);
}
