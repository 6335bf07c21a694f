#ifndef CALCULATORVIEW_H
#define CALCULATORVIEW_H

#include "common/levelexport.h"

#include <QWebView>

#include <optional>

class QKeyEvent;
class QWebFrame;

// What the page shown has chosen: its symbol and, on the methods page, its
// method and period as the page keys them ("tallowick", "d"); empty where
// the page has none.
struct PageChoice
{
    QString symbol;
    QString method;
    QString period;
};

// The web view of the calculator and table windows. A message frame whose
// page cannot be loaded from the maker's site shows the bundled "No
// messages" placeholder instead of the engine's error page.
class CalculatorView : public QWebView
{
    Q_OBJECT

public:
    explicit CalculatorView(QWidget *parent = nullptr);

    // Takes the keyboard, with the caret in the symbol box of the page shown
    // (the one in the calculator's frame, or the table's own); a page
    // without one, such as the menu, keeps its focus as it is.
    void focusSymbol();
    // The symbol is the calculator's, or in the table that of the row the
    // keyboard is in.
    PageChoice choice() const;

    // The levels of the page shown, as its levelSheet() gives them, painted
    // as the page looks in print; nothing for a page without levels.
    std::optional<LevelSheet> levelSheet() const;
    // Copies the text selected in the page; false when none is.
    bool copySelection();

protected:
    bool event(QEvent *event) override;

private:
    QWebFrame *shownFrame() const;
    // Whether a key pressed in the page is the window's shortcut.
    bool windowTakes(const QKeyEvent *key) const;
};

#endif // CALCULATORVIEW_H
