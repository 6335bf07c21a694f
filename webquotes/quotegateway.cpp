#include "webquotes/quotegateway.h"

#include "webquotes/quotereply.h"

QuoteGateway::QuoteGateway(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

void QuoteGateway::setService(QuoteService *quoteService)
{
    service = quoteService;
}

void QuoteGateway::setClickSymbols(const QuoteService::Symbols &symbols)
{
    clickSymbols = symbols;
}

void QuoteGateway::setRecorder(const Recorder &newRecorder)
{
    recorder = newRecorder;
}

void QuoteGateway::setClassifier(const Classifier &newClassifier)
{
    classifier = newClassifier;
}

// At most one request more than the bar's, and only once the session, week
// or month the levels are for has opened.
QuoteReply::Opened QuoteGateway::openedFor(const QuoteQuery &query, const PriceBar &last,
                                           const QuoteReply::Records &records) const
{
    QuoteReply::Opened opened;
    if (!classifier || records.isEmpty())
        return opened;
    opened.open = service->sessionOpen(query);
    if (opened.open.isEmpty())
        return opened;
    for (const auto &method : records)
        opened.classes.insert(method.first, classifier(method.first, last, opened.open));
    return opened;
}

QNetworkReply *QuoteGateway::createRequest(Operation op, const QNetworkRequest &request,
                                           QIODevice *outgoingData)
{
    const bool quoteRequest = op == GetOperation && service
                              && QuoteQuery::isQuoteRequest(request.url());
    if (!quoteRequest)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (!service->hasProvider()) {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        watchUnreachable(reply);
        return reply;
    }

    const std::optional<QuoteQuery> query = QuoteQuery::fromRequest(request.url());
    const QuoteAnswer answer = query ? service->answer(*query, clickSymbols)
                                     : QuoteAnswer::failed(QuoteFailure::UnknownSymbol);
    service->report(answer, query ? query->symbol() : QString());
    const bool recorded = recorder && query && query->withHistory() && answer.failure == QuoteFailure::None;
    const QuoteReply::Records records = recorded ? recorder(answer.history, *query) : QuoteReply::Records();
    return new QuoteReply(request, query ? query->instrument() : Instrument(), answer, records,
                          recorded ? openedFor(*query, answer.bars.first(), records) : QuoteReply::Opened(),
                          this);
}

void QuoteGateway::watchUnreachable(QNetworkReply *reply)
{
    const QPointer<QuoteService> watcher = service;
    auto check = [reply, watcher] {
        if (watcher && QuoteFetcher::unreachable(reply->error()))
            watcher->report(QuoteAnswer::failed(QuoteFailure::NoSource), QString());
    };
    // A synchronous request is finished already.
    if (reply->isFinished())
        check();
    else
        connect(reply, &QNetworkReply::finished, this, check);
}
