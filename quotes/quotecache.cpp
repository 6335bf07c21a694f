#include "quotes/quotecache.h"

#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The symbol is encoded: no symbol ("..", "a/b") names a path outside its folder.
QString QuoteCache::entryPath(const QString &provider, const QuoteQuery &query) const
{
    return directory + QLatin1Char('/') + provider + QLatin1Char('/') + query.periodName()
           + QLatin1String("/s-") + QuoteQuery::encoded(query.symbol()) + QLatin1String("/bar.json");
}

std::optional<QuoteAnswer> QuoteCache::find(const QString &provider, const QuoteQuery &query,
                                            const QDateTime &now) const
{
    QFile file(entryPath(provider, query));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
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
    return answer;
}

void QuoteCache::store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
                       const QuoteAnswer &answer) const
{
    const QString path = entryPath(provider, query);
    if (!QDir().mkpath(QFileInfo(path).path()))
        return;
    const PriceBar &bar = answer.bars.first();
    const QJsonObject entry{{QStringLiteral("date"), bar.date.toString(Qt::ISODate)},
                            {QStringLiteral("open"), bar.open},
                            {QStringLiteral("high"), bar.high},
                            {QStringLiteral("low"), bar.low},
                            {QStringLiteral("close"), bar.close},
                            {QStringLiteral("provisional"), answer.provisional},
                            {QStringLiteral("fetched"), now.toUTC().toString(Qt::ISODate)},
                            {QStringLiteral("until"), answer.until.toUTC().toString(Qt::ISODate)}};
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        file.commit();
    }
}
