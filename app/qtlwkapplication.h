#ifndef QTLWKAPPLICATION_H
#define QTLWKAPPLICATION_H

#include <QApplication>

class QTlwkApplication : public QApplication
{
    Q_OBJECT

public:
    QTlwkApplication(int &argc, char **argv);
    ~QTlwkApplication() override;
};

#endif // QTLWKAPPLICATION_H
