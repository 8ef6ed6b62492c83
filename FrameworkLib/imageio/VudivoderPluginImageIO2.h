#pragma once

#include <functional>

#include "ImageIO2.h"

class IHostImageSource;

// The image and mask handed over by the host plug-in, behind the two host
// pseudo-paths. Reads come from the application's host adapter, which caches
// the host pixels; writes send the finished image back to the host.
class VudivoderPluginImageIO2 : public ImageIO2
{
public:
    // How the plug-in server's host adapter is reached; the application
    // installs the accessor at start, and it gives none unless the program
    // runs as the plug-in's server. Without one every operation fails.
    using HostSourceAccessor = std::function<IHostImageSource*()>;
    static void setHostSourceAccessor(HostSourceAccessor accessor);
    // The installed host source, or null.
    static IHostImageSource* hostSource();

    explicit VudivoderPluginImageIO2(const QString& path);

    // The mask pseudo-path goes to readFullSizeMask.
    ReadImageResult read(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    // The mask at its own size, whatever size is requested.
    ReadImageResult readMask(BFImageBufferPtr& output, const ReadImageOptions& options) override;
    ReadImageResult readImageSize(QSize& size, bool applyOrientation) override;

    WriteImageResult writeImage(BFImageBufferPtr image,
                                const QString& destination,
                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImageWithItemMetadata(BFImageBufferPtr image,
                                                const MediaItem& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;
    WriteImageResult writeImageWithFileMetadata(BFImageBufferPtr image,
                                                const FilePathString& source,
                                                const ThumbnailDataList& thumbnails,
                                                const QString& destination,
                                                std::shared_ptr<ProgressAbortDelegate> progress) override;

    bool hasMask() override;
    // The host adapter tells whether the host sent a selection with the image.
    bool hasHostSelection() override;

private:
    bool isMaskPath() const;
};
