/*
 * Reads camera raw files, preferring an embedded preview when the request has a size and allows
 * thumbnails, and developing the sensor data otherwise. Each preview attempt either finishes the
 * read or leaves the next source to try, and development comes last. Exceptions from the decoding
 * calls are turned into result codes or false. The size, white point and neutral queries go
 * straight to RawImageIO and decode no preview.
 */
#include "RawImageIO2.h"

#include "CreateLibRawProcessor.h"

#include "JpegImageIO2.h"
#include "MetaDataIO.h"
#include "ProgressAbortDelegate.h"
#include "RawImageIO.h"
#include "RenderAbortException.h"

#include <QByteArray>
#include <QFileInfo>

#include <libraw/libraw.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

namespace Reason = ReadImageFailReason;
namespace Info = ReadImageFailInfo;

// Embedded previews larger than this are not taken.
constexpr unsigned kMaxPreviewBytes = 256u * 1024u * 1024u;

// A LibRaw object of its own with the file opened, or the outcome that
// prevented it.
struct OpenedRaw {
    // Set only as the last step of openRaw, so an open object has already passed the size checks;
    // when null, failure holds the reason.
    std::shared_ptr<LibRaw> raw;
    ReadImageResult failure;

    bool isOpen() const { return raw != nullptr; }
};

// Checks run from cheap to costly: the path, then the file's readability, then the LibRaw open,
// then the dimensions from the header. Each failure returns at once with its own reason.
OpenedRaw openRaw(const QString& path)
{
    OpenedRaw opened;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        opened.failure.fail(Reason::Unavailable, Info::FileNotFound);
        return opened;
    }
    if (!info.isFile() || !info.isReadable()) {
        opened.failure.fail(Reason::Unavailable, Info::HeaderUnreadable);
        return opened;
    }
    std::shared_ptr<LibRaw> raw;
    try {
        raw = createLibRawProcessor();
    } catch (...) {
        opened.failure.fail(Reason::Unavailable, Info::OutOfMemory);
        return opened;
    }
    switch (RawImageIO::OpenFile(path, *raw)) {
    case LIBRAW_SUCCESS:
        break;
    case LIBRAW_UNSUFFICIENT_MEMORY:
        opened.failure.fail(Reason::Unavailable, Info::OutOfMemory);
        return opened;
    case LIBRAW_TOO_BIG:
        opened.failure.fail(Reason::Unsupported, Info::TooManyPixels);
        return opened;
    default:
        opened.failure.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return opened;
    }
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // Tested separately because a zero side gives a product of 0, which would pass the pixel limit
    // below.
    if (sizes.width == 0 || sizes.height == 0) {
        opened.failure.fail(Reason::CorruptData, Info::HeaderUnreadable);
        return opened;
    }
    if (int64_t(sizes.width) * int64_t(sizes.height) > ImageIO2::kMaxPixels) {
        opened.failure.fail(Reason::Unsupported, Info::TooManyPixels);
        return opened;
    }
    opened.raw = std::move(raw);
    return opened;
}

} // namespace

RawImageIO2::RawImageIO2(const QString& p, bool usePreviews)
    : ImageIO2(p)
    , usePreviews_(usePreviews)
{
}

RawImageIO2::~RawImageIO2() = default;

// Writes output and result only on success. A failed open is reduced to false and its reason
// dropped, since the caller simply goes on to the next source.
bool RawImageIO2::readEmbeddedPreview(BFImageBufferPtr& output, const ReadImageOptions& options,
                                      bool requireRequestedSize, ReadImageResult& result)
{
    OpenedRaw opened = openRaw(path);
    if (!opened.isOpen())
        return false;
    LibRaw& raw = *opened.raw;
    try {
        if (raw.unpack_thumb() != LIBRAW_SUCCESS)
            return false;
    } catch (...) {
        return false;
    }
    const libraw_thumbnail_t& thumbnail = raw.imgdata.thumbnail;
    // Only JPEG thumbnails can go to the JPEG decoder below. The byte limit, 268435456, also keeps
    // the length within int for the cast that follows.
    if (thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !thumbnail.thumb || thumbnail.tlength == 0 ||
        thumbnail.tlength > kMaxPreviewBytes)
        return false;
    // QByteArray copies the bytes here, which is what allows the LibRaw object to be released
    // before they are decoded.
    const QByteArray bytes(thumbnail.thumb, int(thumbnail.tlength));
    // Previews are stored the way the sensor was held; without an override
    // they take the raw file's orientation.
    ReadImageOptions previewOptions = options;
    if (previewOptions.orientation == 0)
        previewOptions.orientation = RawImageIO::OrientationForFlip(raw.imgdata.sizes.flip);
    // LibRaw's memory is not needed for the decode.
    opened.raw.reset();

    // The references raw and thumbnail point into the object just released and must not be used
    // from here on.
    BFImageBufferPtr decoded;
    const ReadImageResult decodedResult =
        JpegImageIO2::decodeJpegBytes(bytes, decoded, previewOptions, requireRequestedSize);
    if (!decodedResult.Succeeded() || !decoded)
        return false;
    decoded->userFlag = true;
    output = decoded;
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
        // Passing false accepts a preview smaller than the request. The CR3 case is tried before
        // the metadata layer, the other formats after it.
        if (cr3 && readEmbeddedPreview(output, options, false, result)) {
            finishRead(result, output, options);
            // An abort is final and must not lead to a slower attempt. Any other failure clears
            // the result, so the next source does not inherit its code.
            if (result.Succeeded() || result.code == GenericResultCode::Aborted)
                return result;
            result = ReadImageResult();
        }
        if (MetaDataIO().readEmbeddedPreview(path, output, options)) {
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
        // Reached when previews are not allowed, no size was requested, or no preview source
        // delivered.
        result = RawImageIO::ReadRawImage(path, output, options);
    } catch (const RenderAbortException&) {
        // Caught ahead of the general handler so that a cancelled development is reported as
        // aborted and not as corrupt data.
        result.set(GenericResultCode::Aborted);
    } catch (const std::bad_alloc&) {
        result.fail(Reason::Unavailable, Info::OutOfMemory);
    } catch (...) {
        result.fail(Reason::CorruptData, Info::DecoderError);
    }
    // Development may have filled the buffer before failing; dropping it keeps a partial image
    // from reaching the caller.
    if (!result.Succeeded()) {
        output.reset();
        return result;
    }
    finishRead(result, output, options);
    return result;
}

// Measures into a local first, so the caller's size is unchanged on failure, when the result is
// returned as constructed.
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

// The caller's x and y are passed straight down, so their values mean something only when this
// returns true.
bool RawImageIO2::readWhiteXY(double& x, double& y)
{
    try {
        return RawImageIO::AsShotWhiteXY(path, x, y);
    } catch (...) {
        return false;
    }
}

// Collects the values in a local array first, so r, g and b keep their old values when the file
// gives no neutral or the read throws.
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
