#include "quotes/quotecache.h"

#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

QuoteCache::QuoteCache(const QString &directory)
    : directory(directory)
{
}

QString QuoteCache::defaultDirectory()
{
    return Config::folderIn(QStandardPaths::GenericCacheLocation)
           + QLatin1String("/quotes");
}

namespace {

const char BarFile[] = "/bar.json";
const char HistoryFile[] = "/history.json";

// A bar as a row of texts: date, open, high, low, close.
QJsonArray row(const PriceBar &bar)
{
    return {bar.date.toString(Qt::ISODate), bar.open, bar.high, bar.low, bar.close};
}

// A date as row() writes it ("2026-03-13") read from its digits: a history
// holds hundreds, and QDate::fromString() takes several times longer; any
// other text is left to it.
QDate dateOf(const QString &text)
{
    const auto digits = [&text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            const int digit = text.at(i).unicode() - '0';
            if (digit < 0 || digit > 9)
                return -1;
            value = 10 * value + digit;
        }
        return value;
    };
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate::fromString(text, Qt::ISODate);
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    return year < 0 || month < 0 || day < 0 ? QDate::fromString(text, Qt::ISODate)
                                            : QDate(year, month, day);
}

PriceBar barOf(const QJsonArray &row)
{
    return {dateOf(row.at(0).toString()), row.at(1).toString(), row.at(2).toString(),
            row.at(3).toString(), row.at(4).toString()};
}

void write(const QString &path, const QJsonObject &entry)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        file.commit();
    }
}

QJsonObject read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

}

// The symbol is encoded: no symbol ("..", "a/b") names a path outside its folder.
QString QuoteCache::entryPath(const QString &provider, const QuoteQuery &query) const
{
    return directory + QLatin1Char('/') + provider + QLatin1Char('/') + query.periodName()
           + QLatin1String("/s-") + QuoteQuery::encoded(query.symbol());
}

// Written before its bar by the same store: one that is not of the bar's
// fetch, or ends elsewhere, belongs to another answer.
std::optional<QList<PriceBar>> QuoteCache::history(const QString &folder, const QString &fetched,
                                                   const QDate &date) const
{
    const QJsonObject entry = read(folder + QLatin1String(HistoryFile));
    if (entry.value(QLatin1String("fetched")).toString() != fetched)
        return std::nullopt;
    QList<PriceBar> bars;
    const QJsonArray rows = entry.value(QLatin1String("bars")).toArray();
    for (const QJsonValue &value : rows)
        bars.append(barOf(value.toArray()));
    if (bars.isEmpty() || bars.last().date != date)
        return std::nullopt;
    return bars;
}

std::optional<QuoteAnswer> QuoteCache::find(const QString &provider, const QuoteQuery &query,
                                            const QDateTime &now) const
{
    const QString folder = entryPath(provider, query);
    const QJsonObject entry = read(folder + QLatin1String(BarFile));
    const auto text = [&entry](const char *name) {
        return entry.value(QLatin1String(name)).toString();
    };
    const PriceBar bar{QDate::fromString(text("date"), Qt::ISODate), text("open"), text("high"),
                       text("low"), text("close")};
    const QDateTime fetched = QDateTime::fromString(text("fetched"), Qt::ISODate);
    const QDateTime until = QDateTime::fromString(text("until"), Qt::ISODate);
    // An entry from a clock set later than now might hold a session that
    // has not closed at now.
    if (!bar.isPlausible() || !(fetched <= now && now < until))
        return std::nullopt;
    QuoteAnswer answer = QuoteAnswer::of(bar);
    answer.provisional = entry.value(QLatin1String("provisional")).toBool();
    answer.until = until;
    if (query.withHistory()) {
        const std::optional<QList<PriceBar>> bars = history(folder, text("fetched"), bar.date);
        if (!bars)
            return std::nullopt;
        answer.history = *bars;
    }
    return answer;
}

void QuoteCache::store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
                       const QuoteAnswer &answer) const
{
    const QString folder = entryPath(provider, query);
    if (!QDir().mkpath(folder))
        return;
    const QString fetched = now.toUTC().toString(Qt::ISODate);
    QJsonArray rows;
    for (const PriceBar &session : answer.history)
        rows.append(row(session));
    write(folder + QLatin1String(HistoryFile),
          {{QStringLiteral("fetched"), fetched}, {QStringLiteral("bars"), rows}});
    const PriceBar &bar = answer.bars.first();
    const QJsonObject entry{{QStringLiteral("date"), bar.date.toString(Qt::ISODate)},
                            {QStringLiteral("open"), bar.open},
                            {QStringLiteral("high"), bar.high},
                            {QStringLiteral("low"), bar.low},
                            {QStringLiteral("close"), bar.close},
                            {QStringLiteral("provisional"), answer.provisional},
                            {QStringLiteral("fetched"), fetched},
                            {QStringLiteral("until"), answer.until.toUTC().toString(Qt::ISODate)}};
    write(folder + QLatin1String(BarFile), entry);
}
