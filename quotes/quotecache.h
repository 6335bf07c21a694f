#ifndef QUOTECACHE_H
#define QUOTECACHE_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QString>

#include <optional>

// Answers kept on disk per provider, period and symbol, each until the moment
// its answer said it stands (see PeriodAggregator::bar()), so a second click,
// a restart or a table of ten rows costs no request until a newer bar may
// exist. Safe to use from several threads: every entry is its own file,
// written whole.
class QuoteCache
{
public:
    explicit QuoteCache(const QString &directory = defaultDirectory());

    std::optional<QuoteAnswer> find(const QString &provider, const QuoteQuery &query,
                                    const QDateTime &now) const;
    // Keeps the answer's bar, as it stands at now, until the answer's end.
    void store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
               const QuoteAnswer &answer) const;

    // In the user's cache location.
    static QString defaultDirectory();

private:
    QString entryPath(const QString &provider, const QuoteQuery &query) const;

    QString directory;
};

#endif // QUOTECACHE_H
