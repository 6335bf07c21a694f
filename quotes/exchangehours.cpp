#include "quotes/exchangehours.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace {

struct Venue {
    const char *zone;
    const char *mic;
    const char *name;
    QTime open, close;
    QTime lunchFrom, lunchTo;
};

// In the order of ExchangeHours::Exchange.
const Venue Venues[] = {
    {"America/New_York", "XNYS", "New York", QTime(9, 30), QTime(16, 0), {}, {}},
    {"Europe/London", "XLON", "London", QTime(8, 0), QTime(16, 30), {}, {}},
    {"Europe/Berlin", "XETR", "Xetra", QTime(9, 0), QTime(17, 30), {}, {}},
    {"Europe/Paris", "XPAR", "Paris", QTime(9, 0), QTime(17, 30), {}, {}},
    {"Europe/Amsterdam", "XAMS", "Amsterdam", QTime(9, 0), QTime(17, 30), {}, {}},
    {"Europe/Zurich", "XSWX", "Zurich", QTime(9, 0), QTime(17, 30), {}, {}},
    {"America/Toronto", "XTSE", "Toronto", QTime(9, 30), QTime(16, 0), {}, {}},
    {"Australia/Sydney", "XASX", "Sydney", QTime(10, 0), QTime(16, 0), {}, {}},
    {"Asia/Tokyo", "XTKS", "Tokyo", QTime(9, 0), QTime(15, 30), QTime(11, 30), QTime(12, 30)},
    {"Asia/Hong_Kong", "XHKG", "Hong Kong", QTime(9, 30), QTime(16, 0), QTime(12, 0), QTime(13, 0)},
    {"Asia/Kolkata", "XNSE", "Mumbai", QTime(9, 15), QTime(15, 30), {}, {}},
};

bool isWeekend(const QDate &day)
{
    return day.dayOfWeek() >= Qt::Saturday;
}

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

// The last given weekday on or before day.
QDate weekdayOnOrBefore(const QDate &day, int weekday)
{
    return day.addDays(-((day.dayOfWeek() - weekday + 7) % 7));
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

// A holiday that falls on a weekend, or on a day another holiday already
// took, is kept on the next weekday still free (English bank holidays,
// Canadian and Australian exchange holidays). Holidays go in in date order.
void addSubstituted(QList<QDate> &days, QDate day)
{
    while (isWeekend(day) || days.contains(day))
        day = day.addDays(1);
    days.append(day);
}

// --- New York ---------------------------------------------------------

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

// The full-day holidays of the New York Stock Exchange (Nasdaq keeps the
// same), by the exchange's rules.
QList<QDate> newYorkHolidays(int year)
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

// The NYSE closes at 13:00 on the day after Thanksgiving, and on the eves
// of Independence Day and Christmas that fall Monday to Thursday (a Friday
// eve is the observed holiday itself or before a Saturday one).
bool isNewYorkHalfDay(const QDate &date)
{
    const int year = date.year();
    if (date == nthWeekday(year, 11, Qt::Thursday, 4).addDays(1))
        return true;
    const bool eve = date == QDate(year, 7, 3) || date == QDate(year, 12, 24);
    return eve && date.dayOfWeek() <= Qt::Thursday;
}

// --- Europe -------------------------------------------------------------

// The LSE keeps the English and Welsh bank holidays, each on the next free
// weekday when it falls on a weekend.
QList<QDate> londonHolidays(int year)
{
    QList<QDate> days{
        easter(year).addDays(-2),            // Good Friday
        easter(year).addDays(1),             // Easter Monday
        nthWeekday(year, 5, Qt::Monday, 1),  // Early May bank holiday
        nthWeekday(year, 5, Qt::Monday, -1), // Spring bank holiday
        nthWeekday(year, 8, Qt::Monday, -1), // Summer bank holiday
    };
    addSubstituted(days, QDate(year, 1, 1));
    addSubstituted(days, QDate(year, 12, 25));
    addSubstituted(days, QDate(year, 12, 26));
    return days;
}

// Euronext's one calendar for all its cash markets: no substitutes.
QList<QDate> euronextHolidays(int year)
{
    return {QDate(year, 1, 1), easter(year).addDays(-2), easter(year).addDays(1), QDate(year, 5, 1),
            QDate(year, 12, 25), QDate(year, 12, 26)};
}

// Xetra keeps Euronext's days and closes on both year-end eves as well.
QList<QDate> xetraHolidays(int year)
{
    return euronextHolidays(year) << QDate(year, 12, 24) << QDate(year, 12, 31);
}

QList<QDate> zurichHolidays(int year)
{
    return xetraHolidays(year) << QDate(year, 1, 2) // Berchtold's Day
                               << easter(year).addDays(39) // Ascension
                               << easter(year).addDays(50) // Whit Monday
                               << QDate(year, 8, 1); // Swiss National Day
}

// --- Toronto and Sydney -----------------------------------------------

QList<QDate> torontoHolidays(int year)
{
    QList<QDate> days{
        nthWeekday(year, 2, Qt::Monday, 3),  // Family Day (Ontario)
        easter(year).addDays(-2),            // Good Friday
        weekdayOnOrBefore(QDate(year, 5, 24), Qt::Monday), // Victoria Day
        nthWeekday(year, 8, Qt::Monday, 1),  // Civic Holiday
        nthWeekday(year, 9, Qt::Monday, 1),  // Labour Day
        nthWeekday(year, 10, Qt::Monday, 2), // Thanksgiving
    };
    addSubstituted(days, QDate(year, 1, 1));
    addSubstituted(days, QDate(year, 7, 1)); // Canada Day
    addSubstituted(days, QDate(year, 12, 25));
    addSubstituted(days, QDate(year, 12, 26));
    return days;
}

// Anzac Day on a weekend is not made up on a weekday (New South Wales).
QList<QDate> sydneyHolidays(int year)
{
    QList<QDate> days{
        easter(year).addDays(-2),           // Good Friday
        easter(year).addDays(1),            // Easter Monday
        QDate(year, 4, 25),                 // Anzac Day
        nthWeekday(year, 6, Qt::Monday, 2), // King's Birthday
    };
    addSubstituted(days, QDate(year, 1, 1));
    addSubstituted(days, QDate(year, 1, 26)); // Australia Day
    addSubstituted(days, QDate(year, 12, 25));
    addSubstituted(days, QDate(year, 12, 26));
    return days;
}

QList<QDate> holidaysOf(ExchangeHours::Exchange exchange, int year)
{
    switch (exchange) {
    case ExchangeHours::NewYork: return newYorkHolidays(year);
    case ExchangeHours::London: return londonHolidays(year);
    case ExchangeHours::Xetra: return xetraHolidays(year);
    case ExchangeHours::Paris:
    case ExchangeHours::Amsterdam: return euronextHolidays(year);
    case ExchangeHours::Zurich: return zurichHolidays(year);
    case ExchangeHours::Toronto: return torontoHolidays(year);
    case ExchangeHours::Sydney: return sydneyHolidays(year);
    case ExchangeHours::Tokyo:
    case ExchangeHours::HongKong:
    case ExchangeHours::Mumbai: break;
    }
    return {};
}

// Holidays of a year are reckoned once: the lunar ones take thousands of
// steps of the sky's positions.
bool isHoliday(ExchangeHours::Exchange exchange, const QDate &date)
{
    static QMutex mutex;
    static QHash<qint64, QList<QDate>> known;
    const qint64 key = qint64(date.year()) * 16 + exchange;
    const QMutexLocker lock(&mutex);
    auto found = known.find(key);
    if (found == known.end())
        found = known.insert(key, holidaysOf(exchange, date.year()));
    return found->contains(date);
}

bool isYearEndEve(const QDate &date)
{
    return (date.month() == 12 && (date.day() == 24 || date.day() == 31));
}

// When a session ends early, the hour it ends; a null time on full days.
QTime earlyClose(ExchangeHours::Exchange exchange, const QDate &date)
{
    switch (exchange) {
    case ExchangeHours::NewYork: return isNewYorkHalfDay(date) ? QTime(13, 0) : QTime();
    case ExchangeHours::London: return isYearEndEve(date) ? QTime(12, 30) : QTime();
    case ExchangeHours::Paris:
    case ExchangeHours::Amsterdam: return isYearEndEve(date) ? QTime(14, 5) : QTime();
    case ExchangeHours::Toronto: return date == QDate(date.year(), 12, 24) ? QTime(13, 0) : QTime();
    case ExchangeHours::Sydney: return isYearEndEve(date) ? QTime(14, 10) : QTime();
    case ExchangeHours::Xetra:
    case ExchangeHours::Zurich:
    case ExchangeHours::Tokyo:
    case ExchangeHours::HongKong:
    case ExchangeHours::Mumbai: break;
    }
    return QTime();
}

}

QTimeZone ExchangeHours::zone(Exchange exchange)
{
    // Made once: reading a zone's rules costs far more than any use of them.
    static const QList<QTimeZone> zones = [] {
        QList<QTimeZone> made;
        for (const Venue &venue : Venues)
            made.append(QTimeZone(QByteArray(venue.zone)));
        return made;
    }();
    return zones.at(exchange);
}

std::optional<ExchangeHours::Day> ExchangeHours::day(Exchange exchange, const QDate &date)
{
    if (!date.isValid() || isWeekend(date) || isHoliday(exchange, date))
        return std::nullopt;
    const Venue &venue = Venues[exchange];
    Day day{venue.open, venue.close, venue.lunchFrom, venue.lunchTo};
    const QTime early = earlyClose(exchange, date);
    if (early.isValid()) {
        day.close = early;
        day.halfDay = true;
    }
    return day;
}

QString ExchangeHours::mic(Exchange exchange)
{
    return QString::fromLatin1(Venues[exchange].mic);
}

QString ExchangeHours::name(Exchange exchange)
{
    return QString::fromLatin1(Venues[exchange].name);
}
