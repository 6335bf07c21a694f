#ifndef SHOWWHENLOADED_H
#define SHOWWHENLOADED_H

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

class QWebView;
class QWidget;

// Holds back the showing of a window whose page has not loaded yet, so that
// a window asked for early appears whole, never blank or half-built, and
// shows it once the page's first load has finished. What is typed in the
// program's other windows from the asking until the window has the keyboard
// was meant for it: it is kept and given to the window then.
class ShowWhenLoaded : public QObject
{
    Q_OBJECT

public:
    // view is the window's web view; the gate belongs to window.
    ShowWhenLoaded(QWidget *window, QWebView *view);

    // Called by the window's setVisible(): whether that showing must wait.
    // A hiding ends the wait and drops what was kept.
    bool holdsBack(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loaded();
    void keepKeys(bool keep);
    void deliverKept();
    bool keep(const QKeyEvent *key);

    QWidget *window;
    int loadsStarted = 0;
    bool pageLoaded = false;
    bool showWanted = false;
    bool keeping = false;
    QList<QKeyEvent> keys;
    QSet<int> keptPresses;
    // A window manager may never give the shown window the keyboard.
    QTimer activationLimit;
};

#endif // SHOWWHENLOADED_H
