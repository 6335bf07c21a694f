#include "board/levelboardmodel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// The share of the price between it and a level, in percent.
QString distance(double level, double price)
{
    return QStringLiteral("%1 %").arg(qAbs(level - price) / price * 100, 0, 'f', 2);
}

bool hasPrice(const BoardRow &row)
{
    return row.price.time.isValid();
}

// Where the session opened, as the row shows it at a glance.
QString openedMark(LevelRecord::OpenClass opened)
{
    switch (opened) {
    case LevelRecord::AboveHigh: return LevelBoardModel::tr("over high");
    case LevelRecord::Upper: return LevelBoardModel::tr("upper");
    case LevelRecord::Lower: return LevelBoardModel::tr("lower");
    default: return LevelBoardModel::tr("under low");
    }
}

QString stateName(Market::State state)
{
    switch (state) {
    case Market::Open: return LevelBoardModel::tr("open");
    case Market::Lunch: return LevelBoardModel::tr("lunch");
    default: return LevelBoardModel::tr("closed");
    }
}

// "250 days", "1 week".
QString sessionsOf(QuoteQuery::Period period, int count)
{
    static const char *const names[][2] = {{"day", "days"}, {"week", "weeks"}, {"month", "months"}};
    return QStringLiteral("%1 %2").arg(count).arg(
        QLatin1String(names[QuoteQuery::Periods.indexOf(period)][count == 1 ? 0 : 1]));
}

}

LevelBoardModel::LevelBoardModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int LevelBoardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int LevelBoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

Neighbours LevelBoardModel::neighbours(const PivotLevels &levels, double price)
{
    Neighbours found;
    for (const PivotLevel &level : levels) {
        if (level.value <= price && (!found.below || level.value > found.below->value))
            found.below = &level;
        if (level.value > price && (!found.above || level.value < found.above->value))
            found.above = &level;
    }
    return found;
}

QString LevelBoardModel::openedWords(LevelRecord::OpenClass opened, QuoteQuery::Period period)
{
    static const char *const words[][LevelRecord::OpenClasses] = {
        {QT_TR_NOOP("above yesterday's high"), QT_TR_NOOP("between the pivot and yesterday's high"),
         QT_TR_NOOP("between yesterday's low and the pivot"), QT_TR_NOOP("below yesterday's low")},
        {QT_TR_NOOP("above last week's high"), QT_TR_NOOP("between the pivot and last week's high"),
         QT_TR_NOOP("between last week's low and the pivot"), QT_TR_NOOP("below last week's low")},
        {QT_TR_NOOP("above last month's high"), QT_TR_NOOP("between the pivot and last month's high"),
         QT_TR_NOOP("between last month's low and the pivot"), QT_TR_NOOP("below last month's low")}};
    return tr(words[QuoteQuery::Periods.indexOf(period)][opened]);
}

QString LevelBoardModel::givenCount(const LevelRecord &record, LevelRecord::OpenClass opened)
{
    static const char *const counts[] = {QT_TR_NOOP("%1 of %2 sessions%3"), QT_TR_NOOP("%1 of %2 weeks%3"),
                                         QT_TR_NOOP("%1 of %2 months%3")};
    return tr(counts[QuoteQuery::Periods.indexOf(record.period())])
        .arg(record.givenSessions(opened))
        .arg(record.sessions())
        .arg(record.fewGiven(opened) ? tr(", few") : QString());
}

QString LevelBoardModel::clockTime(const QDateTime &at)
{
    const QDateTime local = at.toLocalTime();
    return local.toString(local.date() == QDate::currentDate() ? QStringLiteral("HH:mm")
                                                                : QStringLiteral("ddd HH:mm"));
}

// The market by name, and when it opens next in the trader's own time.
QString LevelBoardModel::stateTip(const BoardRow &row)
{
    const Market &market = row.instrument.market();
    QString state;
    if (row.opened != LevelRecord::Unclassed) {
        state = tr("%1: %2, opened at %3 %4 (%5)")
                    .arg(market.name(), stateName(row.state), row.sessionOpen,
                         openedWords(row.opened, row.record.period()), givenCount(row.record, row.opened));
    } else if (row.state == Market::Open || !row.opening.isValid()) {
        state = tr("%1: %2").arg(market.name(), stateName(row.state));
    } else {
        state = tr("%1: %2, the session opens %3").arg(market.name(), stateName(row.state), clockTime(row.opening));
    }
    return market.sessionNote().isEmpty() ? state : state + QLatin1Char('\n') + market.sessionNote();
}

QString LevelBoardModel::neighbour(const BoardRow &row, const PivotLevel *level,
                                   const QString &beyond) const
{
    if (!level)
        return beyond;
    return level->name + QLatin1Char(' ') + level->text + QStringLiteral("  ")
           + distance(level->value, row.price.value);
}

QString LevelBoardModel::recordOf(const BoardRow &row, int column) const
{
    if (!hasPrice(row) || row.record.sessions() == 0)
        return QString();
    const Neighbours near = neighbours(row.levels, row.price.value);
    const PivotLevel *level = column == Below ? near.below : near.above;
    const auto figures = row.record.levels();
    for (const LevelRecord::Level &figure : figures) {
        if (!level || figure.key != level->key)
            continue;
        const QString last = sessionsOf(row.record.period(), row.record.sessions());
        if (figure.reached == 0)
            return tr("%1 was not reached in the last %2.").arg(level->name, last) + givenOf(row, figure.key);
        return tr("%1 was reached in %2 of the last %3 (%4 %) and held in %5 of those (%6 %).")
                   .arg(level->name)
                   .arg(figure.reached)
                   .arg(last, row.record.reached(figure.key))
                   .arg(figure.held)
                   .arg(row.record.held(figure.key))
            + givenOf(row, figure.key);
    }
    return QString();
}

QString LevelBoardModel::givenOf(const BoardRow &row, const QString &key)
{
    if (row.opened == LevelRecord::Unclassed)
        return QString();
    const int given = row.record.givenSessions(row.opened);
    const QString words = openedWords(row.opened, row.record.period());
    if (given == 0) {
        static const char *const none[] = {QT_TR_NOOP("\nNo session of the last %1 opened %2."),
                                           QT_TR_NOOP("\nNo week of the last %1 opened %2."),
                                           QT_TR_NOOP("\nNo month of the last %1 opened %2.")};
        return tr(none[QuoteQuery::Periods.indexOf(row.record.period())]).arg(row.record.sessions()).arg(words);
    }
    const QString held = row.record.givenHeld(key, row.opened);
    return tr("\nOf the %1 that opened %2%3: reached in %4 %%5.")
        .arg(sessionsOf(row.record.period(), given), words,
             row.record.fewGiven(row.opened) ? tr(" (few)") : QString(), row.record.givenReached(key, row.opened),
             held.isEmpty() ? QString() : tr(", held in %1 %").arg(held));
}

QString LevelBoardModel::display(const BoardRow &row, int column) const
{
    switch (column) {
    case Symbol: return row.instrument.symbol();
    case Session:
        // A bar with no levels is one whose method draws them from the
        // session's open.
        if (row.bar && row.levels.isEmpty())
            return tr("%1, waits for the open").arg(row.bar->date.toString(Qt::ISODate));
        return row.bar ? row.bar->date.toString(Qt::ISODate) : describe(row.problem);
    case State:
        return row.opened == LevelRecord::Unclassed ? stateName(row.state)
                                                    : stateName(row.state) + QStringLiteral(", ") + openedMark(row.opened);
    case Last: {
        // A pair is quoted to its market's precision (EUR/USD 1.12160), not to
        // the few digits a provider may write; a stock as its provider writes
        // it. London's prices are in pence: the cell says so.
        const QString text = row.instrument.kind() == Instrument::Stock || !hasPrice(row)
                                 ? row.price.text
                                 : QString::number(row.price.value, 'f', row.instrument.decimals());
        return row.instrument.priceNote().isEmpty() || text.isEmpty()
                   ? text
                   : text + QLatin1Char(' ') + row.instrument.priceUnit();
    }
    case Time: return hasPrice(row) ? clockTime(row.price.time) : QString();
    case Change: {
        if (!hasPrice(row) || !(row.previousClose > 0))
            return QString();
        const double change = (row.price.value - row.previousClose) / row.previousClose * 100;
        return QStringLiteral("%1%2 %").arg(QLatin1Char(change < 0 ? '-' : '+')).arg(qAbs(change), 0, 'f', 2);
    }
    case Below:
    case Above: {
        if (!hasPrice(row) || row.levels.isEmpty())
            return QString();
        const Neighbours near = neighbours(row.levels, row.price.value);
        return column == Below ? neighbour(row, near.below, tr("below the lowest level"))
                               : neighbour(row, near.above, tr("above the highest level"));
    }
    default: return QString();
    }
}

QVariant LevelBoardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const BoardRow &row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return row.texts.value(index.column());
    case Qt::CheckStateRole:
        return index.column() == Symbol ? QVariant(row.alerts ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == Below || index.column() == Above)
            return recordOf(row, index.column());
        if (index.column() == State)
            return stateTip(row);
        return index.column() == Symbol ? tr("Alerts for %1: tick to have them, untick to switch them off").arg(row.instrument.symbol())
                                        : QVariant();
    case Qt::FontRole: {
        if (!row.marked || index.column() != Symbol)
            return QVariant();
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::BackgroundRole:
        return row.marked ? QBrush(QColor(0xFF, 0xF0, 0xB3)) : QVariant();
    case Qt::ForegroundRole: {
        if (index.column() != Change || !hasPrice(row) || !(row.previousClose > 0))
            return QVariant();
        return QBrush(row.price.value < row.previousClose ? QColor(0x99, 0, 0) : QColor(0, 0x66, 0));
    }
    case Qt::TextAlignmentRole:
        return index.column() == Last || index.column() == Change
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    default: return QVariant();
    }
}

QVariant LevelBoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole && (section == Below || section == Above))
        return tr("A level's tip says how often it was reached and held over the last year");
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Symbol: return tr("Symbol");
    case Session: return tr("Levels from");
    case State: return tr("Market");
    case Last: return tr("Last");
    case Time: return tr("Time");
    case Change: return tr("Change");
    case Below: return tr("Level below");
    case Above: return tr("Level above");
    case Ladder: return tr("Levels and price");
    default: return QVariant();
    }
}

Qt::ItemFlags LevelBoardModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.column() == Symbol ? flags | Qt::ItemIsUserCheckable : flags;
}

bool LevelBoardModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != Symbol || index.row() >= rows.size())
        return false;
    BoardRow &row = rows[index.row()];
    row.alerts = value.toInt() == Qt::Checked;
    changed(index.row(), Symbol, Symbol);
    Q_EMIT alertsSwitched(row.instrument.symbol(), row.alerts);
    return true;
}

void LevelBoardModel::setInstruments(const QList<Instrument> &instruments, const QStringList &alertsOff)
{
    QList<BoardRow> kept;
    for (const Instrument &instrument : instruments) {
        const int known = rowOf(instrument.symbol());
        BoardRow row = known >= 0 ? rows.at(known) : BoardRow();
        row.instrument = instrument;
        row.alerts = !alertsOff.contains(instrument.symbol());
        row.texts = texts(row);
        kept.append(row);
    }
    beginResetModel();
    rows = kept;
    endResetModel();
}

QList<Instrument> LevelBoardModel::instruments() const
{
    QList<Instrument> all;
    for (const BoardRow &row : rows)
        all.append(row.instrument);
    return all;
}

QStringList LevelBoardModel::symbols() const
{
    QStringList all;
    for (const BoardRow &row : rows)
        all.append(row.instrument.symbol());
    return all;
}

int LevelBoardModel::rowOf(const QString &symbol) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).instrument.symbol() == symbol)
            return i;
    }
    return -1;
}

void LevelBoardModel::setLevels(int index, const PriceBar &bar, const PivotLevels &levels,
                                double previousClose)
{
    BoardRow &row = rows[index];
    row.bar = bar;
    row.levels = levels;
    row.previousClose = previousClose;
    row.problem = QuoteFailure::None;
    changed(index);
}

void LevelBoardModel::setRecord(int index, const LevelRecord &record)
{
    BoardRow &row = rows[index];
    row.record = record;
    changed(index);
}

void LevelBoardModel::setProblem(int index, QuoteFailure problem)
{
    BoardRow &row = rows[index];
    row.bar.reset();
    row.levels.clear();
    row.record = LevelRecord();
    row.problem = problem;
    changed(index);
}

// Only the cells whose text changed, and the ladder: a view repaints all of
// itself for a change of several cells at once.
void LevelBoardModel::setPrice(int index, const LivePrice &price)
{
    BoardRow &row = rows[index];
    row.price = price;
    const QStringList before = row.texts;
    row.texts = texts(row);
    for (int column = Last; column < Ladder; ++column) {
        if (row.texts.at(column) != before.value(column))
            Q_EMIT dataChanged(this->index(index, column), this->index(index, column));
    }
    Q_EMIT dataChanged(this->index(index, Ladder), this->index(index, Ladder));
}

void LevelBoardModel::setOpen(int index, const QString &open, LevelRecord::OpenClass opened)
{
    BoardRow &row = rows[index];
    row.sessionOpen = open;
    row.opened = opened;
    changed(index);
}

// A closed market's session has no open to go by.
void LevelBoardModel::setState(int index, Market::State state, const QDateTime &opening)
{
    BoardRow &row = rows[index];
    if (row.state == state && row.opening == opening)
        return;
    row.state = state;
    row.opening = opening;
    if (state == Market::Closed) {
        row.sessionOpen.clear();
        row.opened = LevelRecord::Unclassed;
    }
    changed(index, State, Above);
}

void LevelBoardModel::mark(int index)
{
    rows[index].marked = true;
    changed(index);
}

void LevelBoardModel::unmark(int index)
{
    if (rows.at(index).marked) {
        rows[index].marked = false;
        changed(index);
    }
}

QStringList LevelBoardModel::texts(const BoardRow &row) const
{
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << display(row, column);
    return cells;
}

void LevelBoardModel::changed(int index, int first, int last)
{
    rows[index].texts = texts(rows.at(index));
    Q_EMIT dataChanged(this->index(index, first), this->index(index, last));
}
