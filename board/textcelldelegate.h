#ifndef TEXTCELLDELEGATE_H
#define TEXTCELLDELEGATE_H

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints a cell of plain text from a layout kept while the text stays the
// same. The board repaints its price cells at every refresh, and laying
// their text out anew each time costs more than all the rest of a refresh.
// A text wider than its cell is never cut silently: it ends in "…", its
// whole text is the cell's tooltip, and the view is told.
class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The space a cell keeps free on each side of its text.
    static int margin(const QWidget *widget);

Q_SIGNALS:
    // The text at index needed a cell width pixels wide and was shortened.
    void shortened(const QModelIndex &index, int width) const;

private:
    const QStaticText &layoutOf(const QString &text, const QFont &font) const;
    QRect textArea(const QStyleOptionViewItem &cell) const;

    mutable QHash<QString, QStaticText> layouts;
};

#endif // TEXTCELLDELEGATE_H
