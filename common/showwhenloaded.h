#ifndef SHOWWHENLOADED_H
#define SHOWWHENLOADED_H

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QSet>

class QWebView;
class QWidget;

// Holds back the showing of a window whose page has not loaded yet, so that
// a window asked for early appears whole, never blank or half-built, and
// shows it once the page's first load has finished. What is typed in the
// program's other windows meanwhile was meant for this one: it is kept and
// given to the window when it shows.
class ShowWhenLoaded : public QObject
{
    Q_OBJECT

public:
    // view is the window's web view; the gate belongs to window.
    ShowWhenLoaded(QWidget *window, QWebView *view);

    // Called by the window's setVisible(): whether that showing must wait.
    // A hiding ends the wait.
    bool holdsBack(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loaded();
    void wait(bool waiting);

    QWidget *window;
    bool pageLoaded = false;
    bool showWanted = false;
    QList<QKeyEvent> kept;
    QSet<int> keptPresses;
};

#endif // SHOWWHENLOADED_H
