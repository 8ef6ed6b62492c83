#pragma once

#include "HashArrivals.h"
#include "MediaFile.h"

#include <QHash>
#include <QList>
#include <QReadWriteLock>
#include <QUuid>

using MediaFileList = QList<MediaFile>;
using MediaFilesByPath = QHash<FilePathString, MediaFile>;

// The pool's index of media files by content hash: how many files the
// catalog holds with each hash and which of them the pool holds in memory,
// one record per path (paths compare as the file system names them). It
// does nothing until the catalog's counts were set. Counts never fall below
// zero, and a hash whose count reaches zero with nothing held is forgotten.
// Thread-safe.
class MediaFilesPoolPrivate
{
public:
    void setHashes(const QHash<QUuid, int>& counts);
    bool hashesLoaded() const;

    // Records of loaded master items (virtual copies share their master's).
    void load(const MediaFileList& files);
    // A new file in the catalog.
    void add(const MediaFile& file);
    // Files that left the catalog.
    void remove(const MediaFile& file);
    // One catalog row of the file's hash and path left the catalog (a
    // deleted row beside the live one of a restored file): the count drops
    // by one, never below the records held, which stay.
    void removeOne(const MediaFile& file);
    // The record at from now is to; nothing is added when from was not held,
    // which would count a file the catalog does not have twice.
    void move(const FilePathString& from, const MediaFile& to);
    void replace(const MediaFile& from, const MediaFile& to);

    // The files of a hash held in memory; incomplete tells whether the
    // catalog counts more of them than are held.
    MediaFileList mediaFiles(const QUuid& hash, bool* incomplete = nullptr) const;
    // The same, shared rather than copied: the answer costs the same however
    // many files have the hash.
    MediaFilesByPath mediaFilesByPath(const QUuid& hash, bool* incomplete = nullptr) const;
    bool contains(const QUuid& hash) const;
    int count(const QUuid& hash) const;
    // The paths held under the hash that came at or after position `from`
    // of the journal of that epoch; with another epoch, all the journal
    // holds. The journal is kept from the first question on, for as long as
    // files of the hash are held.
    HashArrivals arrivals(const QUuid& hash, quint64 epoch, int from);

private:
    struct Journal
    {
        quint64 epoch = 0;
        QVector<FilePathString> paths;
    };

    void insertLocked(const MediaFile& file, bool counted);
    void noteArrivalLocked(const MediaFile& file);
    bool takeLocked(const QUuid& hash, const FilePathString& path);
    void forgetIfEmptyLocked(const QUuid& hash);

    mutable QReadWriteLock m_lock;
    bool m_loaded = false;
    // By the full content hash, not a short hash of it: two files of other
    // content must never share a count.
    QHash<QUuid, int> m_counts;
    // One record per path, not a list: the folder pool and the catalog hold
    // one record per file, so a second record of a path could only be a
    // repeated load, which would be counted and reported twice.
    QHash<QUuid, QHash<FilePathString, MediaFile>> m_files;
    // Only for the hashes a reader asked about.
    QHash<QUuid, Journal> m_journals;
    quint64 m_epochs = 0;
};
