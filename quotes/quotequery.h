#ifndef QUOTEQUERY_H
#define QUOTEQUERY_H

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

// One bar of prices as the pages show them: plain decimal text.
struct PriceBar
{
    QDate date;
    QString open;
    QString high;
    QString low;
    QString close;

    bool operator==(const PriceBar &other) const;
};

// What a page asks the quote service for, read back out of its request, and
// which of a provider's bars answers it. Everything that depends on the
// bar's period lives here.
class QuoteQuery
{
public:
    enum Period { Daily };

    // The host and path the pages send their quote requests to.
    static const char ServiceHost[];
    static const char ServicePath[];

    static bool isQuoteRequest(const QUrl &url);

    // The symbol is everything between "?s=" and the statement's final
    // "&g=d\"", so symbols holding '&', blanks or quotes survive. Nothing
    // when the statement is not a quote query.
    static std::optional<QuoteQuery> fromRequest(const QUrl &url);

    QuoteQuery(const QString &symbol = QString(), Period period = Daily);

    QString symbol() const { return sym; }
    Period period() const { return per; }
    // Names the period in cache entries.
    QString periodName() const;

    // The newest bar that is complete at now. A bar of the current session
    // in the exchange's zone counts only once the exchange has closed.
    std::optional<PriceBar> pick(const QList<PriceBar> &bars, const QDateTime &now,
                                 const QTimeZone &exchangeZone) const;

    // The newest session that has closed at now (weekends skipped): a cached
    // answer stays good until this moves on.
    QDate lastClosedSession(const QDateTime &now) const;

    static QTimeZone defaultExchangeZone();

private:
    QString sym;
    Period per;
};

#endif // QUOTEQUERY_H
