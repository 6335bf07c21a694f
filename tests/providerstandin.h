#ifndef PROVIDERSTANDIN_H
#define PROVIDERSTANDIN_H

#include "loopbackserver.h"
#include "quotes/exchangehours.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <optional>

class QTcpSocket;
class QUrlQuery;

// Stands in for the market-data providers on 127.0.0.1, in the wire formats
// they document: Tiingo (/tiingo/daily/T/prices), Twelve Data (/time_series)
// and Alpha Vantage (/query). It serves on a thread of its own because the
// program's pages wait for their answers on the GUI thread.
//
// Live prices too, at Tiingo (/iex/?tickers=A,B) and Twelve Data
// (/price?symbol=A,B, and /quote?symbol=A,B with the session's open): each
// stock's price is its last close until set, by
// setLivePrice() or by a request for /standin/live?symbol=IBM&price=173.5
// (for scripts). Tiingo's answer is taken at 10:00 New York on the session
// after the last bar, plus the time the stand-in has run, and gives that
// session's open, 172.4.
//
// Every stock has daily bars from 2023-10-02 to 2026-03-12, the last six
// weeks the same for all, the sessions before them a stock's own, with quiet
// and wild months, overnight gaps, and a two-for-one split on 2025-06-02
// (see providerstandin.cpp). Each provider gives what it is asked for, as it
// would: Tiingo from startDate (without it the last session only), Twelve
// Data the newest outputsize sessions (30 unless asked), split-adjusted,
// Alpha Vantage the newest 100 (all with outputsize=full); Tiingo's rows
// before the split are as traded, with its splitFactor, and so are Alpha
// Vantage's. A class share is known only in the provider's own notation
// (BRK-A, or BRK.A at Twelve Data). Any key but GoodKey is refused,
// and so is a key where the provider does not take it: Tiingo's and Twelve
// Data's in the Authorization header only, Alpha Vantage's in the address.
//
// Stocks of the other exchanges, only where a provider has them: at Twelve
// Data by their own code and the exchange's mic_code (VOD&mic_code=XLON;
// Tokyo's XJPX), at Alpha Vantage by its suffixes (VOD.LON, SAP.DEX,
// AIR.PAR, ASML.AMS, SHOP.TRT). Their bars fall on their exchange's
// sessions only (ExchangeHours), the last six weeks' prices on its last
// sessions up to 2026-03-12.
//
// Currency pairs (EUR/USD, GBP/USD, USD/JPY, XAU/USD, XAG/USD) hour by hour
// through their week, Sunday 17:00 to Friday 17:00 New York time, up to the
// end of the session of 2026-03-12: Tiingo's /tiingo/fx/eurusd/prices
// (resampleFreq=1hour, from startDate, a year without it), Twelve Data's
// time_series (interval=1h, newest outputsize), Alpha Vantage's FX_INTRADAY
// (interval=60min, newest 100, or 2,000 for outputsize=full). Crypto pairs
// (BTC/USD, ETH/USD) day by UTC day, every day: Tiingo's
// /tiingo/crypto/prices?tickers=btcusd (resampleFreq=1day, from startDate),
// Twelve Data's time_series (interval=1day), Alpha Vantage's
// DIGITAL_CURRENCY_DAILY. Their live prices at Tiingo's /tiingo/fx/top and
// /tiingo/crypto/prices without startDate (the day so far, its open the
// last close) and Twelve Data's /price; each is its last bar's close until
// set under its name ("EUR/USD"). Other pairs are unknown.
//
// Some symbols answer in the provider's way of saying so:
//   NOSUCH     unknown symbol
//   LIMIT      request limit reached
//   MALFORMED  JSON cut off in the middle
//   ERR500     HTTP 500 with an HTML page
//   STALL      taken and never answered
//   HUGE       a head promising 200 MB, then 3 MB, then the connection closes
//
// For runs that last days on a clock that may be faked (the soak benchmark):
// a moving market, where Tiingo's daily bars and live prices come from
// MovingMarket at the time of the request, and faults that last so many
// seconds from now: a silence (requests taken and never answered) or a
// limit (every request answered 429 with Retry-After). Scripts ask for them
// by /standin/silent?seconds=N and /standin/refuse?seconds=N, and for the
// stand-in's time by /standin/clock.
class ProviderStandIn : public LoopbackServer
{
    Q_OBJECT

public:
    static const char GoodKey[];

    explicit ProviderStandIn(QObject *parent = nullptr);
    ~ProviderStandIn() override;

    // What TALLOWICK_QUOTES_URL points at.
    QString address() const;

    // Every answer waits this long first.
    void setDelay(int ms);
    // Beyond requests in any window of windowMs, the provider's limit answer.
    void setRateLimit(int requests, int windowMs);
    // ticker in the provider's notation.
    void setLivePrice(const QString &ticker, double price);
    void setMovingMarket(bool on);
    void silence(int seconds);
    // Retry-After in seconds, or as an HTTP date.
    void refuse(int seconds, bool asDate = false);

    // Request targets as received ("/time_series?symbol=IBM&..."), and when
    // they arrived, in ms since the stand-in started.
    QStringList requests() const;
    QList<qint64> arrivals() const;
    void clear();

Q_SIGNALS:
    // A request as it was taken, and the status of its answer (0: none).
    void served(const QDateTime &at, const QString &target, int status);

private:
    void serve(QTcpSocket *socket) override;
    QByteArray answer(const QByteArray &target, const QByteArray &authorization,
                      bool overLimit);
    // Tiingo's /iex/, Twelve Data's /price and /quote.
    enum class Live { Iex, Price, Quote };
    QByteArray liveAnswer(Live form, const QStringList &tickers, const QString &key, bool overLimit,
                          ExchangeHours::Exchange exchange = ExchangeHours::NewYork) const;
    QByteArray tiingoPairLive(bool crypto, const QStringList &tickers, const QString &key, bool overLimit) const;
    std::optional<QByteArray> pairAnswer(const QUrl &url, const QUrlQuery &query, const QByteArray &authorization,
                                         bool overLimit) const;
    // A stock's by default its last close, a pair's that of its last bar.
    double livePrice(const QString &ticker, double last) const;
    bool overLimit(qint64 now);
    // A silence's or a limit's answer to a request at now, if one lasts.
    std::optional<QByteArray> fault(const QByteArray &target, const QDateTime &now) const;
    QByteArray control(const QUrl &url, const QUrlQuery &query);

    std::atomic<int> delayMs{0};
    std::atomic<int> limitRequests{0};
    std::atomic<int> limitWindowMs{0};
    std::atomic<bool> moving{false};
    QElapsedTimer clock;

    mutable QMutex mutex;
    QStringList targets;
    QList<qint64> times;
    QHash<QString, double> livePrices;
    QDateTime silentUntil;
    QDateTime refusedUntil;
    bool retryAsDate = false;
};

#endif // PROVIDERSTANDIN_H
