/*
 * Reads DNG files with LibRaw for the pixels and DngTagReader for crop, colour and profile tags.
 * readImage tries the embedded JPEG preview when the caller allows it, and otherwise runs the full
 * decode. That decode leaves plain RGB mosaics in linear camera colour, with a serialized render
 * state in the buffer's auxData, and lets LibRaw develop the rest to ProPhoto. The helpers throw
 * on decoder errors, and the public read methods turn exceptions into failure results. The white
 * point logic is shared by the render state and readWhiteXY.
 */
#include "ImageIODNG.h"

#include "CreateLibRawProcessor.h"

#include <QFile>

#include <libraw/libraw.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "DngTagReader.h"
#include "ImageOrientation.h"
#include "JpegImageIO2.h"
#include "ProgressAbortDelegate.h"

namespace {

// Marks pixels still in linear camera colour; decodeDng attaches a render state to these buffers
// only.
constexpr int kCameraColorSpace = 1006;
constexpr int kProPhotoColorSpace = 1003;

// A LibRaw call that did not succeed.
class DngDecodeError : public std::runtime_error
{
public:
    explicit DngDecodeError(const char* what) : std::runtime_error(what) {}
};

void check(int code, const char* what)
{
    if (code != LIBRAW_SUCCESS)
        throw DngDecodeError(what);
}

// LibRaw and the tag reader take narrow paths, so the name is converted to the platform's file
// name encoding.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// LibRaw allocates the memory image, so it has to be released by LibRaw's own function and not by
// delete.
struct MemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using MemImage = std::unique_ptr<libraw_processed_image_t, MemImageDeleter>;

bool aborted(const ReadImageOptions& options)
{
    return options.progress && options.progress->AbortRequested();
}

// LibRaw's progress callback: a non-zero answer cancels the decode.
int abortCallback(void* data, LibRaw_progress, int, int)
{
    // The pointer is null when the caller gave no progress delegate; the decode then runs to its
    // end.
    auto* progress = static_cast<ProgressAbortDelegate*>(data);
    return progress && progress->AbortRequested() ? 1 : 0;
}

// Damaged data is reported through the call's result, not on the console.
void quietDataError(void*, const char*, const int) {}

// The colours of the mosaic cells, one letter per cell of the repeating
// pattern; empty for data that is not a mosaic.
std::string mosaicCellColors(const libraw_data_t& data)
{
    const unsigned filters = data.idata.filters;
    std::string cells;
    if (filters == 0)
        return cells;
    // LibRaw uses the value 9 for the 6 by 6 X-Trans pattern, which is held in its own table.
    if (filters == 9) {
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 6; ++col) {
                // An index outside the four colour names becomes '?', which makes developsOwn
                // refuse the file.
                const int index = data.idata.xtrans[row][col];
                cells.push_back(index >= 0 && index < 4 ? data.idata.cdesc[index] : '?');
            }
        return cells;
    }
    if (filters < 1000)
        return std::string(1, '?');  // leaf and other special layouts
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col) {
            // Each cell takes two bits of the 32-bit pattern, 8 rows by 2 columns. With filters
            // 0x94949494 and colour names RGBG, row 0 reads bits 0 and 2 as R, G, and row 1 reads
            // bits 4 and 6 as G, B.
            const int index = int((filters >> ((((row << 1) & 14) | (col & 1)) << 1)) & 3);
            cells.push_back(data.idata.cdesc[index]);
        }
    return cells;
}

// The rectangle (left, top, width, height) of the default crop inside the
// developed image, which covers the active area (at half size when halved).
void defaultCrop(const DngTagReader& tags, bool half, int imageWidth, int imageHeight, int crop[4])
{
    // The whole image is the answer unless the tags give a crop that still has an area after
    // clamping.
    crop[0] = 0;
    crop[1] = 0;
    crop[2] = imageWidth;
    crop[3] = imageHeight;
    double cropLeft = 0.0, cropTop = 0.0, cropWidth = 0.0, cropHeight = 0.0;
    if (!tags.defaultCrop(cropLeft, cropTop, cropWidth, cropHeight))
        return;
    const int shift = half ? 1 : 0;
    // Tag values are in full-size pixels, so a halved image needs them halved too: a left edge of
    // 13 becomes 6.
    int left = int(std::lround(cropLeft)) >> shift;
    int top = int(std::lround(cropTop)) >> shift;
    int width = int(std::lround(cropWidth)) >> shift;
    int height = int(std::lround(cropHeight)) >> shift;
    // The origin is clamped before the size, because the size limit depends on it. A crop at left
    // 8 with width 4000 in an image 4000 wide is cut to 3992.
    left = std::max(0, std::min(left, imageWidth));
    top = std::max(0, std::min(top, imageHeight));
    width = std::min(width, imageWidth - left);
    height = std::min(height, imageHeight - top);
    if (width <= 0 || height <= 0)
        return;
    crop[0] = left;
    crop[1] = top;
    crop[2] = width;
    crop[3] = height;
}

// The crop of a 16-bit memory image (1 or 3 colours) as an interleaved RGB
// buffer of the given colour space.
BFImageBufferPtr bufferFromMemImage(const libraw_processed_image_t& image, const int crop[4], int colorSpace)
{
    if (image.type != LIBRAW_IMAGE_BITMAP || image.bits != 16 || (image.colors != 1 && image.colors != 3))
        throw DngDecodeError("unexpected developed image layout");
    // Computed in 64 bits and checked before any pixel is read, since the copy below trusts these
    // dimensions.
    const uint64_t expected = uint64_t(image.width) * uint64_t(image.height) * uint64_t(image.colors) * 2;
    if (image.data_size < expected)
        throw DngDecodeError("developed image too small");
    const int64_t pixels = int64_t(crop[2]) * int64_t(crop[3]);
    if (pixels <= 0 || pixels > ImageIO2::kMaxPixels)
        throw DngDecodeError("developed image size out of range");

    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, crop[2], crop[3]), 2);
    buffer->maxValue = 65535;
    const auto* source = reinterpret_cast<const uint16_t*>(image.data);
    const int colors = image.colors;
    for (int y = 0; y < crop[3]; ++y) {
        // Source rows are packed without padding, while output rows follow the buffer's rowStride
        // in bytes. The crop must lie inside the image, which defaultCrop ensures by clamping.
        const uint16_t* in = source + (int64_t(crop[1] + y) * image.width + crop[0]) * colors;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buffer->data) + y * buffer->rowStride);
        if (colors == 3) {
            std::memcpy(out, in, size_t(crop[2]) * 3 * sizeof(uint16_t));
        } else {
            // A single grey channel is repeated in all three, so callers get RGB in either case.
            for (int x = 0; x < crop[2]; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        }
    }
    return buffer;
}

// Gives 0 for a speed that is NaN, infinite, zero, negative or 10 million and above; the upper
// bound also keeps the rounded value within int.
int isoOf(float speed)
{
    return (std::isfinite(speed) && speed > 0.0f && speed < 1.0e7f) ? int(std::lround(speed)) : 0;
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // non-ASCII names can contain.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// Decodes a DNG the tag reader accepted. Throws on decoder errors; returns
// an empty pointer when an abort was asked for.
BFImageBufferPtr decodeDng(const QString& path, const DngTagReader& tags, int requestedWidth, int requestedHeight,
                           const ReadImageOptions& options)
{
    auto raw = createLibRawProcessor();
    libraw_data_t& data = raw->imgdata;
    raw->set_dataerror_handler(quietDataError, nullptr);
    // The handler gets a raw pointer, so options must keep the delegate alive for as long as raw
    // is decoding.
    raw->set_progress_handler(abortCallback, options.progress.get());
    const int opened = raw->open_file(localPath(path).c_str());
    // Cancellation is tested before the error check, here and after the later stages. Otherwise an
    // abort would throw and be reported as corrupt data.
    if (opened == LIBRAW_CANCELLED_BY_CALLBACK || aborted(options))
        return nullptr;
    check(opened, "open");
    // LibRaw opens many raw formats; a zero version means it did not take this file for a DNG.
    if (data.idata.dng_version == 0)
        throw DngDecodeError("not decoded as DNG");
    // Refuses empty or oversized files before unpack spends memory and time on them.
    const uint64_t rawPixels = uint64_t(data.sizes.raw_width) * uint64_t(data.sizes.raw_height);
    if (rawPixels == 0 || rawPixels > uint64_t(ImageIO2::kMaxPixels))
        throw DngDecodeError("raw size out of range");
    const int unpacked = raw->unpack();
    if (unpacked == LIBRAW_CANCELLED_BY_CALLBACK || aborted(options))
        return nullptr;
    check(unpacked, "unpack");

    // Joins the names from the tags and from LibRaw, so the model exclusion in developsOwn matches
    // whichever source carries the name.
    std::string model = tags.cameraModel();
    model += ' ';
    model += data.idata.make;
    model += ' ';
    model += data.idata.model;
    const std::string cells = mosaicCellColors(data);
    const bool own = ImageIODNG::developsOwn(data.idata.colors, !cells.empty(), cells, model);

    // Common to both paths: no rotation, which keeps the crop tags valid against the result,
    // 16-bit samples, no brightening from the histogram, and clipped highlights.
    libraw_output_params_t& params = data.params;
    params.user_flip = 0;  // the caller's orientation is applied later
    params.output_bps = 16;
    params.no_auto_bright = 1;
    params.highlight = 0;
    bool half = false;
    if (own) {
        // Linear camera colour: no white balance, no colour matrix.
        params.output_color = 0;
        params.gamm[0] = 1.0;
        params.gamm[1] = 1.0;
        params.use_camera_wb = 0;
        params.use_auto_wb = 0;
        params.use_camera_matrix = 0;
        // With both white balance switches off LibRaw would fall back to its daylight multipliers.
        // Explicit ones leave the channels unscaled against each other.
        for (float& m : params.user_mul)
            m = 1.0f;
        // The half-size choice is needed before processing, so it is made from the full-size crop.
        // X-Trans is left out because a 2 by 2 block of its cells need not contain all three
        // colours.
        int fullCrop[4];
        defaultCrop(tags, false, data.sizes.width, data.sizes.height, fullCrop);
        half = data.idata.filters != 9 &&
               ImageIODNG::wantsHalfSize(requestedWidth, requestedHeight, fullCrop[2], fullCrop[3]);
        params.half_size = half ? 1 : 0;
    } else {
        params.output_color = 4;  // ProPhoto
        // The first value is the inverse power and the second the toe slope, so this is a pure 1.8
        // power curve.
        params.gamm[0] = 1.0 / 1.8;
        params.gamm[1] = 0.0;
        params.use_camera_wb = 1;
        params.use_camera_matrix = 1;
        params.half_size = 0;
    }
    const int processed = raw->dcraw_process();
    if (processed == LIBRAW_CANCELLED_BY_CALLBACK || aborted(options))
        return nullptr;
    check(processed, "process");
    int error = LIBRAW_SUCCESS;
    MemImage image(raw->dcraw_make_mem_image(&error));
    if (!image || error != LIBRAW_SUCCESS)
        throw DngDecodeError("memory image");

    int crop[4] = {0, 0, image->width, image->height};
    // Only the camera colour path is cropped; the ProPhoto path returns LibRaw's whole developed
    // image.
    if (own)
        defaultCrop(tags, half, image->width, image->height, crop);
    BFImageBufferPtr buffer = bufferFromMemImage(*image, crop, own ? kCameraColorSpace : kProPhotoColorSpace);

    if (own) {
        DngNegative negative;
        tags.fillNegative(negative);
        DngCameraProfile profile;
        // A file without a usable profile still gets a render state; renderColorState then
        // receives null and sets no profile.
        const bool hasProfile = tags.fillCameraProfile(profile);
        DngColorRender state;
        ImageIODNG::renderColorState(negative, hasProfile ? &profile : nullptr, tags.baselineExposureOffset(),
                                     isoOf(data.other.iso_speed), ImageIODNG::kDefaultExposure,
                                     ImageIODNG::kDefaultShadows, state);
        auto defaults = std::make_shared<DNGSDKInfoProxy>();
        defaults->exposure = ImageIODNG::kDefaultExposure;
        defaults->shadows = ImageIODNG::kDefaultShadows;
        state.dngSdkInfo = defaults;
        // The state travels with the pixels as bytes in auxData, so a later stage can finish the
        // colour rendering without the file.
        std::vector<char> form;
        state.serialize(form);
        buffer->organization.auxData.assign(form.begin(), form.end());
    }
    return buffer;
}

// Previews larger than this are not taken.
constexpr unsigned kMaxPreviewBytes = 64u * 1024 * 1024;

// The Exif orientation of LibRaw's flip code.
int orientationOfFlip(int flip)
{
    // Only code 5, a quarter turn counterclockwise, differs from its Exif number, 8. Code 0 and
    // codes not listed count as upright.
    switch (flip) {
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        return 1;
    }
}

// The file's embedded JPEG preview, when it covers the request, into output.
bool readEmbeddedPreview(const QString& path, BFImageBufferPtr& output, const ReadImageOptions& options)
{
    QByteArray bytes;
    int fileOrientation = 1;
    {
        auto raw = createLibRawProcessor();
        raw->set_dataerror_handler(quietDataError, nullptr);
        if (raw->open_file(localPath(path).c_str()) != LIBRAW_SUCCESS || raw->unpack_thumb() != LIBRAW_SUCCESS)
            return false;
        const libraw_thumbnail_t& thumbnail = raw->imgdata.thumbnail;
        if (thumbnail.tformat != LIBRAW_THUMBNAIL_JPEG || !thumbnail.thumb || thumbnail.tlength == 0 ||
            thumbnail.tlength > kMaxPreviewBytes)
            return false;
        // Copies the bytes, because the thumbnail memory belongs to raw and goes away at the end
        // of this block. The size limit above keeps the length within int.
        bytes = QByteArray(thumbnail.thumb, int(thumbnail.tlength));
        fileOrientation = orientationOfFlip(raw->imgdata.sizes.flip);
    }
    ReadImageOptions previewOptions = options;
    previewOptions.allowTiffPreview = true;
    // An orientation set by the caller wins; the file's own is used only when none was given.
    if (previewOptions.orientation == 0)
        previewOptions.orientation = fileOrientation;
    BFImageBufferPtr decoded;
    if (!JpegImageIO2::decodeJpegBytes(bytes, decoded, previewOptions, true).Succeeded() || !decoded)
        return false;
    decoded->userFlag = true;  // pixels from the preview, not the raw data
    // Assigned only after a successful decode, so a false return leaves output untouched and
    // readImage goes on to the full decode.
    output = decoded;
    return true;
}

} // namespace

ImageIODNG::ImageIODNG(const QString& p) : ImageIO2(p) {}

ImageIODNG::~ImageIODNG() = default;

void ImageIODNG::setSaveOptions(const ImageSaveOptions& options)
{
    m_saveOptions = options;
}

// Accepts only three-colour mosaics whose cells are all R, G or B. Cells "RGGB" pass, while a '?'
// or a cyan cell sends the file to LibRaw's ProPhoto path. One camera model is excluded by name.
bool ImageIODNG::developsOwn(int colors, bool mosaic, const std::string& cellColors, const std::string& model)
{
    if (colors != 3 || !mosaic || cellColors.empty())
        return false;
    for (char c : cellColors)
        if (c != 'R' && c != 'G' && c != 'B')
            return false;
    return !containsIgnoringCase(model, "Fujifilm FinePix F700");
}

bool ImageIODNG::wantsHalfSize(int requestedWidth, int requestedHeight, int cropWidth, int cropHeight)
{
    if (requestedWidth <= 0 || requestedHeight <= 0)
        return false;
    // The halved image must still cover the request both ways. A crop of 4000 by 3000 is halved
    // for 2000 by 1500 but not for 2001 by 1500, as 4002 exceeds 4000. Doubling in 64 bits cannot
    // overflow.
    return int64_t(requestedWidth) * 2 <= cropWidth && int64_t(requestedHeight) * 2 <= cropHeight;
}

void ImageIODNG::whitePoint(const DngNegative& negative, const DngCameraProfile& profile, double& x, double& y)
{
    // The default white stands for single-channel files and whenever nothing better is found, so x
    // and y are set on every normal return.
    x = DngColorRender::kDefaultWhiteX;
    y = DngColorRender::kDefaultWhiteY;
    if (negative.colorChannels == 1)
        return;
    if (!negative.cameraNeutral().empty()) {
        const DngColorSpec spec(negative, profile);
        double nx = 0.0;
        double ny = 0.0;
        if (spec.isValid() && spec.neutralToXY(negative.cameraNeutral(), nx, ny)) {
            x = nx;
            y = ny;
        }
        // A camera neutral takes precedence even when it cannot be converted: the default white
        // then stays and the stored white xy is not consulted.
        return;
    }
    if (negative.hasCameraWhiteXY()) {
        x = negative.cameraWhiteX();
        y = negative.cameraWhiteY();
    }
}

void ImageIODNG::renderColorState(const DngNegative& negative, const DngCameraProfile* profile,
                                  double baselineExposureOffset, int iso, double exposure, double shadows,
                                  DngColorRender& state)
{
    state.setNegative(negative);
    // whitePoint needs a profile object, so a default-constructed one stands in when there is
    // none; it is not put into state.
    const DngCameraProfile none;
    if (profile)
        state.setCameraProfile(*profile);
    double x = 0.0;
    double y = 0.0;
    whitePoint(negative, profile ? *profile : none, x, y);
    state.setWhiteXY(x, y);
    // A gain that is zero or negative counts as 1, which keeps the logarithm below finite.
    const double gain = negative.stage3Gain > 0.0 ? negative.stage3Gain : 1.0;
    // Gain raises the black value and lowers the exposure. With gain 2, shadows 5 and shadow scale
    // 1, black is 0.01; exposure 0 with baseline 0.5 and no offset gives -0.5.
    state.setDoubleValue(QStringLiteral("BBlk"), shadows * negative.shadowScale * gain * 0.001);
    state.setDoubleValue(QStringLiteral("BExp"),
                         exposure + negative.baselineExposure() + baselineExposureOffset - std::log2(gain));
    state.setIntValue(QStringLiteral("ISO"), iso);
}

ReadImageResult ImageIODNG::readImage(BFImageBufferPtr& output, const ReadImageOptions& options)
{
    ReadImageResult result;
    output.reset();
    int requestedWidth = options.requestedWidth;
    int requestedHeight = options.requestedHeight;
    // Orientations 5 to 8 exchange width and height, while the decode is unrotated. A request of
    // 600 by 800 is therefore compared as 800 by 600.
    if (options.orientation >= 5 && options.orientation <= 8)
        std::swap(requestedWidth, requestedHeight);

    try {
        DngTagReader tags;
        if (!tags.readFile(localPath(path)))
            return result;
        // A requested size of -1 in either direction rules out the preview.
        if (options.allowThumbnail && options.requestedWidth != -1 && options.requestedHeight != -1 &&
            readEmbeddedPreview(path, output, options)) {
            result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FromThumbnail);
            finishRead(result, output, options);
            return result;
        }
        output = decodeDng(path, tags, requestedWidth, requestedHeight, options);
    } catch (...) {
        // Drops anything already stored, so a failed read does not hand out a buffer.
        output.reset();
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
        return result;
    }
    if (!output)
        return result;  // aborted while decoding: {Failed}
    // The preview branch skips this step because its orientation already went into the JPEG
    // decoder's options.
    setImageOrientationCode(output->organization, options.orientation);
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    finishRead(result, output, options);
    return result;
}

ReadImageResult ImageIODNG::readImageSize(QSize& size, bool)
{
    ReadImageResult result;
    try {
        DngTagReader tags;
        if (!tags.readFile(localPath(path)))
            return result;
        auto raw = createLibRawProcessor();
        raw->set_dataerror_handler(quietDataError, nullptr);
        if (raw->open_file(localPath(path).c_str()) != LIBRAW_SUCCESS || raw->imgdata.idata.dng_version == 0)
            return result;
        // Opening the file is enough for the size, so nothing is unpacked. The result is the
        // full-size crop without any exchange for orientation, and size is written only on
        // success.
        int crop[4];
        defaultCrop(tags, false, raw->imgdata.sizes.width, raw->imgdata.sizes.height, crop);
        if (crop[2] <= 0 || crop[3] <= 0)
            return result;
        size = QSize(crop[2], crop[3]);
        result.set(GenericResultCode::Succeeded);
    } catch (...) {
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    }
    return result;
}

bool ImageIODNG::readWhiteXY(double& x, double& y)
{
    try {
        DngTagReader tags;
        if (tags.readFile(localPath(path))) {
            DngNegative negative;
            tags.fillNegative(negative);
            DngCameraProfile profile;
            // The return value is not needed: without a profile in the file the
            // default-constructed one is used. True therefore means that the tags were read, and
            // the white may still be the default.
            tags.fillCameraProfile(profile);
            whitePoint(negative, profile, x, y);
            return true;
        }
    } catch (...) {
    }
    // Reached when the tags are refused or something throws; it also overwrites values set before
    // an exception.
    x = kUnknownWhiteX;
    y = kUnknownWhiteY;
    return false;
}

bool ImageIODNG::readCameraNeutral(double& r, double& g, double& b)
{
    try {
        DngTagReader tags;
        if (!tags.readFile(localPath(path)))
            return false;
        DngNegative negative;
        tags.fillNegative(negative);
        const DngVector& neutral = negative.cameraNeutral();
        // Files with fewer than three neutral components, such as monochrome ones, give false and
        // leave r, g and b unchanged.
        if (neutral.size() < 3)
            return false;
        r = neutral[0];
        g = neutral[1];
        b = neutral[2];
        return true;
    } catch (...) {
        return false;
    }
}
