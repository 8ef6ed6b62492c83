/*
 * Turns the installer's command line into settings and runs the windowless install from them.
 * parse() collects the switches, fills in the default prefix and leaves at most one complaint in
 * error; run() tests neither error nor help, so a caller has to look at both first. run() then
 * looks for hosts from home, hands the payload, the prefix and the hosts' plug-in folders to the
 * controller, and returns its outcome as the exit code.
 */
#include "QuietInstall.h"

#include "HelperCaller.h"
#include "HostPayload.h"
#include "HostsModel.h"
#include "InstallFilesController.h"
#include "WholeLocalPath.h"

#include <QDir>

#include <cstdio>

QuietInstall QuietInstall::parse(const QStringList& arguments, const QString& home, const QString& installerFolder)
{
    QuietInstall install;
    install.home = home;
    install.payload = installerFolder + QStringLiteral("/files/HD");
    bool prefixGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            install.help = true;
        } else if (argument == QLatin1String("--quiet") || (i == 0 && argument == QLatin1String("-quiet"))) {
            install.quiet = true;
        } else if (argument == QLatin1String("--system")) {
            install.system = true;
        } else if (argument.startsWith(QLatin1String("--prefix="))) {
            // The switch itself is 9 characters long: --prefix=/opt/x/ gives /opt/x. A bare
            // --prefix= still counts as given, so the default does not step in and the path check
            // below gets an empty prefix.
            install.prefix = argument.size() > 9 ? QDir::cleanPath(argument.mid(9)) : QString();
            prefixGiven = true;
        } else if (argument.startsWith(QLatin1String("--payload=")) && argument.size() > 10) {
            // A bare --payload= fails the size test, lands in ignored and leaves the default
            // payload.
            install.payload = QDir::cleanPath(argument.mid(10));
        } else {
            // Whatever else the desktop or the user passes ("-quiet" after
            // the first place among it) leaves the start as it is.
            install.ignored.append(argument);
        }
    }
    // Decided after the loop, so --system may stand before or after the other arguments.
    if (!prefixGiven)
        install.prefix = install.system ? QStringLiteral("/opt/lumivane") : home + QStringLiteral("/.local");
    // The first check that fails names the error; the all-users test runs only on a prefix that
    // passed the path check.
    if (install.system && !install.quiet && !install.help)
        install.error = QStringLiteral("--system installs with --quiet only");
    else if (!isWholeLocalPath(install.prefix.toUtf8().toStdString()))
        install.error = QStringLiteral("the prefix '%1' is not an absolute path").arg(install.prefix);
    else if (install.system && !HelperCaller::fromEnvironment().isAllUsersPrefix(install.prefix))
        // The helper would refuse it after the password; say so before.
        install.error = QStringLiteral("--system installs into /opt/lumivane or /usr/local only");
    return install;
}

const char* QuietInstall::usage()
{
    return "usage: lumivane-installer [--quiet] [--system] [--prefix=DIR] [--payload=DIR]";
}

int QuietInstall::run() const
{
    const auto say = [](const QString& text) {
        std::printf("lumivane-installer: %s\n", text.toLocal8Bit().constData());
        // Output to a pipe is buffered in blocks; the flush shows each line while the install
        // still runs.
        std::fflush(stdout);
    };
    HostFolders folders = HostFolders::forUser(home);
    // Has to be set before the model is built from folders.
    folders.lightRoomItems = HostPayload(payload).hasLightRoomItems();
    const HostsModel hosts(folders);
    for (const QString& message : hosts.messages())
        say(message);
    for (const InstallerHostModel* host : hosts.foundHosts())
        say(HostsModel::installNote(*host));
    InstallFilesController controller(payload, prefix);
    if (system)
        controller.setSystemWide(payload + QStringLiteral("/lib/lumivane/InstallerHelper"));
    QList<InstallFilesController::PlugInFolder> plugIns;
    for (const InstallerHostModel* host : hosts.foundHosts())
        plugIns.append(InstallFilesController::foldersOf(*host));
    controller.setPlugInFolders(plugIns);
    if (const InstallerHostModel* newest = hosts.newestVudivoder())
        controller.setHostEditor(newest->appPath(), newest->hostName());
    controller.setReporter(say);
    const InstallFilesController::Outcome outcome = controller.install();
    if (outcome != InstallFilesController::Installed)
        std::fprintf(stderr, "lumivane-installer: failed at step %s\n", controller.failure().toLocal8Bit().constData());
    return outcome;
}
