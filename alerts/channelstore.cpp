#include "alerts/channelstore.h"

#include "core/config.h"
#include "quotes/keyring.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUuid>

#include <memory>

namespace {

QString keyringKey(const QString &id)
{
    return Config::name(Config::AlertChannels) + QLatin1Char('/') + id;
}

QStringList idsOf(const AlertChannels &channels)
{
    QStringList ids;
    for (const AlertChannel &channel : channels)
        ids << channel.id;
    return ids;
}

}

AlertChannels ChannelStore::load() const
{
    const std::unique_ptr<QSettings> settings = Config::open();
    AlertChannels channels;
    const int count = settings->beginReadArray(Config::name(Config::AlertChannels));
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        AlertChannel channel;
        channel.id = settings->value(QStringLiteral("id")).toString();
        channel.kind = AlertChannel::kindOf(settings->value(QStringLiteral("kind")).toString());
        channel.name = settings->value(QStringLiteral("name"), AlertChannel::kindName(channel.kind)).toString();
        channel.on = settings->value(QStringLiteral("on"), true).toBool();
        channel.chatId = settings->value(QStringLiteral("chatId")).toString();
        channel.host = settings->value(QStringLiteral("host")).toString();
        channel.port = settings->value(QStringLiteral("port"), channel.port).toInt();
        channel.security = settings->value(QStringLiteral("security")).toString() == QLatin1String("tls")
                               ? AlertChannel::ImplicitTls
                               : AlertChannel::StartTls;
        channel.user = settings->value(QStringLiteral("user")).toString();
        channel.from = settings->value(QStringLiteral("from")).toString();
        channel.to = settings->value(QStringLiteral("to")).toString();
        if (!channel.id.isEmpty())
            channels << channel;
    }
    settings->endArray();
    return channels;
}

void ChannelStore::save(const AlertChannels &channels) const
{
    const QStringList kept = idsOf(channels);
    for (const QString &id : idsOf(load())) {
        if (!kept.contains(id))
            Keyring::remove(keyringKey(id));
    }
    const std::unique_ptr<QSettings> settings = Config::open();
    settings->remove(Config::name(Config::AlertChannels));
    settings->beginWriteArray(Config::name(Config::AlertChannels), channels.size());
    for (int i = 0; i < channels.size(); ++i) {
        const AlertChannel &channel = channels.at(i);
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("id"), channel.id);
        settings->setValue(QStringLiteral("kind"), AlertChannel::kindKey(channel.kind));
        settings->setValue(QStringLiteral("name"), channel.name);
        settings->setValue(QStringLiteral("on"), channel.on);
        if (channel.kind == AlertChannel::Telegram)
            settings->setValue(QStringLiteral("chatId"), channel.chatId);
        if (channel.kind != AlertChannel::Email)
            continue;
        settings->setValue(QStringLiteral("host"), channel.host);
        settings->setValue(QStringLiteral("port"), channel.port);
        settings->setValue(QStringLiteral("security"),
                           channel.security == AlertChannel::ImplicitTls ? QStringLiteral("tls")
                                                                         : QStringLiteral("starttls"));
        settings->setValue(QStringLiteral("user"), channel.user);
        settings->setValue(QStringLiteral("from"), channel.from);
        settings->setValue(QStringLiteral("to"), channel.to);
    }
    settings->endArray();
}

QString ChannelStore::secret(const QString &id)
{
    const std::optional<Keyring::Answer> answer = Keyring::read(keyringKey(id));
    return answer && answer->ok() ? answer->text : QString();
}

bool ChannelStore::setSecret(const QString &id, const QString &secret, QString *why)
{
    const std::optional<Keyring::Answer> answer = Keyring::write(keyringKey(id), secret);
    if (answer && answer->ok())
        return true;
    *why = answer ? QCoreApplication::translate("ChannelStore", "No keyring to keep the secret in: %1")
                        .arg(answer->errorString)
                  : QCoreApplication::translate("ChannelStore", "The keyring has not answered: is it locked?");
    return false;
}

QString ChannelStore::newId()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}
