#ifndef ALERTDISPATCHER_H
#define ALERTDISPATCHER_H

#include "alerts/alertchannel.h"
#include "alerts/alertevent.h"
#include "alerts/alertsender.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

// How long the dispatcher waits, and how much a channel may send.
struct AlertTiming
{
    int firstRetryMs = 5 * 1000;
    int giveUpMs = 2 * 60 * 1000;
    int requestTimeoutMs = 20 * 1000;
    int windowMs = 60 * 1000;
    int perWindow = 6;
};

// Takes each alert to every channel that is on, once, on threads of its
// own: a slow or silent server holds back neither the windows nor the other
// channels. A message that fails for a passing reason is tried again, each
// time after twice as long, until the give-up time has passed; one refused
// for good is given up at once. A channel sends at most perWindow messages
// a window: the last of them gathers every alert still waiting. Nothing is
// kept across a restart, so no alert is sent twice.
class AlertDispatcher : public QObject
{
    Q_OBJECT

public:
    using Timing = AlertTiming;
    // A channel's secret by its id, asked on a sending thread: the keyring
    // may keep it waiting.
    using Secrets = std::function<QString(const QString &id)>;

    explicit AlertDispatcher(const Secrets &secrets, const Timing &timing = Timing(), QObject *parent = nullptr);
    // Ends the sends under way at once.
    ~AlertDispatcher() override;

    // What a channel still had to send stays for it while it is kept.
    void setChannels(const AlertChannels &channels);
    // One refresh's alerts, in the order they happened.
    void post(const QList<AlertEvent> &events);
    // A test alert to the channel as it is being set up, with the secret
    // typed, or else the stored one; tested() answers.
    void test(const AlertChannel &channel, const QString &secret);
    // "Alerts to Telegram fail: 401 Unauthorized", for each failing channel.
    QStringList trouble() const;

Q_SIGNALS:
    void tested(const QString &channelId, const SendResult &result);
    // Once when a channel gives a message up, however many alerts it gives
    // up after, until it delivers one again.
    void channelFailing(const QString &text);
    void troubleChanged();

private:
    struct Outbox;

    void pump(Outbox &box);
    void start(Outbox &box);
    // typed, or else the stored secret.
    SendResult sendNow(const AlertChannel &channel, const QString &typed, const QList<AlertEvent> &events) const;
    void finished(quint64 serial, const SendResult &result);
    void giveUp(Outbox &box, const QString &answer);
    void run(const std::function<SendResult()> &send, const std::function<void(const SendResult &)> &then);

    Secrets secrets;
    Timing timing;
    QElapsedTimer clock;
    QThreadPool pool;
    std::atomic_bool stopping{false};
    quint64 serials = 0;
    std::map<QString, std::unique_ptr<Outbox>> outboxes;
};

#endif // ALERTDISPATCHER_H
