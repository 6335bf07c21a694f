#include "common/storedtable.h"

#include "core/config.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

namespace {

// The script's unescape(): %XX is a Latin-1 character, %uXXXX any other.
QString unescaped(const QByteArray &value)
{
    static const QRegularExpression escape(QStringLiteral("%(u[0-9A-Fa-f]{4}|[0-9A-Fa-f]{2})"));
    const QString text = QString::fromLatin1(value);
    QString plain;
    int from = 0;
    auto matches = escape.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        plain += text.midRef(from, match.capturedStart() - from);
        const QString code = match.captured(1);
        plain += QChar(code.rightRef(code.startsWith(QLatin1Char('u')) ? 4 : 2).toUShort(nullptr, 16));
        from = match.capturedEnd();
    }
    return plain + text.midRef(from);
}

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
        const QString value = unescaped(cookie.value());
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
