// Migrate command files: any object gives bounded lists, folders that exist
// (never "/"), collections under valid paths, and a keyword list only
// beside the command file.
#include "CommandFile.h"
#include "FuzzSupport.h"
#include "MigrationCommand.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

// Parses the bytes as a command file, builds a migration command from its object and aborts when a
// list, folder, collection or keyword path breaks its limits. Input that yields empty lists and no
// keyword file passes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CommandFile file = CommandFile::parse(FuzzSupport::bytesOf(data, size));
    // Only a path to resolve against; nothing is written there here.
    const QString commandFile = QDir::temp().filePath(QStringLiteral("fuzz.lumivaneCommand"));
    const MigrationCommand command = MigrationCommand::fromObject(file.object(), commandFile);
    if (command.folders.size() > MigrationCommand::MostFolders
        || command.collections.size() > MigrationCommand::MostCollections)
        std::abort();
    for (const QString& folder : command.folders)
        if (folder == QLatin1String("/") || !QFileInfo(folder).isDir())
            std::abort();
    for (const VirtualPath& collection : command.collections)
        if (!collection.isValid() || collection.fragments().size() > MigrationCommand::MostDepth)
            std::abort();
    // absolutePath() drops the file name, so two folders are compared: with the command in /tmp,
    // /tmp/k.txt passes and /tmp/a/k.txt aborts.
    if (!command.keywordFile.isEmpty()
        && QFileInfo(command.keywordFile).absolutePath() != QFileInfo(commandFile).absolutePath())
        std::abort();
    return 0;
}
