#ifndef BOARDSHEET_H
#define BOARDSHEET_H

#include "common/levelexport.h"
#include "quotes/quotequery.h"

class LevelBoardModel;
class QTableView;

// The level board on its way out of the program: a row for each stock with
// its last price, that price's time and the nearest levels, and the board's
// table as the printer paints it.
namespace BoardSheet {

CsvTable rows(const LevelBoardModel &model, const QString &method, QuoteQuery::Period period);

// view shows the rows: the printed table has its columns and cells. title
// names the board and its choices.
LevelSheet sheet(const QTableView &view, const QString &title, const QString &method,
                 QuoteQuery::Period period);

}

#endif // BOARDSHEET_H
