#ifndef CALCTABLE_H
#define CALCTABLE_H

#include <QDialog>
#include <QUrl>

class cookieJar;
class helpsystem;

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

public Q_SLOTS:
    void linkCliked(const QUrl &url);

protected:
    void changeEvent(QEvent *e) override;

private:
    Ui::CalcTable *ui = nullptr;
    cookieJar *jar = nullptr;
};

#endif // CALCTABLE_H
