#ifndef ABOUTHELP_H
#define ABOUTHELP_H

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class AboutHelp;
}

class AboutHelp : public QDialog
{
    Q_OBJECT

public:
    explicit AboutHelp(QWidget *parent = nullptr);
    ~AboutHelp() override;

protected:
    void changeEvent(QEvent *e) override;

private:
    QScopedPointer<Ui::AboutHelp> ui;
};

#endif // ABOUTHELP_H
