#ifndef LEVELBOARDMODEL_H
#define LEVELBOARDMODEL_H

#include "board/levelalerts.h"
#include "board/pivotlevel.h"
#include "quotes/instrument.h"
#include "quotes/levelrecord.h"
#include "quotes/market.h"
#include "quotes/quoteanswer.h"

#include <QAbstractTableModel>
#include <QDate>

#include <optional>

// One symbol on the board: its levels, where they come from, its market's
// state and its last price.
struct BoardRow
{
    Instrument instrument;
    // Whether its market trades, as of the watch's last look at the clock.
    Market::State state = Market::Closed;
    // When its market opens next, while it is not open.
    QDateTime opening;
    bool alerts = true;
    // The bar the levels come from; its date names the session.
    std::optional<PriceBar> bar;
    PivotLevels levels;
    // The levels' record over the period's bars up to that one.
    LevelRecord record;
    // Why there are no levels, when there are none.
    QuoteFailure problem = QuoteFailure::None;
    // The last session's close, for the change.
    double previousClose = qQNaN();
    // No price yet while its time is null.
    LivePrice price;
    // Crossed a level this session.
    bool marked = false;
    // The open of the coming session, week or month and where it opened,
    // while the market trades once that has opened; the record's figures
    // given that open go with it.
    QString sessionOpen;
    LevelRecord::OpenClass opened = LevelRecord::Unclassed;
    // The row's cells as shown, written when the row changes: painting
    // asks for them again and again.
    QStringList texts;
};

// The levels nearest a price: the highest at or under it and the lowest
// over it; null where the price is beyond every level.
struct Neighbours
{
    const PivotLevel *below = nullptr;
    const PivotLevel *above = nullptr;
};

// The board's rows, one for each stock of the table, in the table's order.
class LevelBoardModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Symbol, Session, State, Last, Time, Change, Below, Above, Ladder, ColumnCount };

    explicit LevelBoardModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Rows of instruments still there keep what they have; alertsOff names
    // the symbols whose alerts are switched off.
    void setInstruments(const QList<Instrument> &instruments, const QStringList &alertsOff);
    QList<Instrument> instruments() const;
    QStringList symbols() const;
    const BoardRow &row(int index) const { return rows.at(index); }
    // -1 when the symbol has no row.
    int rowOf(const QString &symbol) const;

    void setLevels(int index, const PriceBar &bar, const PivotLevels &levels, double previousClose);
    void setRecord(int index, const LevelRecord &record);
    void setProblem(int index, QuoteFailure problem);
    void setPrice(int index, const LivePrice &price);
    // The running session's open, and its class against the row's bar.
    void setOpen(int index, const QString &open, LevelRecord::OpenClass opened);
    // The market's state at the time, and its next opening if it is not open.
    void setState(int index, Market::State state, const QDateTime &opening);
    void mark(int index);
    // A new session of the row's market: the row is not marked.
    void unmark(int index);

    static Neighbours neighbours(const PivotLevels &levels, double price);
    // A moment as the board writes it, in the desktop's zone: the time of
    // day today, with the weekday before it on other days.
    static QString clockTime(const QDateTime &at);
    // Where the coming session, week or month opened against the record's
    // last one and the pivot, as a trader says it: "above yesterday's
    // high", "between last week's low and the pivot".
    static QString openedWords(LevelRecord::OpenClass opened, QuoteQuery::Period period);
    // How many of the record's sessions opened so: "31 of 250 sessions",
    // "8 of 52 weeks, few".
    static QString givenCount(const LevelRecord &record, LevelRecord::OpenClass opened);

Q_SIGNALS:
    void alertsSwitched(const QString &symbol, bool on);

private:
    QString display(const BoardRow &row, int column) const;
    static QString stateTip(const BoardRow &row);
    QStringList texts(const BoardRow &row) const;
    QString neighbour(const BoardRow &row, const PivotLevel *level, const QString &beyond) const;
    // What the record says of the level nearest the price below or above:
    // the columns' tips, so that the columns keep their width.
    QString recordOf(const BoardRow &row, int column) const;
    // The same of the sessions that opened as this one did.
    static QString givenOf(const BoardRow &row, const QString &key);
    void changed(int index, int first = Symbol, int last = Ladder);

    QList<BoardRow> rows;
};

#endif // LEVELBOARDMODEL_H
