#ifndef CHANNELSTORE_H
#define CHANNELSTORE_H

#include "alerts/alertchannel.h"

#include <QString>

// Where the alert channels are kept: their settings in the settings file,
// their secrets in the keyring and nowhere else (with no keyring running,
// a secret is not kept at all). The keyring's calls wait for it as long as
// its time limit: call them off the GUI thread where it matters.
class ChannelStore
{
public:
    AlertChannels load() const;
    // The settings only; the secrets of channels no longer there go too.
    void save(const AlertChannels &channels) const;

    static QString secret(const QString &id);
    // False, with why in a sentence, when the keyring did not take it.
    static bool setSecret(const QString &id, const QString &secret, QString *why);

    static QString newId();
};

#endif // CHANNELSTORE_H
