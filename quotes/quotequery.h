#ifndef QUOTEQUERY_H
#define QUOTEQUERY_H

#include "quotes/instrument.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What is asked of the quote service: an instrument, however it was typed,
// and a period; also read back out of a page's request.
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

    QuoteQuery(const Instrument &instrument = Instrument(), Period period = Daily,
               Content content = BarOnly);
    // What the trader typed, made an instrument: the cache and the requests
    // know it in its one form only.
    explicit QuoteQuery(const QString &typed, Period period = Daily, Content content = BarOnly);

    const Instrument &instrument() const { return what; }
    QString symbol() const { return what.symbol(); }
    Period period() const { return per; }
    bool withHistory() const { return wanted == WithHistory; }
    // Names the period in cache entries.
    QString periodName() const;
    // The symbol as a provider writes it: a class share's letter after
    // separator ("BRK-B"), any other symbol as it is.
    QString ticker(QChar separator) const;

    // Text the user typed, encoded so that it can neither end a path
    // segment, a parameter or a file name nor step out of its folder ("..").
    static QString encoded(const QString &text);

private:
    Instrument what;
    Period per;
    Content wanted;
};

#endif // QUOTEQUERY_H
