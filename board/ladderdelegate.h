#ifndef LADDERDELEGATE_H
#define LADDERDELEGATE_H

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>

// Draws a row's levels as ticks on one horizontal scale, in the colours the
// methods page gives them, and the last price as a marker among them.
class LadderDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LadderDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // A level's colour as the methods page's style sheet gives its cell: the
    // background where it has one, else the text colour.
    static QHash<QString, QColor> pageColours();

private:
    QHash<QString, QColor> colours;
};

#endif // LADDERDELEGATE_H
