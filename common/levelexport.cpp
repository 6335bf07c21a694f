#include "common/levelexport.h"

#include "common/calculatorview.h"
#include "core/config.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace {

// CSS pixels are 1/96 inch: a page no wider than the paper prints at its size.
const double PixelsPerInch = 96;

struct Slice
{
    int top;
    int bottom;
};

// The picture cut into pages of at most most pixels, each ending at the
// lowest break that fits, or where the page ends when none does.
QList<Slice> slices(int height, int most, const QList<int> &breaks)
{
    most = qMax(1, most);
    QList<Slice> pages;
    for (int top = 0; top < height;) {
        int bottom = qMin(height, top + most);
        if (bottom < height) {
            for (int at : breaks) {
                if (at > top && at <= top + most)
                    bottom = at;
            }
        }
        pages.append({top, bottom});
        top = bottom;
    }
    return pages;
}

// The title and session on the left, when it was printed on the right, a
// rule under them: as high as two lines of the painter's font.
void paintHeader(QPainter *painter, int width, const LevelSheet &sheet, const QString &printed)
{
    const int line = painter->fontMetrics().height();
    const QRect row(0, 0, width, line);
    painter->save();
    painter->setPen(Qt::black);
    const QFont plain = painter->font();
    QFont bold = plain;
    bold.setBold(true);
    painter->setFont(bold);
    QRect title;
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, sheet.title, &title);
    painter->setFont(plain);
    const int gap = 2 * painter->fontMetrics().averageCharWidth();
    painter->drawText(row.adjusted(title.width() + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      sheet.session);
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, printed);
    const int rule = line + line / 4;
    painter->drawLine(0, rule, width, rule);
    painter->restore();
}

}

LevelExport::LevelExport(QWidget *window, Source source, SelectionCopy selection)
    : QObject(window)
    , window(window)
    , source(std::move(source))
    , selection(std::move(selection))
{
}

LevelExport::LevelExport(QWidget *window, CalculatorView *view)
    : LevelExport(window, [view] { return view->levelSheet(); }, [view] { return view->copySelection(); })
{
}

void LevelExport::attach(QAction *exportAction, QAction *copyAction, QAction *printAction)
{
    connect(exportAction, &QAction::triggered, this, &LevelExport::exportLevels);
    connect(copyAction, &QAction::triggered, this, &LevelExport::copyLevels);
    connect(printAction, &QAction::triggered, this, &LevelExport::printLevels);
}

std::optional<LevelSheet> LevelExport::sheet() const
{
    std::optional<LevelSheet> shown = source();
    if (!shown)
        QApplication::beep();
    return shown;
}

QString LevelExport::proposedPath(const QDate &day)
{
    QString folder = Config::get(Config::ExportFolder).toString();
    for (const QString &fallback : {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                    QDir::homePath()}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            break;
        folder = fallback;
    }
    return QDir(folder).filePath(QStringLiteral("levels-%1.csv").arg(day.toString(Qt::ISODate)));
}

void LevelExport::exportLevels()
{
    const std::optional<LevelSheet> shown = sheet();
    if (!shown)
        return;
    QFileDialog dialog(window, tr("Export Levels"), proposedPath(),
                       tr("Comma-separated values (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        save(shown->rows, dialog.selectedFiles().constFirst());
}

bool LevelExport::save(const CsvTable &rows, const QString &path)
{
    QString error;
    if (!rows.save(path, &error)) {
        QMessageBox::warning(window, tr("Export Levels"), error);
        return false;
    }
    Config::set(Config::ExportFolder, QFileInfo(path).absolutePath());
    return true;
}

// Spreadsheets paste the text into cells, word processors the HTML as a table.
void LevelExport::copyLevels()
{
    if (selection && selection())
        return;
    const std::optional<LevelSheet> shown = sheet();
    if (!shown)
        return;
    auto *data = new QMimeData;
    data->setText(shown->rows.toTabSeparated());
    data->setHtml(shown->rows.toHtml());
    QApplication::clipboard()->setMimeData(data);
}

void LevelExport::printLevels()
{
    const std::optional<LevelSheet> shown = sheet();
    if (!shown)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // "Print to File (PDF)" proposes this name.
    printer.setDocName(QStringLiteral("levels-%1").arg(QDate::currentDate().toString(Qt::ISODate)));
    QPrintDialog dialog(&printer, window);
    dialog.setWindowTitle(tr("Print Levels"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!print(&printer, *shown)) {
        QMessageBox::warning(window, tr("Print Levels"),
                             tr("The levels could not be printed: the printer or the file refused them."));
    }
}

bool LevelExport::print(QPrinter *printer, const LevelSheet &sheet, const QDateTime &printed)
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    painter.setFont(font);
    const int header = 2 * painter.fontMetrics().height();
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const double scale = qMin(printer->logicalDpiX() / PixelsPerInch,
                              double(page.width()) / qMax(1, sheet.size.width()));
    const QList<Slice> pages = slices(sheet.size.height(), int((page.height() - header) / scale),
                                      sheet.breaks);
    const QString stamp = tr("Printed %1").arg(printed.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    for (int i = 0; i < qMax(1, pages.size()); ++i) {
        if (i > 0)
            printer->newPage();
        paintHeader(&painter, page.width(), sheet,
                    pages.size() > 1 ? tr("%1, page %2 of %3").arg(stamp).arg(i + 1).arg(pages.size())
                                     : stamp);
        if (pages.isEmpty())
            break;
        const QRect part(0, pages.at(i).top, sheet.size.width(), pages.at(i).bottom - pages.at(i).top);
        painter.save();
        painter.translate(0, header);
        painter.scale(scale, scale);
        painter.setClipRect(QRect(QPoint(0, 0), part.size()));
        sheet.paint(&painter, part);
        painter.restore();
    }
    return painter.end();
}
