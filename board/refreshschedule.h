#ifndef REFRESHSCHEDULE_H
#define REFRESHSCHEDULE_H

#include "quotes/market.h"
#include "quotes/ratelimiter.h"

#include <QDateTime>
#include <QList>

#include <functional>

// When the board asks for live prices: only while the regular session of a
// market of its symbols runs, and as often as the provider's limit allows once room is
// left for the daily bars that the board and the pages fetch within the same
// limit. The board's own requests, by the clock or by F5, never spend more
// than its share of the limit in any window.
class RefreshSchedule
{
public:
    using Clock = std::function<QDateTime()>;

    explicit RefreshSchedule(const Clock &clock = {});

    // Each of limits counts every request (its requests in any window of its
    // length). creditPerSymbol: a request spends a credit for each symbol it
    // names; otherwise one, whatever it names, and a refresh of all the
    // symbols takes requests of them (one for each kind of market, where the
    // provider asks for each kind apart).
    void setProvider(const QList<RateLimit> &limits, bool creditPerSymbol, int requests = 1);
    void setSymbolCount(int count);
    // The markets of the symbols, each once; they outlive the schedule.
    void setMarkets(const QList<const Market *> &markets);

    // Symbols one request names: all of them, unless that would spend more
    // than the board's share at once.
    int batchSize() const;
    int credits(int symbols) const;

    // When the next request goes by itself: a request's spacing after the
    // last one of the session, at once when the session opens, never
    // outside the session.
    // Null while there is nothing to ask for.
    QDateTime next() const;
    // The earliest a request for so many symbols may go: now, unless the
    // board's share is spent.
    QDateTime allowedAt(int symbols) const;
    // A request goes now.
    void record(int symbols);

    // Whether any of the markets trades at the time (a lunch break is no
    // trading), and when the first of them opens next.
    bool inSession(const QDateTime &at) const;
    QDateTime nextOpening(const QDateTime &after) const;

private:
    // Credits a window of limit that the board may spend: the limit less room
    // for the daily bar of every row and as many again for the pages' own,
    // at least a quarter of the limit and at most half of it.
    int share(const RateLimit &limit) const;
    // The time a request of so many credits stands for under limit: its
    // share of the window, or of the session for a window longer than one.
    qint64 spacing(const RateLimit &limit, int credits) const;
    // The longest of the markets' sessions today.
    qint64 sessionMs() const;
    // How far the clock was set back (a time sync) since the last request:
    // the requests it puts in the future went, at the latest, just now.
    qint64 setBack() const;

    Clock clock;
    QList<RateLimit> limits;
    bool perSymbol = false;
    int perRefresh = 1;
    int symbols = 0;
    QList<const Market *> markets;
    // One entry a credit spent, in ms since the epoch; those older than any
    // window are dropped.
    QList<qint64> spent;
    QDateTime last;
};

#endif // REFRESHSCHEDULE_H
