#ifndef QUOTECACHE_H
#define QUOTECACHE_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"

#include <QString>

#include <optional>

// Answers kept on disk per provider, period, symbol and session date, so a
// second click, a restart or a table of ten rows costs no request until a
// newer session has closed. A bar older than the last closed session (a
// holiday, or a provider that publishes late) is trusted for an hour only.
// Safe to use from several threads: every entry is its own file, written whole.
class QuoteCache
{
public:
    explicit QuoteCache(const QString &directory = defaultDirectory());

    std::optional<PriceBar> find(const QString &provider, const QuoteQuery &query,
                                 const QDateTime &now) const;
    // Replaces the symbol's entries of older sessions.
    void store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
               const PriceBar &bar) const;

    // In the user's cache location.
    static QString defaultDirectory();

private:
    QString symbolFolder(const QString &provider, const QuoteQuery &query) const;

    QString directory;
};

#endif // QUOTECACHE_H
