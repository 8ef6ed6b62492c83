/*
 * Converts between a white balance in kelvin and tint and slider positions from -100 to 100, and
 * derives slider positions from a picked neutral patch. pickWhiteBalance averages the patch in
 * linear ProPhoto RGB and passes it to neutralToSliders. That function gives sliders relative to
 * the render's own white when there is raw data, and absolute sliders otherwise. Temperature moves
 * along the rows of the isotemperature table rather than along kelvin, while tint is a plain scale
 * of 150 to 100. The relative direction has no closed inverse here, so tempTintToSliders finds it
 * by bisection over slidersToTempTint.
 */
#include "TempTintUtils.h"

#include "BFImageBuffer.h"
#include "CameraColorModel.h"
#include "ColorManager.h"
#include "ColorProfileWrapper.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngNegative.h"
#include "DngTemperature.h"
#include "IsotemperatureTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>

namespace {

// The neutral row lies 12 rows from either end, so 100 slider units equal 12 rows and slider 0
// means 5000 K.
constexpr int kNeutralIndex = 14; // 200 mired, 5000 K
constexpr int kFirstIndex = 2;    // 20 mired, 50000 K
constexpr int kLastIndex = 26;    // 500 mired, 2000 K

float limit(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

// Position of a mired value in the table's mired column.
float miredIndex(float mired)
{
    // Each interval includes its lower end and excludes its upper one, so a value on a row matches
    // once. A mired value halfway between rows 14 and 15 gives 14.5.
    for (int i = 0; i + 1 < IsotemperatureTable::kRows; ++i) {
        const float low = IsotemperatureTable::row(i).mired;
        const float high = IsotemperatureTable::row(i + 1).mired;
        if (low <= mired && mired < high)
            return float(i) + (mired - low) / (high - low);
    }
    // Only a temperature that is not a number gets here.
    return float(kNeutralIndex);
}

// Moves an absolute position toward +-100 by a relative slider position.
float applyRelative(float absolute, float relative)
{
    // The slider covers the fraction of the way left to the end it points at, so the result cannot
    // pass 100 or -100. From 20, a relative 50 gives 20 + 80 * 0.5 = 60, and -50 gives 120 * 0.5 -
    // 100 = -40; 0 changes nothing.
    const float u = limit(relative / 100.0f, -1.0f, 1.0f);
    if (u >= 0.0f)
        return absolute + (100.0f - absolute) * u;
    return (absolute + 100.0f) * (u + 1.0f) - 100.0f;
}

// XYZ to RGB of the working spaces.
void matrixForColorSpace(int colorSpace, CameraColorModel::Matrix& m)
{
    static const float adobe[3][3] = {{2.041369f, -0.564946f, -0.344694f},
                                      {-0.969266f, 1.876011f, 0.041556f},
                                      {0.013447f, -0.118390f, 1.015410f}};
    static const float proPhoto[3][3] = {{1.345943f, -0.255607f, -0.051112f},
                                         {-0.544599f, 1.508167f, 0.020535f},
                                         {0.0f, 0.0f, 1.211813f}};
    static const float wideGamut[3][3] = {{1.462807f, -0.184062f, -0.274361f},
                                          {-0.521793f, 1.447238f, 0.067723f},
                                          {0.034934f, -0.096893f, 1.288410f}};
    static const float sRgb[3][3] = {{3.240454f, -1.537138f, -0.498531f},
                                     {-0.969266f, 1.876011f, 0.041556f},
                                     {0.055643f, -0.204026f, 1.057225f}};
    // Any colour space not listed below is treated as sRGB.
    const float(*source)[3] = sRgb;
    switch (colorSpace) {
    case ColorManager::kAdobeRGB:
        source = adobe;
        break;
    case ColorManager::kProPhotoRGB:
    case ColorManager::kLinearProPhotoRGB:
        source = proPhoto;
        break;
    case ColorManager::kWideGamutRGB:
        source = wideGamut;
        break;
    default:
        break;
    }
    std::memcpy(m, source, sizeof(CameraColorModel::Matrix));
}

// Rounds to the nearest multiple of 1e-6, so that the neutral does not carry
// the noise of single-precision averaging into the colour model.
// The nearest multiple of 10^-6, kept as a double.
double roundedNeutral(float value)
{
    return std::round(double(value) * 1.0e6) / 1.0e6;
}

// Takes the neutral through the camera's colour data to a chromaticity, then to temperature and
// tint, and expresses that relative to the render's white. On failure both sliders keep their
// values.
bool rawNeutralToSliders(float red, float green, float blue, const DngColorRender& render,
                         float& temperatureSlider, float& tintSlider)
{
    DngNegative negative;
    render.negative(negative);
    DngCameraProfile profile;
    render.cameraProfile(profile);
    const DngColorSpec spec(negative, profile);

    // One entry per camera channel; a fourth channel has no picked value.
    const double picked[3] = {roundedNeutral(red), roundedNeutral(green), roundedNeutral(blue)};
    // Sized to the camera's channel count, at most 4; a fourth channel stays at 0.
    DngVector neutral(size_t(std::max(0, std::min(spec.channels(), 4))), 0.0);
    for (size_t i = 0; i < neutral.size() && i < 3; ++i)
        neutral[i] = picked[i];
    double x = 0.0;
    double y = 0.0;
    if (!spec.neutralToXY(neutral, x, y))
        return false;
    const QPointF white = render.whiteXY();
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    if (!(white.x() > 0.0) || !(white.y() > 0.0))
        return false;

    WhiteBalance base;
    DngTemperature::xyToTemperatureTint(white.x(), white.y(), base.temperature, base.tint);
    WhiteBalance target;
    DngTemperature::xyToTemperatureTint(x, y, target.temperature, target.tint);
    double t = 0.0;
    double n = 0.0;
    TempTintUtils::tempTintToSliders(base, target, t, n);
    temperatureSlider = float(t);
    tintSlider = float(n);
    return true;
}

} // namespace

namespace TempTintUtils {

void tempTintToAbsoluteSliders(float temperature, float tint, float& temperatureSlider,
                               float& tintSlider)
{
    // Temperatures are held to 2000 to 50000 K, that is 500 to 20 mired. 5000 K gives 200 mired,
    // index 14 and slider 0, while 2000 K gives index 26 and slider -100.
    const float mired = temperature < 2000.0f ? 500.0f : 1.0e6f / std::min(temperature, 50000.0f);
    const float index = miredIndex(mired);
    temperatureSlider = limit((float(kNeutralIndex) - index) * 100.0f / 12.0f, -100.0f, 100.0f);
    tintSlider = limit(tint * 100.0f / 150.0f, -100.0f, 100.0f);
}

// whiteBalance is both the starting point and the result. It is turned into absolute positions,
// moved by the relative sliders, and converted back, so calling this twice on the same object
// applies the sliders twice.
void slidersToTempTint(WhiteBalance& whiteBalance, double temperatureSlider, double tintSlider)
{
    float absoluteTemperature = 0.0f;
    float absoluteTint = 0.0f;
    tempTintToAbsoluteSliders(float(whiteBalance.temperature), float(whiteBalance.tint),
                              absoluteTemperature, absoluteTint);
    const float positionT = applyRelative(absoluteTemperature, float(temperatureSlider));
    const float positionN = applyRelative(absoluteTint, float(tintSlider));

    // Reverses the mapping of tempTintToAbsoluteSliders: a position of 30 gives row 14 - 3.6 =
    // 10.4, which blends 0.6 of row 10 with 0.4 of row 11. The limits keep both rows within the
    // part of the table in use.
    const float g = limit(float(kNeutralIndex) - 12.0f * positionT / 100.0f, float(kFirstIndex),
                          float(kLastIndex));
    const int low = int(std::floor(g));
    const int high = int(std::ceil(g));
    float mired = IsotemperatureTable::row(low).mired;
    // On a whole row both weights would be 0, so the row's own value is kept.
    if (low != high)
        mired = mired * (float(high) - g) + IsotemperatureTable::row(high).mired * (g - float(low));

    whiteBalance.temperature = 1.0e6f / mired;
    whiteBalance.tint = positionN * 150.0f / 100.0f;
}

// Narrows both sliders at once, which works because temperature depends only on the first, tint
// only on the second, and neither falls as its slider rises. The range of 200 drops below 1e-6
// after 28 halvings. A target out of reach ends at the nearest end of the slider.
void tempTintToSliders(const WhiteBalance& base, const WhiteBalance& target,
                       double& temperatureSlider, double& tintSlider)
{
    double lowT = -100.0, highT = 100.0;
    double lowN = -100.0, highN = 100.0;
    double positionT = 0.0;
    double positionN = 0.0;
    while (highT - lowT >= 1e-6 || highN - lowN >= 1e-6) {
        // Starts from base again each time, since slidersToTempTint overwrites its argument.
        WhiteBalance result = base;
        slidersToTempTint(result, positionT, positionN);
        if (target.temperature < result.temperature)
            highT = positionT;
        else
            lowT = positionT;
        if (target.tint < result.tint)
            highN = positionN;
        else
            lowN = positionN;
        positionT = (lowT + highT) / 2.0;
        positionN = (lowN + highN) / 2.0;
    }
    temperatureSlider = positionT;
    tintSlider = positionN;
}

// colorSpace counts only when render is empty; raw data goes through the camera's profile instead.
// A NaN channel is refused before either route, leaving the sliders unchanged.
bool neutralToSliders(float red, float green, float blue, int colorSpace,
                      const DngColorRender& render, float& temperatureSlider, float& tintSlider)
{
    if (std::isnan(red) || std::isnan(green) || std::isnan(blue))
        return false;
    if (!render.isEmpty())
        return rawNeutralToSliders(red, green, blue, render, temperatureSlider, tintSlider);

    // The working space is described as a three-channel camera whose two calibrations are
    // identical, so the colour model can be used for rendered images too.
    CameraColorModel::Record record;
    record.channels = 3;
    record.calibrationTemperature1 = 5000.0f;
    record.calibrationTemperature2 = 5000.0f;
    matrixForColorSpace(colorSpace, record.colorMatrix1);
    matrixForColorSpace(colorSpace, record.colorMatrix2);
    const CameraColorModel model(record);

    // Channels are kept at 1/255 or more, so a black channel does not enter the model as zero.
    const float neutral[3] = {limit(red, 1.0f / 255.0f, 1.0f), limit(green, 1.0f / 255.0f, 1.0f),
                              limit(blue, 1.0f / 255.0f, 1.0f)};
    float x = 0.0f;
    float y = 0.0f;
    model.neutralToXY(neutral, x, y);
    float temperature = 0.0f;
    float tint = 0.0f;
    CameraColorModel::xyToTempTint(x, y, temperature, tint);
    tempTintToAbsoluteSliders(temperature, tint, temperatureSlider, tintSlider);
    return true;
}

// Pixels close in colour to the middle pixel are averaged, so that stray details in the patch do
// not shift the result. Every false return comes before the sliders are written.
bool pickWhiteBalance(const BFImageBuffer& area, const DngColorRender& render,
                      float& temperatureSlider, float& tintSlider)
{
    const PixelOrganization& sourceOrg = area.organization;
    if (!area.data || area.Width() <= 0 || area.Height() <= 0 || sourceOrg.colorChannels < 3)
        return false;

    PixelOrganization org(sourceOrg);
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    // Two bytes per sample are required, because the sampling lambda below reads uint16_t.
    BFImageBuffer converted(org, area.area, 2);

    ColorManager& colors = ColorManager::instance();
    // Camera-native data has no profile: only its sample format changes.
    const bool cameraNative = sourceOrg.colorSpace == ColorManager::kCameraNative;
    const ColorManager::ColorProfilePtr source =
        cameraNative ? newUnnamedColorProfile() : colors.profileFor(sourceOrg);
    // Colours whose profile does not open cannot be read as light.
    if (!cameraNative && (!source || !source->hasProfile()))
        return false;
    const ColorManager::ColorTransformPtr transform = colors.getColorTransform(
        source, area.bytesPerSample, area.maxValue, sourceOrg.hasAlpha,
        colors.standardProfile(ColorManager::kLinearProPhotoRGB), converted.bytesPerSample, converted.maxValue,
        org.hasAlpha, 0, !cameraNative);
    if (!ColorManager::transformImage(transform, area, converted))
        return false;

    const int64_t maximum = converted.maxValue;
    const int first = org.ColorStart();
    const auto sample = [&](int x, int y, int c) {
        return int64_t(*static_cast<const uint16_t*>(converted(Vector2<int>(x, y), first + c)));
    };

    const IntRect& rect = converted.area;
    // The middle pixel, or the one left of and above the middle for even sizes: a width of 5 takes
    // offset 2, a width of 4 takes offset 1.
    const int refX = rect.left + (rect.Width() - 1) / 2;
    const int refY = rect.top + (rect.Height() - 1) / 2;
    const int64_t reference[3] = {sample(refX, refY, 0), sample(refX, refY, 1), sample(refX, refY, 2)};
    // A fifth of full scale, rounded; a maximum of 65535 gives 13107.
    const int64_t threshold = int64_t(std::floor(0.2 * double(maximum) + 0.5));

    int64_t sums[3] = {0, 0, 0};
    int64_t count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const int64_t r = sample(x, y, 0);
            const int64_t g = sample(x, y, 1);
            const int64_t b = sample(x, y, 2);
            // The mean absolute difference over the three channels. Differences of 9000, 12000 and
            // 18000 give 13000, which is still under a limit of 13107.
            const int64_t distance =
                (std::llabs(r - reference[0]) + std::llabs(g - reference[1]) + std::llabs(b - reference[2])) / 3;
            if (distance >= threshold)
                continue;
            sums[0] += r;
            sums[1] += g;
            sums[2] += b;
            ++count;
        }
    }
    float average[3] = {0.0f, 0.0f, 0.0f};
    if (count > 0) {
        for (int c = 0; c < 3; ++c) {
            average[c] = float(double(sums[c]) / (double(maximum) * double(count)));
            // One channel averaging 0.8 of full scale or more is enough to refuse the patch as too
            // bright.
            if (average[c] >= 0.8f)
                return false;
        }
    }
    return neutralToSliders(average[0], average[1], average[2], ColorManager::kLinearProPhotoRGB, render,
                            temperatureSlider, tintSlider);
}

} // namespace TempTintUtils
