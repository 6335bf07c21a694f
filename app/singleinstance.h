#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

// Keeps the program to one running copy per user: two copies would each save
// their own cookie jar over the other's and lose the table's symbols.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    // Takes the user's lock (over a stale one left by a crashed copy) and
    // listens for later launches; false when another copy is running.
    bool claim();

    // Asks the running copy to show itself.
    bool notifyRunningCopy();

Q_SIGNALS:
    void activationRequested();

private Q_SLOTS:
    void acceptConnection();

private:
    const QString socketPath;
    QLockFile lock;
    QLocalServer server;
};

#endif // SINGLEINSTANCE_H
