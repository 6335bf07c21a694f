#ifndef LOOPBACKSERVER_H
#define LOOPBACKSERVER_H

#include <QSemaphore>
#include <QThread>

class QTcpSocket;

// A stand-in server on 127.0.0.1 that serves on a thread of its own: the
// program's pages wait for their answers on the GUI thread, so a server
// sharing that thread would never get to answer. Subclasses answer each
// connection in serve(), on the server's thread, and stop the thread in
// their destructor (quit() and wait()) before their own members go.
class LoopbackServer : public QThread
{
    Q_OBJECT

public:
    explicit LoopbackServer(QObject *parent = nullptr);

    // Starts the thread listening on port; 0 takes any free port. False when
    // the port cannot be had.
    bool listen(quint16 port = 0);
    quint16 port() const;

protected:
    virtual void serve(QTcpSocket *socket) = 0;

private:
    void run() override;

    quint16 requestedPort = 0;
    quint16 boundPort = 0;
    QSemaphore listening;
};

#endif // LOOPBACKSERVER_H
