#include "common/desktopnotifier.h"

#include "core/version.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

const char DesktopNotifier::SoundName[] = "message-new-instant";

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
const char Interface[] = "org.freedesktop.Notifications";
// As the desktop entry names the program.
const char AppName[] = "Tallowick Calculator";
// A click on the notice itself, and the button that opens what it is about.
const char DefaultAction[] = "default";
const char OpenAction[] = "open";
// A service that has not answered by then is taken for hung: the notice
// goes the other way.
const int ReplyTimeoutMs = 10 * 1000;
// The Desktop Notifications protocol's urgency levels are 0 low, 1 normal
// and 2 critical.
const uchar NormalUrgency = 1;
// How long a notice stays is the server's choice.
const int ServerExpiry = -1;

QDBusMessage methodCall(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path),
                                          QLatin1String(Interface), QLatin1String(method));
}

// A server that reads the body as markup would take "AT&T" or "<b>" for it.
QString plainBody(QString text, const QStringList &capabilities)
{
    if (!capabilities.contains(QLatin1String("body-markup")))
        return text;
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

}

DesktopNotifier::DesktopNotifier(QSystemTrayIcon *tray, QObject *parent)
    : QObject(parent)
    , tray(tray)
{
}

void DesktopNotifier::notify(const Notice &notice)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return fallBack(notice);
    listen(bus);
    // Asked each time: the service may have been replaced since.
    ask(methodCall("GetCapabilities"), notice, [this, notice](const QDBusMessage &reply) {
        send(notice, reply.arguments().value(0).toStringList());
    });
}

void DesktopNotifier::listen(QDBusConnection &bus)
{
    if (listening)
        return;
    const QString service = QLatin1String(Service);
    const QString path = QLatin1String(Path);
    const QString interface = QLatin1String(Interface);
    listening = bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                            SLOT(actionInvoked(uint, QString)))
                && bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                               SLOT(notificationClosed(uint)));
}

void DesktopNotifier::ask(const QDBusMessage &message, const Notice &notice,
                          const std::function<void(const QDBusMessage &)> &answered)
{
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, ReplyTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notice, answered](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            answered(reply);
        else
            fallBack(notice);
    });
}

void DesktopNotifier::send(const Notice &notice, const QStringList &capabilities)
{
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(TALLOWICK_APP_ID)},
                      {QStringLiteral("urgency"), QVariant::fromValue(NormalUrgency)}};
    if (notice.sound)
        hints.insert(QStringLiteral("sound-name"), QLatin1String(SoundName));
    QStringList actions;
    if (!notice.openLabel.isEmpty() && capabilities.contains(QLatin1String("actions")))
        actions << QLatin1String(DefaultAction) << notice.openLabel << QLatin1String(OpenAction) << notice.openLabel;
    QDBusMessage message = methodCall("Notify");
    message << QLatin1String(AppName) << kindShown.value(notice.kind) << QStringLiteral(TALLOWICK_APP_ID)
            << notice.title << plainBody(notice.text, capabilities) << actions << hints << ServerExpiry;
    ask(message, notice, [this, notice](const QDBusMessage &reply) {
        shown(notice, reply.arguments().value(0).toUInt());
    });
}

void DesktopNotifier::shown(const Notice &notice, uint id)
{
    if (!notice.kind.isEmpty())
        kindShown.insert(notice.kind, id);
    if (!notice.openLabel.isEmpty())
        subjects.insert(id, notice.subject);
}

// Every client on the bus hears every answer: only our notices count.
void DesktopNotifier::actionInvoked(uint id, const QString &action)
{
    if (action != QLatin1String(DefaultAction) && action != QLatin1String(OpenAction))
        return;
    const auto subject = subjects.constFind(id);
    if (subject != subjects.cend())
        Q_EMIT opened(*subject);
}

// A kind's next notice is new rather than a replacement of one gone.
void DesktopNotifier::notificationClosed(uint id)
{
    subjects.remove(id);
    for (auto shown = kindShown.begin(); shown != kindShown.end();) {
        if (shown.value() == id)
            shown = kindShown.erase(shown);
        else
            ++shown;
    }
}

void DesktopNotifier::fallBack(const Notice &notice)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray->showMessage(notice.title, notice.text, notice.icon);
        return;
    }
    QApplication::alert(notice.window());
}
