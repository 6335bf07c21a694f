#include "alerts/alertrequest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

const char TelegramApi[] = "https://api.telegram.org";
// Discord refuses a message longer than this.
const int DiscordLimit = 2000;

QString tr(const char *text)
{
    return QCoreApplication::translate("AlertRequest", text);
}

// "Tallowick: IBM", "Tallowick: 7 alerts", "Tallowick: prices stopped".
QString title(const QList<AlertEvent> &events)
{
    if (events.size() > 1)
        return tr("Tallowick: %1 alerts").arg(events.size());
    const AlertEvent &event = events.first();
    switch (event.type) {
    case AlertEvent::Warning:
        return tr("Tallowick: prices stopped");
    case AlertEvent::Test:
        return tr("Tallowick: test alert");
    default:
        return tr("Tallowick: %1").arg(event.symbol);
    }
}

QString typeName(AlertEvent::Type type)
{
    switch (type) {
    case AlertEvent::Warning:
        return QStringLiteral("warning");
    case AlertEvent::Test:
        return QStringLiteral("test");
    default:
        return QStringLiteral("crossing");
    }
}

QString text(const QList<AlertEvent> &events)
{
    QStringList lines;
    for (const AlertEvent &event : events)
        lines << event.text;
    return lines.join(QLatin1Char('\n'));
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A header's value: one line whatever the symbols hold, and outside ASCII
// as RFC 2047 words, which ntfy and every mail reader decode.
QByteArray headerValue(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return "=?UTF-8?B?" + utf8.toBase64() + "?=";
    }
    return utf8;
}

QJsonValue number(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QJsonValue(value) : QJsonValue();
}

QJsonObject fields(const AlertEvent &event)
{
    return {
        {QStringLiteral("type"), typeName(event.type)},
        {QStringLiteral("text"), event.text},
        {QStringLiteral("symbol"), event.symbol},
        {QStringLiteral("level"), event.level},
        {QStringLiteral("name"), event.name},
        {QStringLiteral("value"), number(event.value)},
        {QStringLiteral("direction"), event.direction},
        {QStringLiteral("last"), number(event.last)},
        {QStringLiteral("time"), event.time.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("session"), event.session.toString(Qt::ISODate)},
        {QStringLiteral("market"), event.market},
    };
}

QByteArray genericBody(const QList<AlertEvent> &events)
{
    if (events.size() == 1)
        return json(fields(events.first()));
    QJsonArray all;
    for (const AlertEvent &event : events)
        all.append(fields(event));
    return json({{QStringLiteral("type"), QStringLiteral("gathered")},
                 {QStringLiteral("text"), text(events)},
                 {QStringLiteral("alerts"), all}});
}

// Slack reads &, < and > in a message as its own markup.
QString slackEscaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// The emoji ntfy shows beside the title.
QByteArray ntfyTag(const QList<AlertEvent> &events)
{
    if (events.size() > 1)
        return "bell";
    const AlertEvent &event = events.first();
    if (event.type == AlertEvent::Warning)
        return "warning";
    if (event.type == AlertEvent::Test)
        return "white_check_mark";
    return event.direction == QLatin1String("below") ? "chart_with_downwards_trend" : "chart_with_upwards_trend";
}

const QByteArray JsonType = "Content-Type: application/json";

AlertRequest hook(const AlertChannel &channel, const QString &secret, const QList<AlertEvent> &events)
{
    AlertRequest request;
    request.url = secret.toUtf8();
    const QString whole = title(events) + QLatin1Char('\n') + text(events);
    switch (channel.kind) {
    case AlertChannel::Ntfy: {
        const bool crossing = events.size() > 1 || events.first().type == AlertEvent::Crossing;
        request.headers = {"Content-Type: text/plain; charset=utf-8", "Title: " + headerValue(title(events)),
                           QByteArray("Priority: ") + (crossing ? "high" : "default"),
                           "Tags: " + ntfyTag(events)};
        request.body = text(events).toUtf8();
        break;
    }
    case AlertChannel::Telegram:
        request.url = AlertRequest::telegramApi() + "/bot" + secret.toUtf8() + "/sendMessage";
        request.headers = {JsonType};
        request.body = json({{QStringLiteral("chat_id"), channel.chatId},
                             {QStringLiteral("text"), whole},
                             {QStringLiteral("disable_web_page_preview"), true}});
        break;
    case AlertChannel::Discord:
        // No @everyone or role pings, whatever a symbol's name holds.
        request.headers = {JsonType};
        request.body = json({{QStringLiteral("content"), whole.left(DiscordLimit)},
                             {QStringLiteral("allowed_mentions"),
                              QJsonObject{{QStringLiteral("parse"), QJsonArray()}}}});
        break;
    case AlertChannel::Slack:
        request.headers = {JsonType};
        request.body = json({{QStringLiteral("text"), slackEscaped(whole)}});
        break;
    default:
        request.headers = {JsonType};
        request.body = genericBody(events);
        break;
    }
    return request;
}

QByteArray crlfLines(const QByteArray &base64)
{
    QByteArray lines;
    for (int at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + "\r\n";
    return lines;
}

// The password goes to the server by the sender, never into the request.
AlertRequest mail(const AlertChannel &channel, const QList<AlertEvent> &events)
{
    AlertRequest request;
    const QByteArray scheme = channel.security == AlertChannel::ImplicitTls ? "smtps://" : "smtp://";
    request.url = scheme + channel.host.toUtf8() + ':' + QByteArray::number(channel.port);
    request.user = channel.user.toUtf8();
    request.mailFrom = '<' + channel.from.toUtf8() + '>';
    request.mailTo = '<' + channel.to.toUtf8() + '>';
    const QString domain = channel.from.section(QLatin1Char('@'), 1);
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    request.body = "From: " + channel.from.toUtf8() + "\r\n"
                   + "To: " + channel.to.toUtf8() + "\r\n"
                   + "Subject: " + headerValue(title(events)) + "\r\n"
                   + "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n"
                   + "Message-ID: <" + id + '@' + domain.toUtf8() + ">\r\n"
                   + "MIME-Version: 1.0\r\n"
                   + "Content-Type: text/plain; charset=UTF-8\r\n"
                   + "Content-Transfer-Encoding: base64\r\n\r\n"
                   + crlfLines(text(events).toUtf8().replace('\n', "\r\n").toBase64());
    return request;
}

}

AlertRequest AlertRequest::make(const AlertChannel &channel, const QString &secret, const QList<AlertEvent> &events)
{
    return channel.kind == AlertChannel::Email ? mail(channel, events) : hook(channel, secret, events);
}

QByteArray AlertRequest::telegramApi()
{
    const QByteArray stand = qgetenv("TALLOWICK_TELEGRAM_URL");
    return stand.isEmpty() ? QByteArray(TelegramApi) : stand;
}
