/*
 * Sets up a batch, loads and saves its naming and destination, lists its source files and keeps
 * the records of what was copied from each folder. The records live in three maps that share one
 * key, the absolute folder path. loadMarker() fills them on first use of a folder, alreadyCopied()
 * and recordCopied() go through it, and writeMarkers() appends the new records to the marker files
 * at the end. Nothing reaches a marker file before that call.
 */
#include "FileBatch.h"

#include "FileTypes.h"
#include "OwnFile.h"
#include "SharedFolderLinks.h"
#include "SharedSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>

namespace {

const QString kIngestGroup = QStringLiteral("Ingest");
const QString kNamingKey = QStringLiteral("FileNamingSettings");
const QString kDestinationKey = QStringLiteral("DestinationSettings");

// The one spelling of a folder used as key in all three marker maps. Links are not resolved, so a
// folder reached through a link gets an entry of its own.
QString folderKey(const QDir& folder)
{
    return folder.absolutePath();
}

// Leaves the object untouched and returns false for a missing setting (empty bytes), for malformed
// JSON and for JSON whose top level is not an object.
bool parseObject(const QByteArray& bytes, QJsonObject& object)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

} // namespace

QString FileBatch::picturesFolder()
{
    const QStringList paths = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return !paths.isEmpty() && QFile::exists(paths.first()) ? paths.first() : QString();
}

// A template with at least one component is left as it is.
void FileBatch::applyDefaultNaming(FileNamingSettings& naming)
{
    if (naming.numComponents() != 0)
        return;
    naming.appendComponent(
        FileNamingSettings::customTextComponent(QCoreApplication::translate("QObject", "Photo_"), false, QString()));
    naming.appendComponent(FileNamingSettings::sequenceComponent(4, QString()));
}

FileBatch::FileBatch(const QList<QFileInfo>& sourceList)
    : sources(sourceList)
{
    // Stays in force for a batch that never calls loadNamingAndDestination().
    destinationSettings.setBaseLocation(DestinationSettings::DestinationOriginalLocation);
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    stripVirtualCopies = settings.value(QStringLiteral("StripVirtualCopiesEnabled"), false).toBool();
}

FileBatch* FileBatch::createRenameBatch(const QList<MediaItemPtr>& items)
{
    // The caller takes ownership of the returned batch.
    auto* batch = new FileBatch;
    batch->mediaItems = items;
    batch->loadNamingAndDestination();
    batch->shouldRename = true;
    batch->deleteOriginals = true;
    return batch;
}

// Naming comes from SharedSettings and the destination from QSettings, under the same group name;
// saveNamingAndDestination() has to write to the same two places.
void FileBatch::loadNamingAndDestination()
{
    {
        SharedSettings shared;
        shared.beginGroup(kIngestGroup);
        QJsonObject object;
        if (parseObject(shared.value(kNamingKey).toByteArray(), object))
            fileNamingSettings.setJson(object);
        // Runs after the parse whatever its outcome, so it covers both an unreadable setting and a
        // saved template without components.
        applyDefaultNaming(fileNamingSettings);
    }
    QSettings settings;
    settings.beginGroup(kIngestGroup);
    QJsonObject object;
    const QString pictures = picturesFolder();
    if (parseObject(settings.value(kDestinationKey).toByteArray(), object)) {
        destinationSettings.setJson(object);
        // A saved folder can be gone, for example on a drive that is not mounted. The pictures
        // folder then takes its place; if that is missing too, the saved path stays.
        if (!QFile::exists(destinationSettings.destinationPath()) && !pictures.isEmpty())
            destinationSettings.setDestinationPath(pictures);
    } else {
        // Nothing usable was saved: start with a freely chosen folder, preset to the pictures
        // folder if there is one.
        destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        if (!pictures.isEmpty())
            destinationSettings.setDestinationPath(pictures);
    }
}

void FileBatch::saveNamingAndDestination() const
{
    {
        SharedSettings shared;
        shared.beginGroup(kIngestGroup);
        shared.setValue(kNamingKey, QJsonDocument(fileNamingSettings.toJson()).toJson(QJsonDocument::Compact));
    }
    QSettings settings;
    settings.beginGroup(kIngestGroup);
    QJsonObject json;
    destinationSettings.toJson(json);
    settings.setValue(kDestinationKey, QJsonDocument(json).toJson(QJsonDocument::Compact));
}

QFileInfo FileBatch::destinationFolder() const
{
    switch (destinationSettings.baseLocation()) {
    case DestinationSettings::DestinationOtherLocation:
        return QFileInfo(destinationSettings.destinationPath());
    case DestinationSettings::DestinationPromptedLocation:
        return QFileInfo(destinationSettings.promptedDestinationPath());
    default: {
        const QStringList paths = QStandardPaths::standardLocations(destinationSettings.standardLocation());
        // The platform may name no such location; the result is then a QFileInfo with an empty
        // path.
        return paths.isEmpty() ? QFileInfo() : QFileInfo(paths.first());
    }
    }
}

QList<QFileInfo> FileBatch::allSourceFiles() const
{
    QList<QFileInfo> files;
    for (const QFileInfo& entry : collectSources()) {
        if (!entry.isDir())
            continue;
        // Not recursive and not sorted: subfolders are left out, and the order is the one the file
        // system gives.
        files.append(QDir(entry.absoluteFilePath()).entryInfoList(supportedFileNameFilters(), QDir::Files,
                                                                   QDir::NoSort));
    }
    return files;
}

QList<QFileInfo> FileBatch::deletionCandidates() const
{
    QList<QFileInfo> files;
    for (const QFileInfo& entry : collectSources()) {
        // Files chosen one by one are taken whatever their type; the filter for supported names
        // applies to the content of folders only.
        if (!entry.isDir())
            files.append(entry);
    }
    return files + allSourceFiles();
}

QStringList FileBatch::deletionFolders() const
{
    if (!devicePaths.isEmpty())
        return devicePaths;
    QStringList folders;
    for (const QFileInfo& entry : collectSources()) {
        const QString folder = entry.isDir() ? entry.absoluteFilePath() : entry.absolutePath();
        // Names each folder once, in order of first appearance: the sources /card/A and
        // /card/A/x.jpg give just /card/A.
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void FileBatch::loadMarker(const QDir& folder)
{
    const QString key = folderKey(folder);
    // The marker is read once per folder and batch; later calls answer from memory. History and
    // marker path are inserted together, so a folder with a history has its path as well.
    if (!ingestHistory.contains(key)) {
        const QFileInfo marker(QDir(folder.absolutePath()), ingestMarkerFileName());
        ingestHistory.insert(key, readIngestRecords(marker.absoluteFilePath()));
        markerFiles.insert(key, marker);
    }
    // Kept apart from the history so that writeMarkers() can append just what this batch added.
    // The empty list also marks a folder where nothing was copied yet.
    if (!newRecords.contains(key))
        newRecords.insert(key, {});
}

bool FileBatch::alreadyCopied(const QFileInfo& file)
{
    const QDir folder = file.absoluteDir();
    loadMarker(folder);
    const QString key = folderKey(folder);
    // Looks at the earlier runs first and then at this batch, so a file recorded a moment ago
    // counts as copied too. loadMarker() above has made sure that both entries exist.
    for (const QList<IngestFileRecord>* list : {&ingestHistory[key], &newRecords[key]}) {
        for (const IngestFileRecord& record : *list) {
            if (record.matches(file))
                return true;
        }
    }
    return false;
}

void FileBatch::recordCopied(const QFileInfo& source)
{
    const QDir folder = source.absoluteDir();
    loadMarker(folder);
    QList<IngestFileRecord>& records = newRecords[folderKey(folder)];
    const IngestFileRecord record(source);
    // A source recorded twice still gives one line.
    if (!records.contains(record))
        records.append(record);
}

QStringList FileBatch::writeMarkers()
{
    QStringList refusals;
    if (!markersEnabled)
        return refusals;
    for (auto it = newRecords.cbegin(); it != newRecords.cend(); ++it) {
        // A folder that was only checked, with nothing copied from it, gets no marker file.
        if (it.value().isEmpty())
            continue;
        const QFileInfo marker = markerFiles.value(it.key());
        if (marker.filePath().isEmpty())
            continue;
        // The marker is the user's own file in the source folder: never
        // written through a link on the way or at its name, nor into
        // another user's file there.
        const QString link = SharedFolderLinks::refusedLinkOn(marker.absolutePath());
        if (!link.isEmpty()) {
            refusals << SharedFolderLinks::refusal(link);
            continue;
        }
        // Read again: another run may have added lines meanwhile.
        const QList<IngestFileRecord> present = readIngestRecords(marker.absoluteFilePath());
        QFile file(marker.absoluteFilePath());
        QString why;
        if (!OwnFile::open(file, QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text, &why)) {
            // errno has to be read straight after the failed open, before another call changes it.
            // Only these three codes add a line to the result; with others, such as a read-only
            // card, the folder is passed over without one.
            if (errno == ELOOP || errno == EPERM || errno == EINVAL)
                refusals << OwnFile::refusal(marker.absoluteFilePath(), why);
            continue;
        }
        // Declared after the file and so destroyed before it: the stream writes out its buffer
        // while the file is still open.
        QTextStream stream(&file);
        // Without this, Qt 5 would encode file names in the locale's codec.
        stream.setCodec("UTF-8");
        for (const IngestFileRecord& record : it.value()) {
            if (!present.contains(record))
                stream << record.toLine() << '\n';
        }
    }
    return refusals;
}

// Deletes the file only. The records already in memory stay, so alreadyCopied() gives the same
// answers for this batch as before.
void FileBatch::removeMarker(const QDir& folder)
{
    const QFileInfo marker(QDir(folder.absolutePath()), ingestMarkerFileName());
    if (marker.exists())
        QFile::remove(marker.absoluteFilePath());
}
