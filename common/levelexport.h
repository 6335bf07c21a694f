#ifndef LEVELEXPORT_H
#define LEVELEXPORT_H

#include "core/csvtable.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class CalculatorView;
class QAction;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

// What a window shows, on its way out of the program: its rows for a file or
// the clipboard, and its picture for the printer.
struct LevelSheet
{
    // What the printed header names: a symbol, the table, the board.
    QString title;
    // The session the prices are of, as the window says it ("Day of
    // 2026-03-12"); empty where the rows' sessions differ.
    QString session;
    CsvTable rows{QStringList()};
    // The picture's size in the window's pixels, and where a printed page
    // may end without cutting a line in two (ascending).
    QSize size;
    QList<int> breaks;
    // Paints the part of the picture inside the rectangle, that rectangle's
    // top left at the painter's origin, in the window's colours on white.
    std::function<void(QPainter *, const QRect &)> paint;
};

// "&Export Levels…", Copy and "&Print…" of a window, and all they share: the
// file dialog that remembers its folder and proposes a dated name, the
// clipboard's text and HTML, and the printed page with its header.
class LevelExport : public QObject
{
    Q_OBJECT

public:
    // What the window shows now; nothing where it shows no levels.
    using Source = std::function<std::optional<LevelSheet>()>;
    // Copy when something is selected: true when it copied that selection,
    // which goes before the levels.
    using SelectionCopy = std::function<bool()>;

    LevelExport(QWidget *window, Source source, SelectionCopy selection = {});
    // The levels of the page the view shows; Copy takes text selected there first.
    LevelExport(QWidget *window, CalculatorView *view);

    // Where the window shows no levels (the main window's menu page), the
    // actions only beep.
    void attach(QAction *exportAction, QAction *copyAction, QAction *printAction);

    void exportLevels();
    void copyLevels();
    void printLevels();

    // Where the file dialog starts: the folder of the last export (the
    // documents folder before the first, or home), and the day's name in it.
    static QString proposedPath(const QDate &day = QDate::currentDate());
    // Writes the rows whole or not at all; a failure is said in a message box.
    bool save(const CsvTable &rows, const QString &path);
    // The sheet on the printer's pages: the header on each, the picture as
    // wide as the page at most, cut between lines; false when the printer
    // (or the file) could not be opened.
    static bool print(QPrinter *printer, const LevelSheet &sheet,
                      const QDateTime &printed = QDateTime::currentDateTime());

private:
    std::optional<LevelSheet> sheet() const;

    QPointer<QWidget> window;
    Source source;
    SelectionCopy selection;
};

#endif // LEVELEXPORT_H
