#include "common/windowkeys.h"

#include <QCoreApplication>
#include <QShortcut>
#include <QWidget>

void WindowKeys::addQuit(QWidget *window)
{
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), window);
    QObject::connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
}

void WindowKeys::addClose(QWidget *window, const QKeySequence &keys)
{
    auto *close = new QShortcut(keys, window);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}
