#include "board/boardsheet.h"

#include "board/levelboardmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <memory>

namespace {

const char *const PeriodNames[] = {"day", "week", "month"};

// A moment with its offset from UTC, which a time in the local zone lacks in ISO form.
QString isoTime(const QDateTime &at)
{
    if (!at.isValid())
        return QString();
    const QDateTime local = at.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

QStringList levelFields(const PivotLevel *level)
{
    if (!level)
        return {QString(), QString(), QString()};
    return {level->key, level->name, CsvTable::number(level->value)};
}

// The sessions the rows' levels come from, when they are one.
QString sharedSession(const LevelBoardModel &model)
{
    QString shared;
    for (int i = 0; i < model.rowCount(); ++i) {
        const BoardRow &row = model.row(i);
        if (!row.bar)
            continue;
        const QString date = row.bar->date.toString(Qt::ISODate);
        if (!shared.isEmpty() && shared != date)
            return QString();
        shared = date;
    }
    return shared.isEmpty() ? QString() : QObject::tr("Levels from %1").arg(shared);
}

// The board's table on white, every row and column at its full size.
std::shared_ptr<QTableView> paperCopy(const QTableView &view)
{
    auto copy = std::make_shared<QTableView>();
    QPalette paper;
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase})
        paper.setColor(role, Qt::white);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        paper.setColor(role, Qt::black);
    copy->setPalette(paper);
    copy->setModel(view.model());
    copy->setFrameShape(QFrame::NoFrame);
    copy->setWordWrap(false);
    copy->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copy->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copy->verticalHeader()->hide();
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        copy->setItemDelegateForColumn(column, view.itemDelegateForColumn(column));
        copy->setColumnWidth(column, view.columnWidth(column));
    }
    copy->resize(copy->horizontalHeader()->length(),
                 copy->horizontalHeader()->sizeHint().height() + copy->verticalHeader()->length());
    return copy;
}

}

CsvTable BoardSheet::rows(const LevelBoardModel &model, const QString &method, QuoteQuery::Period period)
{
    CsvTable table({QStringLiteral("symbol"), QStringLiteral("period"), QStringLiteral("session"),
                    QStringLiteral("method"), QStringLiteral("last"), QStringLiteral("time"),
                    QStringLiteral("below_level"), QStringLiteral("below_name"), QStringLiteral("below_value"),
                    QStringLiteral("above_level"), QStringLiteral("above_name"), QStringLiteral("above_value")});
    for (int i = 0; i < model.rowCount(); ++i) {
        const BoardRow &row = model.row(i);
        const bool priced = row.price.time.isValid();
        const Neighbours near = priced ? LevelBoardModel::neighbours(row.levels, row.price.value)
                                       : Neighbours();
        table.addRow(QStringList{row.symbol, QLatin1String(PeriodNames[period]),
                                 row.bar ? row.bar->date.toString(Qt::ISODate) : QString(), method,
                                 priced ? row.price.text : QString(), isoTime(row.price.time)}
                     + levelFields(near.below) + levelFields(near.above));
    }
    return table;
}

LevelSheet BoardSheet::sheet(const QTableView &view, const QString &title, const QString &method,
                             QuoteQuery::Period period)
{
    const auto *model = static_cast<const LevelBoardModel *>(view.model());
    LevelSheet sheet;
    sheet.title = title;
    sheet.session = sharedSession(*model);
    sheet.rows = rows(*model, method, period);
    std::shared_ptr<QTableView> copy = paperCopy(view);
    sheet.size = copy->size();
    int bottom = copy->horizontalHeader()->sizeHint().height();
    for (int row = 0; row < model->rowCount(); ++row)
        sheet.breaks.append(bottom += copy->rowHeight(row));
    sheet.paint = [copy](QPainter *painter, const QRect &part) {
        copy->render(painter, QPoint(), QRegion(part));
    };
    return sheet;
}
