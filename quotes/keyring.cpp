#include "quotes/keyring.h"

#include "core/config.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

namespace {

struct Pending
{
    QMutex mutex;
    QWaitCondition ready;
    std::optional<Keyring::Answer> answer;
};

// QtKeychain runs its jobs one after another from the thread that started
// its first, so all of ours run on one thread of their own, which lasts as
// long as the application. Its event loop carries the keyring's answers
// while the caller waits without one.
QThread *keyringThread = nullptr;
QObject *keyringHome = nullptr;
QMutex homeMutex;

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
    QMutexLocker lock(&homeMutex);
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

// The job made by make, run on the keyring's thread.
std::optional<Keyring::Answer> run(const std::function<QKeychain::Job *()> &make)
{
    const auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(home(), [make, pending] {
        QKeychain::Job *job = make();
        QObject::connect(job, &QKeychain::Job::finished, [pending](QKeychain::Job *done) {
            const auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done);
            QMutexLocker lock(&pending->mutex);
            pending->answer = Keyring::Answer{done->error(), done->errorString(),
                                              read ? read->textData() : QString()};
            pending->ready.wakeAll();
        });
        job->start();
    }, Qt::QueuedConnection);

    QMutexLocker lock(&pending->mutex);
    const QDeadlineTimer deadline(Keyring::TimeLimitMs);
    while (!pending->answer && pending->ready.wait(&pending->mutex, deadline)) {
    }
    if (!pending->answer)
        qWarning().noquote() << "The keyring has not answered within" << Keyring::TimeLimitMs << "ms";
    return pending->answer;
}

template<typename Job>
Job *keyJob(const QString &key)
{
    auto *job = new Job(QLatin1String(Config::Application));
    job->setKey(key);
    return job;
}

}

std::optional<Keyring::Answer> Keyring::read(const QString &key)
{
    return run([key] { return keyJob<QKeychain::ReadPasswordJob>(key); });
}

std::optional<Keyring::Answer> Keyring::write(const QString &key, const QString &text)
{
    return run([key, text] {
        auto *job = keyJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(text);
        return job;
    });
}

std::optional<Keyring::Answer> Keyring::remove(const QString &key)
{
    return run([key] { return keyJob<QKeychain::DeletePasswordJob>(key); });
}
