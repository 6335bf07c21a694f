#ifndef LEVELBOARD_H
#define LEVELBOARD_H

#include <QScopedPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

class LevelWatch;
class QModelIndex;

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

    // Selects the symbol's row, as an alert about it is opened.
    void showSymbol(const QString &symbol);
    // Alert channels that fail, said on the status line after the watch's status.
    void setAlertTrouble(const QStringList &lines);
Q_SIGNALS:
    // Enter, a double click or Ctrl+L on a row.
    void chartRequested(const QString &symbol);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillChoices();
    void showState();
    QStringList expectedTexts(int column) const;
    void fitColumns();
    void widen(const QModelIndex &index, int width);
    int gridWidth() const;

    QScopedPointer<Ui::LevelBoard> ui;
    LevelWatch *watch = nullptr;
    // The status says how old the prices are: it is said anew now and then.
    QTimer ageing;
    // Fits the columns once the changes of the moment are in.
    QTimer fitting;
    QTimer showing;
    // Columns the trader resized: theirs to keep.
    QSet<int> resizedByHand;
    bool fittingNow = false;
    QStringList alertTrouble;
};

#endif // LEVELBOARD_H
