#include "DisplayServer.h"
#include "InstallFilesController.h"
#include "QuietInstall.h"
#include "SetupWizard.h"
#include "SystemLog.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // Quiet mode and the usage need no display; the wizard does, and says so
    // when there is none (Qt would abort without a word).
    bool windowless = false;
    for (int i = 1; i < argc; ++i)
        windowless = windowless || std::strcmp(argv[i], "--quiet") == 0 || std::strcmp(argv[i], "--help") == 0 ||
                     std::strcmp(argv[i], "-h") == 0 || (i == 1 && std::strcmp(argv[i], "-quiet") == 0);
    const bool display = DisplayServer::isAvailable(argc, argv);
    if (!windowless)
        DisplayServer::useOffscreenWhenNone(argc, argv);
    std::unique_ptr<QCoreApplication> application(windowless ? new QCoreApplication(argc, argv)
                                                              : new QApplication(argc, argv));
    const QuietInstall install = QuietInstall::parse(QCoreApplication::arguments().mid(1), QDir::homePath(),
                                                     QCoreApplication::applicationDirPath());
    for (const QString& argument : install.ignored) {
        const QString line = QStringLiteral("lumivane-installer: argument '%1' passed over").arg(argument);
        SystemLog::Write(line.toStdString());
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
    if (!install.error.isEmpty()) {
        std::fprintf(stderr, "lumivane-installer: %s (%s)\n", install.error.toLocal8Bit().constData(),
                     QuietInstall::usage());
        return InstallFilesController::BadCommandLine;
    }
    if (install.help) {
        std::printf("%s\n", QuietInstall::usage());
        return 0;
    }
    if (install.quiet)
        return install.run();
    if (!display) {
        std::fprintf(stderr, "lumivane-installer: no display (DISPLAY and WAYLAND_DISPLAY are unset) for the "
                             "wizard; install with --quiet, or start it under a virtual display (xvfb-run -a)\n");
        return InstallFilesController::BadCommandLine;
    }
    SetupWizard wizard(install.prefix, install.payload);
    wizard.show();
    return application->exec();
}
