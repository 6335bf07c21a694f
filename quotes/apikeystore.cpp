#include "quotes/apikeystore.h"

#include "core/config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QThread>
#include <QWaitCondition>

#include <qt5keychain/keychain.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

struct KeyringAnswer
{
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

struct Pending
{
    QMutex mutex;
    QWaitCondition ready;
    std::optional<KeyringAnswer> answer;
};

// QtKeychain runs its jobs one after another from the thread that started
// its first, so all of ours run on one thread of their own, which lasts as
// long as the application. Its event loop carries the keyring's answers
// while the caller waits without one.
QThread *keyringThread = nullptr;
QObject *keyringHome = nullptr;

void stopKeyringThread()
{
    keyringThread->quit();
    keyringThread->wait();
    delete keyringThread;
    keyringThread = nullptr;
    keyringHome = nullptr;
}

QObject *home()
{
    if (!keyringHome) {
        keyringThread = new QThread;
        keyringThread->setObjectName(QStringLiteral("keyring"));
        keyringHome = new QObject;
        keyringHome->moveToThread(keyringThread);
        QObject::connect(keyringThread, &QThread::finished, keyringHome, &QObject::deleteLater);
        keyringThread->start();
        qAddPostRoutine(stopKeyringThread);
    }
    return keyringHome;
}

// The job made by make, run on the keyring's thread; nothing when it has not
// finished within the time limit (it goes on, and its answer is dropped).
std::optional<KeyringAnswer> run(const std::function<QKeychain::Job *()> &make)
{
    const auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(home(), [make, pending] {
        QKeychain::Job *job = make();
        QObject::connect(job, &QKeychain::Job::finished, [pending](QKeychain::Job *done) {
            const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done);
            QMutexLocker lock(&pending->mutex);
            pending->answer = KeyringAnswer{done->error(), done->errorString(),
                                            read ? read->textData() : QString()};
            pending->ready.wakeAll();
        });
        job->start();
    }, Qt::QueuedConnection);

    QMutexLocker lock(&pending->mutex);
    const QDeadlineTimer deadline(ApiKeyStore::TimeLimitMs);
    while (!pending->answer && pending->ready.wait(&pending->mutex, deadline)) {
    }
    if (!pending->answer)
        qWarning().noquote() << "The keyring has not answered within" << ApiKeyStore::TimeLimitMs << "ms";
    return pending->answer;
}

template<typename Job>
Job *keyJob()
{
    auto *job = new Job(QLatin1String(Config::Application));
    job->setKey(Config::name(Config::QuoteApiKey));
    return job;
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
    const std::optional<KeyringAnswer> answer = run(keyJob<QKeychain::ReadPasswordJob>);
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
        const std::optional<KeyringAnswer> answer = run(keyJob<QKeychain::DeletePasswordJob>);
        settings->remove(Config::name(Config::QuoteApiKey));
        return answer && answer->error == QKeychain::NoError ? Keyring : SettingsFile;
    }

    const std::optional<KeyringAnswer> answer = run([key] {
        auto *job = keyJob<QKeychain::WritePasswordJob>();
        job->setTextData(key);
        return job;
    });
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
