#ifndef LEVELTABLE_H
#define LEVELTABLE_H

#include "board/pivotlevel.h"
#include "core/csvtable.h"
#include "quotes/levelrecord.h"
#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <optional>

// Stocks' levels as rows for other programs, one a level from the highest
// resistance down, under the column names every export of them shares:
// symbol,period,session,method,level,name,value, and with the record
// reached,held,sessions, and given an open
// open_class,given_sessions,given_reached,given_held.
class LevelTable
{
public:
    explicit LevelTable(bool withRecord, bool givenOpen = false);

    // The levels method drew from bar, the period's; the record's figures
    // where the table has their columns, those of the sessions that opened
    // as the coming one did where it has the given ones.
    void add(const QString &symbol, QuoteQuery::Period period, const QString &method,
             const PriceBar &bar, const PivotLevels &levels,
             const LevelRecord &record = LevelRecord(),
             LevelRecord::OpenClass opened = LevelRecord::Unclassed);
    const CsvTable &table() const { return csv; }

    // "day", "week" or "month".
    static QString periodName(QuoteQuery::Period period);
    // The period named so, if any.
    static std::optional<QuoteQuery::Period> periodNamed(const QString &name);

private:
    bool recorded;
    bool given;
    CsvTable csv;
};

#endif // LEVELTABLE_H
