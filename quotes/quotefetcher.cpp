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
    if (!limiters.contains(job.provider))
        limiters.insert(job.provider, RateLimiter(job.limit));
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

void QuoteFetcher::send(const QString &id)
{
    if (!network)
        network = new QNetworkAccessManager(this);
    const QuoteJob &job = waiting[id].job;
    const auto provider = QuoteProvider::create(job.provider);
    QNetworkRequest request = provider->request(job.base, job.query, job.key, job.today);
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
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] {
        finish(id, reply, reply->property("timedOut").toBool());
    });
}

void QuoteFetcher::finish(const QString &id, QNetworkReply *reply, bool timedOut)
{
    reply->deleteLater();
    const Waiting done = waiting.take(id);
    QuoteAnswer answer;
    if (timedOut) {
        answer = QuoteAnswer::failed(QuoteFailure::TimedOut);
    } else if (unreachable(reply->error())) {
        answer = QuoteAnswer::failed(QuoteFailure::NoNetwork);
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer = QuoteProvider::create(done.job.provider)->read(status, reply->readAll());
    }
    for (const Done &callback : done.done)
        callback(answer);
}
