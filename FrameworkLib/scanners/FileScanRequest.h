#pragma once

#include "BFXmpPathInfo.h"
#include "FileEntry.h"
#include "FolderString.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QStringList>
#include <QUuid>

// The listing of one folder as the file scanner made it: the folder's media
// files, the sidecars found for them by kind, and its sub-folders.
// Implicitly shared.
//
// `complete` is set only by a listing that read the whole folder. A listing
// that failed or was cut short (no permission, an I/O error, a volume that
// went away, a cancelled scan) leaves it false, and nothing may be concluded
// from the files and folders it does not hold.
class FileScanRequest
{
public:
    using SidecarEntries = QHash<int, QList<Util::FileEntry>>;

    // The null request.
    FileScanRequest();
    explicit FileScanRequest(const FolderString& folder, int priority = 50);
    FileScanRequest(const FileScanRequest& other);
    FileScanRequest& operator=(const FileScanRequest& other);
    ~FileScanRequest();

    bool isNull() const;
    int priority() const;
    const FolderStringList& folders() const;
    // The folder listed: the first of folders(); empty for the null request.
    FolderString folder() const;
    QUuid id() const;
    void setId(const QUuid& id);

    const QList<Util::FileEntry>& files() const;
    void setFiles(const QList<Util::FileEntry>& files);
    // Keyed by BFXmpPathInfo::BFXmpVersion.
    const SidecarEntries& sidecars() const;
    void setSidecars(const SidecarEntries& sidecars);
    const QStringList& subfolders() const;
    void setSubfolders(const QStringList& folders);
    bool complete() const;
    void setComplete(bool complete);

    // The order of a listing's entries: natural and case-blind, the exact
    // text deciding between names that differ by case alone. Negative when
    // a comes first.
    static int compareListed(const FilePathString& a, const FilePathString& b);
    // Sorts the entries in that order; a list already in it costs one
    // compare an entry.
    static void sortListed(QList<Util::FileEntry>& entries);

private:
    struct Data;
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(FileScanRequest)
