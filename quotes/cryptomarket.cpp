#include "quotes/cryptomarket.h"

#include <QCoreApplication>

namespace {

// A day's bar is final this long after midnight UTC.
const int SettleSecs = 15 * 60;

}

QString CryptoMarket::name() const
{
    return QStringLiteral("Crypto");
}

QString CryptoMarket::sessionNote() const
{
    return QCoreApplication::translate("Market", "Crypto sessions are UTC days, weekends included; weeks start on Monday 00:00 UTC.");
}

QTimeZone CryptoMarket::zone() const
{
    return QTimeZone::utc();
}

QDate CryptoMarket::today(const QDateTime &now) const
{
    return now.toUTC().date();
}

bool CryptoMarket::isSession(const QDate &) const
{
    return true;
}

QDateTime CryptoMarket::openingOf(const QDate &session) const
{
    return QDateTime(session, QTime(0, 0), Qt::UTC);
}

QDateTime CryptoMarket::closeOf(const QDate &session) const
{
    return openingOf(session.addDays(1));
}

QDateTime CryptoMarket::publicationOf(const QDate &session, const QString &) const
{
    return closeOf(session).addSecs(SettleSecs);
}
