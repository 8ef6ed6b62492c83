#include "RawImageIO2.h"

#include "CreateLibRawProcessor.h"

#include "JpegImageIO2.h"
#include "ProgressAbortDelegate.h"

#include <QByteArray>
#include <QFile>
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
    std::shared_ptr<LibRaw> raw;
    ReadImageResult failure;

    bool isOpen() const { return raw != nullptr; }
};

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
    int status = LIBRAW_UNSPECIFIED_ERROR;
    try {
        status = raw->open_file(QFile::encodeName(path).constData());
    } catch (...) {
        status = LIBRAW_UNSPECIFIED_ERROR;
    }
    switch (status) {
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

// The Exif orientation of LibRaw's flip code (its own numbering of the
// eight orientations); unknown codes give 1.
int exifOrientationOfFlip(int flip)
{
    static const int kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return flip >= 0 && flip < 8 ? kOrientations[flip] : 1;
}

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
    if (thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !thumbnail.thumb || thumbnail.tlength == 0 ||
        thumbnail.tlength > kMaxPreviewBytes)
        return false;
    const QByteArray bytes(thumbnail.thumb, int(thumbnail.tlength));
    // Previews are stored the way the sensor was held; without an override
    // they take the raw file's orientation.
    ReadImageOptions previewOptions = options;
    if (previewOptions.orientation == 0)
        previewOptions.orientation = exifOrientationOfFlip(raw.imgdata.sizes.flip);
    // LibRaw's memory is not needed for the decode.
    opened.raw.reset();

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
        // CR3 files carry one preview worth taking whatever its size; for the
        // other formats the preview must cover the request.
        const bool cr3 = path.toLower().endsWith(QLatin1String(".cr3"));
        if (readEmbeddedPreview(output, options, !cr3, result)) {
            finishRead(result, output, options);
            if (result.Succeeded() || result.code == GenericResultCode::Aborted)
                return result;
            result = ReadImageResult();
        }
    }

    // A full read develops the sensor data. The file is checked here so that
    // missing and damaged files get their own codes.
    OpenedRaw opened = openRaw(path);
    if (!opened.isOpen()) {
        result = opened.failure;
    } else {
        result.fail(Reason::Unsupported);
    }
    output.reset();
    return result;
}

ReadImageResult RawImageIO2::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    OpenedRaw opened = openRaw(path);
    if (!opened.isOpen())
        return result;
    const libraw_image_sizes_t& sizes = opened.raw->imgdata.sizes;
    size = QSize(int(sizes.width), int(sizes.height));
    result.set(GenericResultCode::Succeeded);
    return result;
}

bool RawImageIO2::readCameraNeutral(double& r, double& g, double& b)
{
    OpenedRaw opened = openRaw(path);
    if (!opened.isOpen())
        return false;
    const libraw_colordata_t& color = opened.raw->imgdata.color;
    const float* neutral = color.dng_levels.asshotneutral;
    if (neutral[0] > 0.0f && neutral[1] > 0.0f && neutral[2] > 0.0f) {
        r = neutral[0];
        g = neutral[1];
        b = neutral[2];
        return true;
    }
    const float* multipliers = color.cam_mul;
    if (!(multipliers[0] > 0.0f && multipliers[1] > 0.0f && multipliers[2] > 0.0f))
        return false;
    r = double(multipliers[1]) / multipliers[0];
    g = 1.0;
    b = double(multipliers[1]) / multipliers[2];
    return std::isfinite(r) && std::isfinite(b);
}
