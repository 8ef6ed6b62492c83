#include "VudivoderPluginImageIO2.h"

#include "IHostImageSource.h"
#include "InstalledAccessor.h"

#include <cstring>
#include <mutex>

namespace {

InstalledAccessor<IHostImageSource*>& installedAccessor()
{
    static InstalledAccessor<IHostImageSource*> accessor;
    return accessor;
}

IHostImageSource* currentAdapter()
{
    return installedAccessor().get();
}

// The host's pixels sit at the layer's place in its document; a read image
// starts at the origin, as every file's does. A second header on the same
// memory, so the host pixels are still read once.
BFImageBufferPtr atOrigin(const BFImageBufferPtr& image)
{
    if (!image || (image->area.left == 0 && image->area.top == 0))
        return image;
    auto moved = std::make_shared<BFImageBuffer>(*image);
    moved->area.Offset(Vector2<int>(-image->area.left, -image->area.top));
    return moved;
}

// The colours of the host's pixels without their transparency: a filter
// changes the layer's colours only. The host adapter's write-back takes the
// alpha from the host image it keeps, so the layer's transparency returns
// sample for sample; handed to the render, the alpha would go through its
// resampling and sharpening and come back altered. A packed copy, as the
// render takes no gaps between pixels; the image itself when it has no alpha.
BFImageBufferPtr coloursOnly(const BFImageBufferPtr& image)
{
    if (!image || !image->organization.hasAlpha || image->IsPlanar())
        return image;
    const PixelOrganization& from = image->organization;
    auto colours = std::make_shared<BFImageBuffer>(PixelOrganization(from, false), image->area, image->bytesPerSample);
    colours->maxValue = image->maxValue;
    const int start = from.ColorStart();
    const size_t sampleBytes = size_t(image->bytesPerSample);
    for (int y = image->area.top; y < image->area.bottom; ++y) {
        for (int x = image->area.left; x < image->area.right; ++x) {
            const auto* in = static_cast<const unsigned char*>((*image)(Vector2<int>(x, y), start));
            auto* out = static_cast<unsigned char*>((*colours)(Vector2<int>(x, y), 0));
            std::memcpy(out, in, sampleBytes * size_t(from.colorChannels));
        }
    }
    return colours;
}

// The image every read of one host image hands out: made once per host
// image, so reads share one buffer and no read pays for a copy.
BFImageBufferPtr readableHostImage(const BFImageBufferPtr& host)
{
    static std::mutex lock;
    static std::weak_ptr<BFImageBuffer> cachedHost;
    static BFImageBufferPtr cachedImage;
    if (!host)
        return host;
    std::lock_guard<std::mutex> guard(lock);
    if (cachedHost.lock() != host) {
        cachedImage = coloursOnly(atOrigin(host));
        cachedHost = host;
    }
    return cachedImage;
}

}  // namespace

void VudivoderPluginImageIO2::setHostSourceAccessor(HostSourceAccessor accessor)
{
    installedAccessor().install(std::move(accessor));
}

IHostImageSource* VudivoderPluginImageIO2::hostSource()
{
    return currentAdapter();
}

VudivoderPluginImageIO2::VudivoderPluginImageIO2(const QString& p) : ImageIO2(p) {}

bool VudivoderPluginImageIO2::isMaskPath() const
{
    return path == kHostImageMaskPath;
}

ReadImageResult VudivoderPluginImageIO2::read(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    if (isMaskPath())
        return readFullSizeMask(output, options);
    return readImage(output, options);
}

ReadImageResult VudivoderPluginImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    if (isMaskPath())
        return readFullSizeMask(output, options);
    ReadImageResult result(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    IHostImageSource* adapter = currentAdapter();
    if (!adapter) {
        output.reset();
        result.fail(ReadImageFailReason::Unavailable);
        return result;
    }
    // Shared with every other read of the run; the host pixels are upright as they are.
    output = readableHostImage(adapter->hostImage());
    if (!output || output->area.IsEmpty()) {
        output.reset();
        result.fail(ReadImageFailReason::Unavailable, ReadImageFailInfo::EmptyImage);
    }
    return result;
}

ReadImageResult VudivoderPluginImageIO2::readFullSizeMask(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageOptions fullSize(options);
    fullSize.requestedWidth = -1;
    fullSize.requestedHeight = -1;
    return readMask(output, fullSize);
}

ReadImageResult VudivoderPluginImageIO2::readMask(BFImageBufferPtr& output, const ReadImageOptions&)
{
    ReadImageResult result;
    IHostImageSource* adapter = currentAdapter();
    if (!adapter) {
        output.reset();
        result.fail(ReadImageFailReason::Unavailable);
        return result;
    }
    output = atOrigin(adapter->hostMask());
    if (output && !output->area.IsEmpty())
        result.set(GenericResultCode::Succeeded);
    else
        output.reset();
    return result;
}

ReadImageResult VudivoderPluginImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result(GenericResultCode::Succeeded);
    size = QSize(0, 0);
    IHostImageSource* adapter = currentAdapter();
    if (!adapter) {
        result.fail(ReadImageFailReason::Unavailable);
        return result;
    }
    IntRect rect = adapter->imageRect();
    if (isMaskPath() && adapter->hasMask()) {
        BFImageBufferPtr mask = adapter->hostMask();
        rect = mask ? mask->area : IntRect();
    }
    if (!rect.IsEmpty())
        size = QSize(rect.right - rect.left, rect.bottom - rect.top);
    return result;
}

WriteImageResult VudivoderPluginImageIO2::writeImage(BFImageBufferPtr image, const QString&,
                                                     std::shared_ptr<ProgressAbortDelegate>)
{
    WriteImageResult result;
    IHostImageSource* adapter = currentAdapter();
    if (!adapter || !image)
        return result;
    if (adapter->writeOutputPixels(image) == 0)
        result.set(GenericResultCode::Succeeded);
    return result;
}

WriteImageResult VudivoderPluginImageIO2::writeImageWithItemMetadata(BFImageBufferPtr image, const MediaItem&,
                                                                     const ThumbnailDataList&,
                                                                     const QString& destination,
                                                                     std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeImage(image, destination, progress);
}

WriteImageResult VudivoderPluginImageIO2::writeImageWithFileMetadata(BFImageBufferPtr image, const FilePathString&,
                                                                     const ThumbnailDataList&,
                                                                     const QString& destination,
                                                                     std::shared_ptr<ProgressAbortDelegate> progress)
{
    return writeImage(image, destination, progress);
}

bool VudivoderPluginImageIO2::hasMask()
{
    IHostImageSource* adapter = currentAdapter();
    return adapter && adapter->hasMask();
}

bool VudivoderPluginImageIO2::hasHostSelection()
{
    IHostImageSource* adapter = currentAdapter();
    return adapter && adapter->selectionExists();
}
