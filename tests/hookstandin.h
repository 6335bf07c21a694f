#ifndef HOOKSTANDIN_H
#define HOOKSTANDIN_H

#include "loopbackserver.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>

// A web hook's server on 127.0.0.1 for the tests: keeps every request it
// receives whole, and answers each with the next status planned (0: no
// answer at all, the connection left open), then with 200; a request whose
// target begins with the refused prefix always with 401.
class HookStandIn : public LoopbackServer
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The answer's status, 0 for none.
        int status = 0;

        // The first header of that name (any case), or a null byte array.
        QByteArray header(const QByteArray &name) const;
    };

    explicit HookStandIn(QObject *parent = nullptr);
    ~HookStandIn() override;

    void plan(const QList<int> &statuses);
    void refuse(const QByteArray &targetPrefix);
    QList<Request> received() const;

Q_SIGNALS:
    void requested(const HookStandIn::Request &request);

protected:
    void serve(QTcpSocket *socket) override;

private:
    mutable QMutex mutex;
    QList<int> planned;
    QByteArray refused;
    QList<Request> requests;
};

Q_DECLARE_METATYPE(HookStandIn::Request)

#endif // HOOKSTANDIN_H
