#ifndef QUOTEPROVIDER_H
#define QUOTEPROVIDER_H

#include "quotes/instrument.h"
#include "quotes/liveanswer.h"
#include "quotes/quoteanswer.h"
#include "quotes/quotequery.h"
#include "quotes/ratelimiter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// A market-data service that answers with daily bars, and some with live
// prices. Each knows its own addresses, requests and answer formats;
// nothing else in the program does.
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
    // What its free tier allows in a day, counted as rateLimit() counts.
    virtual RateLimit dailyLimit() const = 0;
    // What a person choosing the provider should know of its prices, if anything.
    virtual QString note() const;

    // Whether it has prices of the instrument's market at all. Requests are
    // made only for what it serves.
    virtual bool serves(const Instrument &instrument) const = 0;
    // Where it does not serve the instrument's market, the trader's way on:
    // "Tiingo has no London prices; Twelve Data and Alpha Vantage do". Empty
    // where it serves it.
    QString unservedText(const Instrument &instrument) const;

    // base replaces address() (scheme, host and port) when it is valid. The
    // key goes in a header wherever the provider takes it there.
    virtual QNetworkRequest request(const QUrl &base, const QuoteQuery &query,
                                    const QString &key, const QDate &today) const = 0;
    // The daily bars of an answer to request(query), split-adjusted, rows
    // the provider could not fill left as they are (see
    // PriceBar::isPlausible()); or the reason there are none. A currency
    // pair's bars are its 17:00-to-17:00 New York sessions, each dated by the
    // day it ends on; a crypto pair's the UTC days.
    virtual QuoteAnswer read(const QuoteQuery &query, int httpStatus, const QByteArray &body) const = 0;

    // Whether its free tier has live prices of the running session, for
    // several symbols a request; none unless a provider says so.
    virtual bool hasLivePrices() const;
    // Whether such a request spends a credit of rateLimit() for each symbol
    // it names, rather than one for all.
    virtual bool chargesLivePerSymbol() const;
    int liveCredits(int symbols) const;
    // The symbols (Instrument::symbol() forms) split into the live requests
    // they take, one for each list; those it has no live prices of are left
    // out.
    virtual QList<QStringList> liveBatches(const QStringList &symbols) const;
    // symbols one of liveBatches(); the answer is keyed by them.
    virtual QNetworkRequest liveRequest(const QUrl &base, const QStringList &symbols,
                                        const QString &key) const;
    virtual LiveAnswer readLive(int httpStatus, const QByteArray &body,
                                const QStringList &symbols) const;

    // Null for "none" and for anything unknown.
    static std::unique_ptr<QuoteProvider> create(const QString &id);
    static QStringList ids();

protected:
    // Calendar days of daily bars a request asks for: the 24 months that
    // have ended last, the month before them and the one under way, whatever
    // the day and the holidays. They hold the level record of every period
    // and the bar the pages show.
    static const int HistoryDays = 830;

    // A currency pair's hour of prices: when it starts, and its prices.
    struct Hour
    {
        QDateTime start;
        PriceBar prices;
    };

    // path is percent-encoded.
    static QUrl endpoint(const QUrl &base, const QUrl &address, const QString &path);
    static QDate dateOf(const QString &text);
    // One session's bar from an answer's row, its prices under the
    // provider's names for open, high, low and close, in that order, each
    // divided by divisor; a price that is none is left a null string.
    static PriceBar barOf(const QDate &date, const QJsonObject &row, const char *const names[4],
                          double divisor = 1);
    // A live request: url with the tickers (in the provider's notation),
    // comma-separated, as parameter; authorization its header.
    static QNetworkRequest listRequest(QUrl url, const QString &parameter, const QStringList &tickers,
                                       const QByteArray &authorization);
    // A live price: positive and finite, as plain decimal text; null otherwise.
    static QString livePrice(const QJsonValue &value);
    // A moment as the providers write it ("2026-03-13T10:42:00.123456789-04:00").
    static QDateTime timeOf(const QString &text);
    // A moment in UTC written "2026-03-12 20:00:00".
    static QDateTime utcTimeOf(const QString &text);
    // The same, prices named "open", "high", "low" and "close".
    static PriceBar barOf(const QDate &date, const QJsonObject &row, double divisor = 1);
    // The bars read off an answer's rows, leaving out undated ones: no rows
    // at all means the provider has no prices for the symbol, rows without
    // a date an answer not understood.
    static QuoteAnswer answerOf(const QList<PriceBar> &rows);
    // Failures every provider signals by HTTP status alone.
    static QuoteFailure statusFailure(int httpStatus);
    // The market's sessions the hours make, each named as the market names
    // it: a currency pair's 17:00-to-17:00 New York sessions by the day they
    // end on, Monday's from Sunday 17:00, none from Friday 17:00 to Sunday
    // 17:00. The oldest session is left out, as the answer's window may have
    // cut it; a session with an hour the provider could not fill has no close.
    static QList<PriceBar> sessionsOf(QList<Hour> hours, const Market &market);
    // The symbols split by key, in their order; those whose key is null left out.
    static QList<QStringList> batchesBy(const QStringList &symbols,
                                        const std::function<QString(const Instrument &)> &key);
};

#endif // QUOTEPROVIDER_H
