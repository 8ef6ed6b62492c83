/*
 * Starts the uninstaller with its window or, for --quiet, runs the helper itself and waits for it
 * on the console. The order of steps matters: help and the refusal of root come before any Qt
 * object, and the kind of application object is chosen before Qt can hand out the arguments. The
 * exit status is 0 for help or a successful quiet removal, 1 for a failed one, 2 for a bad
 * argument or a missing display, and 3 for root.
 */
#include "DisplayServer.h"
#include "HelperCommand.h"
#include "HelperResult.h"
#include "PlugInFilesModel.h"
#include "UninstallerWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

const char kUsage[] = "usage: lumivane-uninstaller [--quiet] [--prefix=DIR]";

} // namespace

// lumivane-uninstaller [--quiet] [--prefix=DIR]
// The prefix is the one the uninstaller was installed into (<prefix>/bin).
int main(int argc, char** argv)
{
    // The usage needs nothing: no display, nor a user's own identity.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s\n", kUsage);
            return 0;
        }
    }
    if (::geteuid() == 0) {
        std::fprintf(stderr, "lumivane-uninstaller: refuses to run as root; a package is removed with apt remove\n");
        return 3;
    }
    // Quiet mode needs no display; the window does, and says so when there
    // is none (Qt would abort without a word).
    bool quietStart = false;
    // Searched by hand, since QCoreApplication::arguments needs the application object whose type
    // this decides.
    for (int i = 1; i < argc; ++i)
        quietStart = quietStart || std::strcmp(argv[i], "--quiet") == 0;
    // Kept until the arguments are parsed, so an unknown argument is reported before a missing
    // display.
    const bool display = DisplayServer::isAvailable(argc, argv);
    if (!quietStart)
        DisplayServer::useOffscreenWhenNone(argc, argv);
    std::unique_ptr<QCoreApplication> application(quietStart ? new QCoreApplication(argc, argv)
                                                             : new QApplication(argc, argv));
    // A program in /opt/x/bin gives /opt/x/bin/.., which is cleaned to /opt/x.
    QString prefix = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    bool quiet = false;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (argument == QLatin1String("--quiet")) {
            quiet = true;
        } else if (argument.startsWith(QLatin1String("--prefix="))) {
            // Skips the nine characters of "--prefix="; when it is given twice, the last one
            // counts.
            prefix = argument.mid(9);
        } else {
            std::fprintf(stderr, "lumivane-uninstaller: unknown argument '%s' (%s)\n", argument.toLocal8Bit().constData(),
                         kUsage);
            return 2;
        }
    }
    // Resolves links and makes a relative prefix absolute, as RemovalGuard accepts only a
    // canonical one.
    prefix = QFileInfo(prefix).canonicalFilePath();
    const QString helper = prefix + QStringLiteral("/lib/lumivane/UninstallerHelper");
    if (quiet) {
        QProcess process;
        process.start(helper, HelperCommand::argumentsFor(prefix));
        // -1 waits without a limit; the default of 30 seconds could pass while a password is being
        // asked for.
        process.waitForFinished(-1);
        const QByteArray output = process.readAllStandardOutput();
        std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
        const HelperResult result = HelperResult::parse(output);
        if (result.succeeded())
            return 0;
        // The reason in words, not only the helper's code.
        const QString why = process.error() == QProcess::FailedToStart
                                ? QStringLiteral("its helper %1 could not be started: %2").arg(helper, process.errorString())
                                : result.notes.isEmpty() ? QStringLiteral("code %1").arg(result.code)
                                                         : result.notes.last();
        std::fprintf(stderr, "lumivane-uninstaller: the removal failed: %s\n", why.toLocal8Bit().constData());
        return 1;
    }
    if (!display) {
        std::fprintf(stderr, "lumivane-uninstaller: no display (DISPLAY and WAYLAND_DISPLAY are unset) for its "
                             "window; uninstall with --quiet, or start it under a virtual display (xvfb-run -a)\n");
        return 2;
    }
    UninstallerWindow window(prefix, helper);
    window.show();
    return application->exec();
}
