#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

#include "quotes/instrument.h"

#include <QApplication>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QAction;
class QSignalSpy;
class QWebFrame;
class QWebView;

namespace TestSupport {

// The instruments of symbols as typed.
inline QList<Instrument> instruments(const QStringList &symbols)
{
    QList<Instrument> made;
    for (const QString &symbol : symbols)
        made.append(Instrument::fromTyped(symbol));
    return made;
}

// Waits until the view's page and all its frames report readyState "complete".
bool waitForLoad(QWebView *view, int timeoutMs = 10000);

// The first frame (the main frame included) whose name is frameName.
QWebFrame *frameNamed(QWebView *view, const QString &frameName);

QVariant eval(QWebFrame *frame, const QString &script);

// Whether a view's loadFinished(bool), recorded by the spy, reported
// success; waits for it unless it came already (bundle pages can finish
// inside the call that started them).
bool loadSucceeded(QSignalSpy &loadFinished, int timeoutMs = 5000);

// Centre of the first element matching selector where it is now, scrolled
// or not, in the view's coordinates; (-1, -1) when there is none.
QPoint elementCentre(QWebFrame *frame, const QString &selector);

// Real mouse click on the element, scrolled into view first.
void click(QWebView *view, QWebFrame *frame, const QString &selector);

// Clicks the element to focus it, then types text with real key events.
void typeInto(QWebView *view, QWebFrame *frame, const QString &selector, const QString &text);

// Replaces the page's quote requests (requestQuote and the cells of its
// answer) with answers made
// in the page: a symbol named in sessions gets the cells of that session,
// prices 171.00, 172.75, 170.50 and 172.10; any other fails as a request
// that fails does.
void answerQuotes(QWebFrame *frame, const QVariantMap &sessions);

// Sends the application's web requests to an HTTP proxy on 127.0.0.1:port,
// where a stand-in server of the test receives them in absolute form.
void routeThroughProxy(quint16 port);

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// The settings store in which the program keeps the table's cookie jar.
extern const char JarKey[];
QString storeFileName();
QVariant storedJar();
void writeStoredJar(const QVariant &value);
// Empties the store and removes its file.
void clearStore();

// Runs then() whenever window is shown, at that moment: what it shows first.
void onShow(QWidget *window, const std::function<void()> &then);

// Shows the window and waits until it is on screen: a window with a page
// of its own appears once that page has loaded.
bool showWhole(QWidget *window);

// The window's menu entry that reads label ("Quote Source" for "&Quote
// Source…"), or null. Dialogs the program makes on first use exist only
// once their entry has been chosen.
QAction *menuEntry(QWidget *window, const QString &label);

// The one top-level widget of class T (the windows are created once).
template<typename T>
T *topLevel()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (T *t = qobject_cast<T *>(w))
            return t;
    }
    return nullptr;
}

}

// Collects qDebug() lines while alive.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    QStringList lines() const;
};

// A private session bus, and gnome-keyring on it with an unlocked login
// keyring, for the test's own process (DBUS_SESSION_BUS_ADDRESS); both end
// with it.
class PrivateKeyring
{
public:
    ~PrivateKeyring();
    bool start();
    qint64 keyringPid() const { return keyring.processId(); }

private:
    QProcess bus;
    QProcess keyring;
};

// Receives what would go to the desktop's URL handler for http, https and mailto.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url);
};

#endif // TESTSUPPORT_H
