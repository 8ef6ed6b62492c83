// Writes Amplon 3's built-in settings into the folder given: run by the
// build, which installs the folder as the program's built-in settings.
#include "AmplonFactorySettings.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList const arguments = application.arguments();
    if (arguments.size() != 2)
    {
        std::fprintf(stderr, "usage: make_amplon_settings <folder>\n");
        return 2;
    }
    QString error;
    if (!amplon::AmplonFactorySettings::write(arguments.at(1), &error))
    {
        std::fprintf(stderr, "make_amplon_settings: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
