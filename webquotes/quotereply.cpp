#include "webquotes/quotereply.h"

#include "quotes/market.h"

#include <QTimer>

namespace {

QString attribute(const char *name, const QString &value)
{
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value.toHtmlEscaped());
}

// Nothing where no record counted a session.
QString recordElement(const QuoteReply::Records &records, const QuoteReply::Opened &opened)
{
    if (records.isEmpty() || records.first().second.sessions() == 0)
        return QString();
    const LevelRecord &any = records.first().second;
    QString xml = QStringLiteral("<record") + attribute("sessions", QString::number(any.sessions()))
                  + attribute("first", any.first().toString(Qt::ISODate))
                  + attribute("last", any.last().toString(Qt::ISODate))
                  + (opened.open.isEmpty() ? QString() : attribute("open", opened.open)) + QStringLiteral(">\n");
    for (const auto &method : records) {
        const LevelRecord &record = method.second;
        const LevelRecord::OpenClass openClass = opened.classes.value(method.first, LevelRecord::Unclassed);
        const bool given = openClass != LevelRecord::Unclassed;
        xml += QStringLiteral("<method") + attribute("key", method.first);
        if (given) {
            xml += attribute("opened", LevelRecord::className(openClass))
                   + attribute("given", QString::number(record.givenSessions(openClass)));
        }
        xml += QLatin1Char('>');
        for (const LevelRecord::Level &level : record.levels()) {
            xml += QStringLiteral("<level") + attribute("key", level.key)
                   + attribute("reached", record.reached(level.key)) + attribute("held", record.held(level.key));
            if (given) {
                xml += attribute("givenReached", record.givenReached(level.key, openClass))
                       + attribute("givenHeld", record.givenHeld(level.key, openClass));
            }
            xml += QStringLiteral("/>");
        }
        xml += QStringLiteral("</method>\n");
    }
    return xml + QStringLiteral("</record>\n");
}

}

QuoteReply::QuoteReply(const QNetworkRequest &request, const Instrument &instrument,
                       const QuoteAnswer &answer, const Records &records, const Opened &opened,
                       QObject *parent)
    : QNetworkReply(parent)
    , body(document(instrument, answer, records, opened))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=UTF-8"));
    setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK"));
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    setFinished(true);
    // An asynchronous reader connects after we return.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT metaDataChanged();
        Q_EMIT readyRead();
        Q_EMIT finished();
    });
}

QByteArray QuoteReply::document(const Instrument &instrument, const QuoteAnswer &answer,
                                const Records &records, const Opened &opened)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (answer.failure != QuoteFailure::None || answer.bars.isEmpty()) {
        xml += QStringLiteral("<query count=\"0\"><results/><error><description>%1</description></error></query>\n")
                   .arg(describe(answer.failure).toHtmlEscaped());
        return xml.toUtf8();
    }
    const PriceBar &bar = answer.bars.first();
    const QStringList cells = {bar.date.toString(Qt::ISODate), bar.open, bar.high, bar.low, bar.close};
    xml += QStringLiteral("<query count=\"5\"") + ::attribute("decimals", QString::number(instrument.decimals()))
           + ::attribute("unit", instrument.priceUnit()) + ::attribute("note", instrument.priceNote())
           + ::attribute("sessions", instrument.market().sessionNote())
           + QStringLiteral("><results>\n");
    for (const QString &cell : cells)
        xml += QStringLiteral("<td class=\"yfnc_tabledata1\"><p>%1</p></td>\n").arg(cell.toHtmlEscaped());
    xml += QStringLiteral("</results>\n") + recordElement(records, opened) + QStringLiteral("</query>\n");
    return xml.toUtf8();
}

void QuoteReply::abort()
{
}

qint64 QuoteReply::bytesAvailable() const
{
    return body.size() - offset + QNetworkReply::bytesAvailable();
}

bool QuoteReply::isSequential() const
{
    return true;
}

qint64 QuoteReply::readData(char *data, qint64 maxSize)
{
    if (offset >= body.size())
        return -1;
    const qint64 count = qMin(maxSize, body.size() - offset);
    memcpy(data, body.constData() + offset, size_t(count));
    offset += count;
    return count;
}
