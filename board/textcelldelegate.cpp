#include "board/textcelldelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
// Texts come and go with the prices: the kept layouts are dropped now and
// then rather than let them pile up.
const int MaxLayouts = 1000;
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

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, widget);

    const QStaticText &layout = layoutOf(cell.text, cell.font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = cell.rect.adjusted(margin, 0, -margin, 0);
    const QSizeF size = layout.size();
    const qreal x = cell.displayAlignment & Qt::AlignRight ? area.right() + 1 - size.width() : area.left();
    painter->save();
    painter->setClipRect(area);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                            : QPalette::Text));
    painter->drawStaticText(QPointF(x, area.top() + (area.height() - size.height()) / 2), layout);
    painter->restore();
}
