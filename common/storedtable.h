#ifndef STOREDTABLE_H
#define STOREDTABLE_H

#include <QList>
#include <QNetworkCookie>
#include <QStringList>

// The table page's rows as its window's cookie jar keeps them in the
// settings: the page writes its row count and each row's symbol as cookies
// of its own ("rowCount", "symbol_1", ...), the values escaped by its script.
namespace StoredTable {

// The cookies the settings hold, as the jar restores them.
QList<QNetworkCookie> cookies();

// The rows' symbols in the table's order, blanks skipped, as the page would
// show them after loading those cookies.
QStringList symbols(const QList<QNetworkCookie> &cookies = StoredTable::cookies());

}

#endif // STOREDTABLE_H
