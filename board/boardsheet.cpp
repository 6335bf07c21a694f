#include "board/boardsheet.h"

#include "board/levelboardmodel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPointer>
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

QPalette paper()
{
    QPalette colours;
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::AlternateBase, QPalette::Button})
        colours.setColor(role, Qt::white);
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        colours.setColor(role, Qt::black);
    return colours;
}

// The board's table for the printer, drawn cell by cell by the view's own
// delegates: a widget renders itself on a printer only as a picture, where
// text is no longer text. Columns are as wide as their widest cell (the
// ladder as on the screen), and fonts are sized in pixels, as the page is.
class PaperTable
{
public:
    explicit PaperTable(const QTableView &view)
        : view(const_cast<QTableView *>(&view))
        , font(view.font())
    {
        font.setPixelSize(QFontInfo(view.font()).pixelSize());
        const QAbstractItemModel *model = view.model();
        header = view.horizontalHeader()->height();
        for (int column = 0, left = 0; column < model->columnCount(); ++column) {
            int width = view.columnWidth(column);
            if (column < model->columnCount() - 1) {
                width = QFontMetrics(font).horizontalAdvance(
                            model->headerData(column, Qt::Horizontal).toString()) + 16;
                for (int row = 0; row < model->rowCount(); ++row)
                    width = qMax(width, delegate(column)->sizeHint(cellOption(QRect()), model->index(row, column)).width());
            }
            columns.append(QRect(left, 0, width, 0));
            left += width;
        }
        int top = header;
        for (int row = 0; row < model->rowCount(); ++row) {
            top += view.rowHeight(row);
            bottoms.append(top);
        }
    }

    QSize size() const
    {
        return QSize(columns.isEmpty() ? 0 : columns.constLast().right() + 1,
                     bottoms.isEmpty() ? header : bottoms.constLast());
    }

    QList<int> rowBottoms() const { return bottoms; }

    void paint(QPainter *painter, const QRect &part) const
    {
        if (!view)
            return;
        painter->save();
        painter->translate(0, -part.top());
        painter->setFont(font);
        if (part.top() < header)
            paintHeader(painter);
        for (int row = 0, top = header; row < bottoms.size(); top = bottoms.at(row++)) {
            if (bottoms.at(row) <= part.top() || top >= part.bottom() + 1)
                continue;
            for (int column = 0; column < columns.size(); ++column)
                paintCell(painter, QRect(columns.at(column).left(), top, columns.at(column).width(),
                                         bottoms.at(row) - top), row, column);
        }
        painter->restore();
    }

private:
    QAbstractItemDelegate *delegate(int column) const
    {
        QAbstractItemDelegate *own = view->itemDelegateForColumn(column);
        return own ? own : view->itemDelegate();
    }

    QStyleOptionViewItem cellOption(const QRect &rect) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.state = QStyle::State_Enabled;
        option.palette = paper();
        option.font = font;
        option.fontMetrics = QFontMetrics(font);
        option.rect = rect;
        option.widget = view;
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        option.decorationSize = view->iconSize();
        return option;
    }

    void paintHeader(QPainter *painter) const
    {
        const QAbstractItemModel *model = view->model();
        for (int column = 0; column < columns.size(); ++column) {
            const QRect cell(columns.at(column).left(), 0, columns.at(column).width(), header);
            painter->drawText(cell, Qt::AlignCenter, model->headerData(column, Qt::Horizontal).toString());
            painter->setPen(Qt::gray);
            painter->drawRect(cell.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::black);
        }
    }

    void paintCell(QPainter *painter, const QRect &cell, int row, int column) const
    {
        delegate(column)->paint(painter, cellOption(cell), view->model()->index(row, column));
        painter->save();
        painter->setPen(Qt::gray);
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    QPointer<QTableView> view;
    QFont font;
    int header = 0;
    QList<QRect> columns;
    QList<int> bottoms;
};

}

CsvTable BoardSheet::rows(const LevelBoardModel &model, const QString &method, QuoteQuery::Period period)
{
    CsvTable table({QStringLiteral("symbol"), QStringLiteral("period"), QStringLiteral("session"),
                    QStringLiteral("method"), QStringLiteral("last"), QStringLiteral("time"),
                    QStringLiteral("below_level"), QStringLiteral("below_name"), QStringLiteral("below_value"),
                    QStringLiteral("above_level"), QStringLiteral("above_name"), QStringLiteral("above_value"),
                    QStringLiteral("market")});
    for (int i = 0; i < model.rowCount(); ++i) {
        const BoardRow &row = model.row(i);
        const bool priced = row.price.time.isValid();
        const Neighbours near = priced ? LevelBoardModel::neighbours(row.levels, row.price.value)
                                       : Neighbours();
        table.addRow(QStringList{row.instrument.symbol(), QLatin1String(PeriodNames[period]),
                                 row.bar ? row.bar->date.toString(Qt::ISODate) : QString(), method,
                                 priced ? row.price.text : QString(), isoTime(row.price.time)}
                     + levelFields(near.below) + levelFields(near.above)
                     + QStringList{model.data(model.index(i, LevelBoardModel::State)).toString()});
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
    auto table = std::make_shared<PaperTable>(view);
    sheet.size = table->size();
    sheet.breaks = table->rowBottoms();
    sheet.paint = [table](QPainter *painter, const QRect &part) { table->paint(painter, part); };
    return sheet;
}
