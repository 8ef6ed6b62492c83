/*
 * Keeps a media file's record in one shared data block behind a copy-on-write pointer. Getters are
 * const and read the shared block; setters go through the non-const pointer, which first gives
 * this handle a block of its own if others share it. Apart from the path helpers, the methods
 * store values as given and check nothing.
 */
#include "MediaFile.h"

#include <QSharedData>

// Detaching copies this struct member by member, so a new field needs only a default here to
// travel with copies. The defaults describe a file not yet examined: validity unchecked, size -1,
// and no sidecar, which counts as a valid sidecar state.
struct MediaFile::Data : public QSharedData
{
    FilePathString path;
    int validity = MediaFile::kValidityUnchecked;
    int sidecarValidity = MediaFile::kValid;
    QUuid hash;
    int fileType = 0;
    QDateTime lastModified;
    QDateTime sidecarLastModified;
    QString scannerVersion;
    qint64 fileSize = -1;
    int mediaKind = MediaFile::kStillImage;
    QUuid sidecarImageHash;
    int sidecarState = MediaFile::kNoSidecar;
    int sidecarKind = MediaFile::kSidecarNone;
};

MediaFile::MediaFile()
    : d(new Data)
{
}

MediaFile::MediaFile(const FilePathString& path)
    : d(new Data)
{
    d->path = path;
}

MediaFile::MediaFile(const MediaFile& other) = default;
MediaFile& MediaFile::operator=(const MediaFile& other) = default;
MediaFile::~MediaFile() = default;

// The reference points into the shared block; copy the path if it must outlast a change to this
// record.
const FilePathString& MediaFile::path() const
{
    return d->path;
}

void MediaFile::setPath(const FilePathString& path)
{
    d->path = path;
}

QString MediaFile::setFolder(const QString& folder)
{
    // Taken before the path is replaced, since the old folder is gone afterwards.
    const QString previous = d->path.folder();
    d->path = FilePathString(toFolderPath(folder), d->path.fileName());
    return previous;
}

int MediaFile::validity() const
{
    return d->validity;
}

int MediaFile::setValidity(int validity)
{
    const int previous = d->validity;
    d->validity = validity;
    return previous;
}

int MediaFile::sidecarValidity() const
{
    return d->sidecarValidity;
}

void MediaFile::setSidecarValidity(int validity)
{
    d->sidecarValidity = validity;
}

QUuid MediaFile::hash() const
{
    return d->hash;
}

void MediaFile::setHash(const QUuid& hash)
{
    d->hash = hash;
}

// These setters detach from a shared block even when the new value equals the old one.
int MediaFile::fileType() const { return d->fileType; }
void MediaFile::setFileType(int type) { d->fileType = type; }
QDateTime MediaFile::lastModified() const { return d->lastModified; }
void MediaFile::setLastModified(const QDateTime& time) { d->lastModified = time; }
QDateTime MediaFile::sidecarLastModified() const { return d->sidecarLastModified; }
void MediaFile::setSidecarLastModified(const QDateTime& time) { d->sidecarLastModified = time; }
QString MediaFile::scannerVersion() const { return d->scannerVersion; }
void MediaFile::setScannerVersion(const QString& version) { d->scannerVersion = version; }
qint64 MediaFile::fileSize() const { return d->fileSize; }
void MediaFile::setFileSize(qint64 size) { d->fileSize = size; }
int MediaFile::mediaKind() const { return d->mediaKind; }
void MediaFile::setMediaKind(int kind) { d->mediaKind = kind; }
QUuid MediaFile::sidecarImageHash() const { return d->sidecarImageHash; }
void MediaFile::setSidecarImageHash(const QUuid& hash) { d->sidecarImageHash = hash; }
int MediaFile::sidecarState() const { return d->sidecarState; }
void MediaFile::setSidecarState(int state) { d->sidecarState = state; }
int MediaFile::sidecarKind() const { return d->sidecarKind; }
void MediaFile::setSidecarKind(int kind) { d->sidecarKind = kind; }
