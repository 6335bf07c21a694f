#include "alerts/alertdispatcher.h"

#include "alerts/alertrequest.h"

#include <QDebug>

struct AlertDispatcher::Outbox
{
    AlertChannel channel;
    quint64 serial = 0;
    // Each post's alerts, not yet under way.
    QList<QList<AlertEvent>> waiting;
    // The message under way or waiting to be tried again.
    QList<AlertEvent> sending;
    bool inFlight = false;
    qint64 firstTry = 0;
    int retryMs = 0;
    // When each message of the window went first.
    QList<qint64> sentAt;
    // Why the last message was given up; empty once one is delivered.
    QString failing;
    QTimer next;
};

namespace {

QString troubleText(const AlertChannel &channel, const QString &answer)
{
    return AlertDispatcher::tr("Alerts to %1 fail: %2").arg(channel.name, answer);
}

QList<AlertEvent> testEvents()
{
    AlertEvent event;
    event.type = AlertEvent::Test;
    event.text = AlertDispatcher::tr("Test alert from Tallowick Calculator: this channel works.");
    event.time = QDateTime::currentDateTimeUtc();
    event.session = event.time.date();
    return {event};
}

}

AlertDispatcher::AlertDispatcher(const Secrets &secrets, const Timing &timing, QObject *parent)
    : QObject(parent)
    , secrets(secrets)
    , timing(timing)
{
    clock.start();
    // Every channel may wait on a silent server at once.
    pool.setMaxThreadCount(16);
}

AlertDispatcher::~AlertDispatcher()
{
    stopping = true;
    pool.waitForDone();
}

void AlertDispatcher::setChannels(const AlertChannels &channels)
{
    std::map<QString, std::unique_ptr<Outbox>> kept;
    for (const AlertChannel &channel : channels) {
        auto found = outboxes.find(channel.id);
        std::unique_ptr<Outbox> box;
        if (found != outboxes.end()) {
            box = std::move(found->second);
        } else {
            box = std::make_unique<Outbox>();
            box->serial = ++serials;
            box->next.setSingleShot(true);
            Outbox *raw = box.get();
            connect(&box->next, &QTimer::timeout, this, [this, raw] { pump(*raw); });
        }
        box->channel = channel;
        // Switched off, it sends nothing more, not even what it was trying.
        if (!channel.on) {
            box->waiting.clear();
            box->sending.clear();
            box->next.stop();
            box->failing.clear();
        }
        kept[channel.id] = std::move(box);
    }
    outboxes = std::move(kept);
    Q_EMIT troubleChanged();
}

void AlertDispatcher::post(const QList<AlertEvent> &events)
{
    if (events.isEmpty())
        return;
    for (auto &entry : outboxes) {
        Outbox &box = *entry.second;
        if (!box.channel.on)
            continue;
        box.waiting.append(events);
        pump(box);
    }
}

void AlertDispatcher::pump(Outbox &box)
{
    if (box.inFlight || box.next.isActive())
        return;
    if (box.sending.isEmpty()) {
        if (box.waiting.isEmpty())
            return;
        const qint64 now = clock.elapsed();
        while (!box.sentAt.isEmpty() && box.sentAt.first() + timing.windowMs <= now)
            box.sentAt.removeFirst();
        if (box.sentAt.size() >= timing.perWindow) {
            box.next.start(int(box.sentAt.first() + timing.windowMs - now));
            return;
        }
        const bool last = box.sentAt.size() == timing.perWindow - 1;
        while (!box.waiting.isEmpty() && (box.sending.isEmpty() || last))
            box.sending += box.waiting.takeFirst();
        box.sentAt.append(now);
        box.firstTry = now;
        box.retryMs = timing.firstRetryMs;
    }
    start(box);
}

void AlertDispatcher::start(Outbox &box)
{
    box.inFlight = true;
    const AlertChannel channel = box.channel;
    const QList<AlertEvent> events = box.sending;
    const quint64 serial = box.serial;
    run([this, channel, events] { return sendNow(channel, QString(), events); },
        [this, serial](const SendResult &result) { finished(serial, result); });
}

// On a sending thread.
SendResult AlertDispatcher::sendNow(const AlertChannel &channel, const QString &typed,
                                    const QList<AlertEvent> &events) const
{
    const QString secret = typed.isEmpty() ? secrets(channel.id) : typed;
    const QString problem = channel.problem(secret);
    if (!problem.isEmpty())
        return {SendResult::Refused, problem};
    const AlertSender::Options options{timing.requestTimeoutMs, &stopping};
    return AlertSender::send(AlertRequest::make(channel, secret, events), secret, options);
}

void AlertDispatcher::run(const std::function<SendResult()> &send,
                          const std::function<void(const SendResult &)> &then)
{
    pool.start(QRunnable::create([this, send, then] {
        const SendResult result = send();
        QMetaObject::invokeMethod(this, [then, result] { then(result); }, Qt::QueuedConnection);
    }));
}

void AlertDispatcher::finished(quint64 serial, const SendResult &result)
{
    auto found = std::find_if(outboxes.begin(), outboxes.end(),
                              [serial](const auto &entry) { return entry.second->serial == serial; });
    if (found == outboxes.end())
        return;
    Outbox &box = *found->second;
    box.inFlight = false;
    if (result.outcome == SendResult::Delivered) {
        box.sending.clear();
        if (!box.failing.isEmpty()) {
            qWarning().noquote() << "Alerts to" << box.channel.name << "delivered again";
            box.failing.clear();
            Q_EMIT troubleChanged();
        }
    } else if (result.outcome == SendResult::Retry
               && clock.elapsed() - box.firstTry + box.retryMs < timing.giveUpMs) {
        box.next.start(box.retryMs);
        box.retryMs *= 2;
        return;
    } else {
        giveUp(box, result.answer);
    }
    pump(box);
}

void AlertDispatcher::giveUp(Outbox &box, const QString &answer)
{
    qWarning().noquote() << "Alerts to" << box.channel.name << "given up:" << answer;
    box.sending.clear();
    const bool began = box.failing.isEmpty();
    box.failing = answer;
    if (began)
        Q_EMIT channelFailing(troubleText(box.channel, answer));
    Q_EMIT troubleChanged();
}

void AlertDispatcher::test(const AlertChannel &channel, const QString &secret)
{
    const QString id = channel.id;
    run([this, channel, secret] { return sendNow(channel, secret, testEvents()); },
        [this, id](const SendResult &result) { Q_EMIT tested(id, result); });
}

QStringList AlertDispatcher::trouble() const
{
    QStringList lines;
    for (const auto &entry : outboxes) {
        if (entry.second->channel.on && !entry.second->failing.isEmpty())
            lines << troubleText(entry.second->channel, entry.second->failing);
    }
    return lines;
}
