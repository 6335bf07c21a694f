#ifndef EXCHANGEHOURS_H
#define EXCHANGEHOURS_H

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <optional>

// One exchange's trading days and regular hours, by rule, in the
// exchange's own time zone. The rules reach any year: holidays that follow
// the moon are reckoned from the sky, not read from a list that runs out.
class ExchangeHours
{
public:
    enum Exchange { NewYork, London, Xetra, Paris, Amsterdam, Zurich, Toronto, Sydney, Tokyo, HongKong, Mumbai };
    struct Day {
        QTime open, close;                 // regular session, exchange time
        QTime lunchFrom, lunchTo;          // null where the exchange has no lunch break
        bool halfDay = false;              // an early close
    };

    // The IANA zone of the exchange ("America/New_York", "Europe/London", ...).
    static QTimeZone zone(Exchange exchange);
    // The day's hours, or nothing where the exchange holds no session
    // (weekend, holiday).
    static std::optional<Day> day(Exchange exchange, const QDate &date);
    // The exchange's ISO 10383 market identifier ("XNYS", "XLON", ...).
    static QString mic(Exchange exchange);
    // The exchange as traders name it: "New York", "London", ...
    static QString name(Exchange exchange);
};

#endif // EXCHANGEHOURS_H
