#ifndef MARKET_H
#define MARKET_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

// One market's days as its traders live them: which dates hold a session,
// when each session opens and closes, and when a provider's bar of it is
// final. A session is named by a date in the market's own zone; every date
// the program shows or uses for a symbol comes from its market.
class Market
{
public:
    enum State { Open, Closed, Lunch };

    // A bar that may still change is trusted this long at most.
    static const int ProvisionalSecs = 15 * 60;

    virtual ~Market() = default;

    // "London", "Currencies", "Crypto": what the trader is told the market is.
    virtual QString name() const = 0;
    // How the market's sessions are cut where that is not an exchange's
    // trading day, for tooltips; empty for exchanges.
    virtual QString sessionNote() const;
    // The zone the market's sessions are named and timed in.
    virtual QTimeZone zone() const = 0;
    // The name of the session that now falls in, or would fall in were the
    // market trading that day.
    virtual QDate today(const QDateTime &now) const = 0;
    virtual bool isSession(const QDate &day) const = 0;
    virtual QDateTime openingOf(const QDate &session) const = 0;
    virtual QDateTime closeOf(const QDate &session) const = 0;
    // The session's break, where the market pauses at midday.
    virtual std::optional<std::pair<QDateTime, QDateTime>> lunchOf(const QDate &session) const;
    // When the bar of session from the provider stored under providerId
    // ("tiingo", ...) is final.
    virtual QDateTime publicationOf(const QDate &session, const QString &providerId) const = 0;

    // The newest session on or before day.
    QDate sessionOnOrBefore(const QDate &day) const;
    // The first session after day.
    QDate sessionAfter(const QDate &day) const;
    State stateAt(const QDateTime &at) const;
    // When trading next starts (or resumes after a break) after a time the
    // market is not open; at an open time, the next session's opening.
    QDateTime nextOpening(const QDateTime &after) const;
};

#endif // MARKET_H
