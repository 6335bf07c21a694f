#include "common/storedtable.h"

#include "core/config.h"
#include "core/scripttext.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

namespace {

// The script's parseInt(): leading digits, with a sign.
int leadingNumber(const QString &text, bool *ok)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    *ok = match.hasMatch();
    return match.captured(1).toInt();
}

}

QList<QNetworkCookie> StoredTable::cookies()
{
    QList<QNetworkCookie> cookies;
    const QVariantList elements = Config::get(Config::TableCookies).toList();
    for (const QVariant &element : elements)
        cookies += QNetworkCookie::parseCookies(element.toByteArray());
    return cookies;
}

// Only rows that have a stored symbol are looked at: a damaged row count
// costs nothing.
QStringList StoredTable::symbols(const QList<QNetworkCookie> &cookies)
{
    static const QRegularExpression rowSymbol(QStringLiteral("^symbol_([1-9]\\d{0,8})$"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int rows = 0;
    bool counted = false;
    QMap<int, QString> byRow;
    for (const QNetworkCookie &cookie : cookies) {
        const bool expired = cookie.expirationDate().isValid() && cookie.expirationDate() <= now;
        if (!cookie.domain().isEmpty() || expired)
            continue;
        const QString name = QString::fromLatin1(cookie.name());
        const QString value = ScriptText::unescape(QString::fromLatin1(cookie.value()));
        const QRegularExpressionMatch row = rowSymbol.match(name);
        if (row.hasMatch() && !value.trimmed().isEmpty())
            byRow.insert(row.captured(1).toInt(), value.trimmed());
        else if (name == QLatin1String("rowCount"))
            rows = qMax(1, leadingNumber(value, &counted));
    }
    QStringList symbols;
    for (auto it = byRow.cbegin(); counted && it != byRow.cend() && it.key() <= rows; ++it)
        symbols.append(it.value());
    return symbols;
}
