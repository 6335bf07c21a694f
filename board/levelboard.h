#ifndef LEVELBOARD_H
#define LEVELBOARD_H

#include <QScopedPointer>
#include <QTimer>
#include <QWidget>

class LevelWatch;

namespace Ui {
class LevelBoard;
}

// The window of the level board: each table stock's last price against its
// levels, the session's alerts and why prices may not be coming.
class LevelBoard : public QWidget
{
    Q_OBJECT

public:
    // watch is not owned and outlives the window.
    explicit LevelBoard(LevelWatch *watch, QWidget *parent = nullptr);
    ~LevelBoard() override;

Q_SIGNALS:
    // Enter, a double click or Ctrl+L on a row.
    void chartRequested(const QString &symbol);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillChoices();
    void showState();
    void fitColumns();

    QScopedPointer<Ui::LevelBoard> ui;
    LevelWatch *watch = nullptr;
    // The status says how old the prices are: it is said anew now and then.
    QTimer ageing;
    // Fits the columns once the changes of the moment are in.
    QTimer fitting;
    QTimer showing;
};

#endif // LEVELBOARD_H
