// The yardstick of the start-up benchmark: the least a Qt program can do to
// show a web page. It links none of our code; the window has the main
// window's size so that both paint about as many pixels.

#include <QApplication>
#include <QWebView>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWebView view;
    view.setWindowTitle(QStringLiteral("Bare QWebView"));
    view.resize(395, 573);
    view.setHtml(QStringLiteral("<p>Tallowick Calculator</p>"));
    view.show();
    return app.exec();
}
