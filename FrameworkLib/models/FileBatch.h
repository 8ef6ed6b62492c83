#pragma once

#include "DestinationSettings.h"
#include "FileCopyEntry.h"
#include "FileNamingSettings.h"
#include "IngestFileRecord.h"
#include "IngestMetadata.h"
#include "MediaItem.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QHash>
#include <QStringList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>

class FileConflictDispositionCallback;
class ImageMediaItem;
class PrecopiedFiles;

// One batch of copies, moves or renames: the sources, how copies are named
// and where they go, what happens to the originals, and the bookkeeping of
// the ingest markers of the source folders. Filled on the main thread before
// a worker starts; shared with the workers through a shared pointer.
struct FileBatch
{
    explicit FileBatch(const QList<QFileInfo>& sources = QList<QFileInfo>());

    // A rename of catalog items: naming and destination from the settings;
    // a rename is a move.
    static FileBatch* createRenameBatch(const QList<MediaItemPtr>& items);
    void loadNamingAndDestination();
    void saveNamingAndDestination() const;

    QFileInfo destinationFolder() const;
    // The user's pictures folder when it exists, else "".
    static QString picturesFolder();
    // An empty template names copies "Photo_0001" and so on.
    static void applyDefaultNaming(FileNamingSettings& naming);
    void setMarkersEnabled(bool enabled) { markersEnabled = enabled; }
    void setIncremental(bool value) { incremental = value; }
    bool hasMediaItems() const { return !mediaItems.isEmpty(); }
    QList<QFileInfo> collectSources() const { return sources; }
    // The supported files directly inside every source folder.
    QList<QFileInfo> allSourceFiles() const;
    // The files that deleting the originals after the copy may remove: the
    // file sources and the supported files of the folder sources.
    QList<QFileInfo> deletionCandidates() const;
    // Where those files lie: the source folders the user chose, else the
    // folders of the sources.
    QStringList deletionFolders() const;

    // The copies this batch makes, in order, with their names and conflicts
    // with existing files resolved (through the callback, or by the naming
    // settings). Without a callback nothing is asked (existing targets are
    // kept beside), no metadata is read and sequence numbers are given back.
    // Empty when the callback answered stop.
    FileCopyList buildCopyList(FileConflictDispositionCallback* callback);
    // Plans one file; true means stop the build.
    bool addCopyEntry(FileCopyList& entries, const QFileInfo& source, const ImageMediaItem& item,
                      FileConflictDispositionCallback* callback);
    QString targetFileName(const QFileInfo& source, const ImageMediaItem& item, const QFileInfo& targetFolder,
                           QSet<QString>& takenPaths, const QHash<QString, QString>& companionBases);
    // " copy", " copy 2" ... names free in the source's folder, not taken
    // in this batch and not reserved by a duplicate still being written.
    static QString duplicateName(const QFileInfo& source, const QSet<QString>& takenPaths,
                                 const QSet<QString>& reservedPaths);

    // Ingest markers, one per source folder (keys: absolute folder paths).
    void loadMarker(const QDir& folder);
    bool alreadyCopied(const QFileInfo& file);
    void recordCopied(const QFileInfo& source);
    // Appends this batch's records to each source folder's marker; the
    // refusals (a link or another user's file where a marker goes), a line each.
    QStringList writeMarkers();
    void removeMarker(const QDir& folder);

    bool deleteOriginals = false;
    bool ejectDevice = false;
    QStringList devicePaths;
    // With deleteOriginals: 1 every supported file of the source folders,
    // 2 only those the ingest records show as copied.
    int deleteOption = 2;
    bool shouldRename = false;
    bool duplicateNaming = false;
    bool useNamingSettings = false;
    FileNamingSettings fileNamingSettings;
    DestinationSettings destinationSettings;
    QList<QFileInfo> sources;
    QList<MediaItemPtr> mediaItems;
    QMap<QString, QList<IngestFileRecord>> ingestHistory;
    QMap<QString, QList<IngestFileRecord>> newRecords;
    QMap<QString, QFileInfo> markerFiles;
    qint64 totalBytes = 0;
    qint64 copyCount = 0;
    qint64 consideredCount = 0;
    bool markersEnabled = false;
    bool incremental = true;
    bool stripVirtualCopies = false;
    // Copies made ahead of a card copy, adopted instead of a second read of
    // the card; not owned, outlives the copy. Null: every file is copied.
    PrecopiedFiles* precopied = nullptr;
    // What a card copy writes into its copies' sidecars; never null.
    std::shared_ptr<IngestMetadata> ingestMetadata = std::make_shared<IngestMetadata>();

    // The duplicate names this batch has taken; given back when the last
    // holder of the batch (its worker) goes, after its files are written.
    struct ReservedNames;
    std::shared_ptr<ReservedNames> reservedNames;
};
