#include "quotes/apikeystore.h"

#include "core/config.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <qt5keychain/keychain.h>

namespace {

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
    QKeychain::ReadPasswordJob job(QLatin1String(Config::Application));
    job.setKey(Config::name(Config::QuoteApiKey));
    runJob(job);
    if (keyringRuns)
        *keyringRuns = job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    if (job.error() == QKeychain::NoError && !job.textData().isEmpty())
        return job.textData();
    const std::unique_ptr<QSettings> settings = Config::open();
    return settings->value(Config::name(Config::QuoteApiKey)).toString();
}

ApiKeyStore::Place ApiKeyStore::write(const QString &key) const
{
    const std::unique_ptr<QSettings> settings = Config::open();
    if (key.isEmpty()) {
        QKeychain::DeletePasswordJob job(QLatin1String(Config::Application));
        job.setKey(Config::name(Config::QuoteApiKey));
        runJob(job);
        settings->remove(Config::name(Config::QuoteApiKey));
        return job.error() == QKeychain::NoError ? Keyring : SettingsFile;
    }

    QKeychain::WritePasswordJob job(QLatin1String(Config::Application));
    job.setKey(Config::name(Config::QuoteApiKey));
    job.setTextData(key);
    runJob(job);
    if (job.error() == QKeychain::NoError) {
        settings->remove(Config::name(Config::QuoteApiKey));
        return Keyring;
    }
    qWarning().noquote() << "No keyring to keep the API key in:" << job.errorString();
    makePrivate(settings->fileName());
    settings->setValue(Config::name(Config::QuoteApiKey), key);
    settings->sync();
    QFile::setPermissions(settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return SettingsFile;
}
