#ifndef ALERTSENDER_H
#define ALERTSENDER_H

#include "alerts/alertrequest.h"

#include <QString>

#include <atomic>

// The server's answer to one message.
struct SendResult
{
    // Retry: the server may take it later (5xx, 429, no answer, no
    // connection); Refused: it will not, however often asked (4xx, a
    // certificate that is not valid, no TLS, a login denied).
    enum Outcome { Delivered, Retry, Refused };

    SendResult(Outcome outcome = Refused, const QString &answer = QString(), const QString &detail = QString())
        : outcome(outcome)
        , answer(answer)
        , detail(detail)
    {
    }

    Outcome outcome;
    // "200 OK", "401 Unauthorized", "250 2.0.0 Ok: queued", or why nothing
    // was delivered; never the secret.
    QString answer;
    // The start of what the server wrote back with it, on one line.
    QString detail;
};

// Sends one message with libcurl, both web hooks and mail: certificates
// always verified, mail only over TLS (implicit, or STARTTLS insisted on
// before the login), web hooks only over http and https, no redirect
// followed. Blocks for up to the time limit: call it on a thread of its own.
class AlertSender
{
public:
    struct Options
    {
        int timeoutMs = 20 * 1000;
        // Set from another thread, ends the send at once.
        const std::atomic_bool *abort = nullptr;
    };

    // secret is the channel's: the mail password, and what every answer
    // is cleaned of. SSL_CERT_FILE, when set, names the certificates trusted
    // instead of the system's, as OpenSSL's own tools read it.
    static SendResult send(const AlertRequest &request, const QString &secret, const Options &options);
};

#endif // ALERTSENDER_H
