#include "MediaFile.h"

#include <QSharedData>

struct MediaFile::Data : public QSharedData
{
    FilePathString path;
    int validity = MediaFile::kValidityUnchecked;
    int sidecarValidity = MediaFile::kValid;
    QUuid hash;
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

const FilePathString& MediaFile::path() const
{
    return d->path;
}

void MediaFile::setPath(const FilePathString& path)
{
    d->path = path;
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
