#include "ImageIODNG.h"
#include "IImageMetadata.h"
#include "ColorManager.h"

#include "CreateLibRawProcessor.h"

#include <QFile>

#include <libraw/libraw.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

#include "DemosaicToneTables.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngHost.h"
#include "DngNegative.h"
#include "DngJpegTileMosaic.h"
#include "DngPlainMosaic.h"
#include "DngLinearizationInfo.h"
#include "DngTagReader.h"
#include "DngTiffDirectory.h"
#include "EarlyRawOutputArea.h"
#include "IRawDevelopment.h"
#include "ImageOrientation.h"
#include "IntRectToDngRect.h"
#include "LensCorrection.h"
#include "LibRawEmbeddedPreview.h"
#include "ProgressAbortDelegate.h"
#include "RawImageIO.h"
#include "RawLinearizePlane.h"

namespace {

// LibRaw's form of DNG version 1.1.0.0.
constexpr unsigned kDngVersion1_1 = 0x01010000;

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

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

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
    if (filters == 9) {
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 6; ++col) {
                const int index = data.idata.xtrans[row][col];
                cells.push_back(index >= 0 && index < 4 ? data.idata.cdesc[index] : '?');
            }
        return cells;
    }
    if (filters < 1000)
        return std::string(1, '?');  // leaf and other special layouts
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col) {
            const int index = int((filters >> ((((row << 1) & 14) | (col & 1)) << 1)) & 3);
            cells.push_back(data.idata.cdesc[index]);
        }
    return cells;
}

// The default crop in the coordinates of the active area (width x height);
// the whole active area when the file gives none or it lies outside.
IntRect defaultCropArea(const DngTagReader& tags, int activeWidth, int activeHeight)
{
    const IntRect whole(0, 0, activeWidth, activeHeight);
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
    if (!tags.defaultCrop(left, top, width, height))
        return whole;
    const double limit = double(std::numeric_limits<int>::max() / 2);
    if (!(left >= 0.0 && top >= 0.0 && left < limit && top < limit && width < limit && height < limit))
        return whole;
    const int l = int(std::lround(left));
    const int t = int(std::lround(top));
    const IntRect crop = IntRect(l, t, l + int(std::lround(width)), t + int(std::lround(height))).Intersection(whole);
    return crop.IsEmpty() ? whole : crop;
}

// The size the file's image has at square pixels before any reduction: the
// recorded original default final size, else the default crop stretched by
// the default scale (cameras with non-square pixels).
QSize originalDefaultFinalSize(const DngTagReader& tags, const IntRect& crop)
{
    constexpr uint16_t kDefaultScale = 50718;
    constexpr uint16_t kOriginalDefaultFinalSize = 51089;
    std::vector<double> recorded;
    if (tags.mainDirectory().numbers(kOriginalDefaultFinalSize, recorded) && recorded.size() == 2 &&
        recorded[0] >= 1.0 && recorded[1] >= 1.0 && recorded[0] < 1e9 && recorded[1] < 1e9)
        return QSize(int(recorded[0]), int(recorded[1]));
    double scaleH = 1.0;
    double scaleV = 1.0;
    std::vector<double> scale;
    if (tags.rawDirectory().numbers(kDefaultScale, scale) && scale.size() == 2 && scale[0] > 0.0 &&
        scale[1] > 0.0 && scale[0] < 64.0 && scale[1] < 64.0) {
        scaleH = scale[0];
        scaleV = scale[1];
    }
    return QSize(std::max(1, int(std::lround(crop.Width() * scaleH))),
                 std::max(1, int(std::lround(crop.Height() * scaleV))));
}

// The mosaic description of a raw directory: the pattern in colour codes
// (0 red, 1 green, 2 blue) anchored at the active area's corner, the layout
// and the colour of each plane. False when the directory does not describe one.
bool mosaicPattern(const DngTiffDirectory& raw, std::vector<std::vector<int>>& pattern, int& layout,
                   std::vector<uint8_t>& planeColors)
{
    constexpr uint16_t kCfaRepeatPatternDim = 33421;
    constexpr uint16_t kCfaPattern = 33422;
    constexpr uint16_t kCfaPlaneColor = 50710;
    constexpr uint16_t kCfaLayout = 50711;
    std::vector<double> dims;
    std::vector<uint8_t> cells;
    if (!raw.numbers(kCfaRepeatPatternDim, dims) || dims.size() != 2 || !raw.bytes(kCfaPattern, cells))
        return false;
    if (!(dims[0] >= 1.0 && dims[0] <= 16.0 && dims[1] >= 1.0 && dims[1] <= 16.0))
        return false;
    const size_t rows = size_t(dims[0]);
    const size_t columns = size_t(dims[1]);
    if (cells.size() != rows * columns)
        return false;
    planeColors = {0, 1, 2};
    std::vector<uint8_t> given;
    if (raw.bytes(kCfaPlaneColor, given) && !given.empty())
        planeColors = given;
    layout = raw.has(kCfaLayout) ? raw.wholeNumber(kCfaLayout, 1, 65535, 0) : 1;
    pattern.assign(rows, std::vector<int>(columns, 0));
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < columns; ++c) {
            const uint8_t plane = cells[r * columns + c];
            if (plane >= planeColors.size())
                return false;
            pattern[r][c] = planeColors[plane];
        }
    return true;
}

// The unpacked mosaic as a one-channel 16-bit buffer over LibRaw's memory,
// which the buffer keeps alive; null when LibRaw holds no Bayer-style mosaic.
BFImageBufferPtr mosaicBuffer(const std::shared_ptr<LibRaw>& raw)
{
    const libraw_rawdata_t& rawdata = raw->imgdata.rawdata;
    const libraw_image_sizes_t& sizes = rawdata.sizes;
    if (!rawdata.raw_image || sizes.raw_width == 0 || sizes.raw_height == 0)
        return nullptr;
    const unsigned pitch = sizes.raw_pitch ? sizes.raw_pitch : unsigned(sizes.raw_width) * 2u;
    if (pitch < unsigned(sizes.raw_width) * 2u)
        return nullptr;
    PixelOrganization organization(ColorModelSingleChannel, 1, false);
    return std::make_shared<BFImageBuffer>(rawdata.raw_image, uint64_t(pitch) * sizes.raw_height,
                                           IntRect(0, 0, sizes.raw_width, sizes.raw_height), int(pitch), 2,
                                           organization, std::shared_ptr<void>(raw));
}

// A 16-bit memory image (1 or 3 colours) as an interleaved RGB buffer of the
// given colour space.
BFImageBufferPtr bufferFromMemImage(const libraw_processed_image_t& image, int colorSpace)
{
    if (image.type != LIBRAW_IMAGE_BITMAP || image.bits != 16 || (image.colors != 1 && image.colors != 3))
        throw DngDecodeError("unexpected developed image layout");
    const uint64_t expected = uint64_t(image.width) * uint64_t(image.height) * uint64_t(image.colors) * 2;
    if (image.data_size < expected)
        throw DngDecodeError("developed image too small");
    const int64_t pixels = int64_t(image.width) * int64_t(image.height);
    if (pixels <= 0 || pixels > ImageIO2::kMaxPixels)
        throw DngDecodeError("developed image size out of range");

    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto buffer = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, image.width, image.height), 2);
    buffer->maxValue = 65535;
    const auto* source = reinterpret_cast<const uint16_t*>(image.data);
    const int colors = image.colors;
    for (int y = 0; y < image.height; ++y) {
        const uint16_t* in = source + int64_t(y) * image.width * colors;
        auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(buffer->data) + y * buffer->rowStride);
        if (colors == 3) {
            std::memcpy(out, in, size_t(image.width) * 3 * sizeof(uint16_t));
        } else {
            for (int x = 0; x < image.width; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        }
    }
    return buffer;
}

int isoOf(float speed)
{
    return (std::isfinite(speed) && speed > 0.0f && speed < 1.0e7f) ? int(std::lround(speed)) : 0;
}

bool containsIgnoringCase(const std::string& text, const std::string& part)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

// The colour-render state of a developed DNG, as its organisation carries it.
std::vector<char> colorStateOf(const DngTagReader& tags, float isoSpeed)
{
    DngNegative negative;
    tags.fillNegative(negative);
    DngCameraProfile profile;
    const bool hasProfile = tags.fillCameraProfile(profile);
    DngColorRender state;
    ImageIODNG::renderColorState(negative, hasProfile ? &profile : nullptr, tags.baselineExposureOffset(),
                                 isoOf(isoSpeed), ImageIODNG::kDefaultExposure, ImageIODNG::kDefaultShadows, state);
    auto defaults = std::make_shared<DNGSDKInfoProxy>();
    defaults->exposure = ImageIODNG::kDefaultExposure;
    defaults->shadows = ImageIODNG::kDefaultShadows;
    state.dngSdkInfo = defaults;
    std::vector<char> form;
    state.serialize(form);
    return form;
}

QString makeOf(const libraw_data_t& data)
{
    return QString::fromUtf8(data.idata.make);
}

QString modelOf(const libraw_data_t& data)
{
    return QString::fromUtf8(data.idata.model);
}

QString lensOf(const libraw_data_t& data)
{
    return QString::fromUtf8(data.lens.Lens);
}

// What the own development needs of a DNG: LibRaw's unpacked mosaic, and
// from the raw directory's own tags the pattern, linearisation and crop, and
// the red, green and blue sites' response to white (empty when the file
// gives none).
struct OwnDevelopment {
    BFImageBufferPtr mosaic;
    std::vector<std::vector<int>> pattern;
    std::shared_ptr<DngLinearizationInfo> linearization;
    IntRect crop;
    std::vector<double> neutral;
};

// The camera neutral of the file's planes by colour: red, green, blue.
std::vector<double> neutralByColour(const DngTagReader& tags, const std::vector<uint8_t>& planeColors)
{
    DngNegative negative;
    tags.fillNegative(negative);
    const DngVector& planes = negative.cameraNeutral();
    if (planes.size() != planeColors.size() || planes.size() != 3)
        return {};
    std::vector<double> byColour(3, 0.0);
    for (size_t plane = 0; plane < 3; ++plane) {
        if (planeColors[plane] > 2 || byColour[planeColors[plane]] != 0.0)
            return {};
        byColour[planeColors[plane]] = planes[plane];
    }
    return byColour;
}

// The linearisation of a mosaic whose active area is all of it, set up as
// the develop sets up its own (no linearisation table, no measured data
// maximum); null for any other mosaic and for one the develop would find
// fault with, which it then linearises or reports itself.
struct WholeMosaicLinearization {
    DngHost host;
    DngLinearizationInfo info;
    std::unique_ptr<RawLinearizePlane> plane;
};

std::unique_ptr<WholeMosaicLinearization> wholeMosaicLinearization(const DngTiffDirectory& directory, int width,
                                                                   int height)
{
    try {
        auto whole = std::make_unique<WholeMosaicLinearization>();
        whole->info = DngLinearizationInfo::fromDirectory(directory);
        whole->info.linearizationTable.clear();
        const IntRect mosaic(0, 0, width, height);
        IntRect active = DngRectToIntRect(whole->info.activeArea);
        if (active.IsEmpty())
            active = mosaic;
        if (mosaic.IsEmpty() || !(active.Intersection(mosaic) == mosaic))
            return nullptr;
        whole->info.activeArea = IntRectToDngRect(mosaic);
        whole->plane = std::make_unique<RawLinearizePlane>(&whole->host, whole->info, RawLinearizePlane::kShort,
                                                           RawLinearizePlane::kShort, 0, false);
        whole->plane->Initialize(0);
        return whole;
    } catch (...) {
        return nullptr;
    }
}

// False when the file's mosaic is not one the own development handles
// (then the LibRaw rendering takes it).
// A plainly stored mosaic is copied, and one in lossless JPEG tiles decoded,
// on threadCount threads; any other is taken from LibRaw's unpacking, which
// unpack runs (false: aborted).
bool prepareOwnDevelopment(const std::shared_ptr<LibRaw>& raw, const DngTagReader& tags, int threadCount,
                           const std::function<bool()>& unpack, OwnDevelopment& own)
{
    const DngTiffDirectory& directory = tags.rawDirectory();
    int layout = 0;
    std::vector<uint8_t> planeColors;
    if (!mosaicPattern(directory, own.pattern, layout, planeColors) ||
        layout != EarlyRawOutputArea::kRectangularLayout ||
        !IRawDevelopment::installed()->isDevelopablePattern(own.pattern))
        return false;
    own.neutral = neutralByColour(tags, planeColors);
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    // A plain mosaic that is all active area takes its linear values as it
    // is copied, instead of in a pass of the develop over the copy.
    const std::unique_ptr<WholeMosaicLinearization> whole =
        wholeMosaicLinearization(directory, sizes.raw_width, sizes.raw_height);
    const RawLinearizePlane* linearizer = whole ? whole->plane.get() : nullptr;
    own.mosaic = DngPlainMosaic::read(directory, sizes.raw_width, sizes.raw_height, threadCount, linearizer);
    // Lossless JPEG tiles are decoded here on all the threads; LibRaw's
    // unpacking decodes them one after another.
    if (!own.mosaic && raw->imgdata.idata.dng_version >= kDngVersion1_1)
        own.mosaic = DngJpegTileMosaic::read(directory, sizes.raw_width, sizes.raw_height, threadCount, linearizer);
    const bool linear = own.mosaic && whole;
    if (!own.mosaic && unpack())
        own.mosaic = mosaicBuffer(raw);
    if (!own.mosaic)
        return false;
    own.linearization = std::make_shared<DngLinearizationInfo>(DngLinearizationInfo::fromDirectory(directory));
    // LibRaw's unpacking already maps the samples through the file's
    // linearisation table (its curve); applying it twice would darken them.
    own.linearization->linearizationTable.clear();
    const DngRect& active = own.linearization->activeArea;
    own.crop = defaultCropArea(tags, int(active.W()), int(active.H()));
    if (linear)
        own.linearization.reset();
    return true;
}

// Decodes a DNG the tag reader accepted. Throws on decoder errors; returns
// an empty pointer when an abort was asked for or the development failed.
BFImageBufferPtr decodeDng(const QString& path, DngTagReader& tags, int requestedWidth, int requestedHeight,
                           const ReadImageOptions& options)
{
    auto raw = createLibRawProcessor();
    libraw_data_t& data = raw->imgdata;
    raw->set_dataerror_handler(quietDataError, nullptr);
    raw->set_progress_handler(abortCallback, options.progress.get());
    const int opened = RawImageIO::OpenFile(path, *raw);
    if (opened == LIBRAW_CANCELLED_BY_CALLBACK || aborted(options))
        return nullptr;
    check(opened, "open");
    if (data.idata.dng_version == 0)
        throw DngDecodeError("not decoded as DNG");
    const uint64_t rawPixels = uint64_t(data.sizes.raw_width) * uint64_t(data.sizes.raw_height);
    if (rawPixels == 0 || rawPixels > uint64_t(ImageIO2::kMaxPixels))
        throw DngDecodeError("raw size out of range");
    // LibRaw unpacks only what the own development does not read itself.
    bool unpackedOnce = false;
    const auto unpack = [&] {
        if (!unpackedOnce) {
            unpackedOnce = true;
            const int unpacked = raw->unpack();
            if (unpacked == LIBRAW_CANCELLED_BY_CALLBACK)
                return false;
            check(unpacked, "unpack");
        }
        return !aborted(options);
    };

    std::string model = tags.cameraModel();
    model += ' ';
    model += data.idata.make;
    model += ' ';
    model += data.idata.model;
    const std::string cells = mosaicCellColors(data);
    OwnDevelopment own;
    const bool developsOwn = ImageIODNG::developsOwn(data.idata.colors, !cells.empty(), cells, model);
    if (developsOwn)
        DemosaicToneTables::prepareShared();
    if (developsOwn && prepareOwnDevelopment(raw, tags, options.threadCount, unpack, own)) {
        // Cameras of the built-in tables get their distortion corrected in
        // the develop's lens slot, unless the file's own opcodes correct it:
        // RawImageIO::ReadRawImage hands the same table to every raw's
        // develop, so a DNG converted from a raw keeps that raw's geometry
        // (and its crop and edits still fit).
        std::shared_ptr<LensCorrection> lens;
        if (!tags.correctsDistortion())
            lens = RawImageIO::BuiltInLensCorrection(makeOf(data), modelOf(data), lensOf(data), data.other.focal_len,
                                                     QSize(own.crop.Width(), own.crop.Height()));
        // The develop needs neither the file nor its tags any more: their
        // memory goes before the develop's working images are made.
        const std::vector<char> colorState = colorStateOf(tags, data.other.iso_speed);
        tags.close();
        raw->recycle_datastream();
        BFImageBufferPtr developed;
        IRawDevelopment::installed()->develop(developed, own.mosaic, QSize(requestedWidth, requestedHeight),
                                              own.crop, options.threadCount, nullptr, own.pattern,
                                              EarlyRawOutputArea::kRectangularLayout, 0, 0, {0, 0},
                                              own.linearization, lens, false, options.progress, true, own.neutral);
        if (developed)
            developed->organization.auxData.assign(colorState.begin(), colorState.end());
        return developed;
    }

    if (aborted(options) || !unpack())
        return nullptr;
    // Rendered by LibRaw into ProPhoto RGB at full size.
    libraw_output_params_t& params = data.params;
    params.user_flip = 0;  // the caller's orientation is applied later
    params.output_bps = 16;
    params.no_auto_bright = 1;
    params.highlight = 0;
    params.output_color = 4;  // ProPhoto
    params.gamm[0] = 1.0 / 1.8;
    params.gamm[1] = 0.0;
    params.use_camera_wb = 1;
    params.use_camera_matrix = 1;
    params.half_size = 0;
    const int processed = raw->dcraw_process();
    if (processed == LIBRAW_CANCELLED_BY_CALLBACK || aborted(options))
        return nullptr;
    check(processed, "process");
    int error = LIBRAW_SUCCESS;
    MemImage image(raw->dcraw_make_mem_image(&error));
    if (!image || error != LIBRAW_SUCCESS)
        throw DngDecodeError("memory image");
    BFImageBufferPtr rendered = bufferFromMemImage(*image, ColorManager::kProPhotoRGB);
    // The same built-in table as the own development above, so both forms
    // of a DNG and the raw it came from share one geometry.
    if (!tags.correctsDistortion())
        RawImageIO::ApplyBuiltInLensCorrection(*rendered, makeOf(data), modelOf(data), lensOf(data),
                                               data.other.focal_len);
    return rendered;
}

} // namespace

ImageIODNG::ImageIODNG(const QString& p) : ImageIO2(p) {}

ImageIODNG::~ImageIODNG() = default;

void ImageIODNG::setSaveOptions(const ImageSaveOptions& options)
{
    m_saveOptions = options;
}

bool ImageIODNG::developsOwn(int colors, bool mosaic, const std::string& cellColors, const std::string& model)
{
    if (colors != 3 || !mosaic || cellColors.empty())
        return false;
    for (char c : cellColors)
        if (c != 'R' && c != 'G' && c != 'B')
            return false;
    return !containsIgnoringCase(model, "Fujifilm FinePix F700");
}

void ImageIODNG::whitePoint(const DngNegative& negative, const DngCameraProfile& profile, double& x, double& y)
{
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
    const DngCameraProfile none;
    if (profile)
        state.setCameraProfile(*profile);
    double x = 0.0;
    double y = 0.0;
    whitePoint(negative, profile ? *profile : none, x, y);
    state.setWhiteXY(x, y);
    const double gain = negative.stage3Gain > 0.0 ? negative.stage3Gain : 1.0;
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
    if (options.orientation >= 5 && options.orientation <= 8)
        std::swap(requestedWidth, requestedHeight);

    const bool previewAllowed = options.allowThumbnail && options.requestedWidth != -1 && options.requestedHeight != -1;
    try {
        // The preview comes first: it spares parsing the file's structure.
        // A preview is a plain success: the buffer's own flag tells that it
        // came from a thumbnail.
        if (previewAllowed) {
            ReadImageOptions previewOptions = options;
            previewOptions.allowTiffPreview = true;
            if (IImageMetadata::installed()->readEmbeddedPreview(path, output, previewOptions)) {
                result.set(GenericResultCode::Succeeded);
                return result;
            }
            output.reset();
        }
        DngTagReader tags;
        if (!tags.readFile(localPath(path)))
            return result;
        if (previewAllowed) {
            // LibRaw also finds the JPEG previews that Exiv2 does not list;
            // without this look such a DNG is developed in full for a thumbnail.
            if (readLibRawEmbeddedPreview(path, options, true, output)) {
                result.set(GenericResultCode::Succeeded);
                finishRead(result, output, options);
                return result;
            }
        }
        output = decodeDng(path, tags, requestedWidth, requestedHeight, options);
    } catch (...) {
        output.reset();
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
        return result;
    }
    if (!output)
        return result;  // aborted while decoding: {Failed}
    setImageOrientationCode(output->organization, options.orientation);
    result.set(GenericResultCode::SucceededWithInfo, ReadImageSuccessInfo::FullDecode);
    finishRead(result, output, options);
    // An orientation step that gave no buffer (an abort, say) changes only
    // the code: the file was decoded in full.
    if (!output && (result.code == GenericResultCode::Aborted || result.code == GenericResultCode::Failed) &&
        result.failReason == 0 && result.failInfo == 0)
        result.successInfo = ReadImageSuccessInfo::FullDecode;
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
        if (RawImageIO::OpenFile(path, *raw) != LIBRAW_SUCCESS || raw->imgdata.idata.dng_version == 0)
            return result;
        const DngRect active = DngLinearizationInfo::fromDirectory(tags.rawDirectory()).activeArea;
        const IntRect crop = defaultCropArea(tags, int(active.W()), int(active.H()));
        if (crop.IsEmpty())
            return result;
        size = originalDefaultFinalSize(tags, crop);
        result.set(GenericResultCode::Succeeded);
    } catch (...) {
        result.fail(ReadImageFailReason::CorruptData, ReadImageFailInfo::DecoderError);
    }
    return result;
}

ImageIODNG::ColourFacts ImageIODNG::colourFactsOf(DngTagReader& tags)
{
    ColourFacts facts;
    try {
        DngNegative negative;
        tags.fillNegative(negative);
        const DngVector& neutral = negative.cameraNeutral();
        facts.hasNeutral = neutral.size() >= 3;
        for (int i = 0; facts.hasNeutral && i < 3; ++i)
            facts.neutral[i] = neutral[i];
        // A profile that cannot be read costs the white point only.
        try {
            DngCameraProfile profile;
            tags.fillCameraProfile(profile);
            whitePoint(negative, profile, facts.whiteX, facts.whiteY);
            facts.dng = true;
        } catch (...) {
        }
    } catch (...) {
        facts = ColourFacts();
    }
    return facts;
}

ImageIODNG::ColourFacts ImageIODNG::colourFacts()
{
    std::unique_lock<std::mutex> lock(m_factsMutex);
    if (m_factsGiven)
        return m_facts;
    lock.unlock();
    struct stat status {};
    const std::string local = localPath(path);
    if (::stat(local.c_str(), &status) != 0)
        return ColourFacts();
    const long long time = (long long)status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    lock.lock();
    if (m_factsSize == (long long)status.st_size && m_factsTime == time)
        return m_facts;
    DngTagReader tags;
    m_facts = tags.readFile(local) ? colourFactsOf(tags) : ColourFacts();
    m_factsSize = (long long)status.st_size;
    m_factsTime = time;
    return m_facts;
}

ImageIODNG::ColourFacts ImageIODNG::colourFactsFrom(const uint8_t* data, size_t size)
{
    DngTagReader tags;
    // The facts are taken before the reader goes, so the caller's bytes need
    // no copy.
    const bool read = data && size > 0 && tags.readHeldBytes(data, size);
    return read ? colourFactsOf(tags) : ColourFacts();
}

void ImageIODNG::takeColourFactsFrom(const uint8_t* data, size_t size)
{
    const ColourFacts facts = colourFactsFrom(data, size);
    std::lock_guard<std::mutex> lock(m_factsMutex);
    m_facts = facts;
    m_factsGiven = true;
}

bool ImageIODNG::readWhiteXY(double& x, double& y)
{
    const ColourFacts facts = colourFacts();
    x = facts.dng ? facts.whiteX : kUnknownWhiteX;
    y = facts.dng ? facts.whiteY : kUnknownWhiteY;
    return facts.dng;
}

bool ImageIODNG::readCameraNeutral(double& r, double& g, double& b)
{
    const ColourFacts facts = colourFacts();
    if (!facts.hasNeutral)
        return false;
    r = facts.neutral[0];
    g = facts.neutral[1];
    b = facts.neutral[2];
    return true;
}
