#include "alerts/alertchannel.h"

#include "alerts/alertrequest.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace {

struct KindEntry
{
    AlertChannel::Kind kind;
    const char *key;
    const char *name;
    const char *secret;
};

const KindEntry Kinds[] = {
    {AlertChannel::Ntfy, "ntfy", QT_TRANSLATE_NOOP("AlertChannel", "ntfy"),
     QT_TRANSLATE_NOOP("AlertChannel", "Topic URL")},
    {AlertChannel::Telegram, "telegram", QT_TRANSLATE_NOOP("AlertChannel", "Telegram"),
     QT_TRANSLATE_NOOP("AlertChannel", "Bot token")},
    {AlertChannel::Discord, "discord", QT_TRANSLATE_NOOP("AlertChannel", "Discord"),
     QT_TRANSLATE_NOOP("AlertChannel", "Web hook URL")},
    {AlertChannel::Slack, "slack", QT_TRANSLATE_NOOP("AlertChannel", "Slack"),
     QT_TRANSLATE_NOOP("AlertChannel", "Web hook URL")},
    {AlertChannel::JsonHook, "json", QT_TRANSLATE_NOOP("AlertChannel", "Web hook (JSON)"),
     QT_TRANSLATE_NOOP("AlertChannel", "Web hook URL")},
    {AlertChannel::Email, "email", QT_TRANSLATE_NOOP("AlertChannel", "E-mail"),
     QT_TRANSLATE_NOOP("AlertChannel", "Password")},
};

const KindEntry &entry(AlertChannel::Kind kind)
{
    for (const KindEntry &e : Kinds) {
        if (e.kind == kind)
            return e;
    }
    Q_UNREACHABLE();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("AlertChannel", text);
}

bool isLoopback(const QString &host)
{
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString hookProblem(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty())
        return tr("The web hook's address is missing.");
    if (!url.isValid() || url.host().isEmpty())
        return tr("The web hook's address is not a valid URL.");
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http"))
        return isLoopback(url.host()) ? QString()
                                      : tr("Use an https address: http is only for a server on this computer.");
    return tr("Only http and https web hook addresses are accepted.");
}

// No character that could step out of a header or an address.
bool plainAddress(const QString &address)
{
    static const QRegularExpression mailbox(QStringLiteral("^[^\\s<>,;:\"@]+@[^\\s<>,;:\"@]+$"));
    return mailbox.match(address).hasMatch();
}

QString mailProblem(const AlertChannel &channel, const QString &secret)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.:\\[\\]-]+$"));
    if (!hostName.match(channel.host).hasMatch())
        return tr("The mail server's host name is missing or not valid.");
    if (channel.port < 1 || channel.port > 65535)
        return tr("The mail server's port is not valid.");
    if (!plainAddress(channel.from) || !plainAddress(channel.to))
        return tr("The From and To addresses must be plain mail addresses (name@example.com).");
    if (!channel.user.isEmpty() && secret.isEmpty())
        return tr("The password is missing.");
    return QString();
}

}

QList<AlertChannel::Kind> AlertChannel::kinds()
{
    QList<Kind> all;
    for (const KindEntry &e : Kinds)
        all << e.kind;
    return all;
}

QString AlertChannel::kindName(Kind kind)
{
    return tr(entry(kind).name);
}

QString AlertChannel::kindKey(Kind kind)
{
    return QLatin1String(entry(kind).key);
}

AlertChannel::Kind AlertChannel::kindOf(const QString &key)
{
    for (const KindEntry &e : Kinds) {
        if (key == QLatin1String(e.key))
            return e.kind;
    }
    return Ntfy;
}

QString AlertChannel::secretLabel(Kind kind)
{
    return tr(entry(kind).secret);
}

QString AlertChannel::problem(const QString &secret) const
{
    static const QRegularExpression botToken(QStringLiteral("^[0-9]+:[A-Za-z0-9_-]+$"));
    static const QRegularExpression chat(QStringLiteral("^(-?[0-9]+|@[A-Za-z0-9_]+)$"));
    switch (kind) {
    case Telegram:
        if (!botToken.match(secret).hasMatch())
            return tr("The bot token is missing or not as BotFather gives it (123456:ABC-…).");
        if (!chat.match(chatId).hasMatch())
            return tr("The chat id is missing or not valid (a number, or @channelname).");
        // The token travels in the address: never in the clear to another host.
        return hookProblem(QString::fromUtf8(AlertRequest::telegramApi()));
    case Email:
        return mailProblem(*this, secret);
    default:
        return hookProblem(secret);
    }
}
