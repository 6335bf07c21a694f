#include "common/showwhenloaded.h"

#include <QCoreApplication>
#include <QWebView>
#include <QWidget>

ShowWhenLoaded::ShowWhenLoaded(QWidget *window, QWebView *view)
    : QObject(window)
    , window(window)
{
    connect(view, &QWebView::loadFinished, this, &ShowWhenLoaded::loaded);
}

bool ShowWhenLoaded::holdsBack(bool visible)
{
    wait(visible && !pageLoaded);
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
    const QList<QKeyEvent> keys = kept;
    wait(false);
    window->setVisible(true);
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    for (QKeyEvent key : keys)
        QCoreApplication::sendEvent(target, &key);
}

void ShowWhenLoaded::wait(bool waiting)
{
    if (waiting == showWanted)
        return;
    showWanted = waiting;
    kept.clear();
    keptPresses.clear();
    if (waiting)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

// Keys reach a window's handle before any of its widgets; taken there, they
// reach neither the widgets nor the page there. Shortcuts (Ctrl+Q) are
// matched before that and act at once.
bool ShowWhenLoaded::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !watched->isWindowType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // The release of a key pressed before the wait, such as the Enter that
    // picked the menu entry, belongs where its press went.
    if (!press && !keptPresses.contains(key->key()))
        return false;
    if (press)
        keptPresses.insert(key->key());
    kept.append(QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                          key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                          key->isAutoRepeat(), key->count()));
    return true;
}
