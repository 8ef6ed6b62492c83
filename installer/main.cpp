#include "InstallFilesController.h"
#include "QuietInstall.h"
#include "SetupWizard.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // Quiet mode needs no display.
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
        quiet = quiet || std::strcmp(argv[i], "--quiet") == 0 || (i == 1 && std::strcmp(argv[i], "-quiet") == 0);
    std::unique_ptr<QCoreApplication> application(quiet ? new QCoreApplication(argc, argv)
                                                        : new QApplication(argc, argv));
    const QuietInstall install = QuietInstall::parse(QCoreApplication::arguments().mid(1), QDir::homePath(),
                                                     QCoreApplication::applicationDirPath());
    if (!install.error.isEmpty()) {
        std::fprintf(stderr,
                     "lumivane-installer: %s (usage: lumivane-installer [--quiet] [--prefix=DIR] [--payload=DIR])\n",
                     install.error.toLocal8Bit().constData());
        return InstallFilesController::BadCommandLine;
    }
    if (install.quiet)
        return install.run();
    SetupWizard wizard(install.prefix, install.payload);
    wizard.show();
    return application->exec();
}
