#include "quotes/currencymarket.h"

#include <QCoreApplication>

namespace {

// The rollover, New York time: the day ends and the next begins.
const QTime Rollover(17, 0);
// The session's last hourly bar is final this long after the rollover.
const int SettleSecs = 15 * 60;

}

QString CurrencyMarket::name() const
{
    return QStringLiteral("Currencies");
}

QString CurrencyMarket::sessionNote() const
{
    return QCoreApplication::translate("Market", "Currency sessions run from 17:00 to 17:00 New York time, Sunday evening to Friday 17:00, "
                                       "each named by the New York date it ends on, and are built from hourly prices: "
                                       "daily bars cut at 00:00 UTC are not used.");
}

QTimeZone CurrencyMarket::zone() const
{
    static const QTimeZone newYork(QByteArrayLiteral("America/New_York"));
    return newYork;
}

QDate CurrencyMarket::today(const QDateTime &now) const
{
    const QDateTime local = now.toTimeZone(zone());
    return local.time() < Rollover ? local.date() : local.date().addDays(1);
}

bool CurrencyMarket::isSession(const QDate &day) const
{
    return day.dayOfWeek() < Qt::Saturday;
}

QDateTime CurrencyMarket::openingOf(const QDate &session) const
{
    return QDateTime(session.addDays(-1), Rollover, zone());
}

QDateTime CurrencyMarket::closeOf(const QDate &session) const
{
    return QDateTime(session, Rollover, zone());
}

QDateTime CurrencyMarket::publicationOf(const QDate &session, const QString &) const
{
    return closeOf(session).addSecs(SettleSecs);
}
