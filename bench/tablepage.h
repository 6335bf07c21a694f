#ifndef TABLEPAGE_H
#define TABLEPAGE_H

#include <QVariant>
#include <QWebView>

class cookieJar;

// The table page loaded in a view of its own, with the program's cookie
// jar, for the benchmarks that time its scripts.
class TablePage
{
public:
    static const char Url[];

    TablePage();

    // n rows, each with a symbol and prices typed as traders paste them.
    void setRows(int rows);
    QVariant eval(const QString &script);
    // What leaving a changed symbol field costs, the jar's deferred save included.
    void saveData();

    QWebView view;

private:
    cookieJar *jar; // the page's network access manager takes it
};

#endif // TABLEPAGE_H
