#include "movingmarket.h"

#include "httpstub.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QTimeZone>
#include <QtMath>

#include <algorithm>

namespace {

const QTime Opening(9, 30);
const QTime Close(16, 0);
const QTime Publication(17, 30);

QTimeZone newYork()
{
    static const QTimeZone zone(QByteArrayLiteral("America/New_York"));
    return zone;
}

bool isSession(const QDate &day)
{
    static const QDate holidays[] = {
        {2026, 1, 1}, {2026, 1, 19}, {2026, 2, 16}, {2026, 4, 3},   {2026, 5, 25},
        {2026, 6, 19}, {2026, 7, 3}, {2026, 9, 7},  {2026, 11, 26}, {2026, 12, 25},
    };
    return day.dayOfWeek() <= 5 && std::find(std::begin(holidays), std::end(holidays), day) == std::end(holidays);
}

QDateTime at(const QDate &day, const QTime &time)
{
    return QDateTime(day, time, newYork());
}

// A slow swing of 1.2 % every two hours on a drift of 0.6 % over some days,
// each stock at a level and phase of its own.
double swing(const QString &ticker, qint64 secs)
{
    int seed = 0;
    for (const QChar c : ticker)
        seed = seed * 31 + c.unicode();
    seed = qAbs(seed);
    const double level = 40 + seed % 260;
    const double phase = (seed % 628) / 100.0;
    const double value = level * (1 + 0.012 * qSin(2 * M_PI * secs / 7200.0 + phase)
                                  + 0.006 * qSin(2 * M_PI * secs / (3.3 * 86400) + 2 * phase));
    return qRound(value * 100) / 100.0;
}

// The last moment of a session at or before t.
QDateTime lastTraded(const QDateTime &t)
{
    QDate day = t.toTimeZone(newYork()).date();
    if (isSession(day) && t >= at(day, Opening))
        return std::min(t, at(day, Close));
    do
        day = day.addDays(-1);
    while (!isSession(day));
    return at(day, Close);
}

struct Bar
{
    double open, high, low, close;
};

Bar barOf(const QString &ticker, const QDate &day)
{
    // Years of bars are asked for at every session: each is made once.
    static QMutex mutex;
    static QHash<QPair<QString, QDate>, Bar> made;
    QMutexLocker lock(&mutex);
    const auto known = made.constFind({ticker, day});
    if (known != made.cend())
        return *known;
    const qint64 opening = at(day, Opening).toSecsSinceEpoch();
    const qint64 close = at(day, Close).toSecsSinceEpoch();
    Bar bar{swing(ticker, opening), 0, 1e9, swing(ticker, close)};
    for (qint64 t = opening; t <= close; t += 60) {
        bar.high = std::max(bar.high, swing(ticker, t));
        bar.low = std::min(bar.low, swing(ticker, t));
    }
    made.insert({ticker, day}, bar);
    return bar;
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

QByteArray json(const QByteArray &body)
{
    return HttpStub::response(200, "application/json", body);
}

}

double MovingMarket::price(const QString &ticker, const QDateTime &when)
{
    return swing(ticker, lastTraded(when).toSecsSinceEpoch());
}

QByteArray MovingMarket::tiingoDaily(const QString &ticker, const QDate &from, const QDateTime &now)
{
    QByteArrayList rows;
    for (QDate day = from; at(day, Publication) <= now; day = day.addDays(1)) {
        if (!isSession(day))
            continue;
        const Bar bar = barOf(ticker, day);
        rows << R"({"date":")" + day.toString(Qt::ISODate).toLatin1() + R"(T00:00:00.000Z","close":)"
                    + number(bar.close) + R"(,"high":)" + number(bar.high) + R"(,"low":)" + number(bar.low)
                    + R"(,"open":)" + number(bar.open) + R"(,"volume":3512000,"divCash":0.0,"splitFactor":1.0})";
    }
    return json('[' + rows.join(',') + ']');
}

QByteArray MovingMarket::tiingoLive(const QStringList &tickers, const QDateTime &now)
{
    const QDateTime traded = lastTraded(now).toTimeZone(newYork());
    const QByteArray stamp = traded.toString(Qt::ISODateWithMs).toLatin1();
    QByteArrayList rows;
    for (const QString &ticker : tickers) {
        rows << R"({"ticker":")" + ticker.toLatin1() + R"(","timestamp":")" + stamp
                    + R"(","lastSaleTimestamp":null,"last":null,"tngoLast":)" + number(price(ticker, now))
                    + R"(,"mid":null,"volume":null})";
    }
    return json('[' + rows.join(',') + ']');
}
