#include "app/qtlwkapplication.h"

QTlwkApplication::QTlwkApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

QTlwkApplication::~QTlwkApplication() = default;
