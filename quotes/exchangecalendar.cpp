#include "quotes/exchangecalendar.h"

#include <QList>

#include <utility>

namespace {

const QTime Opening(9, 30);
const QTime Close(16, 0);

// When each provider's bar of a session is final, New York time. Tiingo
// documents 17:30 (with corrections until 20:00); Twelve Data and Alpha
// Vantage name no time, so their bars count as final from 20:00.
const QTime LatePublication(20, 0);
const std::pair<const char *, QTime> Publications[] = {
    {"tiingo", QTime(17, 30)},
    {"twelvedata", LatePublication},
    {"alphavantage", LatePublication},
};

// The n-th (1-based) given weekday of a month; n = -1 for the last one.
QDate nthWeekday(int year, int month, int weekday, int n)
{
    if (n < 0) {
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    const QDate first(year, month, 1);
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (n - 1));
}

// A holiday on a Saturday is kept on the Friday before, on a Sunday on the
// Monday after.
QDate observed(const QDate &day)
{
    if (day.dayOfWeek() == Qt::Saturday)
        return day.addDays(-1);
    if (day.dayOfWeek() == Qt::Sunday)
        return day.addDays(1);
    return day;
}

// The Gregorian computus (the "anonymous" algorithm).
QDate easter(int year)
{
    const int a = year % 19, b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

// The full-day holidays of the New York Stock Exchange (Nasdaq keeps the
// same), by the exchange's rules.
QList<QDate> holidays(int year)
{
    QList<QDate> days{
        nthWeekday(year, 1, Qt::Monday, 3),  // Martin Luther King Jr. Day
        nthWeekday(year, 2, Qt::Monday, 3),  // Washington's Birthday
        easter(year).addDays(-2),            // Good Friday
        nthWeekday(year, 5, Qt::Monday, -1), // Memorial Day
        observed(QDate(year, 7, 4)),         // Independence Day
        nthWeekday(year, 9, Qt::Monday, 1),  // Labor Day
        nthWeekday(year, 11, Qt::Thursday, 4), // Thanksgiving
        observed(QDate(year, 12, 25)),       // Christmas
    };
    // New Year's Day on a Saturday is not kept on the Friday before: that
    // Friday ends the year.
    const QDate newYear(year, 1, 1);
    if (newYear.dayOfWeek() != Qt::Saturday)
        days.append(observed(newYear));
    if (year >= 2022)
        days.append(observed(QDate(year, 6, 19))); // Juneteenth
    return days;
}

}

ExchangeCalendar::ExchangeCalendar(const QString &providerId)
    : publication(LatePublication)
{
    for (const auto &[id, time] : Publications) {
        if (providerId == QLatin1String(id))
            publication = time;
    }
}

// Made once: reading the zone's rules costs far more than any use of them.
QTimeZone ExchangeCalendar::zone()
{
    static const QTimeZone newYork(QByteArrayLiteral("America/New_York"));
    return newYork;
}

QDate ExchangeCalendar::today(const QDateTime &now)
{
    return now.toTimeZone(zone()).date();
}

bool ExchangeCalendar::isHoliday(const QDate &day)
{
    return holidays(day.year()).contains(day);
}

bool ExchangeCalendar::isSession(const QDate &day)
{
    return day.dayOfWeek() < Qt::Saturday && !isHoliday(day);
}

QDate ExchangeCalendar::sessionOnOrBefore(const QDate &day)
{
    QDate session = day;
    while (!isSession(session))
        session = session.addDays(-1);
    return session;
}

QDate ExchangeCalendar::sessionAfter(const QDate &day)
{
    QDate session = day.addDays(1);
    while (!isSession(session))
        session = session.addDays(1);
    return session;
}

QDateTime ExchangeCalendar::openingOf(const QDate &session)
{
    return QDateTime(session, Opening, zone());
}

QDateTime ExchangeCalendar::closeOf(const QDate &session)
{
    return QDateTime(session, Close, zone());
}

QDateTime ExchangeCalendar::publicationOf(const QDate &session) const
{
    return QDateTime(session, publication, zone());
}
