#include "quotes/quotefetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

QString jobId(const QuoteJob &job)
{
    // The key is part of it: a test of a new key must not join a request
    // made with the old one. The period is not: one answer serves them all.
    return job.provider + QLatin1Char('\n') + job.key + QLatin1Char('\n') + job.query.symbol();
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
    auto known = waiting.find(id);
    if (known != waiting.end()) {
        known->done.append(done);
        known->job.urgent = known->job.urgent || job.urgent;
        dropLate(job.provider);
        return;
    }
    waiting.insert(id, Waiting{job, {done}});
    limiterOf(job.provider, job.limit);
    queues[job.provider].append(id);
    dropLate(job.provider);
    pump(job.provider);
}

void QuoteFetcher::dropLate(const QString &provider)
{
    QStringList &queue = queues[provider];
    const RateLimiter &limiter = limiters[provider];
    int ahead = 0;
    for (auto id = queue.begin(); id != queue.end();) {
        if (!waiting[*id].job.urgent || limiter.delay(clock.elapsed(), ahead) <= TimeLimitMs) {
            ++ahead;
            ++id;
            continue;
        }
        const Waiting late = waiting.take(*id);
        id = queue.erase(id);
        for (const Done &callback : late.done)
            callback(QuoteAnswer::failed(QuoteFailure::LimitReached));
    }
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
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    limit->start(TimeLimitMs);
    return reply;
}

QuoteFailure QuoteFetcher::transportFailure(QNetworkReply *reply)
{
    if (reply->property("timedOut").toBool())
        return QuoteFailure::TimedOut;
    return unreachable(reply->error()) ? QuoteFailure::NoNetwork : QuoteFailure::None;
}

void QuoteFetcher::send(const QString &id)
{
    const QuoteJob &job = waiting[id].job;
    const auto provider = QuoteProvider::create(job.provider);
    QNetworkReply *reply = get(provider->request(job.base, job.query, job.key, job.today));
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { finish(id, reply); });
}

void QuoteFetcher::finish(const QString &id, QNetworkReply *reply)
{
    reply->deleteLater();
    const Waiting done = waiting.take(id);
    QuoteAnswer answer = QuoteAnswer::failed(transportFailure(reply));
    if (answer.failure == QuoteFailure::None) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer = QuoteProvider::create(done.job.provider)->read(status, reply->readAll());
    }
    for (const Done &callback : done.done)
        callback(answer);
}

void QuoteFetcher::fetchLive(const LiveJob &job, const LiveDone &done)
{
    const auto provider = QuoteProvider::create(job.provider);
    RateLimiter &limiter = limiterOf(job.provider, job.limit);
    const int credits = provider->liveCredits(job.symbols.size());
    const qint64 delay = limiter.delay(clock.elapsed(), credits - 1);
    if (delay > 0) {
        QTimer::singleShot(int(delay), this, [this, job, done] { fetchLive(job, done); });
        return;
    }
    for (int i = 0; i < credits; ++i)
        limiter.record(clock.elapsed());
    QNetworkReply *reply = get(provider->liveRequest(job.base, job.symbols, job.key));
    connect(reply, &QNetworkReply::finished, this, [job, done, reply] {
        reply->deleteLater();
        const QuoteFailure failure = transportFailure(reply);
        if (failure != QuoteFailure::None)
            return done(LiveAnswer::failed(failure));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        done(QuoteProvider::create(job.provider)->readLive(status, reply->readAll(), job.symbols));
    });
}
