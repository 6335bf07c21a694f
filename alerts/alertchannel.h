#ifndef ALERTCHANNEL_H
#define ALERTCHANNEL_H

#include <QList>
#include <QString>

// A place alerts go besides the desktop: a web hook of one of the services
// or a mailbox. Its secret (the hook's address, the bot's token, the mail
// password) is not part of it: it lives in the keyring alone.
struct AlertChannel
{
    // Names are stored in users' settings files: never rename one.
    enum Kind { Ntfy, Telegram, Discord, Slack, JsonHook, Email };
    enum Security { ImplicitTls, StartTls };

    QString id;
    Kind kind = Ntfy;
    QString name;
    bool on = true;
    // Telegram's chat.
    QString chatId;
    // E-mail.
    QString host;
    int port = 587;
    Security security = StartTls;
    QString user;
    QString from;
    QString to;

    static QList<Kind> kinds();
    static QString kindName(Kind kind);
    static QString kindKey(Kind kind);
    static Kind kindOf(const QString &key);
    // What the secret is, for the dialog: "Topic URL", "Bot token", …
    static QString secretLabel(Kind kind);

    // Why the channel cannot send with this secret, in a sentence; empty
    // when it can. Only http and https hooks, and http only to this machine.
    QString problem(const QString &secret) const;
};

using AlertChannels = QList<AlertChannel>;

#endif // ALERTCHANNEL_H
