#ifndef DESKTOPNOTIFIER_H
#define DESKTOPNOTIFIER_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>

class QDBusConnection;
class QDBusMessage;
class QWidget;

// Brings a notice to the trader on whatever desktop there is: through the
// desktop's notification service where one answers; else as a tray message
// where a tray (XEmbed) shows one; else by a window that asks the window
// manager for attention. Qt's own tray messages reach the notification
// service only through a StatusNotifier tray, and on a desktop without any
// tray they vanish, so the service is called directly. Its calls never wait:
// a service that is slow or hangs holds back neither the windows nor the
// next notice.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    struct Notice
    {
        QString title;
        // A line each.
        QString text;
        QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Information;
        // A notice with a kind replaces its kind's last one still on the
        // desktop; one without stands alone.
        QString kind;
        // Where not empty, the notice offers to open what it is about under
        // this label; choosing it, or the notice itself, gives back subject.
        QString openLabel;
        QString subject;
        bool sound = false;
        // The window that asks the window manager for attention where
        // nothing else can show the notice, asked for only then.
        std::function<QWidget *()> window;
    };

    // The freedesktop sound theme's name for an incoming message.
    static const char SoundName[];

    // tray is not owned.
    explicit DesktopNotifier(QSystemTrayIcon *tray, QObject *parent = nullptr);

    void notify(const Notice &notice);

Q_SIGNALS:
    // The trader opened a notice of ours on the desktop. Not from a tray
    // message: Qt reports any click on the tray icon while one shows as a
    // click on the message, the icon's menu included.
    void opened(const QString &subject);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);
    void notificationClosed(uint id);

private:
    void listen(QDBusConnection &bus);
    // Sends message; answered gets the service's reply, and any error or
    // silence sends the notice the other way.
    void ask(const QDBusMessage &message, const Notice &notice,
             const std::function<void(const QDBusMessage &)> &answered);
    void send(const Notice &notice, const QStringList &capabilities);
    void shown(const Notice &notice, uint id);
    void fallBack(const Notice &notice);

    QSystemTrayIcon *tray = nullptr;
    bool listening = false;
    // The service's id of each kind's notice still on the desktop.
    QHash<QString, uint> kindShown;
    // The subject of each notice still on the desktop that can be opened.
    QHash<uint, QString> subjects;
};

#endif // DESKTOPNOTIFIER_H
