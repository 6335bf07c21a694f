#include "quotes/exchangehours.h"

#include <QDateTime>
#include <QTest>

Q_DECLARE_METATYPE(ExchangeHours::Exchange)

namespace {

// A day's hours as one line: "closed", "09:30-16:00", "09:30-13:00 half",
// "09:00-11:30 12:30-15:30" (a lunch break).
QString hoursText(const std::optional<ExchangeHours::Day> &day)
{
    if (!day)
        return QStringLiteral("closed");
    const QString format = QStringLiteral("hh:mm");
    QString text = day->open.toString(format);
    if (day->lunchFrom.isValid())
        text += QLatin1Char('-') + day->lunchFrom.toString(format) + QLatin1Char(' ') + day->lunchTo.toString(format);
    text += QLatin1Char('-') + day->close.toString(format);
    if (day->halfDay)
        text += QStringLiteral(" half");
    return text;
}

QDateTime utc(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute), Qt::UTC);
}

}

class TestExchangeHours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void days_data();
    void days();
    void sessionInUtc_data();
    void sessionInUtc();
};

// Each exchange's published calendar: its holidays (those moved off a
// weekend or another holiday among them, and those that follow the moon),
// its early closes and lunch breaks, and days a neighbour closes on while it
// trades.
void TestExchangeHours::days_data()
{
    QTest::addColumn<ExchangeHours::Exchange>("exchange");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("hours");

    const auto row = [](const char *name, ExchangeHours::Exchange exchange, const QDate &date, const char *hours) {
        QTest::newRow(name) << exchange << date << QString::fromLatin1(hours);
    };

    row("New York: a plain Friday", ExchangeHours::NewYork, QDate(2026, 3, 13), "09:30-16:00");
    row("New York: a Saturday", ExchangeHours::NewYork, QDate(2026, 3, 14), "closed");
    row("New York: Good Friday", ExchangeHours::NewYork, QDate(2026, 4, 3), "closed");
    row("New York: Independence Day on a Saturday, the Friday", ExchangeHours::NewYork, QDate(2026, 7, 3), "closed");
    row("New York: its eve then is a full day", ExchangeHours::NewYork, QDate(2026, 7, 2), "09:30-16:00");
    row("New York: the eve of Independence Day", ExchangeHours::NewYork, QDate(2025, 7, 3), "09:30-13:00 half");
    row("New York: the day after Thanksgiving", ExchangeHours::NewYork, QDate(2026, 11, 27), "09:30-13:00 half");
    row("New York: Christmas Eve", ExchangeHours::NewYork, QDate(2026, 12, 24), "09:30-13:00 half");
    row("New York: Christmas on a Saturday, the Friday", ExchangeHours::NewYork, QDate(2021, 12, 24), "closed");
    row("New York: New Year on a Saturday, the Friday trades", ExchangeHours::NewYork, QDate(2021, 12, 31), "09:30-16:00");

    row("London: a plain Tuesday", ExchangeHours::London, QDate(2026, 3, 10), "08:00-16:30");
    row("London: Easter Monday", ExchangeHours::London, QDate(2026, 4, 6), "closed");
    row("London: early May bank holiday", ExchangeHours::London, QDate(2026, 5, 4), "closed");
    row("London: summer bank holiday", ExchangeHours::London, QDate(2026, 8, 31), "closed");
    row("London: Christmas Eve", ExchangeHours::London, QDate(2026, 12, 24), "08:00-12:30 half");
    row("London: Boxing Day on a Saturday, the Monday", ExchangeHours::London, QDate(2026, 12, 28), "closed");
    row("London: Christmas on a Sunday, the Tuesday", ExchangeHours::London, QDate(2022, 12, 27), "closed");
    row("London: New Year's Eve", ExchangeHours::London, QDate(2026, 12, 31), "08:00-12:30 half");
    row("London: New Year on a Saturday, the Monday", ExchangeHours::London, QDate(2022, 1, 3), "closed");

    row("Xetra: a plain Tuesday", ExchangeHours::Xetra, QDate(2026, 3, 10), "09:00-17:30");
    row("Xetra: Christmas Eve", ExchangeHours::Xetra, QDate(2026, 12, 24), "closed");
    row("Xetra: New Year's Eve", ExchangeHours::Xetra, QDate(2025, 12, 31), "closed");
    row("Xetra: Labour Day", ExchangeHours::Xetra, QDate(2026, 5, 1), "closed");
    row("Xetra: Whit Monday trades", ExchangeHours::Xetra, QDate(2026, 5, 25), "09:00-17:30");
    row("Xetra: German Unity Day trades", ExchangeHours::Xetra, QDate(2025, 10, 3), "09:00-17:30");

    row("Paris: Bastille Day trades", ExchangeHours::Paris, QDate(2026, 7, 14), "09:00-17:30");
    row("Paris: Good Friday", ExchangeHours::Paris, QDate(2026, 4, 3), "closed");
    row("Paris: Christmas Eve", ExchangeHours::Paris, QDate(2026, 12, 24), "09:00-14:05 half");
    row("Paris: Boxing Day", ExchangeHours::Paris, QDate(2025, 12, 26), "closed");

    row("Amsterdam: King's Day trades", ExchangeHours::Amsterdam, QDate(2026, 4, 27), "09:00-17:30");
    row("Amsterdam: Easter Monday", ExchangeHours::Amsterdam, QDate(2026, 4, 6), "closed");
    row("Amsterdam: New Year's Eve", ExchangeHours::Amsterdam, QDate(2025, 12, 31), "09:00-14:05 half");

    row("Zurich: a plain Tuesday", ExchangeHours::Zurich, QDate(2026, 3, 10), "09:00-17:30");
    row("Zurich: Berchtold's Day", ExchangeHours::Zurich, QDate(2026, 1, 2), "closed");
    row("Zurich: Ascension", ExchangeHours::Zurich, QDate(2026, 5, 14), "closed");
    row("Zurich: Whit Monday", ExchangeHours::Zurich, QDate(2026, 5, 25), "closed");
    row("Zurich: Swiss National Day", ExchangeHours::Zurich, QDate(2025, 8, 1), "closed");
    row("Zurich: Christmas Eve", ExchangeHours::Zurich, QDate(2026, 12, 24), "closed");
    row("Zurich: St Stephen's Day on a Saturday is not made up", ExchangeHours::Zurich, QDate(2026, 12, 28), "09:00-17:30");

    row("Toronto: a plain Tuesday", ExchangeHours::Toronto, QDate(2026, 3, 10), "09:30-16:00");
    row("Toronto: Family Day", ExchangeHours::Toronto, QDate(2026, 2, 16), "closed");
    row("Toronto: Victoria Day", ExchangeHours::Toronto, QDate(2026, 5, 18), "closed");
    row("Toronto: Canada Day on a Saturday, the Monday", ExchangeHours::Toronto, QDate(2023, 7, 3), "closed");
    row("Toronto: Civic Holiday", ExchangeHours::Toronto, QDate(2026, 8, 3), "closed");
    row("Toronto: Truth and Reconciliation Day trades", ExchangeHours::Toronto, QDate(2026, 9, 30), "09:30-16:00");
    row("Toronto: Thanksgiving", ExchangeHours::Toronto, QDate(2026, 10, 12), "closed");
    row("Toronto: Christmas Eve", ExchangeHours::Toronto, QDate(2026, 12, 24), "09:30-13:00 half");
    row("Toronto: Christmas and Boxing Day on the weekend, the Monday", ExchangeHours::Toronto, QDate(2021, 12, 27), "closed");
    row("Toronto: ... and the Tuesday", ExchangeHours::Toronto, QDate(2021, 12, 28), "closed");
    row("Toronto: New Year's Eve is a full day", ExchangeHours::Toronto, QDate(2026, 12, 31), "09:30-16:00");

    row("Sydney: a plain Tuesday", ExchangeHours::Sydney, QDate(2026, 3, 10), "10:00-16:00");
    row("Sydney: Australia Day", ExchangeHours::Sydney, QDate(2026, 1, 26), "closed");
    row("Sydney: Australia Day on a Sunday, the Monday", ExchangeHours::Sydney, QDate(2025, 1, 27), "closed");
    row("Sydney: Anzac Day", ExchangeHours::Sydney, QDate(2025, 4, 25), "closed");
    row("Sydney: Anzac Day on a Saturday is not made up", ExchangeHours::Sydney, QDate(2026, 4, 27), "10:00-16:00");
    row("Sydney: King's Birthday", ExchangeHours::Sydney, QDate(2026, 6, 8), "closed");
    row("Sydney: Christmas Eve", ExchangeHours::Sydney, QDate(2026, 12, 24), "10:00-14:10 half");
    row("Sydney: Boxing Day on a Saturday, the Monday", ExchangeHours::Sydney, QDate(2026, 12, 28), "closed");
    row("Sydney: New Year's Eve", ExchangeHours::Sydney, QDate(2025, 12, 31), "10:00-14:10 half");

    row("Tokyo: a plain Tuesday, lunch break and all", ExchangeHours::Tokyo, QDate(2026, 3, 10), "09:00-11:30 12:30-15:30");
    row("Tokyo: the afternoon before it was lengthened", ExchangeHours::Tokyo, QDate(2024, 11, 1), "09:00-11:30 12:30-15:00");
    row("Tokyo: the first longer afternoon", ExchangeHours::Tokyo, QDate(2024, 11, 5), "09:00-11:30 12:30-15:30");
    row("Tokyo: Coming of Age Day", ExchangeHours::Tokyo, QDate(2026, 1, 12), "closed");
    row("Tokyo: the Emperor's Birthday", ExchangeHours::Tokyo, QDate(2026, 2, 23), "closed");
    row("Tokyo: Vernal Equinox Day", ExchangeHours::Tokyo, QDate(2026, 3, 20), "closed");
    row("Tokyo: Vernal Equinox Day on a Sunday, the Monday", ExchangeHours::Tokyo, QDate(2027, 3, 22), "closed");
    row("Tokyo: Constitution Day on a Sunday, after Golden Week", ExchangeHours::Tokyo, QDate(2026, 5, 6), "closed");
    row("Tokyo: Autumnal Equinox Day", ExchangeHours::Tokyo, QDate(2025, 9, 23), "closed");
    row("Tokyo: the citizens' holiday between two holidays", ExchangeHours::Tokyo, QDate(2026, 9, 22), "closed");
    row("Tokyo: the year-end closure", ExchangeHours::Tokyo, QDate(2026, 12, 31), "closed");
    row("Tokyo: the new year's closure", ExchangeHours::Tokyo, QDate(2026, 1, 2), "closed");
    row("Tokyo: the first session of the year", ExchangeHours::Tokyo, QDate(2027, 1, 4), "09:00-11:30 12:30-15:30");

    row("Hong Kong: a plain Tuesday, lunch break and all", ExchangeHours::HongKong, QDate(2026, 3, 10), "09:30-12:00 13:00-16:00");
    row("Hong Kong: Lunar New Year's Eve, mornings only", ExchangeHours::HongKong, QDate(2026, 2, 16), "09:30-12:00 half");
    row("Hong Kong: Lunar New Year", ExchangeHours::HongKong, QDate(2026, 2, 17), "closed");
    row("Hong Kong: its third day", ExchangeHours::HongKong, QDate(2026, 2, 19), "closed");
    row("Hong Kong: its fourth day trades", ExchangeHours::HongKong, QDate(2026, 2, 20), "09:30-12:00 13:00-16:00");
    row("Hong Kong: Lunar New Year on a Saturday, its third day", ExchangeHours::HongKong, QDate(2024, 2, 13), "closed");
    row("Hong Kong: Ching Ming on a Sunday, after Easter Monday", ExchangeHours::HongKong, QDate(2026, 4, 7), "closed");
    row("Hong Kong: Buddha's Birthday after a leap month", ExchangeHours::HongKong, QDate(2023, 5, 26), "closed");
    row("Hong Kong: Chung Yeung before a leap ninth month", ExchangeHours::HongKong, QDate(2014, 10, 2), "closed");
    row("Hong Kong: Buddha's Birthday on a Sunday, the Monday", ExchangeHours::HongKong, QDate(2026, 5, 25), "closed");
    row("Hong Kong: Tuen Ng", ExchangeHours::HongKong, QDate(2026, 6, 19), "closed");
    row("Hong Kong: the day after Mid-Autumn", ExchangeHours::HongKong, QDate(2025, 10, 7), "closed");
    row("Hong Kong: Chung Yeung", ExchangeHours::HongKong, QDate(2025, 10, 29), "closed");
    row("Hong Kong: Christmas Eve, mornings only", ExchangeHours::HongKong, QDate(2026, 12, 24), "09:30-12:00 half");

    // The NSE's own lists for 2025 and 2026.
    row("Mumbai: a plain Tuesday", ExchangeHours::Mumbai, QDate(2026, 3, 10), "09:15-15:30");
    row("Mumbai: Mahashivratri", ExchangeHours::Mumbai, QDate(2025, 2, 26), "closed");
    row("Mumbai: Holi 2025", ExchangeHours::Mumbai, QDate(2025, 3, 14), "closed");
    row("Mumbai: Holi 2026", ExchangeHours::Mumbai, QDate(2026, 3, 3), "closed");
    row("Mumbai: Id-ul-Fitr", ExchangeHours::Mumbai, QDate(2025, 3, 31), "closed");
    row("Mumbai: Ram Navami", ExchangeHours::Mumbai, QDate(2026, 3, 26), "closed");
    row("Mumbai: Mahavir Jayanti 2025", ExchangeHours::Mumbai, QDate(2025, 4, 10), "closed");
    row("Mumbai: Mahavir Jayanti 2026", ExchangeHours::Mumbai, QDate(2026, 3, 31), "closed");
    row("Mumbai: Ambedkar Jayanti", ExchangeHours::Mumbai, QDate(2026, 4, 14), "closed");
    row("Mumbai: Bakri Id", ExchangeHours::Mumbai, QDate(2026, 5, 28), "closed");
    row("Mumbai: Muharram", ExchangeHours::Mumbai, QDate(2026, 6, 26), "closed");
    row("Mumbai: Ganesh Chaturthi 2025", ExchangeHours::Mumbai, QDate(2025, 8, 27), "closed");
    row("Mumbai: Ganesh Chaturthi 2026", ExchangeHours::Mumbai, QDate(2026, 9, 14), "closed");
    row("Mumbai: Dussehra", ExchangeHours::Mumbai, QDate(2026, 10, 20), "closed");
    row("Mumbai: Dussehra's lunar day begun after noon, the next day", ExchangeHours::Mumbai, QDate(2022, 10, 5), "closed");
    row("Mumbai: ... the day before trades", ExchangeHours::Mumbai, QDate(2022, 10, 4), "09:15-15:30");
    row("Mumbai: Lakshmi Puja on the later evening", ExchangeHours::Mumbai, QDate(2025, 10, 21), "closed");
    row("Mumbai: ... the day before trades", ExchangeHours::Mumbai, QDate(2025, 10, 20), "09:15-15:30");
    row("Mumbai: a leap month holds no festival: the new moon before Diwali's", ExchangeHours::Mumbai, QDate(2020, 10, 16), "09:15-15:30");
    row("Mumbai: Balipratipada after that leap month", ExchangeHours::Mumbai, QDate(2020, 11, 16), "closed");
    row("Mumbai: Balipratipada 2025", ExchangeHours::Mumbai, QDate(2025, 10, 22), "closed");
    row("Mumbai: Balipratipada 2026", ExchangeHours::Mumbai, QDate(2026, 11, 10), "closed");
    row("Mumbai: Guru Nanak Jayanti 2025", ExchangeHours::Mumbai, QDate(2025, 11, 5), "closed");
    row("Mumbai: Guru Nanak Jayanti 2026", ExchangeHours::Mumbai, QDate(2026, 11, 24), "closed");
}

void TestExchangeHours::days()
{
    QFETCH(ExchangeHours::Exchange, exchange);
    QFETCH(QDate, date);
    QFETCH(QString, hours);

    QCOMPARE(hoursText(ExchangeHours::day(exchange, date)), hours);
}

// A session's instants in UTC across the clock changes, which New York,
// London and Sydney make on different dates (and Sydney the other way
// round): the session keeps its hours in its own zone.
void TestExchangeHours::sessionInUtc_data()
{
    QTest::addColumn<ExchangeHours::Exchange>("exchange");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDateTime>("open");
    QTest::addColumn<QDateTime>("close");

    const QDate beforeUs(2026, 3, 6), usOnly(2026, 3, 10), both(2026, 3, 31);
    QTest::newRow("March, neither on summer time: New York")
        << ExchangeHours::NewYork << beforeUs << utc(beforeUs, 14, 30) << utc(beforeUs, 21);
    QTest::newRow("March, neither on summer time: London")
        << ExchangeHours::London << beforeUs << utc(beforeUs, 8) << utc(beforeUs, 16, 30);
    QTest::newRow("March, only New York on summer time: New York")
        << ExchangeHours::NewYork << usOnly << utc(usOnly, 13, 30) << utc(usOnly, 20);
    QTest::newRow("March, only New York on summer time: London")
        << ExchangeHours::London << usOnly << utc(usOnly, 8) << utc(usOnly, 16, 30);
    QTest::newRow("March, both on summer time: London")
        << ExchangeHours::London << both << utc(both, 7) << utc(both, 15, 30);

    const QDate ukOnlyBack(2026, 10, 27), bothBack(2026, 11, 3);
    QTest::newRow("October, only London back on winter time: New York")
        << ExchangeHours::NewYork << ukOnlyBack << utc(ukOnlyBack, 13, 30) << utc(ukOnlyBack, 20);
    QTest::newRow("October, only London back on winter time: London")
        << ExchangeHours::London << ukOnlyBack << utc(ukOnlyBack, 8) << utc(ukOnlyBack, 16, 30);
    QTest::newRow("November, both on winter time: New York")
        << ExchangeHours::NewYork << bothBack << utc(bothBack, 14, 30) << utc(bothBack, 21);
    QTest::newRow("New York half day in winter time")
        << ExchangeHours::NewYork << QDate(2026, 11, 27) << utc(QDate(2026, 11, 27), 14, 30)
        << utc(QDate(2026, 11, 27), 18);

    // Sydney's summer is the northern winter: it opens the evening before
    // in UTC, an hour earlier in January than in July.
    QTest::newRow("Sydney on summer time") << ExchangeHours::Sydney << QDate(2026, 3, 10)
                                           << utc(QDate(2026, 3, 9), 23) << utc(QDate(2026, 3, 10), 5);
    QTest::newRow("Sydney back on standard time") << ExchangeHours::Sydney << QDate(2026, 4, 7)
                                                  << utc(QDate(2026, 4, 7), 0) << utc(QDate(2026, 4, 7), 6);
    QTest::newRow("Sydney on summer time again") << ExchangeHours::Sydney << QDate(2026, 10, 6)
                                                 << utc(QDate(2026, 10, 5), 23) << utc(QDate(2026, 10, 6), 5);
}

void TestExchangeHours::sessionInUtc()
{
    QFETCH(ExchangeHours::Exchange, exchange);
    QFETCH(QDate, date);
    QFETCH(QDateTime, open);
    QFETCH(QDateTime, close);

    const std::optional<ExchangeHours::Day> day = ExchangeHours::day(exchange, date);
    QVERIFY(day);
    const QTimeZone zone = ExchangeHours::zone(exchange);
    QCOMPARE(QDateTime(date, day->open, zone).toUTC(), open);
    QCOMPARE(QDateTime(date, day->close, zone).toUTC(), close);
}

QTEST_GUILESS_MAIN(TestExchangeHours)
#include "tst_exchangehours.moc"
