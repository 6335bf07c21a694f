#ifndef AFTERFIRSTPAINT_H
#define AFTERFIRSTPAINT_H

#include <QObject>

#include <functional>

class QWebView;

// Runs a function once, in the turn of the event loop after the web view
// has first painted its loaded page: once the first screen is complete.
class AfterFirstPaint : public QObject
{
    Q_OBJECT

public:
    // Belongs to view.
    AfterFirstPaint(QWebView *view, std::function<void()> then);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> then;
    bool loaded = false;
};

#endif // AFTERFIRSTPAINT_H
