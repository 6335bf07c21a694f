#ifndef ALERTREQUEST_H
#define ALERTREQUEST_H

#include "alerts/alertchannel.h"
#include "alerts/alertevent.h"

#include <QByteArray>
#include <QList>

// What one message to a channel sends, as its service documents it: a
// POST of a body to an address with headers, or a mail through a server.
struct AlertRequest
{
    // https://…, or smtp:// (STARTTLS) and smtps:// (implicit TLS).
    QByteArray url;
    // "Name: value", for the POST.
    QList<QByteArray> headers;
    // The POST's body, or the whole mail with its headers.
    QByteArray body;
    // The mail's envelope.
    QByteArray user;
    QByteArray mailFrom;
    QByteArray mailTo;

    bool isMail() const { return !mailFrom.isEmpty(); }

    // The message that carries events, oldest first: several are gathered
    // into one. The channel's problem() must be empty for the secret.
    static AlertRequest make(const AlertChannel &channel, const QString &secret,
                             const QList<AlertEvent> &events);

    // Where the Telegram Bot API answers; TALLOWICK_TELEGRAM_URL replaces it
    // for trying the program against a stand-in.
    static QByteArray telegramApi();
};

#endif // ALERTREQUEST_H
