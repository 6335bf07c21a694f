#include "alerts/alertsender.h"

#include <QCoreApplication>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

// How much of a server's answer is kept.
const int AnswerLimit = 16 * 1024;
const int ShownLimit = 200;
const int ConnectTimeoutMs = 10 * 1000;

QString tr(const char *text)
{
    return QCoreApplication::translate("AlertSender", text);
}

struct Transfer
{
    QByteArray upload;
    qsizetype uploaded = 0;
    QByteArray received;
    // The server's last line: HTTP's status line, SMTP's last reply.
    QByteArray statusLine;
    const std::atomic_bool *abort = nullptr;
};

size_t received(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const qsizetype room = AnswerLimit - transfer->received.size();
    transfer->received.append(data, int(qMin(qsizetype(size * count), qMax(room, qsizetype(0)))));
    return size * count;
}

size_t headerLine(char *data, size_t size, size_t count, void *user)
{
    const QByteArray line = QByteArray(data, int(size * count)).trimmed();
    if (line.startsWith("HTTP/"))
        static_cast<Transfer *>(user)->statusLine = line;
    return size * count;
}

size_t upload(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const qsizetype part = qMin(qsizetype(size * count), transfer->upload.size() - transfer->uploaded);
    memcpy(data, transfer->upload.constData() + transfer->uploaded, size_t(part));
    transfer->uploaded += part;
    return size_t(part);
}

// Only what the server says, never what we send (the login among it).
int serverLines(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = QByteArray(data, int(size)).trimmed();
        if (!line.isEmpty())
            static_cast<Transfer *>(user)->statusLine = line;
    }
    return 0;
}

int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const std::atomic_bool *abort = static_cast<Transfer *>(user)->abort;
    return abort && abort->load() ? 1 : 0;
}

// "401 Unauthorized" from "HTTP/1.1 401 Unauthorized"; HTTP/2 has no phrase.
QString httpAnswer(const Transfer &transfer, long status)
{
    const int space = transfer.statusLine.indexOf(' ');
    const QByteArray line = space < 0 ? QByteArray() : transfer.statusLine.mid(space + 1);
    return line.isEmpty() ? QString::number(status) : QString::fromUtf8(line);
}

SendResult::Outcome outcomeOf(long status)
{
    if (status >= 200 && status < 300)
        return SendResult::Delivered;
    if (status >= 500 || status == 408 || status == 425 || status == 429)
        return SendResult::Retry;
    return SendResult::Refused;
}

QString hostOf(const AlertRequest &request)
{
    return QUrl(QString::fromUtf8(request.url)).host();
}

SendResult failure(CURLcode code, const char *error, const Transfer &transfer, const AlertRequest &request)
{
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return {SendResult::Refused, tr("The server offers no TLS: refused, nothing was sent.")};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return {SendResult::Refused,
                tr("The server's certificate is not valid for %1: refused, nothing was sent (%2).")
                    .arg(hostOf(request), QString::fromUtf8(error))};
    case CURLE_LOGIN_DENIED:
        return {SendResult::Refused, tr("Login denied: %1").arg(QString::fromUtf8(transfer.statusLine))};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return {SendResult::Refused, tr("The address is not valid.")};
    case CURLE_OPERATION_TIMEDOUT:
        return {SendResult::Retry, tr("No answer from %1").arg(hostOf(request))};
    default:
        break;
    }
    QString answer = QString::fromUtf8(*error ? error : curl_easy_strerror(code));
    // A mail server that refuses says why, and a 5xx reply is for good.
    if (!request.isMail() || transfer.statusLine.isEmpty())
        return {SendResult::Retry, answer};
    answer += QStringLiteral(": ") + QString::fromUtf8(transfer.statusLine);
    return {transfer.statusLine.startsWith('5') ? SendResult::Refused : SendResult::Retry, answer};
}

void setCommon(CURL *curl, Transfer &transfer, const AlertRequest &request, const AlertSender::Options &options,
               char *error)
{
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(options.timeoutMs, ConnectTimeoutMs)));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const QByteArray trusted = qgetenv("SSL_CERT_FILE");
    if (!trusted.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.constData());
}

SendResult post(CURL *curl, Transfer &transfer, const AlertRequest &request, curl_slist *headers,
                const char *error)
{
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, received);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, headerLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK)
        return failure(code, error, transfer, request);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return {outcomeOf(status), httpAnswer(transfer, status),
            QString::fromUtf8(transfer.received).simplified().left(ShownLimit)};
}

SendResult mail(CURL *curl, Transfer &transfer, const AlertRequest &request, const QByteArray &password,
                curl_slist *recipients, const char *error)
{
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS or nothing: the login never goes in the clear.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!request.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, request.mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, serverLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    transfer.upload = request.body;
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK)
        return failure(code, error, transfer, request);
    return {SendResult::Delivered, QString::fromUtf8(transfer.statusLine)};
}

// No answer may carry the secret, however a server or libcurl words it.
QString cleaned(QString answer, const QString &secret)
{
    if (secret.isEmpty())
        return answer;
    const QString hidden = QStringLiteral("…");
    answer.replace(secret, hidden);
    answer.replace(QString::fromLatin1(QUrl::toPercentEncoding(secret)), hidden);
    return answer;
}

}

SendResult AlertSender::send(const AlertRequest &request, const QString &secret, const Options &options)
{
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return {SendResult::Retry, tr("Could not start a transfer.")};
    Transfer transfer;
    transfer.abort = options.abort;
    char error[CURL_ERROR_SIZE] = {};
    setCommon(curl.get(), transfer, request, options, error);

    curl_slist *list = nullptr;
    if (request.isMail()) {
        list = curl_slist_append(list, request.mailTo.constData());
    } else {
        for (const QByteArray &header : request.headers)
            list = curl_slist_append(list, header.constData());
        // libcurl would wait a second for a "100 Continue" first.
        list = curl_slist_append(list, "Expect:");
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> owned(list, curl_slist_free_all);
    SendResult result = request.isMail() ? mail(curl.get(), transfer, request, secret.toUtf8(), list, error)
                                         : post(curl.get(), transfer, request, list, error);
    result.answer = cleaned(result.answer, secret);
    result.detail = cleaned(result.detail, secret);
    return result;
}
