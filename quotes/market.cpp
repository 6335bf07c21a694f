#include "quotes/market.h"

QString Market::sessionNote() const
{
    return QString();
}

std::optional<std::pair<QDateTime, QDateTime>> Market::lunchOf(const QDate &) const
{
    return std::nullopt;
}

QDate Market::sessionOnOrBefore(const QDate &day) const
{
    QDate session = day;
    while (!isSession(session))
        session = session.addDays(-1);
    return session;
}

QDate Market::sessionAfter(const QDate &day) const
{
    QDate session = day.addDays(1);
    while (!isSession(session))
        session = session.addDays(1);
    return session;
}

Market::State Market::stateAt(const QDateTime &at) const
{
    const QDate day = today(at);
    if (!isSession(day) || at < openingOf(day) || at >= closeOf(day))
        return Closed;
    const auto lunch = lunchOf(day);
    return lunch && at >= lunch->first && at < lunch->second ? Lunch : Open;
}

QDateTime Market::nextOpening(const QDateTime &after) const
{
    const QDate day = today(after);
    if (isSession(day)) {
        if (after < openingOf(day))
            return openingOf(day).toUTC();
        const auto lunch = lunchOf(day);
        if (lunch && after >= lunch->first && after < lunch->second)
            return lunch->second.toUTC();
    }
    return openingOf(sessionAfter(day)).toUTC();
}
