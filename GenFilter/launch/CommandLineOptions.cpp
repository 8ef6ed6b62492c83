/*
 * Reads the argument list in a single pass from left to right and fills one options value.
 * serverMode and launchModeText follow the last argument that sets them, so the order on the line
 * can matter. A bad argument sets error and ends the pass at once, leaving the fields set so far
 * in place, so isValid has to be checked before the others are used. Parsing does not look at the
 * disk; openablePaths does that later for the collected names.
 */
#include "CommandLineOptions.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Replaces %20 and no other percent code: "a%20b%41" becomes "a b%41".
QString withSpaces(QString text)
{
    return text.replace(QStringLiteral("%20"), QStringLiteral(" "));
}

bool isSafeChannelName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(name).hasMatch();
}

// Qt's own options (QApplication takes them, with the value after the
// value-taking ones, out of the line before the program reads it). Qt reads
// each with one dash or two.
bool isQtOption(QString argument, bool* takesValue)
{
    static const QStringList withValue{QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"),
                                       QStringLiteral("-platformtheme"), QStringLiteral("-plugin"),
                                       QStringLiteral("-style"), QStringLiteral("-stylesheet"),
                                       QStringLiteral("-session"), QStringLiteral("-qwindowgeometry"),
                                       QStringLiteral("-qwindowtitle"), QStringLiteral("-qwindowicon"),
                                       QStringLiteral("-display"), QStringLiteral("-geometry"),
                                       QStringLiteral("-title"), QStringLiteral("-icon"),
                                       QStringLiteral("-name"), QStringLiteral("-visual")};
    static const QStringList flags{QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                   QStringLiteral("-nograb"), QStringLiteral("-dograb"), QStringLiteral("-sync"),
                                   QStringLiteral("-testability")};
    // One dash is dropped, so "--style" is looked up as "-style" and the lists need the one-dash
    // spelling only.
    if (argument.startsWith(QLatin1String("--")))
        argument.remove(0, 1);
    *takesValue = withValue.contains(argument);
    if (*takesValue || flags.contains(argument))
        return true;
    // These forms carry their value after the "=", so takesValue stays false and the next argument
    // is still read: "-style=x a.jpg" keeps a.jpg as a file, and "-style x a.jpg" skips just the
    // x.
    return argument.startsWith(QLatin1String("-style=")) || argument.startsWith(QLatin1String("-stylesheet="))
           || argument.startsWith(QLatin1String("-qmljsdebugger="));
}

} // namespace

CommandLineOptions CommandLineOptions::parse(const QStringList& arguments)
{
    CommandLineOptions o;
    // Cuts the prefix off by its length, so "-server:ab" gives "ab". The prefix passed must be the
    // one the branch has matched, or the cut falls in the wrong place.
    const auto rest = [](const QString& argument, const char* prefix) { return argument.mid(int(qstrlen(prefix))); };

    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(QLatin1String("-no-ui"))) {
            o.withUserInterface = false;
        } else if (a.startsWith(QLatin1String("-no-file-reconciler"))) {
            // The switches are or-ed together and may come in any order: this one with
            // -show-db-folders gives 1 | 4 = 5.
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
            // Text that is no number or does not fit an int leaves ok false, while "0" and "-5"
            // convert and are caught by the range test. The id is set back to 0 so that no
            // negative value stays in the result.
            if (!ok || o.clientProcessId <= 0) {
                o.clientProcessId = 0;
                o.error = QStringLiteral("-clientpid: '%1' is not a process id").arg(text);
                return o;
            }
            o.withUserInterface = false;
            // The two halves of the pair may come in either order, so whether both are there is
            // tested after the loop: "-server:a" alone compares false with true there and sets the
            // error.
            o.serverMode = true;
        } else if (a.startsWith(QLatin1String("-bulk="))) {
            // Kept whole, prefix included; nothing is split or checked here. A non-empty
            // bulkArgument is also what marks a batch run in opensStandaloneWindow.
            o.bulkArgument = a;
            o.withUserInterface = false;
            o.serverMode = false;
            o.launchModeText = QStringLiteral("external");
        } else if (a.startsWith(QLatin1String("-launchmode:"))) {
            o.launchModeText = rest(a, "-launchmode:");
            // Assigned, not or-ed: a later "-launchmode:external" clears the serverMode that
            // -server: had set, but the user interface stays off.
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
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            o.helpRequested = true;
        } else if (a == QLatin1String("--version")) {
            o.versionRequested = true;
        } else if (bool takesValue = false; isQtOption(a, &takesValue)) {
            // The value is skipped here, or it would be taken for a file to open. When the option
            // is the last argument, the index just passes the end and the loop stops.
            if (takesValue)
                ++i;
        } else if (a.startsWith(QLatin1String("file:"))) {
            // A desktop's launcher may hand over addresses (%U): a file of
            // this machine is taken as its path.
            const QUrl url(a);
            o.files.append(url.isLocalFile() ? url.toLocalFile() : a);
        } else if (a.startsWith(QLatin1Char('-'))) {
            // A mistyped option is never taken for a file, and a file name
            // such as "-rf.jpg" is never read as an option either.
            o.error = QStringLiteral("unknown option '%1' (a file whose name starts with '-' is named as ./%1)")
                          .arg(a);
            return o;
        } else {
            o.files.append(a);
        }
    }

    // "-launchmode:" with "plugin" alone makes a server launch that has no
    // channel; the start reports it. One half of the pair is a mistake.
    if (o.serverChannelName.isEmpty() != (o.clientProcessId <= 0))
        o.error = QStringLiteral("the plug-in server launch needs both -server: and -clientpid:");
    return o;
}

bool CommandLineOptions::opensStandaloneWindow() const
{
    // The folder options play no part here, so a start with --lensdir= alone still counts as a
    // window of its own. Neither do error and helpRequested, which the caller has to look at
    // separately.
    return withUserInterface && !serverMode && bulkArgument.isEmpty() && !cameraProfileImportMode &&
           !launchModeText.contains(QLatin1String("external"), Qt::CaseInsensitive) &&
           !launchModeText.contains(QLatin1String("plugin"), Qt::CaseInsensitive);
}

QStringList CommandLineOptions::openablePaths(const QStringList& files, QString* notFound)
{
    QStringList paths;
    // All or nothing: the first missing entry discards the paths gathered before it. An empty
    // input also gives an empty list but leaves *notFound untouched, which is how a caller can
    // tell the two apart.
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile() && !info.isDir()) {
            if (notFound)
                *notFound = file;
            return QStringList();
        }
        // Both forms are absolute, so the result no longer depends on the current folder. A link
        // to a file keeps the link's own name, and duplicates are kept in the order given.
        paths << (info.isDir() ? info.canonicalFilePath() : info.absoluteFilePath());
    }
    return paths;
}
