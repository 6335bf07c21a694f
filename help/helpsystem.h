#ifndef HELPSYSTEM_H
#define HELPSYSTEM_H

#include <QMainWindow>
#include <QScopedPointer>
#include <QUrl>

class QTreeWidgetItem;
class AboutHelp;

namespace Ui {
class helpsystem;
}

class helpsystem : public QMainWindow
{
    Q_OBJECT

public:
    explicit helpsystem(QWidget *parent = nullptr);
    ~helpsystem() override;

    // Shows, raises and activates the window, keeping its size and place,
    // and loads url.
    void showPage(const QUrl &url);

public Q_SLOTS:
    void setHelp(QTreeWidgetItem *item, int column);

protected:
    void changeEvent(QEvent *e) override;

private:
    AboutHelp *aboutHelp = nullptr;
    QScopedPointer<Ui::helpsystem> ui;
};

#endif // HELPSYSTEM_H
