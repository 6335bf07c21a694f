#include "common/calculatorview.h"

#include <QFile>
#include <QWebFrame>
#include <QWebPage>

namespace {

const char MessageFrameName[] = "ad_frame";
const char PlaceholderPath[] = ":/full_version/html/full_version/no_messages.html";

// The engine asks its page for an error page only for a load that failed,
// never for one that was cancelled, and shows what it gets in place of the
// failed document: the frame keeps its address, so the hourly reload asks
// the maker's site again.
class CalculatorPage : public QWebPage
{
public:
    using QWebPage::QWebPage;

    bool extension(Extension extension, const ExtensionOption *option,
                   ExtensionReturn *output) override
    {
        if (extension == ErrorPageExtension) {
            auto failure = static_cast<const ErrorPageExtensionOption *>(option);
            if (failure->frame && failure->frame->frameName() == QLatin1String(MessageFrameName))
                return showPlaceholder(failure->url, static_cast<ErrorPageExtensionReturn *>(output));
        }
        return QWebPage::extension(extension, option, output);
    }

private:
    static bool showPlaceholder(const QUrl &failedUrl, ErrorPageExtensionReturn *page)
    {
        QFile placeholder(QString::fromLatin1(PlaceholderPath));
        if (!placeholder.open(QIODevice::ReadOnly))
            return false;
        page->content = placeholder.readAll();
        page->contentType = QStringLiteral("text/html");
        page->encoding = QStringLiteral("utf-8");
        page->baseUrl = failedUrl;
        return true;
    }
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
