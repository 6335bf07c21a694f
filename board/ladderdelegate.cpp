#include "board/ladderdelegate.h"

#include "board/levelboardmodel.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace {

const char MethodsPage[] = ":/full_version/html/full_version/methods.html";

// The pages' cell border, and the colour they give a symbol.
const QColor Border(0x80, 0x80, 0x80);
const QColor Marker(0x00, 0x99, 0xCC);

const int Margin = 8;
const int TickWidth = 4;

}

LadderDelegate::LadderDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
    , colours(pageColours())
{
}

// Rules of the form "#R1, #R2 { background-color: #F90; }".
QHash<QString, QColor> LadderDelegate::pageColours()
{
    static const QRegularExpression rule(QStringLiteral("((?:#\\w+\\s*,\\s*)*#\\w+)\\s*\\{([^}]*)\\}"));
    static const QRegularExpression fill(QStringLiteral("(?:^|;)\\s*(background-color|color)\\s*:\\s*(#[0-9A-Fa-f]{3,6})"));
    QFile file(QString::fromLatin1(MethodsPage));
    file.open(QIODevice::ReadOnly);
    const QString page = QString::fromUtf8(file.readAll());
    QHash<QString, QColor> found;
    auto rules = rule.globalMatch(page);
    while (rules.hasNext()) {
        const QRegularExpressionMatch match = rules.next();
        QColor colour;
        auto declarations = fill.globalMatch(match.captured(2));
        while (declarations.hasNext()) {
            const QRegularExpressionMatch declaration = declarations.next();
            if (!colour.isValid() || declaration.captured(1) == QLatin1String("background-color"))
                colour = QColor(declaration.captured(2));
        }
        if (!colour.isValid())
            continue;
        for (const QString &selector : match.captured(1).split(QLatin1Char(',')))
            found.insert(selector.trimmed().mid(1), colour);
    }
    return found;
}

QSize LadderDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(240, qMax(QStyledItemDelegate::sizeHint(option, index).height(), 26));
}

void LadderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const auto *model = qobject_cast<const LevelBoardModel *>(index.model());
    if (!model)
        return;
    const BoardRow &row = model->row(index.row());
    if (row.levels.isEmpty())
        return;

    const bool priced = row.price.time.isValid();
    double low = priced ? row.price.value : row.levels.first().value;
    double high = low;
    for (const PivotLevel &level : row.levels) {
        low = qMin(low, level.value);
        high = qMax(high, level.value);
    }
    const double span = high > low ? high - low : 1;
    const QRectF area = QRectF(option.rect).adjusted(Margin, 3, -Margin, -3);
    auto x = [&](double value) { return area.left() + (value - low) / span * area.width(); };
    const double middle = area.center().y();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Border, 1));
    painter->drawLine(QPointF(area.left(), middle), QPointF(area.right(), middle));
    for (const PivotLevel &level : row.levels) {
        const QRectF tick(x(level.value) - TickWidth / 2.0, area.top() + 2, TickWidth, area.height() - 4);
        painter->fillRect(tick, colours.value(level.key, Border));
        painter->drawRect(tick);
    }
    if (priced) {
        const double at = x(row.price.value);
        QPainterPath triangle;
        triangle.moveTo(at - 5, area.top() - 1);
        triangle.lineTo(at + 5, area.top() - 1);
        triangle.lineTo(at, middle);
        triangle.closeSubpath();
        painter->setPen(QPen(Qt::black, 1));
        painter->setBrush(Marker);
        painter->drawPath(triangle);
        painter->drawLine(QPointF(at, middle), QPointF(at, area.bottom()));
    }
    painter->restore();
}
