#ifndef QUOTECACHE_H
#define QUOTECACHE_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QString>

#include <optional>

// Answers kept on disk per provider, period and symbol, each until the moment
// its answer said it stands (see PeriodAggregator::bar()), so a second click,
// a restart or a table of ten rows costs no request until a newer bar may
// exist. Safe to use from several threads and programs: every entry is its
// own file, written whole. The period's history lies beside its bar, read
// only for a query that asks for it.
class QuoteCache
{
public:
    explicit QuoteCache(const QString &directory = defaultDirectory());

    // Nothing where a query with its history finds none stored with the bar.
    std::optional<QuoteAnswer> find(const QString &provider, const QuoteQuery &query,
                                    const QDateTime &now) const;
    // Keeps the answer's bar and history, as they stand at now, until the
    // answer's end.
    void store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
               const QuoteAnswer &answer) const;

    // In the user's cache location.
    static QString defaultDirectory();

private:
    // The entry's folder.
    QString entryPath(const QString &provider, const QuoteQuery &query) const;
    // The history stored at fetched, ending with the bar of date.
    std::optional<QList<PriceBar>> history(const QString &folder, const QString &fetched,
                                           const QDate &date) const;

    QString directory;
};

#endif // QUOTECACHE_H
