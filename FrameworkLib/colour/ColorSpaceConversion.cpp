/*
 * Holds the numeric base of the colour engine: matrices as literals, and transfer tables computed
 * when the single instance is first asked for. The constructor runs setupTables, in which each
 * builder fills one record with float tables, their integer copies and pointers to static
 * matrices. Conversions then pick a record by colour-space code through spaceFor and read its
 * float tables through lookup, which interpolates between neighbouring entries. Since index N - 1
 * stands for 1.0 throughout, builders and readers must agree on that scale. The remaining
 * functions classify codes, give sample maxima, check the log-encoding constants and resample
 * 16-bit curves.
 */
#include "ColorSpaceConversion.h"

#include "ColorManager.h"
#include "RawCurveTables.h"

#include <algorithm>
#include <cmath>

// Matrices between the spaces' linear forms and XYZ D50 (sRGB and Adobe RGB
// also under D65), and between ProPhoto and the other working spaces.
const float ColorSpaceConversion::mat_ProPhoto_to_XYZ[9] = {0.7976749f, 0.1351917f, 0.0313534f, 0.2880402f, 0.7118741f, 0.0000857f, 0.0f, 0.0f, 0.82521f};
const float ColorSpaceConversion::mat_XYZ_to_ProPhoto[9] = {1.3459433f, -0.2556075f, -0.0511118f, -0.5445989f, 1.5081673f, 0.0205351f, 0.0f, 0.0f, 1.2118129f};
// Row sums give the XYZ of R = G = B = 1: 0.95047, 1, 1.08883 for the D65 matrices, and 0.96422,
// 1, 0.82521 for the D50 ones.
const float ColorSpaceConversion::mat_sRGB_D65_to_XYZ[9] = {0.4124564f, 0.3575761f, 0.1804375f, 0.2126729f, 0.7151522f, 0.072175f, 0.0193339f, 0.119192f, 0.9503041f};
const float ColorSpaceConversion::mat_XYZ_to_sRGB_D65[9] = {3.2404542f, -1.5371385f, -0.4985314f, -0.969266f, 1.8760108f, 0.041556f, 0.0556434f, -0.2040259f, 1.0572252f};
const float ColorSpaceConversion::mat_sRGB_D50_to_XYZ[9] = {0.4360747f, 0.3850649f, 0.1430804f, 0.2225045f, 0.7168786f, 0.0606169f, 0.0139322f, 0.0971045f, 0.7141733f};
const float ColorSpaceConversion::mat_XYZ_to_sRGB_D50[9] = {3.133856f, -1.6168667f, -0.4906146f, -0.9787684f, 1.9161415f, 0.033454f, 0.0719453f, -0.2289914f, 1.4052427f};
const float ColorSpaceConversion::mat_Adobe_D65_to_XYZ[9] = {0.5767309f, 0.185554f, 0.1881852f, 0.2973769f, 0.6273491f, 0.0752741f, 0.0270343f, 0.0706872f, 0.9911085f};
const float ColorSpaceConversion::mat_XYZ_to_Adobe_D65[9] = {2.041369f, -0.5649464f, -0.3446944f, -0.969266f, 1.8760108f, 0.041556f, 0.0134474f, -0.1183897f, 1.0154096f};
const float ColorSpaceConversion::mat_Adobe_D50_to_XYZ[9] = {0.6097559f, 0.2052401f, 0.149224f, 0.3111242f, 0.625656f, 0.0632197f, 0.0194811f, 0.0608902f, 0.7448387f};
const float ColorSpaceConversion::mat_XYZ_to_Adobe_D50[9] = {1.9624274f, -0.6105343f, -0.3413404f, -0.9787684f, 1.9161415f, 0.033454f, 0.0286869f, -0.1406752f, 1.3487655f};
const float ColorSpaceConversion::mat_WideGamut_to_XYZ[9] = {0.7161046f, 0.1009296f, 0.1471858f, 0.2581874f, 0.7249378f, 0.0168748f, 0.0f, 0.0517813f, 0.7734287f};
const float ColorSpaceConversion::mat_XYZ_to_WideGamut[9] = {1.4628067f, -0.1840623f, -0.2743606f, -0.5217933f, 1.4472381f, 0.0677227f, 0.0349342f, -0.096893f, 1.28841f};
// The direct matrices from here on skip XYZ. Their rows sum to 1 within 0.0001, so a grey stays
// grey. They are literals, so a change to an XYZ matrix above has to be carried into them by hand.
const float ColorSpaceConversion::mat_ProPhoto_to_Adobe[9] = {1.389574f, -0.1694122f, -0.2201619f, -0.22866f, 1.231576f, -0.002915527f, -0.01764125f, -0.09634462f, 1.113986f};
const float ColorSpaceConversion::mat_Adobe_to_ProPhoto[9] = {0.7401463f, 0.1132279f, 0.1465748f, 0.1374749f, 0.8331748f, 0.02935035f, 0.02361078f, 0.07385218f, 0.902537f};
const float ColorSpaceConversion::mat_ProPhoto_to_sRGB[9] = {2.03385f, -0.7271739f, -0.3066758f, -0.2287116f, 1.231648f, -0.002936471f, -0.008557031f, -0.1533117f, 1.161869f};
const float ColorSpaceConversion::mat_sRGB_to_ProPhoto[9] = {0.5293847f, 0.3300498f, 0.1405655f, 0.09834463f, 0.8734896f, 0.02816574f, 0.0168757f, 0.1176901f, 0.8654342f};
const float ColorSpaceConversion::mat_ProPhoto_to_Wide[9] = {1.11383f, 0.06673f, -0.18056f, 0.00064f, 0.95971f, 0.03965f, -0.00004f, -0.06425f, 1.0643f};
const float ColorSpaceConversion::mat_Wide_to_ProPhoto[9] = {0.89784f, -0.0521f, 0.15426f, -0.0006f, 1.03942f, -0.03882f, 0.0f, 0.06275f, 0.93725f};

namespace {

constexpr int N = ColorSpaceConversion::kLutSize;

// Dividing by N - 1 rather than N puts the first entry at exactly 0 and the last at exactly 1.
double position(int i)
{
    return double(i) / double(N - 1);
}

float clamp01(double v)
{
    // NaN comes out as 0, because std::max keeps its first argument when the comparison is false.
    return float(std::min(1.0, std::max(0.0, v)));
}

// Needs both float tables filled first, as the integer tables are derived from them.
void fillIntegerTables(ColorSpaceConversion::GenericSpace& space)
{
    space.to_linear_16 = ColorSpaceConversion::toTable16(space.to_linear);
    space.from_linear_16 = ColorSpaceConversion::toTable16(space.from_linear);
    space.from_linear_8 = ColorSpaceConversion::toTable8(space.from_linear);
}

// The numeric inverse of a rising curve sampled on n points over 0..1.
std::vector<float> invertCurve(const std::vector<float>& forward)
{
    // Walks the samples as segments from (c, b) to (g, e), where c and g are curve values and b
    // and e their inputs, and fills the indices whose position lies between c and g. For {0, 0.5,
    // 0.75, 1, 1} the segment 0 to 0.5 fills indices 0 to 2 with 0, 0.125 and 0.25, and the whole
    // result is {0, 0.125, 0.25, 0.5, 0.75}. At least two samples are needed, since last is a
    // divisor.
    const int n = int(forward.size());
    std::vector<float> inverse(size_t(n), 0.0f);
    const double last = double(n - 1);
    double b = 0.0;
    double c = 0.0;
    double e = 0.0;
    bool reachedTop = false;
    for (int j = 0; j < n; ++j) {
        const double g = forward[size_t(j)];
        e = double(j) / last;
        // Flat or falling samples add no segment, which also keeps the divisor g - c above zero.
        if (g <= c)
            continue;
        const int from = std::max(0, std::min(n - 1, int(std::ceil(c * last))));
        const int to = std::max(0, std::min(n - 1, int(std::floor(g * last))));
        for (int k = from; k <= to; ++k) {
            const double x = double(k) / last;
            inverse[size_t(k)] = float(((g - x) * b + (x - c) * e) / (g - c));
        }
        b = e;
        c = g;
        if (g >= 1.0) {
            reachedTop = true;
            break;
        }
    }
    // For a curve that ends below 1, e is 1 by now. The first index at or above the highest value
    // reached gets the midpoint of b and 1, and the indices after it get 1.
    if (!reachedTop) {
        const int from = std::max(0, std::min(n - 1, int(std::ceil(c * last))));
        inverse[size_t(from)] = float((b + e) / 2.0);
        for (int k = from + 1; k < n; ++k)
            inverse[size_t(k)] = float(e);
    }
    return inverse;
}

} // namespace

ColorSpaceConversion::ColorSpaceConversion()
{
    setupTables();
}

ColorSpaceConversion& ColorSpaceConversion::instance()
{
    // A function-local static is initialised once even when several threads call first, and that
    // first call pays for building all tables.
    static ColorSpaceConversion conversion;
    return conversion;
}

float ColorSpaceConversion::lookup(const float* table, float x)
{
    // The negated test also catches NaN, which would otherwise reach the conversion to int.
    if (!(x > 0.0f))
        return table[0];
    if (x >= 1.0f)
        return table[N - 1];
    const float p = x * float(N - 1);
    // Just below 1 the product can round up to N - 1, so the index is held to N - 2 to keep
    // table[i + 1] inside the table.
    const int i = std::min(int(p), N - 2);
    const float t = p - float(i);
    return (1.0f - t) * table[i] + t * table[i + 1];
}

// Each builder begins by assigning a fresh record, so a repeated call rebuilds everything. Table
// pointers taken before such a call, for example from decodeTableFor, must not be used after it.
void ColorSpaceConversion::setupTables()
{
    buildProPhotoSpace();
    buildRLSESpace();
    buildSRGBSpace();
    buildAdobeSpace();
    buildWideSpace();
    buildCIELABTables();
    buildCurveSpace();
}

void ColorSpaceConversion::buildProPhotoSpace()
{
    GenericSpace& s = ProPhoto_space;
    s = GenericSpace();
    s.gamma = 1.8;
    s.to_linear = buildProPhotoDecodeTable();
    s.from_linear = buildProPhotoEncodeTable();
    s.to_XYZ = mat_ProPhoto_to_XYZ;
    s.from_XYZ = mat_XYZ_to_ProPhoto;
    fillIntegerTables(s);
}

void ColorSpaceConversion::buildRLSESpace()
{
    GenericSpace& s = RLSE_space;
    s = GenericSpace();
    s.to_linear = buildRLSEDecodeTable();
    s.from_linear = buildRLSEEncodeTable();
    buildRLSEEncodeTableExt(s);
    // Holds integer codes instead of from_linear times 32767, which is why fillIntegerTables is
    // not used here. The 8-bit table stays empty.
    s.from_linear_16 = buildRLSECodeTable16();
    s.to_linear_16 = toTable16(s.to_linear);
    // The decoded values are linear ProPhoto light, so ProPhoto's matrices apply.
    s.to_XYZ = mat_ProPhoto_to_XYZ;
    s.from_XYZ = mat_XYZ_to_ProPhoto;
}

void ColorSpaceConversion::buildSRGBSpace()
{
    GenericSpace& s = sRGB_space;
    s = GenericSpace();
    s.gamma = 2.4;
    s.to_linear.resize(N);
    s.from_linear.resize(N);
    for (int i = 0; i < N; ++i) {
        const double x = position(i);
        // The factors are 1 / 1.055, 0.055 / 1.055 and 1 / 12.92, so this inverts the encoding
        // below. For example, 0.5 becomes 0.52607 to the power 2.4, about 0.214. The two
        // thresholds mark the same point, as 0.04045 / 12.92 is about 0.0031308.
        s.to_linear[size_t(i)] = clamp01(x >= 0.04045 ? std::pow(x * 0.9478672985781991 + 0.05213270142180095, 2.4)
                                                      : x * 0.07739938080495357);
        s.from_linear[size_t(i)] = clamp01(x >= 0.003130807283067683 ? 1.055 * std::pow(x, 1.0 / 2.4) - 0.055
                                                                     : x * 12.92);
    }
    s.to_XYZ = mat_sRGB_D50_to_XYZ;
    s.from_XYZ = mat_XYZ_to_sRGB_D50;
    fillIntegerTables(s);
}

void ColorSpaceConversion::buildAdobeSpace()
{
    GenericSpace& s = Adobe_space;
    s = GenericSpace();
    s.gamma = 2.19921875;
    // The encoding curve is so steep near zero that its first table segment runs straight from 0
    // to about 0.0065. Halfway along, interpolation gives 0.0032 where the power gives 0.0047,
    // hence the limits below which powf is meant to be used. 0.123193 is 0.01 to the power 1 /
    // gamma.
    s.decode_pow_below = 0.01f;
    s.encode_pow_below = 0.123193f;
    s.to_linear.resize(N);
    s.from_linear.resize(N);
    for (int i = 0; i < N; ++i) {
        const float x = float(i) / float(N - 1);
        s.to_linear[size_t(i)] = powf(x, 2.19921875f);
        s.from_linear[size_t(i)] = powf(x, 0.45470694f);
    }
    s.to_XYZ = mat_Adobe_D50_to_XYZ;
    s.from_XYZ = mat_XYZ_to_Adobe_D50;
    fillIntegerTables(s);
}

void ColorSpaceConversion::buildWideSpace()
{
    GenericSpace& s = Wide_space;
    s = GenericSpace();
    s.gamma = 2.19921875;
    // Same exponent as the Adobe space, but the inverse and the encoding limit are derived from
    // s.gamma, so they follow a change to it.
    const float gamma = float(s.gamma);
    const float inverse = float(1.0 / s.gamma);
    s.decode_pow_below = 0.01f;
    s.encode_pow_below = float(std::pow(double(0.01f), 1.0 / s.gamma));
    s.to_linear.resize(N);
    s.from_linear.resize(N);
    for (int i = 0; i < N; ++i) {
        const float x = float(i) / float(N - 1);
        s.to_linear[size_t(i)] = powf(x, gamma);
        s.from_linear[size_t(i)] = powf(x, inverse);
    }
    s.to_XYZ = mat_WideGamut_to_XYZ;
    s.from_XYZ = mat_XYZ_to_WideGamut;
    fillIntegerTables(s);
}

void ColorSpaceConversion::buildCIELABTables()
{
    CIELABTables& t = lab_tables;
    t = CIELABTables();
    const float d = 1.0f / float(N - 1);
    // The linear piece meets the cube root at 0.0088564, where both give about 0.2069, the
    // threshold of finv. Below 0.137931 finv is negative, down to about -0.0177 at 0, and those
    // entries are stored unclamped.
    const auto f = [](float v) { return v > 0.0088564f ? powf(v, 0.333333f) : 7.787037f * v + 0.13793f; };
    const auto finv = [](float v) { return v > 0.206896f ? v * v * v : (v - 0.137931f) * 0.1284185f; };
    for (auto* table : {&t.lab_inv_X, &t.lab_inv_Y, &t.lab_inv_Z, &t.lab_f, &t.atan_table, &t.sin_table,
                        &t.cos_table, &t.sqrt_table, &t.sqrt_quad, &t.sqrt_lin})
        table->assign(N, 0.0f);
    // The tables have different spans: arctangent covers ratios 0 to 1 (angles up to π/4), sine
    // and cosine one full turn with both ends included, and square root 0 to 16. A reader has to
    // divide by the matching step to get an index.
    t.atan_step = t.atan_range / float(N - 1);
    t.hue_step = 6.2831855f / float(N - 1);
    t.sqrt_step = t.sqrt_range / float(N - 1);
    for (int i = 0; i < N; ++i) {
        const float x = float(i) * d;
        const size_t k = size_t(i);
        t.lab_f[k] = f(x);
        const float inv = finv(x);
        // Scaling by the white here lets a lookup give X, Y or Z directly.
        t.lab_inv_X[k] = inv * white_XYZ[0];
        t.lab_inv_Y[k] = inv * white_XYZ[1];
        t.lab_inv_Z[k] = inv * white_XYZ[2];
        t.atan_table[k] = atanf(float(i) * t.atan_step);
        t.sin_table[k] = sinf(float(i) * t.hue_step);
        t.cos_table[k] = cosf(float(i) * t.hue_step);
        t.sqrt_table[k] = sqrtf(float(i) * t.sqrt_step);
    }
    // Fits a parabola w + lin·t + quad·t² to each square-root segment, exact at t = 0, 0.5 and 1.
    // In the first segment w is 0, so quad is -0.828 F and lin 1.828 F, giving 0.707 F at t = 0.5.
    // It needs the finished sqrt_table because it reads entry k + 1. The last entry starts no
    // segment and keeps its zero coefficients.
    for (int i = 0; i + 1 < N; ++i) {
        const size_t k = size_t(i);
        const float w = t.sqrt_table[k];
        const float F = t.sqrt_table[k + 1];
        const float m = sqrtf((float(i) + 0.5f) * t.sqrt_step);
        const float G = (F - w) - 2.0f * (m - w);
        t.sqrt_quad[k] = 2.0f * G;
        t.sqrt_lin[k] = (F - w) - 2.0f * G;
    }
}

void ColorSpaceConversion::buildCurveSpace()
{
    GenericSpace& s = curve_space;
    s = GenericSpace();
    std::vector<float> forward(N);
    for (int i = 0; i < N; ++i)
        forward[size_t(i)] = RawCurveTables::baseToneCurve(float(i) / float(N - 1));
    // The tone curve runs from linear to encoded, so it serves as from_linear and its numeric
    // inverse as to_linear. The matrix pointers stay null in this record.
    s.to_linear = invertCurve(forward);
    s.from_linear = forward;
    s.from_linear_16.resize(N);
    s.from_linear_8.resize(N);
    s.to_linear_16.resize(N);
    // The curve's 16-bit tables span 0..65535; stored as the same bits.
    for (int i = 0; i < N; ++i) {
        const size_t k = size_t(i);
        // Truncated on a 65535 scale, unlike the rounded 32767 scale of fillIntegerTables. A value
        // of 0.75 gives 49151, held as -16385, so readers must cast back to uint16_t.
        s.from_linear_16[k] = int16_t(uint16_t(std::min(65535.0f, std::max(0.0f, forward[k] * 65535.0f))));
        s.from_linear_8[k] = uint8_t(std::min(255.0f, std::max(0.0f, forward[k] * 255.0f)));
        s.to_linear_16[k] = int16_t(uint16_t(std::min(65535.0f, std::max(0.0f, s.to_linear[k] * 65535.0f))));
    }
}

const ColorSpaceConversion::GenericSpace& ColorSpaceConversion::spaceFor(int code) const
{
    switch (code) {
    case ColorManager::kSRGB:
        return sRGB_space;
    case ColorManager::kAdobeRGB:
        return Adobe_space;
    case ColorManager::kWideGamutRGB:
        return Wide_space;
    // Any other code also gets ProPhoto's record, so a caller that must tell them apart asks
    // hasSpaceTables first.
    default:
        return ProPhoto_space;
    }
}

// Has to be kept in step with the cases of spaceFor; ProPhoto is named here although it is the
// default there.
bool ColorSpaceConversion::hasSpaceTables(int code)
{
    return code == ColorManager::kSRGB || code == ColorManager::kAdobeRGB || code == ColorManager::kProPhotoRGB
           || code == ColorManager::kWideGamutRGB;
}

bool ColorSpaceConversion::isStandardPair(int sourceCode, int destinationCode)
{
    // Excludes two codes instead of listing the accepted ones, so a true result does not mean that
    // spaceFor has a record of its own for either code.
    const auto standard = [](int code) {
        return code != ColorManager::kOpenedIccProfile && code != PixelOrganization::kColorSpaceUnassigned;
    };
    return standard(sourceCode) && standard(destinationCode);
}

float ColorSpaceConversion::maxValueForSampleSize(int bytesPerSample)
{
    switch (bytesPerSample) {
    case 1:
        return 255.0f;
    case 2:
        // 16-bit samples use 0..32767, the scale of the tables made by toTable16.
        return 32767.0f;
    default:
        return 1.0f;
    }
}

bool ColorSpaceConversion::checkRLSEConstants() const
{
    // -0.90309 is log10(1/8), three stops down, so s is 3000 / 0.90309, about 3321.928 codes per
    // decade.
    const double s = double(RLSE_codes_per_stop) * -3.0 / -0.90309;
    const double unity = RLSE_code_unity;
    // The tolerance is relative for expected values above 1 but absolute below, so the tiny
    // RLSE_linear_min is compared as a ratio to 1. Otherwise any small number would pass.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 0.0001 * std::max(1.0, std::fabs(b)); };
    const auto linear = [&](double code) { return std::pow(10.0, (code - double(RLSE_offset)) / double(RLSE_scale)); };
    return near(RLSE_offset, unity) && near(RLSE_scale, s) && near(RLSE_code_eighth, -0.90309 * s + unity)
           && near(RLSE_code_016, -0.79588 * s + unity) && near(RLSE_code_grey18, -0.7447275 * s + unity)
           && near(RLSE_code_white, std::log10(double(RLSE_linear_white)) * s + unity)
           && near(linear(RLSE_code_min) / double(RLSE_linear_min), 1.0)
           && near(linear(RLSE_code_max), RLSE_linear_max) && near(linear(RLSE_code_top), RLSE_linear_top);
}

// Results keep the units of the input values and are not normalised to 0..1. Both end values are
// copied exactly, and the loop fills only what lies between them.
std::vector<float> ColorSpaceConversion::resampleCurve(const uint16_t* values, int count, int kind)
{
    if (!values || count < 3)
        return {};
    std::vector<float> out(N);
    out[0] = values[0];
    out[N - 1] = values[count - 1];
    for (int i = 1; i < N - 1; ++i) {
        const double p = position(i) * double(count - 1);
        const int k = std::min(int(p), count - 2);
        const double t = p - k;
        const double v1 = values[k];
        const double v2 = values[k + 1];
        double result = (1.0 - t) * v1 + t * v2;
        if (kind == 2) {
            // Cosine easing between the two neighbours: t = 0.25 gives a weight of about 0.146,
            // flattening the curve at each input value.
            const double w = (1.0 - std::cos(t * 3.14159265359)) / 2.0;
            // The cubics read values[k - 1] and values[k + 2], so the upper bound on k keeps the
            // last read inside the curve. The first two segments and the last keep the linear
            // result, which makes a curve of three or four values linear throughout.
            result = (1.0 - w) * v1 + w * v2;
        } else if ((kind == 3 || kind == 4) && k >= 2 && k < count - 2) {
            const double p0 = values[k - 1], p1 = v1, p2 = v2, p3 = values[k + 2];
            if (kind == 3) {
                // Passes through p1 and p2 with slopes p2 - p0 and p3 - p1, twice those of the
                // Catmull-Rom form below. Neither cubic is clamped, so results can overshoot the
                // neighbouring values.
                const double a0 = p3 - p2 - p0 + p1;
                result = a0 * t * t * t + (p0 - p1 - a0) * t * t + (p2 - p0) * t + p1;
            } else {
                result = p1 + 0.5 * (p2 - p0) * t + (p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) * t * t
                         + (-0.5 * p0 + 1.5 * p1 - 1.5 * p2 + 0.5 * p3) * t * t * t;
            }
        }
        out[size_t(i)] = float(result);
    }
    return out;
}
