#ifndef KEYRING_H
#define KEYRING_H

#include <QString>

#include <qt5keychain/keychain.h>

#include <optional>

// The desktop's keyring through QtKeychain, under the program's name. A
// keyring may be slow or locked and asking the user to unlock it: no call
// waits for it longer than TimeLimitMs, and none runs an event loop
// meanwhile, so any thread may call.
namespace Keyring {

const int TimeLimitMs = 5000;

struct Answer
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;

    bool ok() const { return error == QKeychain::NoError; }
};

// Nothing when the keyring has not answered within the time limit (the job
// goes on, and its answer is dropped).
std::optional<Answer> read(const QString &key);
std::optional<Answer> write(const QString &key, const QString &text);
std::optional<Answer> remove(const QString &key);

}

#endif // KEYRING_H
