#ifndef EXCHANGECALENDAR_H
#define EXCHANGECALENDAR_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

// The US exchanges' days as a trader lives them, in New York time: which
// days hold a session (weekdays but the full-day holidays), when a session
// closes, and when a provider publishes a session's final bar. Every date
// the quote engine names, from the bar it picks to its cache's lifetimes,
// comes from here.
class ExchangeCalendar
{
public:
    // A bar that may still change is trusted this long at most.
    static const int ProvisionalSecs = 15 * 60;

    // For the provider stored under providerId ("tiingo", ...): its
    // publication time. One that names none is taken to publish at 20:00.
    explicit ExchangeCalendar(const QString &providerId = QString());

    static QTimeZone zone();
    // The exchange's date at now.
    static QDate today(const QDateTime &now);
    static bool isSession(const QDate &day);
    // The newest session on or before day.
    static QDate sessionOnOrBefore(const QDate &day);
    // The first session after day.
    static QDate sessionAfter(const QDate &day);
    static QDateTime openingOf(const QDate &session);
    static QDateTime closeOf(const QDate &session);
    // When the provider's bar of session is final.
    QDateTime publicationOf(const QDate &session) const;

private:
    static bool isHoliday(const QDate &day);

    QTime publication;
};

#endif // EXCHANGECALENDAR_H
