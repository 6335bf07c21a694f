#ifndef APIKEYSTORE_H
#define APIKEYSTORE_H

#include "quotes/keyring.h"

#include <QString>

// The quote source's API key: in the desktop's keyring when one runs,
// otherwise in the program's settings file, made readable by the user alone.
// A keyring may be slow or locked and asking the user to unlock it: no call
// waits for it longer than TimeLimitMs, and none runs an event loop meanwhile.
class ApiKeyStore
{
public:
    enum Place { Keyring, SettingsFile };

    static const int TimeLimitMs = Keyring::TimeLimitMs;

    // The keyring's key, or when there is none there, the settings file's;
    // keyringRuns, when given, tells whether a keyring service answered, and
    // late whether one was asked and has not answered in time.
    QString read(bool *keyringRuns = nullptr, bool *late = nullptr) const;
    // Where the key went. An empty key removes it from both.
    Place write(const QString &key) const;
};

#endif // APIKEYSTORE_H
