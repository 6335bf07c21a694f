#ifndef TALLOWICKCALCULATOR_H
#define TALLOWICKCALCULATOR_H

#include <QMainWindow>
#include <QScopedPointer>
#include <QSystemTrayIcon>
#include <QUrl>

class QAction;
class QMenu;
class About;
class AlertChannelsDialog;
class AlertDispatcher;
class CalcTable;
class CalculatorView;
struct Crossing;
class DesktopNotifier;
class LevelBoard;
class LevelChart;
class LevelWatch;
class helpsystem;
class QuoteService;
class QuoteSourceDialog;

namespace Ui {
class TallowickCalculator;
}

class TallowickCalculator : public QMainWindow
{
    Q_OBJECT

public:
    explicit TallowickCalculator(QWidget *parent = nullptr);
    ~TallowickCalculator() override;

    // Another launch of the program asked this copy to come forward.
    void showFromAnotherLaunch();
    // At login: in the tray, or minimised where there is none, so that the
    // window is never out of reach.
    void startHidden();

public Q_SLOTS:
    void linkCliked(const QUrl &url);
    void displayHelp();
    void displayCalcTable();
    void displayLevelBoard();
    // For the symbol, method and period of the page in the active window.
    void displayLevelChart();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void trayActivated(QSystemTrayIcon::ActivationReason reason);
    void quoteFetchFailed(const QString &message);
    void levelsCrossed(const QList<Crossing> &crossings);
    void openBoardAt(const QString &symbol);
    void showQuoteSource();
    void showAlertChannels();

private:
    void createTrayIcon();
    void createQuoteService();
    void createLevelWatch();
    // Every alert and the warning that prices stopped go to the channels too.
    void createAlertChannels();
    void createStartAtLogin();
    void fillWindows();
    LevelBoard *board();
    void warn(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon);
    // Made when first opened; an empty choice keeps the chart's own.
    void showLevelChart(const QString &symbol, const QString &method, const QString &period);
    // For the symbol, method and period the view's page shows.
    void showLevelChartOf(const CalculatorView *view);

    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    QAction *trayExitAction = nullptr;
    DesktopNotifier *notifier = nullptr;
    CalcTable *tableWindow = nullptr;
    helpsystem *helpWindow = nullptr;
    About *aboutDialog = nullptr;
    QuoteService *quotes = nullptr;
    QuoteSourceDialog *quoteSourceDialog = nullptr;
    LevelWatch *levelWatch = nullptr;
    AlertDispatcher *alertDispatcher = nullptr;
    AlertChannelsDialog *alertChannelsDialog = nullptr;
    // Made when first opened.
    LevelBoard *levelBoard = nullptr;
    LevelChart *levelChart = nullptr;
    QScopedPointer<Ui::TallowickCalculator> ui;
};

#endif // TALLOWICKCALCULATOR_H
