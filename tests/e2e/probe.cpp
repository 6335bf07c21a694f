// Measures the real window set on the display the end-to-end scripts use, so
// that they click what a person would click and compare what they see with a
// rendering of known content, without coordinates written into the scripts.
//
//   e2e_probe TITLE QUERY...
//
// builds the window set as the program does, shows the window titled TITLE
// (opening it from its menu entry if the program makes it on first use)
// and answers each query in turn, one output line each, in the coordinates of
// that window's client area:
//
//   #NAME            centre of the child widget NAME: "x y"
//   menu=TEXT        centre of the menu titled TEXT in the window's menu bar
//   FRAME|SELECTOR   centre of the first element matching SELECTOR in the frame
//                    named FRAME of the window's web view (empty FRAME: the
//                    page itself): "x y", waiting up to 10 s for it to
//                    appear; fails when it lies outside the view, since the
//                    program would not scroll it into view either
//   load=URL         loads URL into the window's web view: no output
//   run=FRAME|SCRIPT runs SCRIPT in the frame named FRAME (empty: the page
//                    itself), as the page's own code would: no output
//   shot=FILE        saves a picture of the window's web view as it is painted:
//                    "x y width height" of the view
//   rect=FRAME|SELECTOR
//                    "x y width height" of the first element matching SELECTOR;
//                    fails when it is cut off
//   box=FRAME|SELECTOR
//                    the same, cut off or not
//   cut=FRAME|SELECTOR
//                    every element matching SELECTOR that a person cannot see
//                    whole (clipped by a frame, a scroll bar or the window),
//                    one line each; fails when nothing matches
//   icon, trayicon   the sizes the window's or the tray's icon has: "WxH..."
//   find=FILE|TEXT   looks in picture FILE (a screenshot) for TEXT as an item
//                    view paints a cell's plain text (the window's font, the
//                    palette's text on base): "x y" of where it is; fails when
//                    no place shows it whole
//   page=FILE|SELECTOR|TEXT
//                    the same for TEXT as the page draws it in the first
//                    element matching SELECTOR: in that element's font and
//                    colours, whole, wherever the element would cut it
//
// The probe starts with the program's high-DPI set-up; coordinates are
// logical pixels.
//
// Exits with 1 and a message on stderr when a query cannot be answered.

#include "app/highdpi.h"
#include "app/tallowickcalculator.h"
#include "common/webconfig.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStaticText>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextStream>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

#include <cstdio>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

QWidget *windowTitled(const QString &title)
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->isWindow() && w->windowTitle() == title)
            return w;
    }
    return nullptr;
}

bool showAndSettle(QWidget *window, QWebView *view)
{
    if (!TestSupport::showWhole(window))
        return false;
    if (view && !TestSupport::waitForLoad(view))
        return false;
    QTest::qWait(100);
    return true;
}

// The frame named frameName of the view; an empty name means the page itself.
QWebFrame *frameOf(QWebView *view, const QString &frameName)
{
    return frameName.isEmpty() ? view->page()->mainFrame()
                               : TestSupport::frameNamed(view, frameName);
}

// Where a person sees the element now: the program would not scroll to it.
bool elementPoint(QWidget *window, QWebView *view, const QString &frameName,
                  const QString &selector, QPoint *point)
{
    // A script run just before may have sent the frame to another page.
    QWebFrame *frame = nullptr;
    const bool found = QTest::qWaitFor([&] {
        frame = frameOf(view, frameName);
        return frame && !frame->findFirstElement(selector).isNull();
    }, 10000);
    if (!found || !TestSupport::waitForLoad(view))
        return false;
    const QPoint centre = TestSupport::elementCentre(frame, selector);
    if (!view->rect().contains(centre))
        return false;
    *point = view->mapTo(window, centre);
    return true;
}

// Where the element's box lies in the window, or an empty rectangle when a
// frame on the way, one of its scroll bars, or the window clips part of it.
QRect wholeBox(QWidget *window, QWebView *view, QWebFrame *frame, const QWebElement &element)
{
    QRect box = element.geometry();
    for (QWebFrame *f = frame; f; f = f->parentFrame()) {
        const QRect viewport(f->scrollPosition(),
                             f->geometry().size()
                                 - QSize(f->scrollBarGeometry(Qt::Vertical).width(),
                                         f->scrollBarGeometry(Qt::Horizontal).height()));
        if (!viewport.contains(box))
            return QRect();
        box.translate(f->geometry().topLeft() - f->scrollPosition());
    }
    box.translate(view->mapTo(window, QPoint(0, 0)));
    return window->rect().contains(box) ? box : QRect();
}

// Where the element's box lies in the window, cut off or not.
QRect placedBox(QWidget *window, QWebView *view, QWebFrame *frame, const QWebElement &element)
{
    QRect box = element.geometry();
    for (QWebFrame *f = frame; f; f = f->parentFrame())
        box.translate(f->geometry().topLeft() - f->scrollPosition());
    return box.translated(view->mapTo(window, QPoint(0, 0)));
}

// The element's id, else its caption, else its place among the matches.
QString elementName(const QWebElement &element, int index)
{
    const QString tag = element.tagName().toLower();
    const QString id = element.attribute(QStringLiteral("id"));
    if (!id.isEmpty())
        return tag + QLatin1Char('#') + id;
    const QString caption = element.attribute(QStringLiteral("value"));
    if (!caption.isEmpty())
        return tag + QStringLiteral(" \"") + caption + QLatin1Char('"');
    return tag + QStringLiteral(" number ") + QString::number(index + 1);
}

bool reportCut(QWidget *window, QWebView *view, QWebFrame *frame, const QString &selector)
{
    const auto elements = frame->findAllElements(selector).toList();
    for (int i = 0; i < elements.size(); ++i) {
        if (wholeBox(window, view, frame, elements.at(i)).isEmpty())
            out << elementName(elements.at(i), i) << Qt::endl;
    }
    return !elements.isEmpty();
}

bool reportIconSizes(const QIcon &icon)
{
    const auto sizes = icon.availableSizes();
    for (const QSize &size : sizes)
        out << size.width() << 'x' << size.height() << ' ';
    out << Qt::endl;
    return !sizes.isEmpty();
}

// rect=FRAME|SELECTOR, box=FRAME|SELECTOR and cut=FRAME|SELECTOR.
bool answerBoxes(QWidget *window, QWebView *view, const QString &query)
{
    const int eq = query.indexOf(QLatin1Char('='));
    const int bar = query.indexOf(QLatin1Char('|'));
    QWebFrame *frame = frameOf(view, query.mid(eq + 1, bar - eq - 1));
    if (bar < 0 || !frame)
        return false;
    const QString selector = query.mid(bar + 1);
    if (query.startsWith(QLatin1String("cut=")))
        return reportCut(window, view, frame, selector);
    const QWebElement element = frame->findFirstElement(selector);
    const QRect box = query.startsWith(QLatin1String("box="))
        ? placedBox(window, view, frame, element)
        : wholeBox(window, view, frame, element);
    if (box.isEmpty())
        return false;
    out << box.x() << ' ' << box.y() << ' ' << box.width() << ' ' << box.height() << Qt::endl;
    return true;
}

QImage cellText(const QWidget *window, const QString &content)
{
    QStaticText text(content);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), window->font());
    const qreal ratio = window->devicePixelRatioF();
    QImage picture(text.size().toSize() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window->palette().color(QPalette::Base));
    QPainter painter(&picture);
    painter.setFont(window->font());
    painter.setPen(window->palette().color(QPalette::Text));
    painter.drawStaticText(QPointF(0, 0), text);
    return picture;
}

// Glyphs are smoothed a little differently at fractional positions: a
// pixel counts as different where its grey differs by more than a third,
// and the text is there when no more than one pixel in 200 does: few
// enough that one digit never passes for another.
bool shows(const QImage &picture, const QImage &part, int x, int y)
{
    const int allowed = part.width() * part.height() / 200;
    int differing = 0;
    for (int row = 0; row < part.height(); ++row) {
        const auto *seen = reinterpret_cast<const QRgb *>(picture.constScanLine(y + row)) + x;
        const auto *wanted = reinterpret_cast<const QRgb *>(part.constScanLine(row));
        for (int column = 0; column < part.width(); ++column) {
            if (qAbs(qGray(seen[column]) - qGray(wanted[column])) > 85 && ++differing > allowed)
                return false;
        }
    }
    return true;
}

// content laid out by the page in a line of its own, in the font and
// colours the element has.
QImage pageText(QWebView *view, const QString &selector, const QString &content)
{
    QWebFrame *frame = view->page()->mainFrame();
    QWebElement element = frame->findFirstElement(selector);
    if (element.isNull())
        return QImage();
    element.evaluateJavaScript(QStringLiteral(
        "var style = getComputedStyle(this), line = document.createElement('span');"
        "['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'fontVariant', 'color', 'backgroundColor']"
        "  .forEach(function (property) { line.style[property] = style[property]; });"
        "line.style.whiteSpace = 'pre'; line.style.display = 'inline-block'; line.id = 'probeText';"
        "document.body.appendChild(line);"));
    QWebElement line = frame->findFirstElement(QStringLiteral("#probeText"));
    line.setPlainText(content);
    line.evaluateJavaScript(QStringLiteral("this.offsetWidth")); // lays the line out
    const qreal ratio = view->devicePixelRatioF();
    QImage picture(line.geometry().size() * ratio, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    line.render(&painter);
    painter.end();
    line.removeFromDocument();
    // The glyphs alone: the line's box is taller than the field's inside,
    // and its last column may be painted only in part.
    QRect ink;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qAlpha(pixel) == 255 && pixel != picture.pixel(0, 0))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return picture.copy(ink).convertToFormat(QImage::Format_RGB32);
}

// find=FILE|TEXT and page=FILE|SELECTOR|TEXT.
bool findText(QWidget *window, QWebView *view, const QString &query)
{
    const int start = query.indexOf(QLatin1Char('=')) + 1;
    const int bar = query.indexOf(QLatin1Char('|'));
    const QImage picture = QImage(query.mid(start, bar - start)).convertToFormat(QImage::Format_RGB32);
    if (bar < 0 || picture.isNull())
        return false;
    QImage part;
    if (query.startsWith(QLatin1String("page="))) {
        const int second = query.indexOf(QLatin1Char('|'), bar + 1);
        if (second < 0 || !view)
            return false;
        part = pageText(view, query.mid(bar + 1, second - bar - 1), query.mid(second + 1));
    } else {
        part = cellText(window, query.mid(bar + 1));
    }
    if (part.isNull())
        return false;
    for (int y = 0; y + part.height() <= picture.height(); ++y) {
        for (int x = 0; x + part.width() <= picture.width(); ++x) {
            if (shows(picture, part, x, y)) {
                out << x << ' ' << y << Qt::endl;
                return true;
            }
        }
    }
    return false;
}

bool answer(QWidget *window, QWebView *view, const QString &query)
{
    if (query.startsWith(QLatin1String("find=")) || query.startsWith(QLatin1String("page=")))
        return findText(window, view, query);
    if (query == QLatin1String("icon"))
        return reportIconSizes(window->windowIcon());
    if (query == QLatin1String("trayicon")) {
        const auto *tray = window->findChild<QSystemTrayIcon *>();
        return tray && reportIconSizes(tray->icon());
    }
    if (query.startsWith(QLatin1Char('#'))) {
        QWidget *child = window->findChild<QWidget *>(query.mid(1));
        if (!child || !child->isVisible())
            return false;
        const QPoint centre = child->mapTo(window, child->rect().center());
        out << centre.x() << ' ' << centre.y() << Qt::endl;
        return true;
    }
    if (query.startsWith(QLatin1String("menu="))) {
        const QMenuBar *bar = window->findChild<QMenuBar *>();
        const auto actions = bar ? bar->actions() : QList<QAction *>();
        for (QAction *action : actions) {
            if (action->text() == query.mid(5)) {
                const QPoint centre = bar->mapTo(window, bar->actionGeometry(action).center());
                out << centre.x() << ' ' << centre.y() << Qt::endl;
                return true;
            }
        }
        return false;
    }
    if (!view)
        return false;
    if (query.startsWith(QLatin1String("load="))) {
        view->setUrl(QUrl(query.mid(5)));
        return showAndSettle(window, view);
    }
    if (query.startsWith(QLatin1String("run="))) {
        const int bar = query.indexOf(QLatin1Char('|'));
        QWebFrame *frame = frameOf(view, query.mid(4, bar - 4));
        if (bar < 0 || !frame)
            return false;
        frame->evaluateJavaScript(query.mid(bar + 1));
        QTest::qWait(100);
        return true;
    }
    if (query.startsWith(QLatin1String("shot="))) {
        const QRect r(view->mapTo(window, QPoint(0, 0)), view->size());
        if (!view->grab().save(query.mid(5), "PNG"))
            return false;
        out << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << Qt::endl;
        return true;
    }
    if (query.startsWith(QLatin1String("rect=")) || query.startsWith(QLatin1String("box="))
        || query.startsWith(QLatin1String("cut=")))
        return answerBoxes(window, view, query);
    const int bar = query.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    QPoint point;
    if (!elementPoint(window, view, query.left(bar), query.mid(bar + 1), &point))
        return false;
    out << point.x() << ' ' << point.y() << Qt::endl;
    return true;
}

}

int main(int argc, char **argv)
{
    HighDpi::enable();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        err << "usage: e2e_probe TITLE QUERY..." << Qt::endl;
        return 2;
    }
    WebConfig::apply();
    TallowickCalculator main;
    main.setVisible(true);

    QWidget *window = windowTitled(args.first());
    // A window made on first use is opened as a person opens it: by the
    // menu entry named as the window is.
    QAction *entry = window ? nullptr : TestSupport::menuEntry(&main, args.first());
    if (entry) {
        entry->trigger();
        window = windowTitled(args.first());
    }
    if (!window) {
        err << "no window titled " << args.first() << Qt::endl;
        return 1;
    }
    QWebView *view = window->findChild<QWebView *>();
    if (!showAndSettle(window, view)) {
        err << "window " << args.first() << " did not settle" << Qt::endl;
        return 1;
    }
    for (const QString &query : args.mid(1)) {
        if (!answer(window, view, query)) {
            err << "cannot answer " << query << Qt::endl;
            return 1;
        }
    }
    return 0;
}
