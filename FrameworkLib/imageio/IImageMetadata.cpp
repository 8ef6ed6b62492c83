#include "IImageMetadata.h"

#include "InstalledAccessor.h"
#include "LogToConsole.h"

#include <exiv2/exiv2.hpp>

namespace {

void logMissing(const char* what)
{
    LogToConsole(QStringLiteral("IImageMetadata: this program has no metadata library; %1")
                     .arg(QLatin1String(what)));
}

// Holds no state and leaves every output argument as the caller passed it, image buffers and
// failure texts included.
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
    // Null with failure untouched means there is no metadata to take, which differs from a source
    // that cannot be read, where failure is set.
    ImagePtr prepareOutputMetadataFromFile(const FilePathString&, const ImageSaveOptions&, int, QString*) const override
    {
        logMissing("the written file takes no metadata from its source");
        return nullptr;
    }
    ImagePtr prepareOutputMetadataForItem(const MediaItem&, const ImageSaveOptions&, int, QString*) const override
    {
        logMissing("the written file takes no metadata from its item");
        return nullptr;
    }
    void finishOutputMetadata(Exiv2::Image*, const ThumbnailDataList&, bool) const override
    {
        logMissing("no thumbnails are written into the metadata");
    }
};

// A function-local static: the install runs while static objects are made.
InstalledAccessor<std::shared_ptr<const IImageMetadata>>& installedMetadata()
{
    static InstalledAccessor<std::shared_ptr<const IImageMetadata>> accessor;
    return accessor;
}

}  // namespace

std::shared_ptr<const IImageMetadata> IImageMetadata::installed()
{
    if (std::shared_ptr<const IImageMetadata> metadata = installedMetadata().get())
        return metadata;
    return std::make_shared<NoImageMetadata>();
}

void IImageMetadata::install(std::shared_ptr<const IImageMetadata> metadata)
{
    // The lambda holds its own reference, so the implementation lives at least as long as the
    // lambda does.
    installedMetadata().install([metadata] { return metadata; });
}
