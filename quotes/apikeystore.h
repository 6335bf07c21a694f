#ifndef APIKEYSTORE_H
#define APIKEYSTORE_H

#include <QString>

// The quote source's API key: in the desktop's keyring when one runs,
// otherwise in the program's settings file, made readable by the user alone.
class ApiKeyStore
{
public:
    enum Place { Keyring, SettingsFile };

    // The keyring's key, or when there is none there, the settings file's;
    // keyringRuns, when given, tells whether a keyring service answered.
    QString read(bool *keyringRuns = nullptr) const;
    // Where the key went. An empty key removes it from both.
    Place write(const QString &key) const;
};

#endif // APIKEYSTORE_H
