#ifndef CALCTABLE_H
#define CALCTABLE_H

#include <QDialog>
#include <QUrl>

class cookieJar;
class helpsystem;
class QuoteGateway;
class QuoteService;

namespace Ui {
class CalcTable;
}

class CalcTable : public QDialog
{
    Q_OBJECT

public:
    explicit CalcTable(QWidget *parent = nullptr);
    ~CalcTable() override;

    // Set by the creator before the window can be shown; not owned.
    helpsystem *helpWindow = nullptr;

    // Where the page's quote requests go; not owned.
    void setQuoteService(QuoteService *service);

public Q_SLOTS:
    void linkCliked(const QUrl &url);

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void warmUpQuotes();

    Ui::CalcTable *ui = nullptr;
    cookieJar *jar = nullptr;
    QuoteGateway *gateway = nullptr;
    QuoteService *quotes = nullptr;
};

#endif // CALCTABLE_H
