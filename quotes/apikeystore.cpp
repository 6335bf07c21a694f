#include "quotes/apikeystore.h"

#include "core/config.h"
#include "quotes/keyring.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>

namespace {

QString keyName()
{
    return Config::name(Config::QuoteApiKey);
}

// Before the key is written into it: the settings keep the file's mode when
// they rewrite it.
void makePrivate(const QString &fileName)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile file(fileName);
    if (file.open(QIODevice::Append))
        file.close();
    QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
}

}

QString ApiKeyStore::read(bool *keyringRuns, bool *late) const
{
    const std::optional<Keyring::Answer> answer = Keyring::read(keyName());
    if (keyringRuns)
        *keyringRuns = answer
                       && (answer->error == QKeychain::NoError || answer->error == QKeychain::EntryNotFound);
    if (late)
        *late = !answer;
    if (answer && answer->error == QKeychain::NoError && !answer->text.isEmpty())
        return answer->text;
    const std::unique_ptr<QSettings> settings = Config::open();
    return settings->value(Config::name(Config::QuoteApiKey)).toString();
}

ApiKeyStore::Place ApiKeyStore::write(const QString &key) const
{
    const std::unique_ptr<QSettings> settings = Config::open();
    if (key.isEmpty()) {
        const std::optional<Keyring::Answer> answer = Keyring::remove(keyName());
        settings->remove(Config::name(Config::QuoteApiKey));
        return answer && answer->error == QKeychain::NoError ? Keyring : SettingsFile;
    }

    const std::optional<Keyring::Answer> answer = Keyring::write(keyName(), key);
    if (answer && answer->error == QKeychain::NoError) {
        settings->remove(Config::name(Config::QuoteApiKey));
        return Keyring;
    }
    qWarning().noquote() << "No keyring to keep the API key in:"
                         << (answer ? answer->errorString : QStringLiteral("no answer"));
    makePrivate(settings->fileName());
    settings->setValue(Config::name(Config::QuoteApiKey), key);
    settings->sync();
    QFile::setPermissions(settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return SettingsFile;
}
