#ifndef QUOTEQUERY_H
#define QUOTEQUERY_H

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What a page asks the quote service for, read back out of its request: a
// symbol in one form, whatever way it was typed, and a period.
class QuoteQuery
{
public:
    // The statement's final "&g=d", "&g=w" or "&g=m".
    enum Period { Daily, Weekly, Monthly };
    static const QList<Period> Periods;

    // Whether the answer brings the period's history besides its bar.
    enum Content { BarOnly, WithHistory };

    // The host and path the pages send their quote requests to.
    static const char ServiceHost[];
    static const char ServicePath[];

    static bool isQuoteRequest(const QUrl &url);

    // The symbol is everything between "?s=" and the statement's final
    // "&g=d\"" (or w, m), so symbols holding '&', blanks or quotes survive.
    // A page asks for the level record too with "record=1" beside the
    // statement: the answer then brings the history the record is made of.
    // Nothing when the statement is not a quote query.
    static std::optional<QuoteQuery> fromRequest(const QUrl &url);

    // The symbol is kept normalised(): the cache and the requests know it
    // in that form only.
    QuoteQuery(const QString &symbol = QString(), Period period = Daily,
               Content content = BarOnly);

    QString symbol() const { return sym; }
    Period period() const { return per; }
    bool withHistory() const { return wanted == WithHistory; }
    // Names the period in cache entries.
    QString periodName() const;
    // The symbol as a provider writes it: a class share's letter after
    // separator ("BRK-B"), any other symbol as it is.
    QString ticker(QChar separator) const;

    // Trimmed, in capitals, blanks inside made one; a class share as
    // "BRK.B", whether typed "brk b", "BRK-B" or "BRK/B". Only A to E after
    // the separator name a class (the letters US exchanges give classes);
    // any other suffix names an exchange ("VOD.L", "TSCO.LON") and is kept.
    static QString normalised(const QString &symbol);
    // Text the user typed, encoded so that it can neither end a path
    // segment, a parameter or a file name nor step out of its folder ("..").
    static QString encoded(const QString &text);

private:
    QString sym;
    Period per;
    Content wanted;
};

#endif // QUOTEQUERY_H
