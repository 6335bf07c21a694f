#include "common/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

const char Service[] = "org.freedesktop.Notifications";
const char Path[] = "/org/freedesktop/Notifications";
const char OpenLevelBoard[] = "Open Level Board";

}

// A desktop notification service on the test's own session bus, which
// keeps every Notify call and answers as it is told to.
class NotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    enum Manner { Answering, Failing, Silent };

    struct Call
    {
        uint replacesId;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    Manner manner = Answering;
    QStringList capabilities;
    QList<Call> calls;
    uint lastId = 0;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        if (manner == Silent)
            setDelayedReply(true);
        return capabilities;
    }

    uint Notify(const QString &, uint replacesId, const QString &, const QString &, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({replacesId, body, actions, hints});
        if (manner == Failing)
            sendErrorReply(QDBusError::Failed, QStringLiteral("the server is out of order"));
        lastId = replacesId ? replacesId : ++ids;
        return lastId;
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action);
    void NotificationClosed(uint id, uint reason);

private:
    uint ids = 0;
};

// The notifier against a real bus and a service of the test's own: what
// it asks the service for, its answers to the service's signals, and where
// a notice goes when the service cannot show it. No tray exists here, so
// the way left is the notice's window asking for attention.
class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void fallBack_data();
    void fallBack();
    void notifyCall_data();
    void notifyCall();
    void repeatedWarningReplacesItsOwn();
    void actions_data();
    void actions();
    void cleanupTestCase();

private:
    DesktopNotifier::Notice alert(const QString &subject);
    DesktopNotifier::Notice warning(const QString &kind);
    // Notifies and waits for the service's answer to reach the notifier.
    uint shown(const DesktopNotifier::Notice &notice);

    QProcess bus;
    NotificationService service;
    QSystemTrayIcon tray;
    DesktopNotifier *notifier = nullptr;
    QWidget window;
    int windowAsked = 0;
};

void TestDesktopNotifier::initTestCase()
{
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(bus.waitForReadyRead(10000));
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QDBusConnection server = QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("server"));
    QVERIFY(server.registerObject(QLatin1String(Path), &service,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    notifier = new DesktopNotifier(&tray, this);
}

void TestDesktopNotifier::init()
{
    QDBusConnection server(QStringLiteral("server"));
    QVERIFY(server.registerService(QLatin1String(Service)));
    service.manner = NotificationService::Answering;
    service.capabilities = QStringList{QStringLiteral("body"), QStringLiteral("actions")};
    service.calls.clear();
    windowAsked = 0;
}

DesktopNotifier::Notice TestDesktopNotifier::alert(const QString &subject)
{
    DesktopNotifier::Notice notice;
    notice.title = QStringLiteral("Tallowick Level Board");
    notice.text = subject + QStringLiteral(" crossed above First Resistance 173.067 — last 173.50 at 10:42");
    notice.openLabel = QLatin1String(OpenLevelBoard);
    notice.subject = subject;
    notice.window = [this] {
        ++windowAsked;
        return &window;
    };
    return notice;
}

DesktopNotifier::Notice TestDesktopNotifier::warning(const QString &kind)
{
    DesktopNotifier::Notice notice = alert(QString());
    notice.title = kind;
    notice.text = QStringLiteral("Tiingo: the key was refused");
    notice.kind = kind;
    notice.openLabel.clear();
    return notice;
}

uint TestDesktopNotifier::shown(const DesktopNotifier::Notice &notice)
{
    const int before = service.calls.size();
    notifier->notify(notice);
    // Until no call of the notifier waits for its answer any more.
    const auto answered = [this, before] {
        return service.calls.size() > before && notifier->findChildren<QDBusPendingCallWatcher *>().isEmpty();
    };
    return QTest::qWaitFor(answered) ? service.lastId : 0;
}

// The service's answer decides: shown there, or the window asks for
// attention. Nothing is decided while notify() runs, so a service that hangs
// holds up nothing.
void TestDesktopNotifier::fallBack_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("manner");
    QTest::addColumn<bool>("windowAsks");

    QTest::newRow("service shows it") << true << int(NotificationService::Answering) << false;
    QTest::newRow("no service on the bus") << false << int(NotificationService::Answering) << true;
    QTest::newRow("service fails") << true << int(NotificationService::Failing) << true;
    QTest::newRow("service never answers") << true << int(NotificationService::Silent) << true;
}

void TestDesktopNotifier::fallBack()
{
    QFETCH(bool, registered);
    QFETCH(int, manner);
    QFETCH(bool, windowAsks);
    if (!registered)
        QVERIFY(QDBusConnection(QStringLiteral("server")).unregisterService(QLatin1String(Service)));
    service.manner = NotificationService::Manner(manner);

    notifier->notify(alert(QStringLiteral("IBM")));
    QCOMPARE(windowAsked, 0);
    if (windowAsks) {
        // A hung service is given up after ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(windowAsked, 1, 15000);
    } else {
        QTRY_VERIFY(notifier->findChildren<QDBusPendingCallWatcher *>().isEmpty());
        QCOMPARE(service.calls.size(), 1);
        QCOMPARE(windowAsked, 0);
    }
}

// What the service is asked to show follows what it can do and the Sound
// switch; urgency is a byte, as the Desktop Notifications protocol types it,
// or servers ignore it.
void TestDesktopNotifier::notifyCall_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("body");

    const QStringList open{QStringLiteral("default"), QLatin1String(OpenLevelBoard), QStringLiteral("open"),
                           QLatin1String(OpenLevelBoard)};
    const QString text = QStringLiteral(" crossed above First Resistance 173.067 — last 173.50 at 10:42");
    const QString body = QStringLiteral("body");
    const QString actions = QStringLiteral("actions");
    QTest::newRow("actions") << QStringList{body, actions} << false << "IBM" << open << "IBM" + text;
    QTest::newRow("no actions") << QStringList{body} << false << "IBM" << QStringList() << "IBM" + text;
    QTest::newRow("sound") << QStringList{body, actions} << true << "IBM" << open << "IBM" + text;
    QTest::newRow("markup read as text") << QStringList{body, QStringLiteral("body-markup")} << false << "<B&T>"
                                         << QStringList() << "&lt;B&amp;T&gt;" + text;
}

void TestDesktopNotifier::notifyCall()
{
    QFETCH(QStringList, capabilities);
    QFETCH(bool, sound);
    QFETCH(QString, symbol);
    QFETCH(QStringList, actions);
    QFETCH(QString, body);
    service.capabilities = capabilities;
    DesktopNotifier::Notice notice = alert(symbol);
    notice.sound = sound;

    QVERIFY(shown(notice));
    const NotificationService::Call call = service.calls.constFirst();
    QCOMPARE(call.actions, actions);
    QCOMPARE(call.body, body);
    QCOMPARE(call.hints.value(QStringLiteral("sound-name")).toString(),
             sound ? QLatin1String(DesktopNotifier::SoundName) : QString());
    QCOMPARE(call.hints.value(QStringLiteral("urgency")).userType(), int(QMetaType::UChar));
    QCOMPARE(call.hints.value(QStringLiteral("urgency")).toInt(), 1);
}

// A warning that comes again replaces its own while that is on the desktop;
// alerts and other warnings stand alone.
void TestDesktopNotifier::repeatedWarningReplacesItsOwn()
{
    const QString notFetched = QStringLiteral("Prices not fetched");
    const uint first = shown(warning(notFetched));
    QVERIFY(first);
    QCOMPARE(service.calls.last().replacesId, 0u);
    QVERIFY(shown(alert(QStringLiteral("IBM"))));
    QCOMPARE(service.calls.last().replacesId, 0u);
    QCOMPARE(shown(warning(QStringLiteral("Prices not final yet"))), first + 2);
    QCOMPARE(service.calls.last().replacesId, 0u);
    QCOMPARE(shown(warning(notFetched)), first);
    QCOMPARE(service.calls.last().replacesId, first);

    // Before the service answers the next notice, as it comes first.
    Q_EMIT service.NotificationClosed(first, 2);
    QVERIFY(shown(warning(notFetched)) != first);
    QCOMPARE(service.calls.last().replacesId, 0u);
}

// Every program on the bus hears every ActionInvoked: only ours opens, and
// only by the default action or ours.
void TestDesktopNotifier::actions_data()
{
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("opens");

    QTest::newRow("default") << true << "default" << true;
    QTest::newRow("Open Level Board") << true << "open" << true;
    QTest::newRow("another action") << true << "snooze" << false;
    QTest::newRow("another program's notification") << false << "default" << false;
}

void TestDesktopNotifier::actions()
{
    QFETCH(bool, ours);
    QFETCH(QString, action);
    QFETCH(bool, opens);
    const uint ibm = shown(alert(QStringLiteral("IBM")));
    QVERIFY(ibm);
    const uint msft = shown(alert(QStringLiteral("MSFT")));
    QSignalSpy opened(notifier, &DesktopNotifier::opened);

    Q_EMIT service.ActionInvoked(ours ? ibm : msft + 1, action);
    // Signals come in order: once MSFT's has come, IBM's would have.
    Q_EMIT service.ActionInvoked(msft, QStringLiteral("default"));
    QTRY_VERIFY(!opened.isEmpty() && opened.last().value(0) == QLatin1String("MSFT"));
    QStringList subjects;
    for (const QList<QVariant> &signal : qAsConst(opened))
        subjects << signal.value(0).toString();
    const QStringList expected = opens ? QStringList{QStringLiteral("IBM"), QStringLiteral("MSFT")}
                                       : QStringList{QStringLiteral("MSFT")};
    QCOMPARE(subjects, expected);
}

void TestDesktopNotifier::cleanupTestCase()
{
    bus.terminate();
    bus.waitForFinished(5000);
}

QTEST_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
