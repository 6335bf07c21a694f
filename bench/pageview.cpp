// The floor of the start-up benchmark: the calculator page the program
// shows first, from the same resource bundle and with the same web settings,
// in a bare QWebView of the main window's size. Whatever the program costs
// beyond this is its own work, not the page's.

#include "common/webconfig.h"

#include <QApplication>
#include <QWebView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The settings decide what the page's scripts may do (local storage among
    // them), so without them this would be another page than the program's.
    WebConfig::apply();
    QWebView view;
    view.setWindowTitle(QStringLiteral("Bare QWebView, calculator page"));
    view.resize(395, 573);
    view.setUrl(QUrl(QStringLiteral("qrc:/full_version/html/full_version/index.html")));
    view.show();
    return app.exec();
}
