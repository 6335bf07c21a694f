#include "board/textcelldelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

namespace {
// Texts come and go with the prices: the kept layouts are dropped now and
// then rather than let them pile up.
const int MaxLayouts = 1000;

QStyle *styleOf(const QWidget *widget)
{
    return widget ? widget->style() : QApplication::style();
}
}

int TextCellDelegate::margin(const QWidget *widget)
{
    return styleOf(widget)->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

const QStaticText &TextCellDelegate::layoutOf(const QString &text, const QFont &font) const
{
    if (layouts.size() > MaxLayouts)
        layouts.clear();
    auto known = layouts.find(text);
    if (known == layouts.end()) {
        known = layouts.insert(text, QStaticText(text));
        known->setTextFormat(Qt::PlainText);
        known->prepare(QTransform(), font);
    }
    return *known;
}

QRect TextCellDelegate::textArea(const QStyleOptionViewItem &cell) const
{
    const int space = margin(cell.widget);
    return cell.rect.adjusted(space, 0, -space, 0);
}

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    styleOf(cell.widget)->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);

    const QStaticText &layout = layoutOf(cell.text, cell.font);
    const QRect area = textArea(cell);
    const QSizeF size = layout.size();
    painter->save();
    painter->setClipRect(area);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                            : QPalette::Text));
    if (size.width() <= area.width()) {
        // Whole pixels: glyphs placed between two are drawn blurred.
        const int x = cell.displayAlignment & Qt::AlignRight ? area.right() + 1 - qCeil(size.width()) : area.left();
        painter->drawStaticText(QPoint(x, area.top() + (area.height() - qCeil(size.height())) / 2), layout);
    } else {
        // A price keeps its leading digits: "60010…" cannot pass for a
        // smaller number, as "08.90" would.
        const QString shown = QFontMetrics(cell.font).elidedText(cell.text, Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
        Q_EMIT shortened(index, qCeil(size.width()) + 2 * margin(cell.widget));
    }
    painter->restore();
}

bool TextCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (layoutOf(cell.text, cell.font).size().width() > textArea(cell).width()) {
            QToolTip::showText(event->globalPos(), cell.text, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
