#include "app/afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

AfterFirstPaint::AfterFirstPaint(QWebView *view, std::function<void()> then)
    : QObject(view)
    , then(std::move(then))
{
    // The page's own signal would tell of its frames' later loads too.
    connect(view->page()->mainFrame(), &QWebFrame::loadFinished, this, [this] { loaded = true; });
    view->installEventFilter(this);
}

// The paint event comes before the painting; the posted call runs once the
// painted window has been handed to the display.
bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && loaded) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            then();
            deleteLater();
        });
    }
    return false;
}
