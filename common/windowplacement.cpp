#include "common/windowplacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {

// What the window manager puts around a window (its title bar and borders),
// as it framed one of ours already shown; nothing before one is. The tray
// icon is a window of ours too, but framed by the tray, and untitled.
QMargins frameOfShown()
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *shown : windows) {
        const QRect frame = shown->frameGeometry();
        const QRect inside = shown->geometry();
        if (shown->isVisible() && !shown->windowTitle().isEmpty() && frame != inside)
            return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                            frame.right() - inside.right(), frame.bottom() - inside.bottom());
    }
    return QMargins();
}

}

void WindowPlacement::restore(QWidget *window, Config::Key key)
{
    const QRect room = window->screen()->availableGeometry().marginsRemoved(frameOfShown());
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
