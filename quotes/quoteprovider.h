#ifndef QUOTEPROVIDER_H
#define QUOTEPROVIDER_H

#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"
#include "quotes/ratelimiter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <memory>

// A market-data service that answers with daily bars. Each knows its own
// address, request and answer format; nothing else in the program does.
class QuoteProvider
{
public:
    virtual ~QuoteProvider() = default;

    // Stored in the settings: "tiingo", "twelvedata", "alphavantage".
    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual QUrl address() const = 0;
    // Where a person gets a free key.
    virtual QUrl keyPage() const = 0;
    virtual RateLimit rateLimit() const = 0;
    // What a person choosing the provider should know of its prices, if anything.
    virtual QString note() const;

    // base replaces address() (scheme, host and port) when it is valid. The
    // key goes in a header wherever the provider takes it there.
    virtual QNetworkRequest request(const QUrl &base, const QuoteQuery &query,
                                    const QString &key, const QDate &today) const = 0;
    // The daily bars of an answer, split-adjusted, rows the provider could
    // not fill left as they are (see PriceBar::isPlausible()); or the reason
    // there are none.
    virtual QuoteAnswer read(int httpStatus, const QByteArray &body) const = 0;

    // Null for "none" and for anything unknown.
    static std::unique_ptr<QuoteProvider> create(const QString &id);
    static QStringList ids();

protected:
    // Calendar days of daily bars a request asks for: the newest month that
    // has ended and a session before it, whatever the day and the holidays.
    static const int HistoryDays = 100;

    // path is percent-encoded.
    static QUrl endpoint(const QUrl &base, const QUrl &address, const QString &path);
    static QDate dateOf(const QString &text);
    // One session's bar from an answer's row, its prices under the
    // provider's names for open, high, low and close, in that order, each
    // divided by divisor; a price that is none is left a null string.
    static PriceBar barOf(const QDate &date, const QJsonObject &row, const char *const names[4],
                          double divisor = 1);
    // The same, prices named "open", "high", "low" and "close".
    static PriceBar barOf(const QDate &date, const QJsonObject &row, double divisor = 1);
    // The bars read off an answer's rows, leaving out undated ones: no rows
    // at all means the provider has no prices for the symbol, rows without
    // a date an answer not understood.
    static QuoteAnswer answerOf(const QList<PriceBar> &rows);
    // Failures every provider signals by HTTP status alone.
    static QuoteFailure statusFailure(int httpStatus);
};

#endif // QUOTEPROVIDER_H
