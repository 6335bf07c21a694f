#ifndef QUOTESOURCEDIALOG_H
#define QUOTESOURCEDIALOG_H

#include <QDialog>
#include <QScopedPointer>

class QuoteService;

namespace Ui {
class QuoteSourceDialog;
}

// Where the user chooses the quote source and enters its API key.
class QuoteSourceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QuoteSourceDialog(QuoteService *service, QWidget *parent = nullptr);
    ~QuoteSourceDialog() override;

public Q_SLOTS:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void providerChosen();
    void showKeyLink(const QString &lead);
    void runTest();
    QString chosenProvider() const;

    QScopedPointer<Ui::QuoteSourceDialog> ui;
    QuoteService *service = nullptr;
};

#endif // QUOTESOURCEDIALOG_H
