#include "testsupport.h"

#include "core/config.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <csignal>

namespace {

bool frameTreeComplete(QWebFrame *frame)
{
    // A frame that runs no script (a message frame) gives no answer: what
    // it shows is waited for by its text.
    const QVariant state = frame->evaluateJavaScript(QStringLiteral("document.readyState"));
    if (state.isValid() && state.toString() != QLatin1String("complete"))
        return false;
    const auto children = frame->childFrames();
    for (QWebFrame *child : children) {
        if (!frameTreeComplete(child))
            return false;
    }
    return true;
}

QWebFrame *findFrame(QWebFrame *frame, const QString &name)
{
    if (frame->frameName() == name)
        return frame;
    const auto children = frame->childFrames();
    for (QWebFrame *child : children) {
        if (QWebFrame *found = findFrame(child, name))
            return found;
    }
    return nullptr;
}

// Opened anew for every access, so each sees what the program last synced.

QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        captured.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

}

void TestSupport::routeThroughProxy(quint16 port)
{
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
}

QAction *TestSupport::menuEntry(QWidget *window, const QString &label)
{
    const auto actions = window->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text().remove(QLatin1Char('&')).remove(QChar(0x2026)) == label)
            return action;
    }
    return nullptr;
}

namespace {

class ShowWatch : public QObject
{
public:
    ShowWatch(QWidget *window, const std::function<void()> &then)
        : QObject(window)
        , then(then)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            then();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> then;
};

}

void TestSupport::onShow(QWidget *window, const std::function<void()> &then)
{
    new ShowWatch(window, then);
}

bool TestSupport::showWhole(QWidget *window)
{
    window->show();
    return QTest::qWaitFor([window] { return window->isVisible(); })
        && QTest::qWaitForWindowExposed(window);
}

quint16 TestSupport::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

const char TestSupport::JarKey[] = "cookieJar";

QString TestSupport::storeFileName()
{
    const std::unique_ptr<QSettings> store = Config::open();
    return store->fileName();
}

QVariant TestSupport::storedJar()
{
    const std::unique_ptr<QSettings> store = Config::open();
    return store->value(Config::name(Config::TableCookies));
}

void TestSupport::writeStoredJar(const QVariant &value)
{
    const std::unique_ptr<QSettings> store = Config::open();
    store->setValue(Config::name(Config::TableCookies), value);
    store->sync();
}

void TestSupport::clearStore()
{
    const std::unique_ptr<QSettings> store = Config::open();
    store->clear();
    store->sync();
    QFile::remove(store->fileName());
}

bool TestSupport::waitForLoad(QWebView *view, int timeoutMs)
{
    // Frames created by a page's script may appear late; require the tree
    // to stay complete over a few event loop turns.
    int stable = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        stable = frameTreeComplete(view->page()->mainFrame()) ? stable + 1 : 0;
        if (stable >= 3)
            return true;
        QTest::qWait(20);
    }
    return false;
}

QWebFrame *TestSupport::frameNamed(QWebView *view, const QString &frameName)
{
    return findFrame(view->page()->mainFrame(), frameName);
}

QVariant TestSupport::eval(QWebFrame *frame, const QString &script)
{
    return frame->evaluateJavaScript(script);
}

void TestSupport::answerQuotes(QWebFrame *frame, const QVariantMap &sessions)
{
    const QString known = QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(sessions)).toJson(QJsonDocument::Compact));
    eval(frame, QStringLiteral(
        "requestQuote = function (symbol) {"
        "  var sessions = %1;"
        "  if (!sessions.hasOwnProperty(symbol)) throw new Error('no answer');"
        "  var answer = document.implementation.createDocument(null, 'results', null);"
        "  [sessions[symbol], '171.00', '172.75', '170.50', '172.10'].forEach(function (text) {"
        "    var cell = answer.createElement('p');"
        "    cell.appendChild(answer.createTextNode(text));"
        "    answer.documentElement.appendChild(cell);"
        "  });"
        "  return answer;"
        "};").arg(known));
}

bool TestSupport::loadSucceeded(QSignalSpy &loadFinished, int timeoutMs)
{
    if (loadFinished.isEmpty() && !loadFinished.wait(timeoutMs))
        return false;
    return loadFinished.last().first().toBool();
}

QPoint TestSupport::elementCentre(QWebFrame *frame, const QString &selector)
{
    const QWebElement element = frame->findFirstElement(selector);
    if (element.isNull())
        return QPoint(-1, -1);
    QPoint centre = element.geometry().center() - frame->scrollPosition();
    for (QWebFrame *f = frame; f->parentFrame(); f = f->parentFrame())
        centre += f->geometry().topLeft() - f->parentFrame()->scrollPosition();
    return centre;
}

void TestSupport::click(QWebView *view, QWebFrame *frame, const QString &selector)
{
    frame->findFirstElement(selector).evaluateJavaScript(QStringLiteral("this.scrollIntoView(false)"));
    const QPoint centre = elementCentre(frame, selector);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(0);
}

void TestSupport::typeInto(QWebView *view, QWebFrame *frame, const QString &selector, const QString &text)
{
    click(view, frame, selector);
    QTest::keyClicks(view, text);
}

DebugCapture::DebugCapture()
{
    captured.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList DebugCapture::lines() const
{
    return captured;
}

UrlCatcher::UrlCatcher()
{
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char *scheme : {"http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void UrlCatcher::open(const QUrl &url)
{
    urls.append(url);
}

bool PrivateKeyring::start()
{
    bus.start(QStringLiteral("dbus-daemon"),
              {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus.waitForReadyRead(10000))
        return false;
    const QByteArray address = bus.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                   QStringLiteral("--components=secrets")});
    if (!keyring.waitForStarted(10000))
        return false;
    // --unlock reads the login keyring's password from standard input.
    keyring.write("keyring-password");
    keyring.closeWriteChannel();

    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLatin1(address),
                                                               QStringLiteral("probe"));
    const auto registered = [&connection] {
        return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    };
    QElapsedTimer waited;
    waited.start();
    while (!registered() && waited.elapsed() < 20000)
        QTest::qWait(100);
    return registered();
}

PrivateKeyring::~PrivateKeyring()
{
    // GLib ends a program whose session bus goes away, as at a logout, by
    // raising SIGTERM; this bus is the test's own and goes on purpose.
    std::signal(SIGTERM, SIG_IGN);
    for (QProcess *process : {&keyring, &bus}) {
        process->terminate();
        process->waitForFinished(5000);
    }
}
