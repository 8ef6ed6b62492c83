#include "CommandLineOptions.h"

#include <QRegularExpression>

namespace {

QString withSpaces(QString text)
{
    return text.replace(QStringLiteral("%20"), QStringLiteral(" "));
}

bool isSafeChannelName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(name).hasMatch();
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments)
{
    CommandLineOptions o;
    const auto rest = [](const QString& argument, const char* prefix) { return argument.mid(int(qstrlen(prefix))); };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(QLatin1String("-no-ui"))) {
            o.withUserInterface = false;
        } else if (a.startsWith(QLatin1String("-no-file-reconciler"))) {
            o.launchOptions |= 1;
        } else if (a.startsWith(QLatin1String("-no-folder-scanner"))) {
            o.launchOptions |= 2;
        } else if (a.startsWith(QLatin1String("-show-db-folders"))) {
            o.launchOptions |= 4;
        } else if (a.startsWith(QLatin1String("-server:"))) {
            o.serverChannelName = rest(a, "-server:");
            if (o.serverChannelName.isEmpty()) {
                o.error = QStringLiteral("-server: needs a channel name");
                return o;
            }
            if (!isSafeChannelName(o.serverChannelName)) {
                o.error = QStringLiteral("-server: channel name '%1' may hold only letters, digits and '_'")
                              .arg(o.serverChannelName);
                return o;
            }
            o.withUserInterface = false;
            o.serverMode = true;
        } else if (a.startsWith(QLatin1String("-clientpid:"))) {
            bool ok = false;
            const QString text = rest(a, "-clientpid:");
            o.clientProcessId = text.toInt(&ok, 10);
            if (!ok || o.clientProcessId <= 0) {
                o.clientProcessId = 0;
                o.error = QStringLiteral("-clientpid: '%1' is not a process id").arg(text);
                return o;
            }
            o.withUserInterface = false;
            o.serverMode = true;
        } else if (a.startsWith(QLatin1String("-bulk="))) {
            o.bulkArgument = a;
            o.withUserInterface = false;
            o.serverMode = false;
            o.launchModeText = QStringLiteral("external");
        } else if (a.startsWith(QLatin1String("-launchmode:"))) {
            o.launchModeText = rest(a, "-launchmode:");
            o.serverMode = o.launchModeText.contains(QLatin1String("plugin"), Qt::CaseInsensitive);
        } else if (a.startsWith(QLatin1String("--importCameraProfiles="))) {
            o.cameraProfileImportMode = true;
            o.importCameraProfilesPath = withSpaces(rest(a, "--importCameraProfiles="));
        } else if (a.startsWith(QLatin1String("--dcpdir="))) {
            o.dcpFolder = withSpaces(rest(a, "--dcpdir="));
        } else if (a.startsWith(QLatin1String("--lensdir="))) {
            o.lensFolder = withSpaces(rest(a, "--lensdir="));
        } else if (a.startsWith(QLatin1String("--cameraProfileOutputDir="))) {
            o.cameraProfileOutputFolder = withSpaces(rest(a, "--cameraProfileOutputDir="));
        } else if (a.startsWith(QLatin1String("--init2Test="))) {
            o.startupTimingRecord = rest(a, "--init2Test=");
        } else if (a.startsWith(QLatin1String("-NSDocumentRevisionsDebugMode"))) {
            ++i; // its value goes with it
        } else if (a == QLatin1String("--restart")) {
            // main's hand-over has dealt with it
        } else {
            o.files.append(a);
        }
    }

    // A lens folder with an output folder is a lens-profile import.
    if (!o.lensFolder.isEmpty() && !o.cameraProfileOutputFolder.isEmpty())
        o.cameraProfileImportMode = true;
    if (o.serverMode && (o.serverChannelName.isEmpty() || o.clientProcessId <= 0))
        o.error = QStringLiteral("the plug-in server launch needs both -server: and -clientpid:");
    return o;
}
