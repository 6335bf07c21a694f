#include "quotes/quotecache.h"

#include "core/config.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

const qint64 LateBarTrustSecs = 3600;

QString entryName(const QuoteQuery &query, const QDateTime &now)
{
    return query.lastClosedSession(now).toString(Qt::ISODate) + QLatin1String(".json");
}

}

QuoteCache::QuoteCache(const QString &directory)
    : directory(directory)
{
}

QString QuoteCache::defaultDirectory()
{
    return Config::folderIn(QStandardPaths::GenericCacheLocation)
           + QLatin1String("/quotes");
}

// The symbol is the user's text: encoded so that no symbol ("..", "a/b")
// can name a path outside its folder.
QString QuoteCache::symbolFolder(const QString &provider, const QuoteQuery &query) const
{
    const QString safeSymbol = QString::fromLatin1(QUrl::toPercentEncoding(query.symbol(), QByteArray(), "."));
    return directory + QLatin1Char('/') + provider + QLatin1Char('/') + query.periodName()
           + QLatin1String("/s-") + safeSymbol;
}

std::optional<PriceBar> QuoteCache::find(const QString &provider, const QuoteQuery &query,
                                         const QDateTime &now) const
{
    QFile file(symbolFolder(provider, query) + QLatin1Char('/') + entryName(query, now));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    PriceBar bar{QDate::fromString(entry.value(QLatin1String("date")).toString(), Qt::ISODate),
                 entry.value(QLatin1String("open")).toString(),
                 entry.value(QLatin1String("high")).toString(),
                 entry.value(QLatin1String("low")).toString(),
                 entry.value(QLatin1String("close")).toString()};
    if (!bar.date.isValid() || bar.high.isEmpty() || bar.low.isEmpty() || bar.close.isEmpty())
        return std::nullopt;
    const QDateTime fetched = QDateTime::fromString(entry.value(QLatin1String("fetched")).toString(),
                                                    Qt::ISODate);
    const qint64 age = fetched.secsTo(now);
    if (bar.date < query.lastClosedSession(now) && !(age >= 0 && age < LateBarTrustSecs))
        return std::nullopt;
    return bar;
}

void QuoteCache::store(const QString &provider, const QuoteQuery &query, const QDateTime &now,
                       const PriceBar &bar) const
{
    QDir folder(symbolFolder(provider, query));
    if (!folder.mkpath(QStringLiteral(".")))
        return;
    const QString name = entryName(query, now);
    const QStringList older = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString &entry : older) {
        if (entry != name)
            folder.remove(entry);
    }
    const QJsonObject entry{{QStringLiteral("date"), bar.date.toString(Qt::ISODate)},
                            {QStringLiteral("open"), bar.open},
                            {QStringLiteral("high"), bar.high},
                            {QStringLiteral("low"), bar.low},
                            {QStringLiteral("close"), bar.close},
                            {QStringLiteral("fetched"), now.toUTC().toString(Qt::ISODate)}};
    QSaveFile file(folder.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        file.commit();
    }
}
