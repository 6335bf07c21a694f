#include "common/linkrouting.h"

#include <QDebug>
#include <QDesktopServices>
#include <QRegExp>

const char LinkRouting::HelpFolder[] = "qrc:/help/html/help/";

QString LinkRouting::topicFileName(const QString &linkText)
{
    QRegExp topic(QStringLiteral("(\\w|_|-)+\\.html"), Qt::CaseSensitive, QRegExp::RegExp);
    if (topic.indexIn(linkText) < 0)
        return QString();
    return topic.cap(0);
}

QUrl LinkRouting::helpPageUrl(const QString &topicFileName)
{
    return QUrl(QLatin1String(HelpFolder) + topicFileName);
}

void LinkRouting::openOutside(const QUrl &url)
{
    qDebug().noquote() << url.toString();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    qDebug().noquote() << "Dropped link with scheme" << scheme;
}
