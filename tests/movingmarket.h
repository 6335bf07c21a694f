#ifndef MOVINGMARKET_H
#define MOVINGMARKET_H

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>

// Prices that move with the clock, for runs that last days (the soak
// benchmark): each stock swings through every session, so that it crosses
// its levels now and then, and the daily bar of each session is made of the
// same prices, published at 17:30 New York time as Tiingo does. Sessions are
// the New York Stock Exchange's weekdays in 2026 but its published holidays,
// kept here as a list of their own rather than worked out: the stand-in must
// not share the program's calendar.
namespace MovingMarket {

// Any ticker has a price; outside a session it is the last close.
double price(const QString &ticker, const QDateTime &at);

// Tiingo's daily bars of ticker from the session on or after from to the
// newest one published at now, oldest first.
QByteArray tiingoDaily(const QString &ticker, const QDate &from, const QDateTime &now);

// Tiingo's IEX answer for the tickers at now.
QByteArray tiingoLive(const QStringList &tickers, const QDateTime &now);

}

#endif // MOVINGMARKET_H
