#ifndef ABOUT_H
#define ABOUT_H

#include <QDialog>
#include <QScopedPointer>

namespace Ui {
class About;
}

class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);
    ~About() override;

    // Writes the product name and version over the form's placeholders.
    void updateInfo();

protected:
    void changeEvent(QEvent *e) override;

private:
    void loadTerms();

    QScopedPointer<Ui::About> ui;
};

#endif // ABOUT_H
