#include "app/qtlwkapplication.h"

#include "core/version.h"

QTlwkApplication::QTlwkApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setDesktopFileName(QStringLiteral(TALLOWICK_APP_ID));
}

QTlwkApplication::~QTlwkApplication() = default;
