#ifndef HELPSYSTEM_H
#define HELPSYSTEM_H

#include <QMainWindow>
#include <QScopedPointer>
#include <QUrl>

class QTreeWidgetItem;
class AboutHelp;
class ShowWhenLoaded;

namespace Ui {
class helpsystem;
}

class helpsystem : public QMainWindow
{
    Q_OBJECT

public:
    explicit helpsystem(QWidget *parent = nullptr);
    ~helpsystem() override;

    // Loads url and shows, raises and activates the window, keeping its size
    // and place.
    void showPage(const QUrl &url);

    // Fills the topic tree and loads the index page, once: kept out of the
    // constructor so that the first screen does not wait for them. A window
    // shown before asks for them itself and appears when its page has loaded.
    void loadContents();

    void setVisible(bool visible) override;

public Q_SLOTS:
    void setHelp(QTreeWidgetItem *item, int column);

protected:
    void changeEvent(QEvent *e) override;

private:
    void fillTopics();
    void nameTopics();

    AboutHelp *aboutHelp = nullptr;
    ShowWhenLoaded *showing = nullptr;
    QScopedPointer<Ui::helpsystem> ui;
};

#endif // HELPSYSTEM_H
