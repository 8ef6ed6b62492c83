/*
 * Answers questions about raw camera files from what LibRaw parses: size, orientation, as-shot
 * colour, black and white levels, filter layout and default crop, partly combined with a camera
 * profile. Orientation, ImageSize and the as-shot queries each create their own LibRaw processor
 * and open it through OpenFile, which runs the structure check before LibRaw parses the file. The
 * builders that take a processor expect it to be open already. SetUpColorRender joins the shot's
 * multipliers and ISO with the profile's parameters and writes the result into a DngColorRender,
 * whose shot record must be set beforehand. The crop helpers at the end work on plain sizes and a
 * profile's size list, without opening a file.
 */
#include "RawImageIO.h"

#include "CameraProfileManager.h"
#include "CreateLibRawProcessor.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngException.h"
#include "DngLinearizationInfo.h"
#include "DngNegative.h"
#include "EarlyRawOutputArea.h"
#include "FillCfaPatternFromFilters.h"
#include "RawTiffStructureCheck.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// The white point SetUpColorRender stores when the multipliers give no neutral or the profile's
// colour model cannot turn the neutral into one.
constexpr double kFallbackWhiteX = 0.3324;
constexpr double kFallbackWhiteY = 0.3474;
// The white point AsShotWhiteXY leaves in its outputs whenever it returns false.
constexpr double kD50X = 0.3457;
constexpr double kD50Y = 0.3585;
// Multipliers at or below this count as missing.
constexpr float kMultiplierThreshold = 0.1f;
// A Fujifilm exposure mid-point shift below this is "none".
constexpr float kFujiShiftThreshold = -998.0f;
// The exposure for a mid-point shift of zero; the shift is subtracted from it, so a shift of -1
// gives 0.43.
constexpr float kFujiExposureOffset = -0.57f;

bool containsText(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}

bool equalsIgnoringCase(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The Sony models whose LibRaw maximum is a quarter of the real white level.
bool whiteLevelTimesFour(const QString& uniqueCameraModel)
{
    // The whole name has to match, apart from case, so a related model needs its own entry here.
    for (const char* model : {"Sony DSLR-A500", "Sony DSLR-A550", "Sony DSLR-A580"})
        if (equalsIgnoringCase(uniqueCameraModel, model))
            return true;
    return false;
}

const libraw_raw_inset_crop_t& firstInsetCrop(const LibRaw& processor)
{
#if LIBRAW_COMPILE_CHECK_VERSION_NOTLESS(0, 21)
    // From LibRaw 0.21 on the crop is an array; its first entry takes the place of the single
    // older field.
    return processor.imgdata.sizes.raw_inset_crops[0];
#else
    return processor.imgdata.sizes.raw_inset_crop;
#endif
}

// The SDK's rounding of a vector to 1/scale, with its range check.
double roundTo(double value, double scale)
{
    const double scaled = value * scale;
    // Written as a negated comparison so that NaN is refused as well. With the scale of 1e6 used
    // here, any value from about 2147.48 up throws.
    if (!(std::fabs(scaled) < 2147483647.0))
        DngException::throwProgramError("Overflow in Round_int32");
    return double(std::lround(scaled)) / scale;
}

// The analog balance as the negative keeps it: smallest entry 1, rounded to
// 1e-6; empty when it is empty or not all positive.
DngVector normalizedAnalogBalance(const DngVector& balance, int channels)
{
    // Entries beyond the channel count are dropped before the smallest is looked for, so they
    // cannot affect the scaling. A negative count is taken as zero and gives an empty result.
    DngVector kept(balance.begin(), balance.begin() + std::min<std::ptrdiff_t>(balance.size(), std::max(channels, 0)));
    if (kept.empty())
        return DngVector();
    double smallest = std::numeric_limits<double>::infinity();
    for (double v : kept) {
        if (!(v > 0.0) || !std::isfinite(v))
            return DngVector();
        smallest = std::min(smallest, v);
    }
    // For example 0.5, 0.25, 1 becomes 2, 1, 4. A ratio too large for roundTo throws instead of
    // giving an empty vector.
    for (double& v : kept)
        v = roundTo(v / smallest, 1000000.0);
    return kept;
}

// False for a 6 x 6 table LibRaw left unfilled (all zeros).
bool holdsPattern(const char (&table)[6][6])
{
    for (const auto& row : table)
        for (char code : row)
            if (code != 0)
                return true;
    return false;
}

bool usableMultiplier(float m)
{
    return std::isfinite(m) && m > kMultiplierThreshold;
}

// Converting a float outside int's range is undefined in C++, so NaN, infinities and huge values
// give 0. The float constant rounds up to 2^31, which is why the test is "at or above".
int truncatedIso(float iso)
{
    if (!std::isfinite(iso) || std::fabs(iso) >= 2147483647.0f)
        return 0;
    return int(iso);
}

} // namespace

const QString RawImageIO::kProfilerPath = QStringLiteral("GPUProfiler.raf");
const char* const RawImageIO::kCalibrationSignature = "com.lumivane.x7.camera-calibration";

// ---- Open, size and orientation

int RawImageIO::OpenFile(const QString& path, LibRaw& processor)
{
    {
        // The inner block closes the file before LibRaw opens it by name. A file that cannot be
        // opened here skips the check and is left for LibRaw to report.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && !PassesStructureCheck(file, path))
            return LIBRAW_DATA_ERROR;
    }
    const QByteArray local = QFile::encodeName(QDir::toNativeSeparators(path));
    try {
        // Exceptions become an error code, so callers only have to compare the result with
        // LIBRAW_SUCCESS.
        return processor.open_file(local.constData());
    } catch (...) {
        return LIBRAW_UNSPECIFIED_ERROR;
    }
}

bool RawImageIO::PassesStructureCheck(QIODevice& device, const QString& path)
{
    // The check answers with the reason for a refusal; an empty reason means the file passed. The
    // path serves only for the log line.
    const std::string refusal = RawTiffStructureCheck::check(device);
    if (refusal.empty())
        return true;
    qWarning().noquote() << "RawImageIO: refused" << path << "as damaged:" << QString::fromStdString(refusal);
    return false;
}

// Maps LibRaw's flip to an Exif orientation from 1 to 8. Values up to 7 are read as bits, larger
// ones as an angle in degrees; zero, negative values and angles that are not a quarter turn give
// 1.
int RawImageIO::OrientationForFlip(int flip)
{
    if (flip <= 0)
        return 1;
    // LibRaw's flip bits: 1 mirrors left to right, 2 top to bottom, 4 swaps
    // the axes; mirrored files keep their mirror.
    switch (flip) {
    // Each bit pattern has its own Exif number: 3 mirrors both ways, a half turn, and stays 3,
    // while 5 swaps the axes and mirrors once, a quarter turn, and becomes 8.
    case 1:
        return 2;
    case 2:
        return 4;
    case 4:
        return 5;
    case 7:
        return 7;
    case 3:
        return 3;
    case 5:
        return 8;
    case 6:
        return 6;
    default:
        break;
    }
    if (flip < 8)
        return 1;
    // The angle is reduced to one turn first, so 450 counts as 90 and gives 6.
    switch ((flip + 3600) % 360) {
    case 90:
        return 6;
    case 180:
        return 3;
    case 270:
        return 8;
    default:
        return 1;
    }
}

int RawImageIO::OrientationFromFlip(const LibRaw& processor)
{
    return OrientationForFlip(processor.imgdata.sizes.flip);
}

// Returns 0 when the file cannot be opened, a value that is not an Exif orientation, so callers
// can tell failure from the upright 1.
int RawImageIO::Orientation(const QString& path)
{
    std::shared_ptr<LibRaw> processor = createLibRawProcessor();
    if (OpenFile(path, *processor) != LIBRAW_SUCCESS)
        return 0;
    return OrientationFromFlip(*processor);
}

void RawImageIO::SetVisibleSize(RawImageInfo& info, const LibRaw& processor)
{
    const libraw_image_sizes_t& sizes = processor.imgdata.sizes;
    // The visible part may not reach past the raw data: with a raw width of 6000, a left margin of
    // 20 and a stated width of 5990, the result is 5980.
    info.visibleWidth = std::min(int32_t(sizes.raw_width) - int32_t(sizes.left_margin), int32_t(sizes.width));
    info.visibleHeight = std::min(int32_t(sizes.raw_height) - int32_t(sizes.top_margin), int32_t(sizes.height));
    const QByteArray camera = QByteArray(processor.imgdata.idata.make) + ' ' + processor.imgdata.idata.model;
    // The flag is only ever set here, never cleared, and the doubling below depends on the flag
    // and not on the name.
    if (containsText(camera.constData(), "Nikon D1X"))
        info.heightDoubled = true;
    // A record measured before keeps its doubled height: asking again gives
    // the same size.
    if (info.heightDoubled)
        info.visibleHeight *= 2;
}

QSize RawImageIO::FujiRotatedSize(int fujiWidth, int height)
{
    // The develop's own rule, so that the size answered is the size read.
    const IntRect area = EarlyRawOutputArea::forRequest(IntRect(), IntRect(), {}, EarlyRawOutputArea::kStaggeredLayout,
                                                        fujiWidth, height, -1, -1)
                             .outputArea;
    return QSize(area.right - area.left, area.bottom - area.top);
}

// Measures the file without developing it. Both info and size are written only at the end, so a
// failed call leaves the caller's values as they were.
bool RawImageIO::ImageSize(RawImageInfo& info, const QString& path, QSize& size)
{
    std::shared_ptr<LibRaw> processor = createLibRawProcessor();
    if (OpenFile(path, *processor) != LIBRAW_SUCCESS)
        return false;
    try {
        // Unpacking costs as much memory as a read, so it shares the reads' limit.
        UnpackPermit permit(nullptr);
        if (processor->unpack() != LIBRAW_SUCCESS)
            return false;
    } catch (...) {
        return false;
    }
    // Working on a copy keeps a heightDoubled flag from an earlier measurement, which
    // SetVisibleSize relies on.
    RawImageInfo measured = info;
    SetVisibleSize(measured, *processor);
    // For a rotated Fujifilm sensor the stored layout is not the picture's shape, so this size
    // replaces the one from SetVisibleSize. It has to come before the orientation swap below.
    if (const int fujiWidth = processor->is_fuji_rotated()) {
        const QSize rotated = FujiRotatedSize(fujiWidth, processor->imgdata.sizes.height);
        measured.visibleWidth = rotated.width();
        measured.visibleHeight = rotated.height();
    }
    measured.orientation = OrientationFromFlip(*processor);
    // Exif orientations 5 to 8 exchange the axes: a visible 6000 x 4000 with orientation 6 is
    // reported as 4000 x 6000, while the visible fields keep the sensor's order.
    const bool swapped = measured.orientation >= 5;
    measured.orientedWidth = swapped ? measured.visibleHeight : measured.visibleWidth;
    measured.orientedHeight = swapped ? measured.visibleWidth : measured.visibleHeight;
    info = measured;
    size = QSize(info.orientedWidth, info.orientedHeight);
    return true;
}

void RawImageIO::CameraMakeAndModel(const LibRaw& processor, QString& make, QString& model)
{
    make = QString::fromUtf8(processor.imgdata.idata.make);
    model = QString::fromUtf8(processor.imgdata.idata.model);
}

// ---- Colour

bool RawImageIO::NeutralWhitePoint(const DngColorSpec& spec, const float neutral[4], float xy[2])
{
    // Reads no more than four entries of neutral, whatever the spec's channel count. The xy output
    // is left untouched when the spec finds no white point.
    const int channels = std::max(0, std::min(spec.channels(), 4));
    DngVector vector(size_t(channels), 0.0);
    for (int i = 0; i < channels; ++i)
        vector[size_t(i)] = double(neutral[i]);
    double x = 0.0;
    double y = 0.0;
    if (!spec.neutralToXY(vector, x, y))
        return false;
    xy[0] = float(x);
    xy[1] = float(y);
    return true;
}

// Turns white balance multipliers into the camera's response to neutral, their inverse scaled so
// that the largest of the four entries is 1. Fails only when the first multiplier is missing, and
// then leaves the output alone.
bool RawImageIO::NeutralOfMultipliers(const float multipliers[4], int channels, std::vector<double>& neutral)
{
    const float r = multipliers[0];
    if (!usableMultiplier(r))
        return false;
    // A missing multiplier takes the value of the one before it. For 2, 1, 1.5, 0 the fourth
    // becomes 1.5, the smallest is 1, and three channels give 0.5, 1 and about 0.667.
    const float g = usableMultiplier(multipliers[1]) ? multipliers[1] : r;
    const float b = usableMultiplier(multipliers[2]) ? multipliers[2] : g;
    const float g2 = usableMultiplier(multipliers[3]) ? multipliers[3] : b;
    const float m = std::min(std::min(g2, b), std::min(g, r));
    const double all[4] = {double(m) / r, double(m) / g, double(m) / b, double(m) / g2};
    neutral.assign(all, all + std::max(0, std::min(channels, 4)));
    return true;
}

// Gives the exposure and shadow values for an ISO between the table's entries by linear
// interpolation, and the nearest end entry's values outside the table. An empty table leaves both
// at the defaults of ParametersForISO.
ParametersForISO RawImageIO::InterpolateByISO(const std::vector<ParametersForISO>& table, double iso)
{
    ParametersForISO result;
    result.iso = iso;
    if (table.empty())
        return result;
    // The table may come in any order. The stable sort keeps entries of equal ISO in their listed
    // order, so on an exact match the last of them listed is used.
    std::vector<ParametersForISO> sorted = table;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ParametersForISO& a, const ParametersForISO& b) { return a.iso < b.iso; });
    // Lower becomes the last entry at or below the ISO, or the first entry when there is none;
    // upper becomes the first at or above it, or the last entry.
    size_t lower = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i].iso <= iso)
            lower = i;
    size_t upper = sorted.size() - 1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i].iso >= iso) {
            upper = i;
            break;
        }
    }
    const ParametersForISO& low = sorted[lower];
    const ParametersForISO& high = sorted[upper];
    // Covers both an exact match and an ISO below the whole table, so the division below never
    // sees two equal ISO values.
    if (low.iso >= iso) {
        result.baselineExposure = low.baselineExposure;
        result.shadowScale = low.shadowScale;
    } else if (high.iso > iso) {
        // With exposures 0 at ISO 100 and 0.6 at ISO 400, ISO 200 gives t = 1/3 and an exposure of
        // 0.2.
        const double t = (iso - low.iso) / (high.iso - low.iso);
        result.baselineExposure = low.baselineExposure + t * (high.baselineExposure - low.baselineExposure);
        result.shadowScale = low.shadowScale + t * (high.shadowScale - low.shadowScale);
    } else {
        result.baselineExposure = high.baselineExposure;
        result.shadowScale = high.shadowScale;
    }
    return result;
}

// Fills a render with the profile's and the shot's starting values. It may throw, for a missing
// shot record, a bad channel count or a value roundTo refuses, and part of the render may already
// be set by then, so a caller should discard the render after an exception.
void RawImageIO::SetUpColorRender(const CameraProfile& profile, DngColorRender& render, bool useProfileBaselineExposure)
{
    if (!render.libRawInfo)
        throw std::invalid_argument("SetUpColorRender: the render holds no shot record");
    const CameraProfileData empty;
    const CameraProfileData& data = profile.data() ? *profile.data() : empty;
    const ProcessingParameters& parameters = data.processingParameters;
    const LibRawInfoProxy& shot = *render.libRawInfo;

    DngNegative negative;
    negative.colorChannels = parameters.colorChannels;
    negative.setAnalogBalance(normalizedAnalogBalance(data.analogBalance, parameters.colorChannels));
    negative.cameraCalibration1 = data.cameraCalibration1;
    negative.cameraCalibration2 = data.cameraCalibration2;
    // Under the DNG rules the calibration matrices apply only with a profile that carries the same
    // signature, so changing this text can change colours.
    negative.cameraCalibrationSignature = kCalibrationSignature;
    render.setNegative(negative);

    const DngCameraProfile noProfile;
    const DngCameraProfile& dngProfile = profile.dngProfile() ? *profile.dngProfile() : noProfile;
    if (profile.dngProfile())
        render.setCameraProfile(dngProfile);

    // Monochrome profiles skip the white point altogether, including the channel check, so the
    // render keeps the white it already had.
    if (!parameters.monochrome) {
        if (parameters.colorChannels < 1 || parameters.colorChannels > 4)
            DngException::throwBadFormat();
        const DngColorSpec spec(negative, dngProfile);
        double x = kFallbackWhiteX;
        double y = kFallbackWhiteY;
        std::vector<double> neutral;
        if (NeutralOfMultipliers(shot.cameraMultipliers, parameters.colorChannels, neutral)) {
            // The full-colour Nikon flag replaces the shot's neutral with equal channels. The
            // multipliers must still be usable for this branch to be reached; otherwise the
            // fallback white is stored.
            for (double& v : neutral)
                v = shot.fullColorNikon ? 1.0 : roundTo(v, 1000000.0);
            // A profile whose colour model gives no white point keeps the
            // fallback rather than storing a meaningless one.
            double nx = 0.0;
            double ny = 0.0;
            if (spec.neutralToXY(neutral, nx, ny)) {
                x = nx;
                y = ny;
            }
        }
        render.setWhiteXY(x, y);
    }

    render.setIntValue(QStringLiteral("ISO"), truncatedIso(shot.iso));
    const ParametersForISO atIso = InterpolateByISO(parameters.parametersForISO, double(shot.iso));
    // A shadow scale of 2, for example, is stored as 0.01.
    render.setDoubleValue(QStringLiteral("BBlk"), atIso.shadowScale * 5.0 * 0.001);

    // A fresh negative's own baseline exposure is 0; the profile adds its offset.
    const double baseline =
        useProfileBaselineExposure ? 0.0 + dngProfile.baselineExposureOffset : atIso.baselineExposure;
    const float shift = shot.exposureMidPointShift;
    // A real mid-point shift outranks both the profile's offset and the ISO table: a shift of
    // -0.72 gives an exposure of 0.15, whatever baseline was worked out above.
    if (shift >= kFujiShiftThreshold)
        render.setDoubleValue(QStringLiteral("BExp"), double(kFujiExposureOffset - shift));
    else
        render.setDoubleValue(QStringLiteral("BExp"), double(float(baseline)));

    render.setDoubleValue(QStringLiteral("NTmp"), parameters.bfNeutralTemperature);
    render.setDoubleValue(QStringLiteral("NTnt"), parameters.bfNeutralTint);
    render.setDoubleValue(QStringLiteral("KTmp"), parameters.bfKelvinTemperatureAdjustment);
    render.setDoubleValue(QStringLiteral("KTnt"), parameters.bfKelvinTintAdjustment);
    render.setDoubleValue(QStringLiteral("NExp"), parameters.bfNeutralExposure);
    render.setDoubleValue(QStringLiteral("NCnt"), parameters.bfNeutralContrast);
    render.setDoubleValue(QStringLiteral("NSat"), parameters.bfNeutralSaturation);
}

// ---- As-shot queries

namespace {

// Collects the shot values SetUpColorRender needs from a processor that has only been opened, not
// unpacked. Fields not set here, fullColorNikon among them, keep the defaults of LibRawInfoProxy.
std::shared_ptr<LibRawInfoProxy> shotInfoOf(const LibRaw& processor)
{
    auto shot = std::make_shared<LibRawInfoProxy>();
    const libraw_data_t& data = processor.imgdata;
    shot->iso = data.other.iso_speed;
    shot->exposureMidPointShift = data.makernotes.fuji.ExpoMidPointShift;
    for (int i = 0; i < 4; ++i) {
        shot->cameraMultipliers[i] = data.color.cam_mul[i];
        shot->presetMultipliers[i] = data.color.pre_mul[i];
    }
    return shot;
}

} // namespace

// Gets the as-shot white by running the ordinary render setup on a temporary render, so the answer
// follows the same rules as SetUpColorRender. It needs a supported application profile for the
// camera.
bool RawImageIO::AsShotWhiteXY(const QString& path, double& x, double& y)
{
    x = kD50X;
    y = kD50Y;
    std::shared_ptr<LibRaw> processor = createLibRawProcessor();
    if (OpenFile(path, *processor) != LIBRAW_SUCCESS)
        return false;
    QString make;
    QString model;
    CameraMakeAndModel(*processor, make, model);
    const CameraProfilePtr profile = CameraProfileManager::applicationProfileFor(make, model);
    if (!profile || !profile->isSupported())
        return false;
    try {
        DngColorRender render;
        render.libRawInfo = shotInfoOf(*processor);
        SetUpColorRender(*profile, render, false);
        const QPointF white = render.whiteXY();
        x = white.x();
        y = white.y();
    } catch (...) {
        x = kD50X;
        y = kD50Y;
        return false;
    }
    return true;
}

// Needs no camera profile, only the file's own multipliers. The output array is written in one go
// at the end, so it is unchanged on failure.
bool RawImageIO::AsShotNeutral(const QString& path, double neutral[3])
{
    std::shared_ptr<LibRaw> processor = createLibRawProcessor();
    if (OpenFile(path, *processor) != LIBRAW_SUCCESS)
        return false;
    std::vector<double> values;
    if (!NeutralOfMultipliers(processor->imgdata.color.cam_mul, 3, values))
        return false;
    double rounded[3];
    try {
        for (int i = 0; i < 3; ++i)
            rounded[i] = roundTo(values[size_t(i)], 1000000.0);
    } catch (const DngException&) {
        return false;
    }
    std::copy(rounded, rounded + 3, neutral);
    return true;
}

// ---- Sensor description

void RawImageIO::BuildLinearizationInfo(const LibRaw& processor, const CameraProfile& profile,
                                        DngLinearizationInfo& info)
{
    // Black levels add three parts: the common level, the repeating pattern's entry and the
    // per-colour offset. In LibRaw's cblack, entries 0 to 3 are the offsets, 4 and 5 the pattern's
    // rows and columns, and the pattern itself starts at 6.
    const libraw_data_t& data = processor.imgdata;
    const unsigned* cblack = data.color.cblack;
    const uint32_t black = data.color.black;
    // Zero rows or columns mean no pattern; raising them to 1 still runs the loop once, so that
    // the common level and offsets are stored.
    const uint32_t patternRows = std::max(1u, std::min(cblack[4], DngLinearizationInfo::kMaxBlackPattern));
    const uint32_t patternCols = std::max(1u, std::min(cblack[5], DngLinearizationInfo::kMaxBlackPattern));
    // LibRaw's pattern is stored row by row at its own width, also when it
    // is wider than the part kept here.
    const uint32_t storedCols = std::max(1u, cblack[5]);
    info.blackLevelRepeatRows = patternRows;
    info.blackLevelRepeatCols = patternCols;
    bool uniform = true;
    for (uint32_t r = 0; r < patternRows; ++r) {
        for (uint32_t c = 0; c < patternCols; ++c) {
            // Computed in 64 bits because the stored width comes from the file and could overflow
            // a 32-bit product. Positions past the end of the array count as 0.
            const uint64_t index = 6 + uint64_t(r) * storedCols + c;
            const uint32_t entry = index < LIBRAW_CBLACK_SIZE ? cblack[index] : 0u;
            if (entry != cblack[6])
                uniform = false;
            for (uint32_t s = 0; s < DngLinearizationInfo::kMaxPlanes; ++s)
                info.blackLevel[r][c][s] = double(uint32_t(black + entry + cblack[s]));
        }
    }
    if (uniform) {
        const bool perColour = cblack[0] != 0 || cblack[1] != 0 || cblack[2] != 0 || cblack[3] != 0;
        if (containsText(data.idata.cdesc, "RGBG") && data.idata.filters > 1000 && perColour) {
            for (auto& row : info.blackLevel)
                for (auto& cell : row)
                    for (double& level : cell)
                        level = 0.0;
            info.blackLevelRepeatRows = 2;
            info.blackLevelRepeatCols = 2;
            info.blackLevel[0][0][0] = double(uint32_t(black + cblack[0]));
            info.blackLevel[0][1][0] = double(uint32_t(black + cblack[1]));
            info.blackLevel[1][0][0] = double(uint32_t(black + cblack[3]));
            info.blackLevel[1][1][0] = double(uint32_t(black + cblack[2]));
        } else {
            // One cell is enough when the pattern does not vary, and the loop above has already
            // filled cell 0,0 for each plane.
            info.blackLevelRepeatRows = 1;
            info.blackLevelRepeatCols = 1;
        }
    }

    const CameraProfileData empty;
    const CameraProfileData& profileData = profile.data() ? *profile.data() : empty;
    // For the listed Sony models a LibRaw maximum of 4095 becomes a white level of 16380.
    const double factor = whiteLevelTimesFour(profileData.dngCameraProfile.uniqueCameraModel) ? 4.0 : 1.0;
    for (double& white : info.whiteLevel)
        white = double(data.color.maximum) * factor;

    const libraw_image_sizes_t& sizes = data.sizes;
    const int32_t rawWidth = sizes.raw_width;
    const int32_t rawHeight = sizes.raw_height;
    // The active area is taken from the first source that gives a usable one: the file's inset
    // crop, then the profile's area, then the visible size with its margins.
    const libraw_raw_inset_crop_t& inset = firstInsetCrop(processor);
    // LibRaw leaves the corner at 0xFFFF when it knows only the crop's size;
    // such a crop cannot place the area.
    const bool insetKnown = inset.cwidth != 0 && inset.cheight != 0 && inset.cleft != 0xFFFF && inset.ctop != 0xFFFF;
    if (insetKnown) {
        const int32_t top = sizes.top_margin;
        const int32_t left = sizes.left_margin;
        // Assumes the border after the crop is as wide as the one before it, plus one. With a top
        // margin of 20 and a crop of 4000 rows starting at 28, the crop ends at 4028, the border
        // is 8 and the bottom is 4037, cut to the raw height.
        const int32_t bottom = std::min(2 * int32_t(inset.ctop) - top + int32_t(inset.cheight) + 1, rawHeight);
        const int32_t right = std::min(2 * int32_t(inset.cleft) - left + int32_t(inset.cwidth) + 1, rawWidth);
        const DngRect area(top, left, bottom, right);
        if (!area.IsEmpty()) {
            info.activeArea = area;
            return;
        }
    }
    // The profile's area is file data too: only its part inside the raw counts.
    const IntRect profileArea = profileData.activeArea.Intersection(IntRect(0, 0, rawWidth, rawHeight));
    if (!profileData.activeArea.IsEmpty() && !profileArea.IsEmpty()) {
        info.activeArea = DngRect(profileArea.top, profileArea.left, profileArea.bottom, profileArea.right);
        return;
    }
    info.activeArea = DngRect(sizes.top_margin, sizes.left_margin,
                              std::min(int32_t(sizes.height) + int32_t(sizes.top_margin), rawHeight),
                              std::min(int32_t(sizes.width) + int32_t(sizes.left_margin), rawWidth));
}

// Builds a square table of colour indices whose side depends on the filter type. The origin is in
// raw sensor coordinates and moves only the 6 x 6 pattern; the other layouts do not use it.
void RawImageIO::BuildCFAPattern(LibRaw& processor, const Vector2<int>& origin, CfaPattern& pattern)
{
    const libraw_iparams_t& idata = processor.imgdata.idata;
    const uint32_t filters = idata.filters;
    const bool rgbg = containsText(idata.cdesc, "RGBG");
    const bool gmcy = containsText(idata.cdesc, "GMCY");
    int size = 4;
    int flag = 0;
    // LibRaw packs an ordinary mosaic into a filter value above 1000, while small values name
    // special layouts: 1 is the fixed 16 x 16 table and 9 the 6 x 6 X-Trans one.
    if (rgbg && filters > 1000) {
        size = 2;
        flag = 0;
    } else if (gmcy && filters > 1000) {
        size = 8;
        flag = 1;
    } else {
        flag = rgbg ? 0 : (gmcy ? 1 : 2);
        size = filters == 1 ? 16 : (filters == 9 ? 6 : 4);
    }
    pattern.assign(size_t(size), std::vector<int>(size_t(size), 0));
    if (size == 6) {
        // C++'s remainder keeps the sign, so 6 is added to keep the index in range: -1 gives 5.
        // Negative values arise when the origin lies inside the margins.
        const auto cell = [](int value) { return size_t((value % 6 + 6) % 6); };
        if (holdsPattern(idata.xtrans_abs)) {
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 6; ++j)
                    pattern[size_t(i)][size_t(j)] = idata.xtrans_abs[cell(origin.y + i)][cell(origin.x + j)];
            return;
        }
        // LibRaw leaves the sensor-relative table empty for some files (DNGs
        // among them); their pattern is in the table phased to the visible
        // area's corner (for a DNG, its active area).
        const int top = processor.imgdata.sizes.top_margin;
        const int left = processor.imgdata.sizes.left_margin;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
                pattern[size_t(i)][size_t(j)] = idata.xtrans[cell(origin.y - top + i)][cell(origin.x - left + j)];
        return;
    }
    if (size == 16) {
        // LibRaw's fixed table for this filter value, read through fcol,
        // which adds the margins: taking them off gives the table unshifted.
        const int top = processor.imgdata.sizes.top_margin;
        const int left = processor.imgdata.sizes.left_margin;
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                pattern[size_t(i)][size_t(j)] = processor.fcol(i - top, j - left);
        return;
    }
    FillCfaPatternFromFilters(filters, flag, pattern);
}

// ---- Default crop

IntRect RawImageIO::CalculateDefaultCropArea(const std::vector<Vector2<int>>& sizes, const Vector2<int>& imageSize,
                                             bool useFullSensor)
{
    // Picks the largest listed size that fits the image and centres it. Sizes larger than the
    // image in either direction are passed over.
    const int width = imageSize.x;
    const int height = imageSize.y;
    IntRect crop;
    crop.MakeEmpty();
    int64_t cropArea = 0;
    for (const Vector2<int>& size : sizes) {
        if (size.x > width || size.y > height)
            continue;
        // The product is taken in 64 bits so that large sizes cannot overflow. Of two sizes with
        // equal area the later one in the list wins.
        const int64_t area = int64_t(size.x) * int64_t(size.y);
        if (area >= cropArea) {
            // A 6000 x 4000 size in a 6034 x 4028 image starts at 17, 14. When the difference is
            // odd, the spare pixel falls on the right or bottom.
            const int left = (width - size.x) / 2;
            const int top = (height - size.y) / 2;
            crop = IntRect(left, top, left + size.x, top + size.y);
            cropArea = area;
        }
    }
    if (useFullSensor || crop.IsEmpty()) {
        // Without a fitting size, or when the full sensor is asked for, the crop is the image less
        // one pixel on each side: 6034 x 4028 gives 6032 x 4026.
        crop = IntRect(0, 0, width, height).Expanded(-1);
        // A sensor too small to lose its border keeps all of it.
        if (crop.IsEmpty())
            crop = IntRect(0, 0, width, height);
    }
    return crop;
}

QSize RawImageIO::DefaultCropSize(const CameraProfile* profile, const QSize& size)
{
    // The support test has to come first, because the data pointer is dereferenced right after it.
    // Without a supported profile the size is returned uncropped.
    if (!profile || !profile->isSupported())
        return size;
    const CameraProfileData& data = *profile->data();
    const IntRect crop =
        CalculateDefaultCropArea(data.imageSizes, Vector2<int>(size.width(), size.height()), data.useFullSensorSize);
    return QSize(crop.right - crop.left, crop.bottom - crop.top);
}

QSize RawImageIO::DefaultCropSizeForCamera(const QString& make, const QString& model, const QSize& size)
{
    const CameraProfilePtr profile = CameraProfileManager::applicationProfileFor(make, model);
    return DefaultCropSize(profile.get(), size);
}

// Finds the listed size whose pixel count is closest to the given one. Unlike the default crop,
// the result may be larger than the given size, and the shape is not compared.
QSize RawImageIO::NearestProfileSize(const QSize& size, const CameraProfile* profile)
{
    if (!profile || !profile->isSupported() || profile->data()->imageSizes.empty())
        return size;
    const std::vector<Vector2<int>>& sizes = profile->data()->imageSizes;
    const int64_t wanted = int64_t(size.width()) * int64_t(size.height());
    const auto distance = [wanted](const Vector2<int>& s) { return std::llabs(wanted - int64_t(s.x) * int64_t(s.y)); };
    Vector2<int> best = sizes.front();
    // For 6034 x 4028, the size 6048 x 4032 is 80,584 pixels away and 6000 x 4000 is 304,952 away,
    // so the former is chosen. The strict comparison keeps the earlier entry on a tie.
    for (size_t i = 1; i < sizes.size(); ++i)
        if (distance(sizes[i]) < distance(best))
            best = sizes[i];
    return QSize(best.x, best.y);
}

QSize RawImageIO::NearestProfileSizeForCamera(const QSize& size, const QString& make, const QString& model)
{
    const CameraProfilePtr profile = CameraProfileManager::applicationProfileFor(make, model);
    return NearestProfileSize(size, profile.get());
}
