#include "RawImageIO2.h"
#include "IImageMetadata.h"

#include "LibRawEmbeddedPreview.h"
#include "ProgressAbortDelegate.h"
#include "RawImageIO.h"
#include "RenderAbortException.h"

#include <new>

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

} // namespace

RawImageIO2::RawImageIO2(const QString& p, bool usePreviews)
    : ImageIO2(p)
    , usePreviews_(usePreviews)
{
}

RawImageIO2::~RawImageIO2() = default;

bool RawImageIO2::readEmbeddedPreview(BFImageBufferPtr& output, const ReadImageOptions& options,
                                      bool requireRequestedSize, ReadImageResult& result)
{
    if (!readLibRawEmbeddedPreview(path, options, requireRequestedSize, output))
        return false;
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
    return true;
}

ReadImageResult RawImageIO2::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    output.reset();
    if (options.progress && options.progress->AbortRequested()) {
        result.set(GenericResultCode::Aborted);
        return result;
    }

    if (options.allowThumbnail && options.hasRequestedSize() && usePreviews_) {
        // CR3 files carry one preview worth taking whatever its size, which
        // LibRaw finds; the other formats' previews come from the metadata
        // layer, which takes one only when it covers the request.
        const bool cr3 = path.toLower().endsWith(QLatin1String(".cr3"));
        if (cr3 && readEmbeddedPreview(output, options, false, result)) {
            finishRead(result, output, options);
            if (result.Succeeded() || result.code == GenericResultCode::Aborted)
                return result;
            result = ReadImageResult();
        }
        if (IImageMetadata::installed()->readEmbeddedPreview(path, output, options)) {
            result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
            return result;
        }
        // Exiv2 does not list every preview (JPEG strips in a sub-directory,
        // for one); LibRaw's thumbnail, when it covers the request, still
        // spares a browsing read the development of the sensor data.
        if (!cr3 && readEmbeddedPreview(output, options, true, result)) {
            finishRead(result, output, options);
            if (result.Succeeded() || result.code == GenericResultCode::Aborted)
                return result;
            result = ReadImageResult();
        }
    }

    // The full read develops the sensor data.
    try {
        result = RawImageIO::ReadRawImage(path, output, options);
    } catch (const RenderAbortException&) {
        result.set(GenericResultCode::Aborted);
    } catch (const std::bad_alloc&) {
        result.fail(Reason::Unavailable, Info::OutOfMemory);
    } catch (...) {
        result.fail(Reason::CorruptData, Info::DecoderError);
    }
    if (!result.Succeeded()) {
        output.reset();
        return result;
    }
    finishRead(result, output, options);
    return result;
}

ReadImageResult RawImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    RawImageInfo info;
    QSize measured;
    try {
        if (!RawImageIO::ImageSize(info, path, measured))
            return result;
    } catch (...) {
        return result;
    }
    size = measured;
    result.set(GenericResultCode::Succeeded);
    return result;
}

bool RawImageIO2::readWhiteXY(double& x, double& y)
{
    try {
        return RawImageIO::AsShotWhiteXY(path, x, y);
    } catch (...) {
        return false;
    }
}

bool RawImageIO2::readCameraNeutral(double& r, double& g, double& b)
{
    double neutral[3] = {0.0, 0.0, 0.0};
    try {
        if (!RawImageIO::AsShotNeutral(path, neutral))
            return false;
    } catch (...) {
        return false;
    }
    r = neutral[0];
    g = neutral[1];
    b = neutral[2];
    return true;
}
