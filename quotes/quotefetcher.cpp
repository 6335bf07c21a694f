#include "quotes/quotefetcher.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>

namespace {

// Set on a reply that the fetcher itself ends, to the QuoteFailure why.
const char GivenUpProperty[] = "quoteFailure";

QString jobId(const QuoteJob &job)
{
    // The key is part of it: a test of a new key must not join a request
    // made with the old one. The period is not: one answer serves them all.
    return job.provider->id() + QLatin1Char('\n') + job.key + QLatin1Char('\n')
           + job.query.symbol();
}

void giveUp(QNetworkReply *reply, QuoteFailure failure)
{
    reply->setProperty(GivenUpProperty, int(failure));
    reply->abort();
}

}

bool QuoteFetcher::unreachable(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QuoteFetcher::QuoteFetcher(QObject *parent)
    : QObject(parent)
{
    clock.start();
}

void QuoteFetcher::fetch(const QuoteJob &job, const Done &done)
{
    const QString id = jobId(job);
    const QString provider = job.provider->id();
    auto known = waiting.find(id);
    if (known == waiting.end()) {
        known = waiting.insert(id, Waiting{job, {}});
        limiterOf(provider, job.limit);
        queues[provider].append(id);
    }
    known->waiters.append(Waiter{done, job.deadline});
    if (!job.deadline.isForever())
        place(provider, id);
    dropLate(provider);
    pump(provider);
}

void QuoteFetcher::place(const QString &provider, const QString &id)
{
    QStringList &queue = queues[provider];
    if (!queue.removeOne(id))
        return; // on its way already
    auto firstUnwaited = std::find_if(queue.begin(), queue.end(), [this](const QString &queued) {
        const QList<Waiter> &waiters = waiting[queued].waiters;
        return std::all_of(waiters.begin(), waiters.end(),
                           [](const Waiter &waiter) { return waiter.deadline.isForever(); });
    });
    queue.insert(firstUnwaited, id);
}

void QuoteFetcher::dropLate(const QString &provider)
{
    QStringList &queue = queues[provider];
    const RateLimiter &limiter = limiters[provider];
    QList<Done> late;
    int ahead = 0;
    for (auto id = queue.begin(); id != queue.end();) {
        const qint64 delay = limiter.delay(clock.elapsed(), ahead);
        QList<Waiter> &waiters = waiting[*id].waiters;
        for (auto waiter = waiters.begin(); waiter != waiters.end();) {
            if (waiter->deadline.isForever() || waiter->deadline.remainingTime() >= delay) {
                ++waiter;
                continue;
            }
            late << waiter->done;
            waiter = waiters.erase(waiter);
        }
        if (waiters.isEmpty()) {
            waiting.remove(*id);
            id = queue.erase(id);
        } else {
            ++ahead;
            ++id;
        }
    }
    for (const Done &done : qAsConst(late))
        done(QuoteAnswer::failed(QuoteFailure::LimitReached));
}

void QuoteFetcher::pump(const QString &provider)
{
    QStringList &queue = queues[provider];
    RateLimiter &limiter = limiters[provider];
    while (!queue.isEmpty()) {
        const qint64 delay = limiter.delay(clock.elapsed());
        if (delay > 0) {
            if (!pumpScheduled.value(provider)) {
                pumpScheduled.insert(provider, true);
                QTimer::singleShot(int(delay), this, [this, provider] {
                    pumpScheduled.insert(provider, false);
                    pump(provider);
                });
            }
            return;
        }
        limiter.record(clock.elapsed());
        send(queue.takeFirst());
    }
}

RateLimiter &QuoteFetcher::limiterOf(const QString &provider, const RateLimit &limit)
{
    if (!limiters.contains(provider))
        limiters.insert(provider, RateLimiter(limit));
    return limiters[provider];
}

QNetworkReply *QuoteFetcher::get(QNetworkRequest request)
{
    if (!network)
        network = new QNetworkAccessManager(this);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);

    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] { giveUp(reply, QuoteFailure::TimedOut); });
    limit->start(TimeLimitMs);
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > MaxAnswerBytes)
            giveUp(reply, QuoteFailure::BadAnswer);
    });
    return reply;
}

QuoteFailure QuoteFetcher::transportFailure(QNetworkReply *reply)
{
    const QVariant givenUp = reply->property(GivenUpProperty);
    if (givenUp.isValid())
        return QuoteFailure(givenUp.toInt());
    return unreachable(reply->error()) ? QuoteFailure::NoNetwork : QuoteFailure::None;
}

void QuoteFetcher::send(const QString &id)
{
    const QuoteJob &job = waiting[id].job;
    QNetworkReply *reply = get(job.provider->request(job.base, job.query, job.key, job.today));
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { finish(id, reply); });
}

void QuoteFetcher::finish(const QString &id, QNetworkReply *reply)
{
    reply->deleteLater();
    const Waiting done = waiting.take(id);
    honourRetryAfter(done.job.provider->id(), reply);
    QuoteAnswer answer = QuoteAnswer::failed(transportFailure(reply));
    if (answer.failure == QuoteFailure::None) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer = done.job.provider->read(done.job.query, status, reply->readAll());
    }
    for (const Waiter &waiter : done.waiters)
        waiter.done(answer);
}

// While a request waits for the limit, the same request again (the board's
// next refresh) waits with it: when the limit lifts, one request goes.
void QuoteFetcher::fetchLive(const LiveJob &job, const LiveDone &done)
{
    const QString id = job.provider->id() + QLatin1Char('\n') + job.key + QLatin1Char('\n')
                       + job.symbols.join(QLatin1Char(','));
    const auto known = liveWaiting.find(id);
    if (known != liveWaiting.end()) {
        known->waiters.append(done);
        return;
    }
    liveWaiting.insert(id, LiveWaiting{job, {done}});
    sendLive(id);
}

void QuoteFetcher::sendLive(const QString &id)
{
    const LiveJob &job = liveWaiting[id].job;
    RateLimiter &limiter = limiterOf(job.provider->id(), job.limit);
    const int credits = job.provider->liveCredits(job.symbols.size());
    const qint64 delay = limiter.delay(clock.elapsed(), credits - 1);
    if (delay > 0) {
        QTimer::singleShot(int(delay), this, [this, id] { sendLive(id); });
        return;
    }
    for (int i = 0; i < credits; ++i)
        limiter.record(clock.elapsed());
    QNetworkReply *reply = get(job.provider->liveRequest(job.base, job.symbols, job.key));
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { finishLive(id, reply); });
}

void QuoteFetcher::finishLive(const QString &id, QNetworkReply *reply)
{
    reply->deleteLater();
    const LiveWaiting done = liveWaiting.take(id);
    honourRetryAfter(done.job.provider->id(), reply);
    LiveAnswer answer = LiveAnswer::failed(transportFailure(reply));
    if (answer.failure == QuoteFailure::None) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer = done.job.provider->readLive(status, reply->readAll(), done.job.symbols);
    }
    for (const LiveDone &waiter : done.waiters)
        waiter(answer);
}

// Seconds, or an HTTP date.
void QuoteFetcher::honourRetryAfter(const QString &provider, QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray value = reply->rawHeader("Retry-After").trimmed();
    if ((status != 429 && status != 503) || value.isEmpty())
        return;
    bool inSeconds = false;
    qint64 wait = value.toLongLong(&inSeconds) * 1000;
    if (!inSeconds) {
        const QDateTime until = QDateTime::fromString(QString::fromLatin1(value), Qt::RFC2822Date);
        wait = until.isValid() ? QDateTime::currentDateTimeUtc().msecsTo(until) : 0;
    }
    limiters[provider].holdUntil(clock.elapsed() + qBound(qint64(0), wait, MaxHoldMs));
}
