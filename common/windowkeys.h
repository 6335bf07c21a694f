#ifndef WINDOWKEYS_H
#define WINDOWKEYS_H

class QKeySequence;
class QWidget;

// Keys a window answers wherever in it the keyboard is. Shortcuts rather
// than key handlers: a web view takes every key press it gets, so Escape
// typed into a page never reaches the dialog around it.
namespace WindowKeys {

// Ctrl+Q ends the program from window, as a logout would.
void addQuit(QWidget *window);

// keys close window as its title bar's close button would.
void addClose(QWidget *window, const QKeySequence &keys);

}

#endif // WINDOWKEYS_H
