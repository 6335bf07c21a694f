#include "common/windowplacement.h"

#include <QScreen>
#include <QWidget>

void WindowPlacement::restore(QWidget *window, Config::Key key)
{
    const QRect room = window->screen()->availableGeometry();
    if (!window->restoreGeometry(Config::get(key).toByteArray())) {
        // First time: the window manager places it, no larger than the room.
        window->resize(window->size().boundedTo(room.size()));
        return;
    }
    // Saved on a larger screen, or at a smaller scale: brought back inside.
    QRect frame = window->geometry();
    frame.setSize(frame.size().boundedTo(room.size()));
    frame.moveLeft(qBound(room.left(), frame.left(), room.right() + 1 - frame.width()));
    frame.moveTop(qBound(room.top(), frame.top(), room.bottom() + 1 - frame.height()));
    window->setGeometry(frame);
}

void WindowPlacement::save(const QWidget *window, Config::Key key)
{
    Config::set(key, window->saveGeometry());
}
