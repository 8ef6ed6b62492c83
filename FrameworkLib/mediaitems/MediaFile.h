#pragma once

#include "FilePathString.h"

#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QUuid>

// The file record of a media item: where the file is, whether it and its
// sidecar could be read, and the hash of its content. Implicitly shared:
// copies are cheap and every setter detaches first.
class MediaFile
{
public:
    // Not yet checked; counts as valid like 0.
    static constexpr int kValidityUnchecked = 8191;
    static constexpr int kValid = 0;
    // A sidecar that could not be read (empty, damaged, refused): the item
    // was read from its own file instead and stays usable.
    static constexpr int kSidecarRefused = 2;

    MediaFile();
    explicit MediaFile(const FilePathString& path);
    MediaFile(const MediaFile& other);
    MediaFile& operator=(const MediaFile& other);
    ~MediaFile();

    const FilePathString& path() const;
    void setPath(const FilePathString& path);
    // Replaces the folder (in the form of toFolderPath), keeping the file
    // name; returns the folder it replaces.
    QString setFolder(const QString& folder);

    int validity() const;
    // Stores the code and returns the one it replaces.
    int setValidity(int validity);

    int sidecarValidity() const;
    void setSidecarValidity(int validity);
    // True unless the sidecar's state keeps the item from being shown.
    static bool sidecarAllowsUse(int sidecarValidity)
    {
        return sidecarValidity == kValid || sidecarValidity == kSidecarRefused;
    }

    // A change of the hash means the pixels changed.
    QUuid hash() const;
    void setHash(const QUuid& hash);

    // What the catalog keeps of the file on disk: its type code, modification
    // times of the file and of its sidecar, the version of the scanner that
    // read it and its size in bytes (-1 until known).
    int fileType() const;
    void setFileType(int type);
    QDateTime lastModified() const;
    void setLastModified(const QDateTime& time);
    QDateTime sidecarLastModified() const;
    void setSidecarLastModified(const QDateTime& time);
    QString scannerVersion() const;
    void setScannerVersion(const QString& version);
    qint64 fileSize() const;
    void setFileSize(qint64 size);

    // What the file holds (the catalog's FileType column, a code set of its
    // own): a still image, a video or a Vudivoder document.
    enum MediaKind { kStillImage = 0, kVideo = 1, kVudivoderDocument = 2 };
    int mediaKind() const;
    void setMediaKind(int kind);
    // The sidecar as the last metadata read found it: the image hash it
    // records, its state and its kind.
    enum SidecarState { kSidecarRead = 0, kNoSidecar = 1, kSidecarOfOtherContent = 3 };
    enum SidecarKind { kSidecarNone = 0, kForeignSidecar = 1, kFullNameSidecar = 7, kOwnSidecar = 10 };
    QUuid sidecarImageHash() const;
    void setSidecarImageHash(const QUuid& hash);
    int sidecarState() const;
    void setSidecarState(int state);
    int sidecarKind() const;
    void setSidecarKind(int kind);

private:
    struct Data;
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(MediaFile)
