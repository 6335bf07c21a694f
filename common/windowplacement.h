#ifndef WINDOWPLACEMENT_H
#define WINDOWPLACEMENT_H

#include "core/config.h"

class QWidget;

// Where a window stood when it was last closed, kept across runs. A window
// never opens larger than the screen leaves room for, its frame included: a
// board laid out for a wide screen would otherwise hang off a small or
// scaled one.
namespace WindowPlacement {

// Before the window is first shown.
void restore(QWidget *window, Config::Key key);
void save(const QWidget *window, Config::Key key);

}

#endif // WINDOWPLACEMENT_H
