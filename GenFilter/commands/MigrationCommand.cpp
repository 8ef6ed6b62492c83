/*
 * Turns the JSON object of a migration command into existing folders, collection paths and the
 * lines of an optional keyword file. Folders come first: without one, collections and keywords are
 * not looked at. Collections are gathered by walking the nested sets, and the keyword file is read
 * only after its path was accepted. Values of the wrong JSON type read as empty and so count as
 * absent.
 */
#include "MigrationCommand.h"

#include "LogToConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

MigrationCommand MigrationCommand::fromObject(const QJsonObject& object, const QString& commandFile)
{
    MigrationCommand command;
    for (const QJsonValue& value : object.value(QStringLiteral("bookmarks")).toArray()) {
        // The bound counts accepted folders, not entries: empty, missing or repeated ones use up
        // no place.
        if (command.folders.size() >= MostFolders)
            break;
        const QString text = value.toString();
        if (text.isEmpty())
            continue;
        const QFileInfo folder(QDir::fromNativeSeparators(text));
        if (!folder.isDir())
            continue;
        // Cleaning comes before the duplicate check, so "/photos/" and "/photos/x/.." both become
        // "/photos" and are kept once.
        const QString path = QDir::cleanPath(folder.absoluteFilePath());
        // The whole file system is no bookmark.
        if (path == QLatin1String("/") || command.folders.contains(path))
            continue;
        command.folders.append(path);
    }
    // Nothing else is taken over when no folder is.
    if (command.folders.isEmpty())
        return command;

    const QJsonValue root = object.value(QStringLiteral("collectionRoot"));
    if (root.isObject())
        command.collect(root.toObject(), VirtualPath(VirtualPath::CollectionScheme, VirtualPath::Fragments()), 0);

    // Only a plain file that the migration left beside its command is read:
    // the path comes from outside.
    const QString keywords = object.value(QStringLiteral("keywordFilePath")).toString();
    if (!keywords.isEmpty()) {
        const QFileInfo list(QDir::fromNativeSeparators(keywords));
        const QFileInfo source(commandFile);
        // Canonical paths resolve links and "..", so two spellings of the same directory compare
        // equal; the last condition keeps the command file from being its own keyword list.
        if (list.isFile() && !list.isSymLink() && list.size() <= MostKeywordBytes
            && list.absoluteDir().canonicalPath() == source.absoluteDir().canonicalPath()
            && list.canonicalFilePath() != source.canonicalFilePath())
            command.keywordFile = list.absoluteFilePath();
    }
    return command;
}

MigrationCommand MigrationCommand::take(const QJsonObject& object, const QString& commandFile)
{
    MigrationCommand command = fromObject(object, commandFile);
    if (command.keywordFile.isEmpty())
        return command;
    QFile list(command.keywordFile);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Cleared so that a path left in keywordFile means its lines were read.
        command.keywordFile.clear();
        return command;
    }
    // The read is bounded again, as the file may have grown since its size was checked. Text
    // ending in a newline yields an empty last line.
    command.keywordLines = QString::fromUtf8(list.read(MostKeywordBytes)).split(QLatin1Char('\n'));
    return command;
}

// Only collections are recorded; a set merely adds its name to the paths below it, so an empty set
// leaves nothing behind.
void MigrationCommand::collect(const QJsonObject& tree, const VirtualPath& parent, int depth)
{
    for (const QJsonValue& value : tree.value(QStringLiteral("collections")).toArray()) {
        if (collections.size() >= MostCollections)
            return;
        const QString name = value.toString();
        if (name.isEmpty())
            continue;
        const VirtualPath collection = parent.child(name);
        if (collection.isValid())
            collections.insert(collection);
    }
    // The root is depth 0: a MostDepth of 3 would visit depths 0, 1 and 2. This also bounds the
    // recursion.
    if (depth + 1 >= MostDepth)
        return;
    for (const QJsonValue& value : tree.value(QStringLiteral("collectionSets")).toArray()) {
        const QJsonObject set = value.toObject();
        const QString name = set.value(QStringLiteral("name")).toString();
        // A set without a name is left out with everything under it.
        if (name.isEmpty())
            continue;
        collect(set, parent.child(name), depth + 1);
    }
}
