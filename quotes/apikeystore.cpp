#include "apikeystore.h"

#include "settingsidentity.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QSettings>

#include <qt5keychain/keychain.h>

namespace {

const char KeyName[] = "QuoteSource/apiKey";

QSettings *openSettings()
{
    return new QSettings(QLatin1String(SettingsIdentity::Organization),
                         QLatin1String(SettingsIdentity::Application));
}

// QtKeychain's jobs report back through the event loop; the key is asked
// for rarely (start-up, the dialog's OK), so waiting here is simplest.
void runJob(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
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

QString ApiKeyStore::read(bool *keyringRuns) const
{
    QKeychain::ReadPasswordJob job(QLatin1String(SettingsIdentity::Application));
    job.setKey(QLatin1String(KeyName));
    runJob(job);
    if (keyringRuns)
        *keyringRuns = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    if (job.error() == QKeychain::NoError && !job.textData().isEmpty())
        return job.textData();
    QScopedPointer<QSettings> settings(openSettings());
    return settings->value(QLatin1String(KeyName)).toString();
}

ApiKeyStore::Place ApiKeyStore::write(const QString &key) const
{
    QScopedPointer<QSettings> settings(openSettings());
    if (key.isEmpty()) {
        QKeychain::DeletePasswordJob job(QLatin1String(SettingsIdentity::Application));
        job.setKey(QLatin1String(KeyName));
        runJob(job);
        settings->remove(QLatin1String(KeyName));
        return job.error() == QKeychain::NoError ? Keyring : SettingsFile;
    }

    QKeychain::WritePasswordJob job(QLatin1String(SettingsIdentity::Application));
    job.setKey(QLatin1String(KeyName));
    job.setTextData(key);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        settings->remove(QLatin1String(KeyName));
        return Keyring;
    }
    qWarning().noquote() << "No keyring to keep the API key in:" << job.errorString();
    makePrivate(settings->fileName());
    settings->setValue(QLatin1String(KeyName), key);
    settings->sync();
    QFile::setPermissions(settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return SettingsFile;
}
