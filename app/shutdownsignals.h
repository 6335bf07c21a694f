#ifndef SHUTDOWNSIGNALS_H
#define SHUTDOWNSIGNALS_H

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns SIGTERM and SIGINT, which a session logout or Ctrl+C sends, into a
// signal on the event loop, so the program can end by its normal teardown
// and store what it holds. The handler only writes a byte to a socket pair;
// everything else happens once the event loop reads it. One object at a
// time; the handlers it replaced come back when it goes.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

Q_SIGNALS:
    void received();

private:
    static void handle(int signal);
    void readSignal();

    QSocketNotifier *notifier = nullptr;
    struct sigaction previousTerm = {};
    struct sigaction previousInt = {};
};

#endif // SHUTDOWNSIGNALS_H
