#pragma once

#include <QString>
#include <QStringList>

namespace amplon {

// Amplon 3's command line: "-f:" image paths, "-s:" settings files,
// "-no-ui", "-server:" channel and "-clientpid:" peer process, and plain
// paths of JPEG and TIFF files or of folders (their JPEG files, sub-folders
// included).
class CommandLine
{
public:
    // arguments without the program path.
    static CommandLine Parse(QStringList const& arguments);
    // A folder's JPEG files, then those of its sub-folders.
    static void CollectImagesInFolder(QStringList& list, QString const& folder);
    static QStringList supportedExtensions();
    static QString usage();

    bool accepted = true;
    // Why the line was refused, for the usage message.
    QString rejection;
    QStringList files;
    QStringList settingsFiles;
    bool uiEnabled = true;
    bool serverMode = false;
    QString channelName;
    int clientPid = 0;
    // One file name a line: existing files of another format.
    QString wrongFormat;
};

} // namespace amplon
