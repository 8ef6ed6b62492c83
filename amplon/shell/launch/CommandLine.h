#pragma once

#include <QString>
#include <QStringList>

namespace amplon {

// Amplon 3's command line: "-f:" image paths (taken untested), "-s:"
// settings files, "-no-ui", "-server:" channel with its "-clientpid:" peer
// process, "--help" (or "-h"), and plain paths of JPEG and TIFF files or of
// folders (their JPEG files, sub-folders included), which must exist. Any
// other argument, also one that starts with "-", is such a path. Qt's own
// options are gone from the list before it is parsed.
class CommandLine
{
public:
    // arguments without the program path.
    static CommandLine Parse(QStringList const& arguments);
    // A folder's JPEG files, then those of its sub-folders.
    static void CollectImagesInFolder(QStringList& list, QString const& folder);
    // The images that paths opened later stand for (a file-open event, the
    // window's Open... or a drop): JPEG and TIFF files, folders' JPEG
    // files; the names of other files go to wrongFormat, one a line.
    static QStringList ImagesIn(QStringList const& paths, QString& wrongFormat);
    static QStringList supportedExtensions();
    static QString usage();

    bool accepted = true;
    // "--help": the forms go to standard output and nothing else is done.
    bool helpRequested = false;
    // Why the line was refused, for the usage message.
    QString rejection;
    QStringList files;
    QStringList settingsFiles;
    bool uiEnabled = true;
    // A window is shown (standalone with the dialog) or may be asked for
    // (the plug-in's server): such a run needs a display.
    bool needsWindow() const { return accepted && !helpRequested && (serverMode || uiEnabled); }
    bool serverMode = false;
    QString channelName;
    int clientPid = 0;
    // One file name a line: existing files of another format.
    QString wrongFormat;

private:
    // A named image or folder taken in; why not when it does not exist.
    QString addPath(QString const& path);
};

} // namespace amplon
