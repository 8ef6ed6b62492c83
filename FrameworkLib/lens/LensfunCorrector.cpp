#include "LensfunCorrector.h"

#include "BFImageBuffer.h"
#include "FloorDivide.h"
#include "FourCharCode.h"
#include "LensBorderScale.h"
#include "LensProfile.h"
#include "LensRowSampler.h"
#include "LensTableRows.h"
#include "MediaParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

int intValue(const MediaParams& params, const char (&key)[5])
{
    return params.value(fourCharCode(key)).toInt();
}

// Sample type traits: the value of a position no source pixel covers, and
// how an interpolated value is stored.
template <typename T>
struct Samples
{
    static float maximum(const BFImageBuffer& image) { return float(image.maxValue); }
    // Values are never negative here, so truncation rounds half up.
    static T store(float value) { return T(value + 0.5f); }
};
template <>
struct Samples<float>
{
    static float maximum(const BFImageBuffer&) { return 1.0f; }
    static float store(float value) { return value; }
};

} // namespace

LensfunCorrector::LensfunCorrector()
    : lensCropFactor(kNaN), lensAspectRatio(kNaN), imageCropFactor(kNaN), unitsPerPixel(kNaN), pixelsPerUnit(kNaN)
{
}

void LensfunCorrector::InitWithProfile(const LensProfile* profile, double cameraCropFactor, float focal,
                                       float apertureValue, float distanceValue)
{
    if (!profile) {
        profileLoaded = false;
        lensCropFactor = lensAspectRatio = imageCropFactor = kNaN;
        centerOffset[0] = centerOffset[1] = 0;
        focalLength = aperture = distance = 0;
        return;
    }
    profileLoaded = true;
    profile->modelParameters(focal, apertureValue, distanceValue, profileDistortion, profileTca, profileVignetting);
    const XML::Lens& lens = *profile->lens();
    lensCropFactor = float(lens.cropFactor);
    // An unreadable aspect ratio is 0, which counts as none.
    const double ratio = lens.aspectRatioAsReal();
    lensAspectRatio = ratio > 0 && std::isfinite(ratio) ? float(ratio) : kNaN;
    centerOffset[0] = float(lens.center.x());
    centerOffset[1] = float(lens.center.y());
    imageCropFactor = float(cameraCropFactor);
    focalLength = focal;
    aperture = apertureValue;
    distance = distanceValue;
}

void LensfunCorrector::InitWithoutProfile(double cropFactor, float focal, float apertureValue, float distanceValue)
{
    profileLoaded = false;
    lensCropFactor = imageCropFactor = float(cropFactor);
    lensAspectRatio = kNaN;
    centerOffset[0] = centerOffset[1] = 0;
    focalLength = focal;
    aperture = apertureValue;
    distance = distanceValue;
}

float LensfunCorrector::DistortionFactor(const ModelParameters& d, float r)
{
    const auto k = [&](size_t i) { return i < d.constants.size() ? float(d.constants[i]) : 0.0f; };
    switch (d.model) {
    case LensProfileModel::DistortionPoly3:
        return k(0) * r * r + (1 - k(0));
    case LensProfileModel::DistortionPoly5:
        return 1 + k(0) * r * r + k(1) * r * r * r * r;
    case LensProfileModel::DistortionPTLens:
        return k(0) * r * r * r + k(1) * r * r + k(2) * r + (1 - k(0) - k(1) - k(2));
    case LensProfileModel::DistortionManual:
        return k(1) * r * r * r + k(0) * r * r + k(2) * r + (1 - k(0) - k(1) - k(2));
    default:
        return 1;
    }
}

void LensfunCorrector::TcaFactors(const ModelParameters& t, float x, float& red, float& blue)
{
    const auto c = [&](size_t i) { return i < t.constants.size() ? float(t.constants[i]) : 0.0f; };
    switch (t.model) {
    case LensProfileModel::TCALinear: {
        const float amount = c(2);
        red = 1 + amount * (c(0) - 1);
        blue = 1 + amount * (c(1) - 1);
        return;
    }
    case LensProfileModel::TCAPoly3: {
        const float amount = c(6);
        red = 1 + amount * (c(0) * x * x + c(1) * x + c(2) - 1);
        blue = 1 + amount * (c(3) * x * x + c(4) * x + c(5) - 1);
        return;
    }
    case LensProfileModel::TCAManual:
        red = 1 + c(1) + c(3) * x * x;
        blue = 1 + c(0) + c(2) * x * x;
        return;
    default:
        red = blue = 1;
    }
}

float LensfunCorrector::VignettingGain(const ModelParameters& v, double rho)
{
    const auto k = [&](size_t i) { return i < v.constants.size() ? v.constants[i] : 0.0; };
    double gain = 1;
    switch (v.model) {
    case LensProfileModel::VignettingPA: {
        const double r2 = rho * rho;
        gain = 1 + vignettingAmount * (k(0) * r2 + k(1) * r2 * r2 + k(2) * r2 * r2 * r2);
        break;
    }
    case LensProfileModel::VignettingManual: {
        // A negative corner strength would take acos beyond 1: it mirrors
        // the positive one (brightening where that darkens).
        const double c = k(0);
        const float p = float((k(1) + 1) * 3 * 0.5 + 1);
        vignettingExponent = p;
        const double d = std::pow(2.0, cornerExponentFactor * std::abs(c));
        const float q = float(1 - 1 / d);
        const double target = 1 - double(q);
        const double theta = std::tan(std::acos(std::pow(target, 1.0 / p)));
        const double r = std::clamp(rho, 0.0, 1.0);
        gain = std::pow(std::cos(std::atan(theta * r)), double(p));
        if (c < 0)
            gain = 1 / gain;
        break;
    }
    default:
        // No vignetting model, or a lens whose file declares none.
        gain = 1;
    }
    return float(std::max(gain, double(minimumGain)));
}

bool LensfunCorrector::correctsAnything(const MediaParams& params) const
{
    for (const int mode : {intValue(params, "LCep"), intValue(params, "LCec"), intValue(params, "LCev")}) {
        if ((mode == 1 && profileLoaded) || mode == 3)
            return true;
    }
    return false;
}

void LensfunCorrector::SetUp(const MediaParams& params, const IntRect& imageArea)
{
    // Distortion.
    const int distortionMode = intValue(params, "LCep");
    if (distortionMode == 1 && profileLoaded) {
        distortionAmount = float(intValue(params, "LCpd")) * 0.01f;
        distortion = profileDistortion;
        for (double& c : distortion.constants)
            c *= distortionAmount;
        distortionOn = true;
    } else if (distortionMode == 3) {
        distortion = {LensProfileModel::DistortionManual,
                      {double(float(intValue(params, "LMdb")) * 0.01f * barrelWeight),
                       double(float(intValue(params, "LMdp")) * 0.01f * midpointDistortionWeight),
                       double(float(intValue(params, "LMda")) * 0.01f * asymmetryWeight)}};
        distortionOn = true;
    } else {
        distortion = ModelParameters();
        distortionOn = false;
    }

    // Lateral chromatic aberration.
    const int tcaMode = intValue(params, "LCec");
    if (tcaMode == 1 && profileLoaded) {
        tcaAmount = float(intValue(params, "LCvc")) * 0.01f;
        tca = profileTca;
        tca.constants.push_back(tcaAmount);
        tcaOn = true;
    } else if (tcaMode == 3) {
        tca = {LensProfileModel::TCAManual,
               {double(float(intValue(params, "LMcb")) * 0.01f * blueWeight),
                double(float(intValue(params, "LMcr")) * 0.01f * redWeight),
                double(float(intValue(params, "LMcB")) * 0.01f * blue2Weight),
                double(float(intValue(params, "LMcR")) * 0.01f * red2Weight)}};
        tcaOn = true;
    } else {
        tca = ModelParameters();
        tcaOn = false;
    }

    // Vignetting.
    const int vignettingMode = intValue(params, "LCev");
    if (vignettingMode == 1 && profileLoaded) {
        vignettingAmount = float(intValue(params, "LCpv")) * 0.01f;
        vignetting = profileVignetting;
        vignettingOn = true;
    } else if (vignettingMode == 3) {
        const QVariant corner = params.value(fourCharCode("LMvc"));
        vignetting = {LensProfileModel::VignettingManual,
                      {double(float(corner.isValid() ? corner.toInt() : 100) * 0.005f * cornerWeight),
                       double(float(intValue(params, "LMvm")) * 0.01f * midpointWeight)}};
        vignettingOn = true;
    } else {
        vignetting = ModelParameters();
        vignettingOn = false;
    }

    // Normalised coordinates: the shorter side spans about 2 units.
    const float W = float(std::max(imageArea.Width(), 2));
    const float H = float(std::max(imageArea.Height(), 2));
    const float m = std::min(W, H);
    const float a = std::max(W, H) / m;
    const float c = std::isnan(lensCropFactor) || lensCropFactor <= 0 ? 1.0f : lensCropFactor;
    const float ci = std::isnan(imageCropFactor) || imageCropFactor <= 0 ? c : imageCropFactor;
    const float q = std::isnan(lensAspectRatio) ? 1.0f : std::sqrt(lensAspectRatio * lensAspectRatio + 1);
    const float S = (1 / std::sqrt(a * a + 1)) * c / ci * q;
    unitsPerPixel = 2 / (m - 1) * S;
    pixelsPerUnit = (m - 1) * 0.5f / S;
    // The optical centre is the middle of the area's pixel centres, moved by
    // the lens's own offset; an area away from the origin keeps it there.
    center[0] = S * centerOffset[0] + (float(imageArea.left) + (W - 1) * 0.5f) * unitsPerPixel;
    center[1] = S * centerOffset[1] + (float(imageArea.top) + (H - 1) * 0.5f) * unitsPerPixel;
    const float halfW = (W - 1) * 0.5f * unitsPerPixel;
    const float halfH = (H - 1) * 0.5f * unitsPerPixel;
    cornerRadius = std::hypot(halfW + std::abs(S * centerOffset[0]), halfH + std::abs(S * centerOffset[1]));

    autoScale = 1.0f;
    autoScale = computeAutoScale(imageArea);

    // The three tables share their radii: each radius's models are worked
    // out once for all of them.
    for (RadialTable& t : radialTables) {
        t.r0 = 0;
        t.r1 = cornerRadius;
        t.invRadius = 1 / cornerRadius;
        t.values.assign(size_t(radialTableSteps) + 1, 0.0f);
    }
    const float r0 = 0, r1 = cornerRadius;
    for (int j = 0; j <= radialTableSteps; ++j) {
        const float u = r0 + (r1 - r0) * float(j) / float(radialTableSteps);
        const float w = DistortionFactor(distortion, u);
        float red = 1, blue = 1;
        TcaFactors(tca, u * w / cornerRadius, red, blue);
        const float scaled = w * autoScale;
        radialTables[0].values[size_t(j)] = scaled * red;
        radialTables[1].values[size_t(j)] = scaled * 1.0f;
        radialTables[2].values[size_t(j)] = scaled * blue;
    }

    // A little past the corner: the knot after a row's last pixel lies up
    // to 16 pixels beyond the image, and blending towards a value held at
    // the corner would dim the last pixels. Past the corner the entries are
    // only blend targets, so they carry on the corner's slope in a straight
    // line: the models themselves hold the radius at the corner (or the gain
    // at its floor), and that kink inside a table span or between two knots
    // would put the last pixels off by several levels.
    // A gain that nears its floor bends too sharply for the fewest entries:
    // the table grows until a blend between two entries stays within five
    // millionths of the gain (a third of a level of a 16-bit white). The
    // blend's error falls with the square of the spacing, so the first
    // measure gives the size; the gentler models keep the small table the
    // rows read fastest.
    const double within = 5e-6;
    inverseGainEntries = kFewestGainEntries;
    fillInverseGainTable();
    double error = vignettingOn ? inverseGainBlendError() : 0;
    while (std::isfinite(error) && error > within && inverseGainEntries < kMostGainEntries) {
        int entries = inverseGainEntries * 2;
        while (entries < kMostGainEntries && double(entries) < 1.1 * inverseGainEntries * std::sqrt(error / within))
            entries *= 2;
        inverseGainEntries = entries;
        fillInverseGainTable();
        error = inverseGainBlendError();
    }

    knotStep = choosePositionKnotStep();
    gainKnotStep = chooseGainKnotStep();
}

void LensfunCorrector::fillInverseGainTable()
{
    const double beyond = 1 + 32 * double(unitsPerPixel) / double(cornerRadius);
    inverseGainRange = beyond * beyond;
    inverseGainTable.assign(size_t(inverseGainEntries), 1.0f);
    inverseGainToIndex = float(double(inverseGainEntries - 1) / (inverseGainRange * double(cornerRadius) *
                                                                 double(cornerRadius)));
    const double spacing = inverseGainRange / double(inverseGainEntries - 1);
    const double atCorner = 1 / double(VignettingGain(vignetting, 1.0));
    const double back = std::min(spacing, 1.0);
    const double slope = (atCorner - 1 / double(VignettingGain(vignetting, std::sqrt(1 - back)))) / back;
    for (int i = 0; i < inverseGainEntries; ++i) {
        const double p = spacing * double(i);
        inverseGainTable[size_t(i)] =
            p <= 1 ? 1 / VignettingGain(vignetting, std::sqrt(p)) : float(atCorner + (p - 1) * slope);
    }
}

double LensfunCorrector::inverseGainBlendError()
{
    // Halfway between entries, where a linear blend strays furthest. A span
    // that reaches the floor holds a kink no table spacing smooths: skipped.
    const double spacing = inverseGainRange / double(inverseGainEntries - 1);
    double worst = 0;
    for (int i = 0; i + 1 < inverseGainEntries; ++i) {
        const double p = spacing * (double(i) + 0.5);
        if (spacing * double(i + 1) > 1)
            break;
        const float gain = VignettingGain(vignetting, std::sqrt(p));
        const float before = inverseGainTable[size_t(i)], after = inverseGainTable[size_t(i) + 1];
        if (gain <= minimumGain || 1 / before <= minimumGain || 1 / after <= minimumGain)
            continue;
        const double exact = 1 / double(gain);
        worst = std::max(worst, std::abs(0.5 * (double(before) + double(after)) - exact) / exact);
    }
    return worst;
}

namespace
{
// The widest knot spacing (a power of two up to 16 pixels) at which a value
// blended linearly between knots stays within limit of the value itself:
// the blend is off by at most step^2 / 8 times the second derivative along
// the row, bendPerPixel. Extreme coefficients (not finite) take every pixel.
int knotStepWithin(double bendPerPixel, double limit)
{
    if (!std::isfinite(bendPerPixel))
        return 1;
    for (const int step : {16, 8, 4, 2})
        if (double(step * step) / 8 * bendPerPixel <= limit)
            return step;
    return 1;
}
}  // namespace

int LensfunCorrector::choosePositionKnotStep() const
{
    // For a scale s(r) the positions' second derivative along a row is at
    // most unitsPerPixel * (|s''| r + 3 |s'|) pixels a pixel squared. The
    // slopes are taken from the tables 64 entries apart, where the floats'
    // own rounding no longer shows, with a quarter more as a margin; the
    // positions stay within a thousandth of a pixel.
    const int spans = 64;
    const int stride = radialTableSteps / spans;
    const double d = double(cornerRadius) / spans;
    double bound = 0;
    for (int t = 0; t < (tcaOn ? 3 : 1); ++t) {
        const std::vector<float>& s = radialTables[t].values;
        for (int j = 1; j < spans; ++j) {
            const double before = s[size_t((j - 1) * stride)];
            const double here = s[size_t(j * stride)];
            const double after = s[size_t((j + 1) * stride)];
            const double slope = (after - before) / (2 * d);
            const double bend = (after - 2 * here + before) / (d * d);
            const double term = std::abs(bend) * j * d + 3 * std::abs(slope);
            if (!std::isfinite(term))
                return 1;
            bound = std::max(bound, term);
        }
    }
    return knotStepWithin(1.25 * bound * double(unitsPerPixel), 1e-3);
}

int LensfunCorrector::chooseGainKnotStep() const
{
    if (!vignettingOn)
        return 16;
    // For an inverse gain G(p) at p = rho^2 the second derivative along a
    // row is at most (4 |G''| p + 2 |G'|) / corner^2 a unit squared. Taken
    // 33 entries apart with a quarter more as a margin, relative to G: the
    // gains stay within four millionths of themselves, a quarter of a level
    // of a 16-bit maximum.
    const int spans = 31;
    const int stride = (inverseGainEntries - 1) / spans;
    const double d = inverseGainRange * double(stride) / double(inverseGainEntries - 1);
    const std::vector<float>& g = inverseGainTable;
    double bound = 0;
    for (int j = 1; j < spans; ++j) {
        const double before = g[size_t((j - 1) * stride)];
        const double here = g[size_t(j * stride)];
        const double after = g[size_t((j + 1) * stride)];
        const double slope = (after - before) / (2 * d);
        const double bend = (after - 2 * here + before) / (d * d);
        const double term = (4 * std::abs(bend) * j * d + 2 * std::abs(slope)) / std::min({before, here, after});
        if (!std::isfinite(term))
            return 1;
        bound = std::max(bound, term);
    }
    const double perPixel = double(unitsPerPixel) / double(cornerRadius);
    return knotStepWithin(1.25 * bound * perPixel * perPixel, 4e-6);
}

float LensfunCorrector::computeAutoScale(const IntRect& area) const
{
    // Every border pixel, the top and bottom rows then the sides.
    std::vector<float> xs, ys;
    const size_t border = 2 * size_t(std::max(area.Width(), 0)) + 2 * size_t(std::max(area.Height() - 1, 0));
    xs.reserve(border);
    ys.reserve(border);
    for (int x = area.left; x < area.right; ++x) {
        for (const int y : {area.top, area.bottom - 1}) {
            xs.push_back(float(x));
            ys.push_back(float(y));
        }
    }
    for (int y = area.top; y < area.bottom - 1; ++y) {
        for (const int x : {area.left, area.right - 1}) {
            xs.push_back(float(x));
            ys.push_back(float(y));
        }
    }
    LensBorderScale::Geometry geometry;
    geometry.distortion = &distortion;
    geometry.tca = &tca;
    geometry.centerX = center[0];
    geometry.centerY = center[1];
    geometry.unitsPerPixel = unitsPerPixel;
    geometry.pixelsPerUnit = pixelsPerUnit;
    geometry.cornerRadius = cornerRadius;
    return LensBorderScale::leastRatio(geometry, xs.data(), ys.data(), int(xs.size()), 1000000.0f);
}

LensTableRows::Row LensfunCorrector::rowFrom(int y, int x0) const
{
    LensTableRows::Row row;
    row.x0 = x0;
    row.units = unitsPerPixel;
    row.cx = center[0];
    row.cy = center[1];
    row.v = float(y) * unitsPerPixel - center[1];
    row.pixels = pixelsPerUnit;
    return row;
}

void LensfunCorrector::rowPositions(int y, int x0, int x1, RowWork& work) const
{
    // The three tables share their radii, so one step serves all.
    const RadialTable& first = radialTables[0];
    const int n = int(first.values.size());
    const int count = x1 - x0;
    const LensTableRows::Row row = rowFrom(y, x0);
    const int tables = tcaOn ? 3 : 1;
    // Table by table, every x of the row, then every y.
    float* xs[3] = {};
    float* ys[3] = {};
    for (int t = 0; t < tables; ++t) {
        xs[t] = work.positions.data() + size_t(2 * t) * size_t(count);
        ys[t] = xs[t] + count;
    }
    // With knots, the tables are read at every knotStep-th pixel of the
    // image (the same for every tile) from the knot before x0 to the one
    // after x1 - 1; a knot's lens units are the pixel's own, as the step is
    // a power of two.
    const int firstKnot = floorDivide(x0, knotStep);
    const int points = knotStep == 1 ? count : floorDivide(x1 - 1, knotStep) - firstKnot + 2;
    LensTableRows::Row at = row;
    float* atXs[3] = {xs[0], xs[1], xs[2]};
    float* atYs[3] = {ys[0], ys[1], ys[2]};
    if (knotStep > 1) {
        at.x0 = firstKnot;
        at.units = unitsPerPixel * float(knotStep);
        for (int t = 0; t < tables; ++t) {
            atXs[t] = work.knots.data() + size_t(2 * t) * size_t(points);
            atYs[t] = atXs[t] + points;
        }
    }
    int* steps = work.steps.data();
    float* fractions = work.fractions.data();
    LensTableRows::tableSteps(at, first.r0, first.invRadius * float(n - 1), n, points, steps, fractions);
    if (!tcaOn) {
        LensTableRows::positions(at, radialTables[0].values.data(), n, steps, fractions, points, atXs[0], atYs[0]);
    } else {
        const float* values[3] = {radialTables[0].values.data(), radialTables[1].values.data(),
                                  radialTables[2].values.data()};
        LensTableRows::positionsThree(at, values, n, steps, fractions, points, atXs, atYs);
    }
    if (knotStep == 1)
        return;
    const int offset = x0 - firstKnot * knotStep;
    for (int t = 0; t < tables; ++t) {
        LensTableRows::blendKnots(atXs[t], knotStep, offset, count, xs[t]);
        LensTableRows::blendKnots(atYs[t], knotStep, offset, count, ys[t]);
    }
}

void LensfunCorrector::rowInverseGains(int y, int x0, int count, RowWork& work) const
{
    LensTableRows::Row row = rowFrom(y, x0);
    const float* table = inverseGainTable.data();
    const int entries = int(inverseGainTable.size());
    if (gainKnotStep == 1) {
        LensTableRows::inverseGainsSquared(row, table, entries, inverseGainToIndex, count, work.inverseGains.data());
        return;
    }
    // Knots as for the positions, every gainKnotStep-th pixel of the image.
    const int firstKnot = floorDivide(x0, gainKnotStep);
    const int points = floorDivide(x0 + count - 1, gainKnotStep) - firstKnot + 2;
    row.x0 = firstKnot;
    row.units = unitsPerPixel * float(gainKnotStep);
    LensTableRows::inverseGainsSquared(row, table, entries, inverseGainToIndex, points, work.gainKnots.data());
    LensTableRows::blendKnots(work.gainKnots.data(), gainKnotStep, x0 - firstKnot * gainKnotStep, count,
                              work.inverseGains.data());
}

template <typename T>
void LensfunCorrector::applyTyped(const BFImageBuffer& source, BFImageBuffer& destination) const
{
    const IntRect area = destination.area.Intersection(source.area);
    if (area.IsEmpty())
        return;
    const int channels = destination.organization.totalChannels;
    const int colours = std::min(destination.organization.colorChannels, 3);
    const bool vignette = vignettingOn && sizeof(T) != 1;
    // The buffer's own white: 16-bit raw data runs to 65535, not 32768.
    const float maximum = Samples<T>::maximum(destination);
    if (!distortionOn && !tcaOn && !vignette) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                for (int k = 0; k < channels; ++k)
                    *TypedSample<T>(destination, x, y, k) = *TypedSample<T>(source, x, y, k);
            }
        }
        return;
    }
    const int width = area.Width();
    const int perPixel = tcaOn ? 3 : 1;
    RowWork work;
    // A knot before and after the row at most.
    work.steps.assign(size_t(width) + 2, 0);
    work.fractions.assign(size_t(width) + 2, 0.0f);
    work.knots.assign(knotStep > 1 ? (size_t(width / knotStep) + 3) * size_t(perPixel) * 2 : 0, 0.0f);
    work.gainKnots.assign(vignette && gainKnotStep > 1 ? size_t(width / gainKnotStep) + 3 : 0, 0.0f);
    work.positions.assign(size_t(width) * size_t(perPixel) * 2, 0.0f);
    work.inverseGains.assign(vignette ? size_t(width) : 0, 1.0f);
    const std::vector<float>& positions = work.positions;
    const float* inverseGains = work.inverseGains.data();
    const float left = float(source.area.left), top = float(source.area.top);
    const float spanX = float(source.area.Width() - 1), spanY = float(source.area.Height() - 1);
    const T* const base = static_cast<const T*>(source.data);
    const int64_t pixelStep = source.pixelStep, rowStep = source.rowStep, channelStep = source.channelStep;
    // Per channel: where its position sits among a pixel's entries (alpha
    // and further channels follow green), its sample offsets in source and
    // destination, and whether vignetting applies to it.
    struct ChannelPlan {
        int position;
        int64_t source;
        int64_t target;
        bool gained;
    };
    std::vector<ChannelPlan> plan;
    for (int k = 0; k < channels; ++k) {
        const int which = tcaOn ? (k < 3 ? k : 1) : 0;
        plan.push_back({2 * which, k * channelStep, k * destination.channelStep, vignette && k < colours});
    }
    const int64_t outStep = destination.pixelStep;
    if constexpr (std::is_same<T, uint16_t>::value) {
        if (channelStep == 1) {
            LensRowSampler::Source from;
            from.base = base;
            from.pixelStep = pixelStep;
            from.rowStep = rowStep;
            // Up to the last pixel's last sample: a view into a wider
            // buffer ends there, not a whole row later.
            from.samples = rowStep * int64_t(source.area.Height() - 1) + pixelStep * int64_t(source.area.Width());
            from.left = left;
            from.top = top;
            from.spanX = spanX;
            from.spanY = spanY;
            // Three channels in three samples a pixel are sampled and stored
            // together, each neighbouring pixel read once for all of them.
            const bool together = plan.size() == 3 && outStep == 3 && plan[1].target == 1 &&
                                  plan[2].target == 2 && plan[0].gained == plan[1].gained &&
                                  plan[1].gained == plan[2].gained;
            if (together) {
                for (int y = area.top; y < area.bottom; ++y) {
                    rowPositions(y, area.left, area.right, work);
                    if (vignette)
                        rowInverseGains(y, area.left, width, work);
                    const float* xs[3];
                    const float* ys[3];
                    for (size_t k = 0; k < 3; ++k) {
                        xs[k] = positions.data() + size_t(plan[k].position) * size_t(width);
                        ys[k] = xs[k] + width;
                    }
                    LensRowSampler::sampleThree(from, xs, ys, width, plan[0].gained ? inverseGains : nullptr,
                                                maximum, TypedSample<T>(destination, area.left, y, 0));
                }
                return;
            }
            std::vector<float> values(size_t(width), 0.0f);
            for (int y = area.top; y < area.bottom; ++y) {
                rowPositions(y, area.left, area.right, work);
                if (vignette)
                    rowInverseGains(y, area.left, width, work);
                T* out = TypedSample<T>(destination, area.left, y, 0);
                for (const ChannelPlan& c : plan) {
                    const float* xs = positions.data() + size_t(c.position) * size_t(width);
                    LensRowSampler::sample(from, int(c.source), xs, xs + width, width,
                                           c.gained ? inverseGains : nullptr, maximum, values.data());
                    T* target = out + c.target;
                    for (int i = 0; i < width; ++i)
                        target[i * outStep] = Samples<T>::store(values[size_t(i)]);
                }
            }
            return;
        }
    }
    for (int y = area.top; y < area.bottom; ++y) {
        rowPositions(y, area.left, area.right, work);
        if (vignette)
            rowInverseGains(y, area.left, width, work);
        // Pixel by pixel, every channel at once: the channels of a pixel read
        // neighbouring samples (the colour fringes shift them by a fraction of
        // a pixel), so one pass over the row touches each source line once.
        T* out = TypedSample<T>(destination, area.left, y, 0);
        for (int i = 0; i < width; ++i, out += outStep) {
            for (const ChannelPlan& c : plan) {
                const float* xs = positions.data() + size_t(c.position) * size_t(width);
                const float sx = xs[i] - left;
                const float sy = xs[width + i] - top;
                // Tested as floats, so NaN and far positions never reach
                // the integer conversion.
                if (!((sx >= 0) & (sx < spanX) & (sy >= 0) & (sy < spanY))) {
                    out[c.target] = Samples<T>::store(maximum);
                    continue;
                }
                const int x0 = int(sx);
                const int y0 = int(sy);
                const float fx = sx - float(x0), fy = sy - float(y0);
                const T* s0 = base + int64_t(y0) * rowStep + int64_t(x0) * pixelStep + c.source;
                const T* s1 = s0 + rowStep;
                const float top0 = float(s0[0]) * (1 - fx) + float(s0[pixelStep]) * fx;
                const float top1 = float(s1[0]) * (1 - fx) + float(s1[pixelStep]) * fx;
                float value = top0 * (1 - fy) + top1 * fy;
                if (c.gained)
                    value = std::min(maximum, value * inverseGains[i]);
                out[c.target] = Samples<T>::store(value);
            }
        }
    }
}

void LensfunCorrector::Apply(const BFImageBuffer& source, BFImageBuffer& destination) const
{
    if (source.bytesPerSample != destination.bytesPerSample || source.organization.IsPlanar()
        || destination.organization.totalChannels != source.organization.totalChannels)
        return;
    switch (source.bytesPerSample) {
    case 1:
        applyTyped<uint8_t>(source, destination);
        break;
    case 2:
        applyTyped<uint16_t>(source, destination);
        break;
    case 4:
        applyTyped<float>(source, destination);
        break;
    default:
        break;
    }
}
