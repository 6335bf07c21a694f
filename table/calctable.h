#ifndef CALCTABLE_H
#define CALCTABLE_H

#include <QDialog>
#include <QScopedPointer>
#include <QStringList>
#include <QUrl>

class cookieJar;
class QuoteGateway;
class QuoteService;
class ShowWhenLoaded;

namespace Ui {
class CalcTable;
}

class CalcTable : public QDialog
{
    Q_OBJECT

public:
    explicit CalcTable(QWidget *parent = nullptr);
    ~CalcTable() override;

    // Takes the focus out of the page's field being edited, as a click
    // elsewhere would, so the page's own change handler stores a symbol that
    // was typed but not yet left.
    void commitPendingEdit();

    // Where the page's quote requests go; not owned.
    void setQuoteService(QuoteService *service);

    // Starts the table page's load, once: kept out of the constructor so
    // that the first screen does not wait for it. A window shown before
    // asks for it itself and appears when the page has loaded.
    void loadPage();

    void setVisible(bool visible) override;

public Q_SLOTS:
    void linkCliked(const QUrl &url);

Q_SIGNALS:
    // A help link in the page: the bundled help page to show.
    void helpRequested(const QUrl &page);
    // The page stored its rows anew (StoredTable reads them).
    void rowsStored();

protected:
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void warmUpQuotes();
    // The rows' symbols, as the page holds them now.
    QStringList symbols() const;

    QScopedPointer<Ui::CalcTable> ui;
    cookieJar *jar = nullptr;
    QuoteGateway *gateway = nullptr;
    QuoteService *quotes = nullptr;
    ShowWhenLoaded *showing = nullptr;
    bool pageAsked = false;
};

#endif // CALCTABLE_H
