#pragma once

#include <QString>
#include <QStringList>

// What the main program's command line asks for. Arguments are matched by
// prefix, case-sensitively, and the first matching form decides. "-h" and
// "--help" ask for the forms (CommandLineUsage), "--version" for the
// product's version; Qt's own options are passed over (the application
// object takes them out of the line). Any other argument that starts with
// "-" makes the line refused; everything else is a file or folder to open,
// and a "file:" address is taken as the path it names.
struct CommandLineOptions
{
    bool withUserInterface = true;
    int launchOptions = 0; // bits: 1 no file reconciler, 2 no folder scanner, 4 show database folders
    QString serverChannelName;
    int clientProcessId = 0;
    bool serverMode = false;
    QString bulkArgument; // the whole "-bulk=" argument
    QString launchModeText;
    bool cameraProfileImportMode = false;
    QString importCameraProfilesPath;
    QString dcpFolder;
    QString lensFolder;
    QString cameraProfileOutputFolder;
    QString startupTimingRecord;
    QStringList files; // files and folders, as given
    bool helpRequested = false;
    bool versionRequested = false;

    // Empty when the command line is usable; otherwise why not.
    QString error;
    bool isValid() const { return error.isEmpty(); }

    // A window of the program's own (no batch, plug-in server, profile import
    // or external editor's run): what a second start hands to the running one.
    bool opensStandaloneWindow() const;

    // The files and folders to open as the window takes them: a folder by its
    // canonical path (a link to one names the folder), a file by its absolute
    // path. Empty, with the first that is neither in *notFound, when one is
    // missing.
    static QStringList openablePaths(const QStringList& files, QString* notFound);

    // Parses the arguments after the program path (the caller drops it). A
    // plug-in channel name must be letters, digits and "_" and the client
    // process id a positive decimal number, since both end up in file and
    // semaphore names and liveness checks; a server launch needs both.
    static CommandLineOptions parse(const QStringList& arguments);
};
