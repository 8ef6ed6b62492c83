// The reference for a program's start: an empty Qt program that makes its
// application object and ends. Built twice: over Qt Widgets with a
// QApplication, and over Qt Core alone with a QCoreApplication.
#ifdef LV_EMPTY_QT_CORE
#include <QCoreApplication>
using Application = QCoreApplication;
#else
#include <QApplication>
using Application = QApplication;
#endif

int main(int argc, char** argv)
{
    Application application(argc, argv);
    return 0;
}
