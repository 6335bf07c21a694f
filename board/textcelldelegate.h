#ifndef TEXTCELLDELEGATE_H
#define TEXTCELLDELEGATE_H

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a cell of plain text from a layout kept while the text stays the
// same. The board repaints its price cells at every refresh, and laying
// their text out anew each time costs more than all the rest of a refresh.
class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    const QStaticText &layoutOf(const QString &text, const QFont &font) const;

    mutable QHash<QString, QStaticText> layouts;
};

#endif // TEXTCELLDELEGATE_H
