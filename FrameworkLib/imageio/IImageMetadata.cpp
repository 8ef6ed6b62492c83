#include "IImageMetadata.h"

#include "LogToConsole.h"

#include <exiv2/exiv2.hpp>

#include <QMutex>
#include <QMutexLocker>

namespace {

void logMissing(const char* what)
{
    LogToConsole(QStringLiteral("IImageMetadata: this program has no metadata library; %1")
                     .arg(QLatin1String(what)));
}

class NoImageMetadata : public IImageMetadata
{
public:
    bool readEmbeddedPreview(const QString&, BFImageBufferPtr&, const ReadImageOptions&) const override
    {
        logMissing("no embedded preview is read");
        return false;
    }
    ImagePtr openExiv(const QString&) const override
    {
        logMissing("no file metadata is read");
        return nullptr;
    }
    ImagePtr openExivFromMemory(const unsigned char*, long) const override
    {
        logMissing("no metadata is read from memory");
        return nullptr;
    }
    FilePathString sourceFileOfItem(const MediaItem&) const override
    {
        logMissing("an item's source file is not known");
        return FilePathString();
    }
    ImagePtr prepareOutputMetadataFromFile(const FilePathString&, const ImageSaveOptions&, int) const override
    {
        logMissing("the written file takes no metadata from its source");
        return nullptr;
    }
    ImagePtr prepareOutputMetadataForItem(const MediaItem&, const ImageSaveOptions&, int) const override
    {
        logMissing("the written file takes no metadata from its item");
        return nullptr;
    }
    void finishOutputMetadata(Exiv2::Image*, const ThumbnailDataList&, bool) const override
    {
        logMissing("no thumbnails are written into the metadata");
    }
};

struct Installed
{
    QMutex mutex;
    std::shared_ptr<const IImageMetadata> metadata;
};

// A function-local static: the install runs while static objects are made.
Installed& installedMetadata()
{
    static Installed installed;
    return installed;
}

}  // namespace

std::shared_ptr<const IImageMetadata> IImageMetadata::installed()
{
    Installed& slot = installedMetadata();
    QMutexLocker lock(&slot.mutex);
    if (!slot.metadata)
        return std::make_shared<NoImageMetadata>();
    return slot.metadata;
}

void IImageMetadata::install(std::shared_ptr<const IImageMetadata> metadata)
{
    Installed& slot = installedMetadata();
    QMutexLocker lock(&slot.mutex);
    slot.metadata = std::move(metadata);
}
