#include "common/calculatorview.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

#include <algorithm>

namespace {

const char MessageFrameName[] = "ad_frame";
const char ShownFrameName[] = "iframeMain";
// The page's style sheet gives the class its print look.
const char PrintClass[] = "printing";
const char PlaceholderPath[] = ":/full_version/html/full_version/no_messages.html";

const char MessageScheme[] = "https";
// What a frame holds before its first page: no load.
const char EmptyDocument[] = "about:blank";

bool isMessageFrame(const QWebFrame *frame)
{
    return frame && frame->frameName() == QLatin1String(MessageFrameName);
}

QByteArray placeholder()
{
    QFile file(QString::fromLatin1(PlaceholderPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A message frame whose page cannot be had shows the bundled placeholder.
// The engine asks its page for an error page only for a load that failed,
// never for one that was cancelled, and shows what it gets in place of the
// failed document: the frame keeps its address, so the hourly reload asks
// the maker's site again.
class CalculatorPage : public QWebPage
{
public:
    using QWebPage::QWebPage;

    // A message frame loads only over https. The engine asks here for every
    // address a frame goes to, a redirect's too; refused, the load is only
    // cancelled and the frame would keep what it showed, so the placeholder
    // replaces it once the engine is done asking. Link clicks go to the
    // window's routing, as every page's do.
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override
    {
        const QUrl &url = request.url();
        if (type != NavigationTypeLinkClicked && isMessageFrame(frame) && url.scheme() != QLatin1String(MessageScheme)
            && url != QUrl(QLatin1String(EmptyDocument))) {
            QTimer::singleShot(0, frame, [frame] { frame->setHtml(QString::fromUtf8(placeholder())); });
            return false;
        }
        return QWebPage::acceptNavigationRequest(frame, request, type);
    }

    bool extension(Extension extension, const ExtensionOption *option,
                   ExtensionReturn *output) override
    {
        if (extension == ErrorPageExtension) {
            auto failure = static_cast<const ErrorPageExtensionOption *>(option);
            if (isMessageFrame(failure->frame))
                return showPlaceholder(failure->url, static_cast<ErrorPageExtensionReturn *>(output));
        }
        return QWebPage::extension(extension, option, output);
    }

private:
    static bool showPlaceholder(const QUrl &failedUrl, ErrorPageExtensionReturn *page)
    {
        page->content = placeholder();
        if (page->content.isEmpty())
            return false;
        page->contentType = QStringLiteral("text/html");
        page->encoding = QStringLiteral("utf-8");
        page->baseUrl = failedUrl;
        return true;
    }
};

// The page in its print look (its colours on white, no buttons or message
// frame) while alive. It is set and taken away with no event in between,
// so the screen never shows it.
class PrintLook
{
public:
    explicit PrintLook(QWebFrame *frame)
        : page(frame->documentElement())
    {
        page.addClass(QLatin1String(PrintClass));
    }
    ~PrintLook() { page.removeClass(QLatin1String(PrintClass)); }

private:
    QWebElement page;
};

}

CalculatorView::CalculatorView(QWidget *parent)
    : QWebView(parent)
{
    setPage(new CalculatorPage(this));
}

void CalculatorView::focusSymbol()
{
    setFocus(Qt::OtherFocusReason);
    page()->mainFrame()->evaluateJavaScript(QStringLiteral(
        "(function (page) { if (page.focusSymbol) page.focusSymbol(); })"
        "(window.frames.iframeMain || window)"));
}

PageChoice CalculatorView::choice() const
{
    const QStringList chosen =
        page()->mainFrame()->evaluateJavaScript(QStringLiteral(
            "(function (page) {"
            "  var d = page.document, row = d.activeElement;"
            "  while (row && row.tagName != 'TR') row = row.parentElement;"
            "  var box = (row && row.querySelector('.symbol input')) || d.getElementById('symbol');"
            "  function value(id) { var e = d.getElementById(id); return e ? e.value : ''; }"
            "  return [box ? box.value : '', value('method'), value('period')];"
            "})(window.frames.iframeMain || window)")).toStringList();
    return {chosen.value(0), chosen.value(1), chosen.value(2)};
}

QWebFrame *CalculatorView::shownFrame() const
{
    QWebFrame *main = page()->mainFrame();
    const auto children = main->childFrames();
    for (QWebFrame *child : children) {
        if (child->frameName() == QLatin1String(ShownFrameName))
            return child;
    }
    return main;
}

std::optional<LevelSheet> CalculatorView::levelSheet() const
{
    QWebFrame *frame = shownFrame();
    const QVariantMap shown = frame->evaluateJavaScript(QStringLiteral(
        "typeof levelSheet == 'function' ? levelSheet() : null")).toMap();
    if (shown.isEmpty())
        return std::nullopt;
    LevelSheet sheet;
    sheet.title = shown.value(QStringLiteral("title")).toString();
    sheet.session = shown.value(QStringLiteral("session")).toString();
    sheet.rows = CsvTable(shown.value(QStringLiteral("header")).toStringList());
    const QVariantList rows = shown.value(QStringLiteral("rows")).toList();
    for (const QVariant &row : rows)
        sheet.rows.addRow(row.toStringList());

    const PrintLook look(frame);
    const auto lines = frame->findAllElements(QStringLiteral("tr"));
    for (const QWebElement &line : lines)
        sheet.breaks.append(line.geometry().bottom() + 1);
    std::sort(sheet.breaks.begin(), sheet.breaks.end());
    // Asked after the lines: measuring them lays the page out in its print look.
    sheet.size = frame->contentsSize();
    QPointer<QWebFrame> painted(frame);
    sheet.paint = [painted](QPainter *painter, const QRect &part) {
        if (!painted)
            return;
        const PrintLook look(painted);
        painted->documentElement().render(painter, part);
    };
    return sheet;
}

bool CalculatorView::copySelection()
{
    if (page()->selectedText().isEmpty())
        return false;
    page()->triggerAction(QWebPage::Copy);
    return true;
}

// A field with the keyboard claims keys that the window's menus give their
// entries (on X11 Ctrl+E moves to the end of the line), and Ctrl+C even with
// nothing selected, when it would copy nothing: those go to the window.
bool CalculatorView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && windowTakes(static_cast<QKeyEvent *>(event)))
        return true;
    return QWebView::event(event);
}

bool CalculatorView::windowTakes(const QKeyEvent *key) const
{
    if (key->matches(QKeySequence::Copy))
        return page()->selectedText().isEmpty();
    const QKeySequence pressed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    QList<QAction *> actions = window()->actions();
    const auto bars = window()->findChildren<QMenuBar *>();
    for (const QMenuBar *bar : bars) {
        const auto menus = bar->actions();
        for (const QAction *menu : menus) {
            if (menu->menu())
                actions += menu->menu()->actions();
        }
    }
    for (const QAction *action : qAsConst(actions)) {
        if (action->isEnabled() && action->shortcuts().contains(pressed))
            return true;
    }
    return false;
}
