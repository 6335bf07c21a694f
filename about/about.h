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

    // Reads the terms of use and the libraries' licences into their tabs,
    // once: kept out of the constructor so that the first screen does not
    // wait for them. A dialog shown before reads them first.
    void loadTexts();

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *e) override;

private:
    QScopedPointer<Ui::About> ui;
    bool textsLoaded = false;
};

#endif // ABOUT_H
