#include "quotes/exchangehours.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Venue {
    const char *zone;
    const char *mic;
    const char *name;
    QTime open, close;
    QTime lunchFrom, lunchTo;
    QTime halfDayClose;
};

// In the order of ExchangeHours::Exchange.
const Venue Venues[] = {
    {"America/New_York", "XNYS", "New York", QTime(9, 30), QTime(16, 0), {}, {}, QTime(13, 0)},
    {"Europe/London", "XLON", "London", QTime(8, 0), QTime(16, 30), {}, {}, QTime(12, 30)},
    {"Europe/Berlin", "XETR", "Xetra", QTime(9, 0), QTime(17, 30), {}, {}, {}},
    {"Europe/Paris", "XPAR", "Paris", QTime(9, 0), QTime(17, 30), {}, {}, QTime(14, 5)},
    {"Europe/Amsterdam", "XAMS", "Amsterdam", QTime(9, 0), QTime(17, 30), {}, {}, QTime(14, 5)},
    {"Europe/Zurich", "XSWX", "Zurich", QTime(9, 0), QTime(17, 30), {}, {}, {}},
    {"America/Toronto", "XTSE", "Toronto", QTime(9, 30), QTime(16, 0), {}, {}, QTime(13, 0)},
    {"Australia/Sydney", "XASX", "Sydney", QTime(10, 0), QTime(16, 0), {}, {}, QTime(14, 10)},
    {"Asia/Tokyo", "XTKS", "Tokyo", QTime(9, 0), QTime(15, 30), QTime(11, 30), QTime(12, 30), {}},
    {"Asia/Hong_Kong", "XHKG", "Hong Kong", QTime(9, 30), QTime(16, 0), QTime(12, 0), QTime(13, 0), QTime(12, 0)},
    {"Asia/Kolkata", "XNSE", "Mumbai", QTime(9, 15), QTime(15, 30), {}, {}, {}},
};

// Tokyo's afternoon session ran to 15:00 until the TSE lengthened it.
const QDate TokyoLongerAfternoon(2024, 11, 5);
const QTime TokyoEarlierClose(15, 0);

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
// Canadian and Australian exchange holidays): Christmas goes in before
// Boxing Day, so that Boxing Day moves past Christmas's substitute.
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

// The NYSE closes early on the day after Thanksgiving, and on the eves of
// Independence Day and Christmas that fall Monday to Thursday (a Friday eve
// is the observed holiday itself or comes before a Saturday one).
QList<QDate> newYorkHalfDays(int year)
{
    QList<QDate> days{nthWeekday(year, 11, Qt::Thursday, 4).addDays(1)};
    for (const QDate &eve : {QDate(year, 7, 3), QDate(year, 12, 24)}) {
        if (eve.dayOfWeek() <= Qt::Thursday)
            days.append(eve);
    }
    return days;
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

// --- The sky --------------------------------------------------------------
// Holidays that follow the moon are reckoned from the apparent longitudes
// of the sun and the moon (Meeus, Astronomical Algorithms, chapters 25 and
// 47, the moon's main terms): good to a minute or two, which decides a date
// only when a new moon or a solar term falls within minutes of midnight.

// A moment as a Julian day, in UT.
using Moment = double;

constexpr double Pi = 3.14159265358979323846;
// The mean daily motions of the sun, and of the moon away from it.
constexpr double SunPerDay = 0.9856474;
constexpr double ElongationPerDay = 12.190749;

double radians(double degrees)
{
    return degrees * Pi / 180;
}

double normalised(double degrees)
{
    const double angle = std::fmod(degrees, 360);
    return angle < 0 ? angle + 360 : angle;
}

// Midnight at the start of date on a clock offsetHours ahead of UT.
Moment midnight(const QDate &date, double offsetHours)
{
    return double(date.toJulianDay()) - 0.5 - offsetHours / 24;
}

QDate dateAt(Moment moment, double offsetHours)
{
    return QDate::fromJulianDay(qint64(std::floor(moment + 0.5 + offsetHours / 24)));
}

// Julian centuries of dynamical time since J2000. The clocks' lag behind it
// follows Espenak and Meeus' fit for 2005 to 2050; further off it errs by
// a few minutes at most.
double centuries(Moment moment)
{
    const double t = (moment - 2451545) / 365.25;
    const double lag = 62.92 + 0.32217 * t + 0.005589 * t * t;
    return (moment + lag / 86400 - 2451545) / 36525;
}

double nutationInLongitude(double t)
{
    return -0.00478 * std::sin(radians(125.04452 - 1934.136261 * t));
}

double sunLongitude(Moment moment)
{
    const double t = centuries(moment);
    const double mean = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
    const double anomaly = radians(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(anomaly)
        + (0.019993 - 0.000101 * t) * std::sin(2 * anomaly) + 0.000289 * std::sin(3 * anomaly);
    const double aberration = -0.00569;
    return normalised(mean + centre + aberration + nutationInLongitude(t));
}

// The periodic terms of the moon's longitude: multiples of the elongation
// D, the sun's anomaly M, the moon's anomaly M' and its argument of
// latitude F, and the amplitude in millionths of a degree.
struct MoonTerm {
    signed char d, m, mp, f;
    int amplitude;
};
const MoonTerm MoonTerms[] = {
    {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314}, {0, 0, 2, 0, 213618},
    {0, 1, 0, 0, -185116}, {0, 0, 0, 2, -114332}, {2, 0, -2, 0, 58793}, {2, -1, -1, 0, 57066},
    {2, 0, 1, 0, 53322}, {2, -1, 0, 0, 45758}, {0, 1, -1, 0, -40923}, {1, 0, 0, 0, -34720},
    {0, 1, 1, 0, -30383}, {2, 0, 0, -2, 15327}, {0, 0, 1, 2, -12528}, {0, 0, 1, -2, 10980},
    {4, 0, -1, 0, 10675}, {0, 0, 3, 0, 10034}, {4, 0, -2, 0, 8548}, {2, 1, -1, 0, -7888},
    {2, 1, 0, 0, -6766}, {1, 0, -1, 0, -5163}, {1, 1, 0, 0, 4987}, {2, -1, 1, 0, 4036},
    {2, 0, 2, 0, 3994}, {4, 0, 0, 0, 3861}, {2, 0, -3, 0, 3665}, {0, 1, -2, 0, -2689},
    {2, 0, -1, 2, -2602}, {2, -1, -2, 0, 2390}, {1, 0, 1, 0, -2348}, {2, -2, 0, 0, 2236},
    {0, 1, 2, 0, -2120}, {0, 2, 0, 0, -2069}, {2, -2, -1, 0, 2048}, {2, 0, 1, -2, -1773},
    {2, 0, 0, 2, -1595}, {4, -1, -1, 0, 1215}, {0, 0, 2, 2, -1110}, {3, 0, -1, 0, -892},
    {2, 1, 1, 0, -810}, {4, -1, -2, 0, 759}, {0, 2, -1, 0, -713}, {2, 2, -1, 0, -700},
    {2, 1, -2, 0, 691}, {2, -1, 0, -2, 596}, {4, 0, 1, 0, 549}, {0, 0, 4, 0, 537},
    {4, -1, 0, 0, 520}, {1, 0, -2, 0, -487}, {2, 1, 0, -2, -399}, {0, 0, 2, -2, -381},
    {1, 1, 1, 0, 351}, {3, 0, -2, 0, -340}, {4, 0, -3, 0, 330}, {2, -1, 2, 0, 327},
    {0, 2, 1, 0, -323}, {1, 1, -1, 0, 299}, {2, 0, 3, 0, 294},
};

double moonLongitude(Moment moment)
{
    const double t = centuries(moment);
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    const double mean = 218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000;
    const double d = 297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000;
    const double m = 357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000;
    const double mp = 134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000;
    const double f = 93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000;
    // The earth's orbit grows rounder: terms with the sun's anomaly shrink.
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    double sum = 0;
    for (const MoonTerm &term : MoonTerms) {
        const double angle = term.d * d + term.m * m + term.mp * mp + term.f * f;
        const double shrink = term.m == 0 ? 1 : (std::abs(term.m) == 1 ? e : e * e);
        sum += term.amplitude * shrink * std::sin(radians(angle));
    }
    // Venus, Jupiter and the earth's flattening.
    sum += 3958 * std::sin(radians(119.75 + 131.849 * t)) + 1962 * std::sin(radians(mean - f))
        + 318 * std::sin(radians(53.09 + 479264.290 * t));
    return normalised(mean + sum / 1e6 + nutationInLongitude(t));
}

// How far the moon stands east of the sun: 0 at a new moon, 180 at full.
double elongation(Moment moment)
{
    return normalised(moonLongitude(moment) - sunLongitude(moment));
}

// The first moment after from at which position (a longitude moving at
// about perDay degrees a day) reaches target, by Newton's steps.
template<typename Position>
Moment whenReaches(Moment from, double target, Position position, double perDay)
{
    Moment moment = from + normalised(target - position(from)) / perDay;
    for (int step = 0; step < 20; ++step) {
        const double error = std::remainder(target - position(moment), 360.0);
        moment += error / perDay;
        if (std::abs(error) < 1e-6)
            break;
    }
    return moment;
}

Moment moonPhaseAfter(Moment from, double angle)
{
    return whenReaches(from, normalised(angle), elongation, ElongationPerDay);
}

Moment sunReachesAfter(Moment from, double longitude)
{
    return whenReaches(from, longitude, sunLongitude, SunPerDay);
}

// The new moons from the start of one date to the start of another.
QList<Moment> newMoons(const QDate &from, const QDate &to)
{
    QList<Moment> moons;
    Moment moon = moonPhaseAfter(midnight(from, 0), 0);
    while (moon < midnight(to, 0)) {
        moons.append(moon);
        moon = moonPhaseAfter(moon + 2, 0);
    }
    return moons;
}

// --- The Chinese calendar ---------------------------------------------------
// Months begin on the day of a new moon, Beijing time; the month holding
// the winter solstice is the eleventh; in a year of thirteen months from one
// such month to the next, the first month without a major solar term (the
// sun entering a sign) is a leap month and repeats the number before it.

constexpr double ChinaHours = 8;

QDate chinaDate(Moment moment)
{
    return dateAt(moment, ChinaHours);
}

int sunSignAt(const QDate &chinaDay)
{
    return int(sunLongitude(midnight(chinaDay, ChinaHours)) / 30);
}

struct LunarMonth {
    QDate start;
    int number;
};

QDate winterSolsticeIn(int year)
{
    return chinaDate(sunReachesAfter(midnight(QDate(year, 12, 1), ChinaHours), 270));
}

// The months from the eleventh of the year before to the tenth of year:
// they hold all of year's lunar holidays.
QList<LunarMonth> chineseMonths(int year)
{
    const QDate solstice = winterSolsticeIn(year - 1), nextSolstice = winterSolsticeIn(year);
    QList<QDate> starts;
    for (const Moment moon : newMoons(solstice.addDays(-31), nextSolstice.addDays(31)))
        starts.append(chinaDate(moon));
    const auto lastOnOrBefore = [&starts](const QDate &day) {
        int i = 0;
        while (i + 1 < starts.size() && starts.at(i + 1) <= day)
            ++i;
        return i;
    };
    const int eleventh = lastOnOrBefore(solstice), nextEleventh = lastOnOrBefore(nextSolstice);
    const bool leapYear = nextEleventh - eleventh == 13;
    QList<LunarMonth> months;
    bool leapTaken = false;
    int number = 10;
    for (int i = eleventh; i < nextEleventh; ++i) {
        const bool leap = leapYear && !leapTaken && sunSignAt(starts.at(i)) == sunSignAt(starts.at(i + 1));
        leapTaken = leapTaken || leap;
        if (!leap)
            number = number % 12 + 1;
        months.append({starts.at(i), number});
    }
    return months;
}

// The date of a day of a lunar month of year (the months 1 to 10). A leap
// month follows the one whose number it repeats: the first of a number is
// the one that holds the festivals.
QDate chineseDate(const QList<LunarMonth> &months, int month, int day)
{
    for (const LunarMonth &lunar : months) {
        if (lunar.number == month)
            return lunar.start.addDays(day - 1);
    }
    return QDate();
}

// --- India ----------------------------------------------------------------
// The NSE closes for Hindu festivals on the days Maharashtra keeps them: a
// festival is a lunar day (tithi, a twelve-degree step of the moon from the
// sun) in a month from new moon to new moon, named after the sidereal sign
// the sun enters during it (a month it enters none is a leap month and has
// no festivals). Which calendar day holds it depends on the hour the lunar
// day must cover: sunrise for most, midday, the afternoon or the evening for
// others. Muslim festivals follow the first sighting of the crescent.

constexpr double IndiaHours = 5.5;
constexpr double MumbaiLatitude = 18.93;
constexpr double MumbaiLongitude = 72.83;

struct Daylight {
    Moment rise, noon, set;
};

// Sunrise, noon and sunset at Mumbai by NOAA's approximation (within a
// minute or two).
Daylight mumbaiDaylight(const QDate &date)
{
    const double year = 2 * Pi / 365 * (date.dayOfYear() - 1);
    const double equation = 229.18 * (0.000075 + 0.001868 * std::cos(year) - 0.032077 * std::sin(year)
        - 0.014615 * std::cos(2 * year) - 0.040849 * std::sin(2 * year));
    const double declination = 0.006918 - 0.399912 * std::cos(year) + 0.070257 * std::sin(year)
        - 0.006758 * std::cos(2 * year) + 0.000907 * std::sin(2 * year) - 0.002697 * std::cos(3 * year)
        + 0.00148 * std::sin(3 * year);
    const double latitude = radians(MumbaiLatitude);
    const double halfDay = std::acos(std::cos(radians(90.833)) / (std::cos(latitude) * std::cos(declination))
                                     - std::tan(latitude) * std::tan(declination)) * 180 / Pi;
    const double noonMinutes = 720 - 4 * MumbaiLongitude - equation;
    const Moment start = midnight(date, 0);
    return {start + (noonMinutes - 4 * halfDay) / 1440, start + noonMinutes / 1440,
            start + (noonMinutes + 4 * halfDay) / 1440};
}

// Lahiri's ayanamsa: how far the equinox has slipped back along the stars.
double ayanamsa(Moment moment)
{
    return 23.857 + 1.3969 * (moment - 2451545) / 36525;
}

int siderealSign(Moment moment)
{
    return int(normalised(sunLongitude(moment) - ayanamsa(moment)) / 30);
}

enum HinduMonthName { Chaitra, Vaishakha, Jyeshtha, Ashadha, Shravana, Bhadrapada, Ashvin, Kartika, Margashirsha, Pausha, Magha, Phalguna };

struct HinduMonth {
    Moment start;
    int name;
    bool leap;
};

// The months that begin from December before year to the end of year.
QList<HinduMonth> hinduMonths(int year)
{
    const QList<Moment> moons = newMoons(QDate(year - 1, 12, 1), QDate(year + 1, 2, 1));
    QList<HinduMonth> months;
    for (int i = 0; i + 1 < moons.size(); ++i) {
        const int sign = siderealSign(moons.at(i));
        months.append({moons.at(i), (sign + 1) % 12, sign == siderealSign(moons.at(i + 1))});
    }
    return months;
}

// The hour of the day a festival's lunar day must hold at.
enum class Hour { Sunrise, Midday, Afternoon, DayEnd, Evening, Midnight };

Moment hourOn(const QDate &date, Hour hour)
{
    const Daylight light = mumbaiDaylight(date);
    const double length = light.set - light.rise;
    switch (hour) {
    case Hour::Sunrise: return light.rise;
    case Hour::Midday: return light.noon; // madhyahna
    case Hour::Afternoon: return light.rise + 0.6 * length; // aparahna, the fourth fifth of daylight, begins
    case Hour::DayEnd: return light.set - length / 8; // the last half-watch of daylight
    case Hour::Evening: return light.set + 0.8 / 24; // pradosha, after sunset
    case Hour::Midnight: return light.noon + 0.5; // nishita
    }
    return light.rise;
}

struct Festival {
    int month;
    int tithi; // 1 to 15 waxing, 16 to 30 waning (30: the new moon's day)
    Hour hour;
    bool laterDay; // when the lunar day holds at the hour on two days
    Hour otherwise; // the hour that decides when it holds at neither
    int daysAfter; // kept this many days after that day
};

// Holi is played the day after the bonfire of the full moon's evening.
// Mahavir Jayanti falls on the second of two sunrises its lunar day spans,
// and Lakshmi Puja on the later day when the new moon's lunar day covers
// the end of daylight on both, as Maharashtra's almanacs keep them.
const Festival HinduFestivals[] = {
    {Magha, 29, Hour::Midnight, false, Hour::Sunrise, 0},    // Mahashivratri
    {Phalguna, 15, Hour::Evening, false, Hour::Sunrise, 1},  // Holi
    {Chaitra, 9, Hour::Midday, false, Hour::Sunrise, 0},     // Ram Navami
    {Chaitra, 13, Hour::Sunrise, true, Hour::Sunrise, 0},    // Mahavir Jayanti
    {Bhadrapada, 4, Hour::Midday, false, Hour::Sunrise, 0},  // Ganesh Chaturthi
    {Ashvin, 10, Hour::Afternoon, false, Hour::Sunrise, 0},  // Dussehra
    {Ashvin, 30, Hour::DayEnd, true, Hour::Evening, 0},      // Diwali: Lakshmi Puja
    {Kartika, 1, Hour::Sunrise, false, Hour::Sunrise, 0},    // Diwali: Balipratipada
    {Kartika, 15, Hour::Sunrise, false, Hour::Sunrise, 0},   // Guru Nanak Jayanti
};

// The day a lunar day holds at the hour, or if it holds at both days' hour
// the earlier (or the later where the festival says so); none where it
// passes between the two.
QDate dayHolding(Moment begin, Moment end, Hour hour, bool laterDay)
{
    QDate chosen;
    for (QDate day = dateAt(begin, IndiaHours).addDays(-1); day <= dateAt(end, IndiaHours); day = day.addDays(1)) {
        const Moment at = hourOn(day, hour);
        if (at >= begin && at < end && (laterDay || !chosen.isValid()))
            chosen = day;
    }
    return chosen;
}

QDate festivalDay(const HinduMonth &month, const Festival &festival)
{
    const Moment begin = festival.tithi == 1 ? month.start : moonPhaseAfter(month.start + 0.5, (festival.tithi - 1) * 12);
    const Moment end = moonPhaseAfter(month.start + 0.5, festival.tithi * 12);
    QDate chosen = dayHolding(begin, end, festival.hour, festival.laterDay);
    // A lunar day that misses the hour on both days is kept by the other
    // hour, and one that misses that too on the day it begins.
    if (!chosen.isValid())
        chosen = dayHolding(begin, end, festival.otherwise, false);
    if (!chosen.isValid())
        chosen = dateAt(begin, IndiaHours);
    return chosen.addDays(festival.daysAfter);
}

// The lunation that began Muharram 1446 (new moon of 5 July 2024, 22:57
// UT): Islamic months count on from it.
constexpr Moment Muharram1446 = 2460497.456;
constexpr double SynodicMonth = 29.530588853;
// How old, in days after the new moon, a crescent must be at Mumbai's
// sunset to be seen: India's sightings from 2021 to 2025 missed crescents of
// 19 to 20 hours and caught one of 24.
constexpr double SightedAge = 0.9;

// The Islamic month (1 Muharram ... 12 Dhu al-Hijjah) a new moon begins.
int islamicMonthOf(Moment newMoon)
{
    const long lunations = std::lround((newMoon - Muharram1446) / SynodicMonth);
    return int(((lunations % 12) + 12) % 12) + 1;
}

// The first day of the month a new moon begins: the day after the evening
// the crescent is first seen.
QDate islamicMonthStart(Moment newMoon)
{
    QDate evening = dateAt(newMoon, IndiaHours);
    while (mumbaiDaylight(evening).set < newMoon + SightedAge)
        evening = evening.addDays(1);
    return evening.addDays(1);
}

// The NSE's holidays: none is made up when it falls on a weekend.
QList<QDate> mumbaiHolidays(int year)
{
    QList<QDate> days{
        QDate(year, 1, 26),       // Republic Day
        easter(year).addDays(-2), // Good Friday
        QDate(year, 4, 14),       // Ambedkar Jayanti
        QDate(year, 5, 1),        // Maharashtra Day
        QDate(year, 8, 15),       // Independence Day
        QDate(year, 10, 2),       // Gandhi Jayanti
        QDate(year, 12, 25),      // Christmas
    };
    for (const HinduMonth &month : hinduMonths(year)) {
        for (const Festival &festival : HinduFestivals) {
            if (month.name == festival.month && !month.leap)
                days.append(festivalDay(month, festival));
        }
    }
    // Id-ul-Fitr (1 Shawwal), Bakri Id (10 Dhu al-Hijjah), Muharram (10 Muharram).
    const std::pair<int, int> islamic[] = {{10, 1}, {12, 10}, {1, 10}};
    for (const Moment moon : newMoons(QDate(year - 1, 11, 1), QDate(year + 1, 1, 1))) {
        for (const auto &[month, day] : islamic) {
            if (islamicMonthOf(moon) == month)
                days.append(islamicMonthStart(moon).addDays(day - 1));
        }
    }
    return days;
}

// A year of an exchange's calendar.
struct Year {
    QList<QDate> holidays;
    QList<QDate> halfDays;
};

// --- Tokyo ----------------------------------------------------------------

constexpr double JapanHours = 9;

// The equinox day: the day, Tokyo time, the sun reaches the longitude.
QDate japanEquinox(int year, int month, double longitude)
{
    return dateAt(sunReachesAfter(midnight(QDate(year, month, 1), JapanHours), longitude), JapanHours);
}

// Japan's national holidays under today's law (with the Emperor's Birthday
// and Mountain Day as they came in), the Happy Monday days, substitutes
// for Sundays and the citizens' holiday between two holidays; the TSE
// keeps them and closes from 31 December to 3 January.
QList<QDate> tokyoHolidays(int year)
{
    QList<QDate> national{
        QDate(year, 1, 1),                    // New Year's Day
        nthWeekday(year, 1, Qt::Monday, 2),   // Coming of Age Day
        QDate(year, 2, 11),                   // National Foundation Day
        japanEquinox(year, 3, 0),             // Vernal Equinox Day
        QDate(year, 4, 29),                   // Showa Day
        QDate(year, 5, 3),                    // Constitution Memorial Day
        QDate(year, 5, 4),                    // Greenery Day
        QDate(year, 5, 5),                    // Children's Day
        nthWeekday(year, 7, Qt::Monday, 3),   // Marine Day
        nthWeekday(year, 9, Qt::Monday, 3),   // Respect for the Aged Day
        japanEquinox(year, 9, 180),           // Autumnal Equinox Day
        nthWeekday(year, 10, Qt::Monday, 2),  // Sports Day
        QDate(year, 11, 3),                   // Culture Day
        QDate(year, 11, 23),                  // Labour Thanksgiving Day
    };
    if (year >= 2020)
        national.append(QDate(year, 2, 23)); // the Emperor's Birthday
    else if (year >= 1989 && year <= 2018)
        national.append(QDate(year, 12, 23));
    if (year >= 2016)
        national.append(QDate(year, 8, 11)); // Mountain Day
    QList<QDate> days = national;
    for (const QDate &day : national) {
        const QDate between = day.addDays(1);
        if (national.contains(between.addDays(1)) && !national.contains(between) && between.dayOfWeek() != Qt::Sunday)
            days.append(between);
    }
    for (const QDate &day : national) {
        if (day.dayOfWeek() != Qt::Sunday)
            continue;
        QDate substitute = day.addDays(1);
        while (days.contains(substitute))
            substitute = substitute.addDays(1);
        days.append(substitute);
    }
    return days << QDate(year, 1, 2) << QDate(year, 1, 3) << QDate(year, 12, 31);
}

// --- Hong Kong ------------------------------------------------------------

// HKEX keeps Hong Kong's general holidays: one on a Sunday, or on a day
// another already took, moves to the next day still free. Those on a
// Saturday are not made up. The eves of Christmas, of the new year and of
// the lunar new year hold a morning session only.
Year hongKongYear(int year)
{
    const QList<LunarMonth> months = chineseMonths(year);
    const QDate newYear = chineseDate(months, 1, 1);
    const QDate clearBrightness = chinaDate(sunReachesAfter(midnight(QDate(year, 3, 25), ChinaHours), 15));
    QList<QDate> dates{
        QDate(year, 1, 1),
        newYear, newYear.addDays(1), newYear.addDays(2), // Lunar New Year
        clearBrightness,                                  // Ching Ming
        easter(year).addDays(-2), easter(year).addDays(1), // Good Friday, Easter Monday
        QDate(year, 5, 1),                                // Labour Day
        chineseDate(months, 4, 8),                        // Buddha's Birthday
        chineseDate(months, 5, 5),                        // Tuen Ng
        QDate(year, 7, 1),                                // HKSAR Establishment Day
        chineseDate(months, 8, 16),                       // the day after Mid-Autumn
        QDate(year, 10, 1),                               // National Day
        chineseDate(months, 9, 9),                        // Chung Yeung
        QDate(year, 12, 25), QDate(year, 12, 26),         // Christmas, the first weekday after
    };
    std::sort(dates.begin(), dates.end());
    QList<QDate> days;
    for (QDate day : qAsConst(dates)) {
        while (day.dayOfWeek() == Qt::Sunday || days.contains(day))
            day = day.addDays(1);
        days.append(day);
    }
    return {days, {QDate(year, 12, 24), QDate(year, 12, 31), newYear.addDays(-1)}};
}

QList<QDate> yearEndEves(int year)
{
    return {QDate(year, 12, 24), QDate(year, 12, 31)};
}

Year yearOf(ExchangeHours::Exchange exchange, int year)
{
    switch (exchange) {
    case ExchangeHours::NewYork: return {newYorkHolidays(year), newYorkHalfDays(year)};
    case ExchangeHours::London: return {londonHolidays(year), yearEndEves(year)};
    case ExchangeHours::Xetra: return {xetraHolidays(year), {}};
    case ExchangeHours::Paris:
    case ExchangeHours::Amsterdam: return {euronextHolidays(year), yearEndEves(year)};
    case ExchangeHours::Zurich: return {zurichHolidays(year), {}};
    case ExchangeHours::Toronto: return {torontoHolidays(year), {QDate(year, 12, 24)}};
    case ExchangeHours::Sydney: return {sydneyHolidays(year), yearEndEves(year)};
    case ExchangeHours::Tokyo: return {tokyoHolidays(year), {}};
    case ExchangeHours::HongKong: return hongKongYear(year);
    case ExchangeHours::Mumbai: return {mumbaiHolidays(year), {}};
    }
    return {};
}

// Each exchange's year is reckoned once: the lunar holidays take thousands
// of evaluations of the sky.
Year knownYear(ExchangeHours::Exchange exchange, int year)
{
    static QMutex mutex;
    static QHash<qint64, Year> known;
    const qint64 key = qint64(year) * 16 + exchange;
    const QMutexLocker lock(&mutex);
    auto found = known.find(key);
    if (found == known.end())
        found = known.insert(key, yearOf(exchange, year));
    return *found;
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
    if (!date.isValid() || isWeekend(date))
        return std::nullopt;
    const Year year = knownYear(exchange, date.year());
    if (year.holidays.contains(date))
        return std::nullopt;
    const Venue &venue = Venues[exchange];
    Day day{venue.open, venue.close, venue.lunchFrom, venue.lunchTo};
    if (exchange == Tokyo && date < TokyoLongerAfternoon)
        day.close = TokyoEarlierClose;
    if (year.halfDays.contains(date)) {
        day.close = venue.halfDayClose;
        day.halfDay = true;
        // A morning session alone has no lunch break.
        if (day.lunchFrom.isValid() && day.close <= day.lunchFrom)
            day.lunchFrom = day.lunchTo = QTime();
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
