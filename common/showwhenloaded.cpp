#include "common/showwhenloaded.h"

#include <QCoreApplication>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QWidget>
#include <QWindow>

namespace {
const int ActivationLimitMs = 1000;
}

ShowWhenLoaded::ShowWhenLoaded(QWidget *window, QWebView *view)
    : QObject(window)
    , window(window)
{
    // The main frame's own signals: the page's tell of its frames' loads too,
    // such as a message frame filled after the page. A load that a newer
    // one cancels ends, failed, just before the newer one starts.
    QWebFrame *frame = view->page()->mainFrame();
    connect(frame, &QWebFrame::loadStarted, this, [this] { ++loadsStarted; });
    connect(frame, &QWebFrame::loadFinished, this, [this] {
        QTimer::singleShot(0, this, [this, started = loadsStarted] {
            if (loadsStarted == started)
                loaded();
        });
    });
    activationLimit.setSingleShot(true);
    activationLimit.setInterval(ActivationLimitMs);
    connect(&activationLimit, &QTimer::timeout, this, &ShowWhenLoaded::deliverKept);
}

// A window shown at once still takes a moment to get the keyboard from the
// window manager: what is typed meanwhile is kept for it too.
bool ShowWhenLoaded::holdsBack(bool visible)
{
    if (!visible) {
        showWanted = false;
        keepKeys(false);
        return false;
    }
    if (!window->isVisible())
        keepKeys(true);
    showWanted = !pageLoaded;
    if (keeping && !showWanted)
        activationLimit.start();
    return showWanted;
}

// A page that failed to load is shown too: the window would be no fuller later.
void ShowWhenLoaded::loaded()
{
    if (pageLoaded)
        return;
    pageLoaded = true;
    if (!showWanted)
        return;
    window->setVisible(true);
    window->activateWindow();
}

void ShowWhenLoaded::keepKeys(bool keep)
{
    if (keep == keeping)
        return;
    keeping = keep;
    keys.clear();
    keptPresses.clear();
    activationLimit.stop();
    if (keep)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ShowWhenLoaded::deliverKept()
{
    const QList<QKeyEvent> typed = keys;
    keepKeys(false);
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    for (QKeyEvent key : typed)
        QCoreApplication::sendEvent(target, &key);
}

// Keys reach a window's handle before any of its widgets; taken there, they
// reach neither the widgets nor the page there. Shortcuts (Ctrl+Q) are
// matched before that and act at once.
bool ShowWhenLoaded::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate && watched == window && window->isVisible()) {
        deliverKept();
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType()
        || watched == window->windowHandle())
        return false;
    return keep(static_cast<const QKeyEvent *>(event));
}

// The release of a key pressed before the keeping began, such as the Enter
// that picked the menu entry, goes where its press went.
bool ShowWhenLoaded::keep(const QKeyEvent *key)
{
    const bool press = key->type() == QEvent::KeyPress;
    if (!press && !keptPresses.contains(key->key()))
        return false;
    if (press)
        keptPresses.insert(key->key());
    keys.append(QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                          key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                          key->isAutoRepeat(), key->count()));
    return true;
}
