// Writes the factory presets into the folder given: run by the build, which
// installs the folder as the program's factory settings folder.
#include "FactoryPresetSet.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_factory_presets <folder>\n");
        return 2;
    }
    QString error;
    if (!FactoryPresetSet::write(arguments.at(1), &error)) {
        std::fprintf(stderr, "make_factory_presets: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
