// The engine's remaining pixel runs and single pixels, and its table builders.
#include "ColorSpaceConversion.h"

#include "ColorManager.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace ColorSpaceRows;

namespace {

// Length of the tables built here. The last entry is N - 1, which stands for full scale, and
// interpolation needs at least two entries.
constexpr int N = ColorSpaceConversion::kLutSize;

// Plain indexing without interpolation: the sample itself is the index, so a code must lie inside
// the table. Samples beyond the third of a pixel are left alone, and running in place works when
// both steps are equal.
template <typename Table>
void eachSample16(const uint16_t* in, uint16_t* out, int count, int inStep, int outStep, const Table& table)
{
    // The products with k are widened to 64 bits, since a long run times its step can pass the int
    // range.
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            out[int64_t(k) * outStep + c] = uint16_t(table[in[int64_t(k) * inStep + c]]);
}

// A table at a position in index units, held to the table.
inline float atIndex(const float* table, float v)
{
    // A NaN fails the comparison and reads entry 0, as negative positions do.
    const float p = v > 0.0f ? std::min(v, float(N - 1)) : 0.0f;
    // Stops at N - 2 so that table[i + 1] exists. At v = N - 1 this makes t exactly 1, and the
    // result is the last entry.
    const int i = std::min(int(p), N - 2);
    const float t = p - float(i);
    return (1.0f - t) * table[i] + t * table[i + 1];
}

// Entry 0 stands for 0.0 and entry N - 1 for exactly 1.0, so both ends of a curve are sampled.
double position(int i)
{
    return double(i) / double(N - 1);
}

// The order of arguments matters: std::max(0.0, v) gives 0.0 for a NaN, so a pow of a negative
// base ends up as 0 in a table.
float clamp01(double v)
{
    return float(std::min(1.0, std::max(0.0, v)));
}

} // namespace

// Table and matrix must come from the same space; XYZEncodeToProPhotoRun uses the opposite pair,
// from_linear and from_XYZ.
void ColorSpaceConversion::ProPhotoDecodeToXYZRun(const float* in, float* out, int n, int is, int os) const
{
    decodeToXYZRun(in, out, n, is, os, ProPhoto_space.to_linear.data(), ProPhoto_space.to_XYZ);
}

void ColorSpaceConversion::XYZEncodeToProPhotoRun(const float* in, float* out, int n, int is, int os) const
{
    encodeFromXYZRun(in, out, n, is, os, ProPhoto_space.from_linear.data(), ProPhoto_space.from_XYZ);
}

void ColorSpaceConversion::sRGBDecodeToXYZRun(const float* in, float* out, int n, int is, int os) const
{
    decodeToXYZRun(in, out, n, is, os, sRGB_space.to_linear.data(), sRGB_space.to_XYZ);
}

void ColorSpaceConversion::XYZEncodeToSRGBRun(const float* in, float* out, int n, int is, int os) const
{
    encodeFromXYZRun(in, out, n, is, os, sRGB_space.from_linear.data(), sRGB_space.from_XYZ);
}

void ColorSpaceConversion::AdobeDecodeToXYZRun(const float* in, float* out, int n, int is, int os) const
{
    decodeToXYZRun(in, out, n, is, os, Adobe_space.to_linear.data(), Adobe_space.to_XYZ);
}

void ColorSpaceConversion::XYZEncodeToAdobeRun(const float* in, float* out, int n, int is, int os) const
{
    encodeFromXYZRun(in, out, n, is, os, Adobe_space.from_linear.data(), Adobe_space.from_XYZ);
}

// The source space comes first in convertSpaceRun's last two arguments; swapping them turns the
// conversion round.
void ColorSpaceConversion::ProPhotoToAdobeRGBRun(const float* in, float* out, int n, int is, int os) const
{
    convertSpaceRun(in, out, n, is, os, ColorManager::kProPhotoRGB, ColorManager::kAdobeRGB);
}

void ColorSpaceConversion::AdobeRGBToProPhotoRun(const float* in, float* out, int n, int is, int os) const
{
    convertSpaceRun(in, out, n, is, os, ColorManager::kAdobeRGB, ColorManager::kProPhotoRGB);
}

// Matrix only, without a tone curve: the samples must already be linear, and the RGB meant is
// ProPhoto RGB.
void ColorSpaceConversion::linearRGBToXYZRun(const float* in, float* out, int n, int is, int os) const
{
    applyMatrixToRun(in, out, n, is, os, ProPhoto_space.to_XYZ);
}

// The result stays linear ProPhoto RGB; no encoding curve is applied.
void ColorSpaceConversion::XYZToLinearRGBRun(const float* in, float* out, int n, int is, int os) const
{
    applyMatrixToRun(in, out, n, is, os, ProPhoto_space.from_XYZ);
}

// n counts pixels, while is and os count samples from one pixel to the next. The table is indexed
// directly by the 16-bit code.
void ColorSpaceConversion::ProPhotoDecode16Run(const uint16_t* in, uint16_t* out, int n, int is, int os) const
{
    eachSample16(in, out, n, is, os, ProPhoto_space.to_linear_16);
}

void ColorSpaceConversion::ProPhotoEncode16Run(const uint16_t* in, uint16_t* out, int n, int is, int os) const
{
    eachSample16(in, out, n, is, os, ProPhoto_space.from_linear_16);
}

// Samples are positions in the table, 0 to N - 1, rather than 0..1. A position of 10.25 gives
// three quarters of entry 10 plus one quarter of entry 11.
void ColorSpaceConversion::ProPhotoDecodeIndexRun(const float* in, float* out, int n, int is, int os) const
{
    // The bare pointer is captured for the whole run, so the table must not be resized while one
    // is in progress.
    const float* t = ProPhoto_space.to_linear.data();
    mapSamples(in, out, n, is, os, [t](float v) { return atIndex(t, v); });
}

void ColorSpaceConversion::ProPhotoEncodeIndexRun(const float* in, float* out, int n, int is, int os) const
{
    const float* t = ProPhoto_space.from_linear.data();
    mapSamples(in, out, n, is, os, [t](float v) { return atIndex(t, v); });
}

// Works with whatever curve curve_space holds at the time, so its tables must be filled before a
// run.
void ColorSpaceConversion::toneCurveDecodeRun(const float* in, float* out, int n, int is, int os) const
{
    const float* t = curve_space.to_linear.data();
    mapSamples(in, out, n, is, os, [t](float v) { return lookup(t, v); });
}

void ColorSpaceConversion::toneCurveEncodeRun(const float* in, float* out, int n, int is, int os) const
{
    const float* t = curve_space.from_linear.data();
    mapSamples(in, out, n, is, os, [t](float v) { return lookup(t, v); });
}

void ColorSpaceConversion::toneCurveDecodeRun16(const uint16_t* in, uint16_t* out, int n, int is, int os) const
{
    eachSample16(in, out, n, is, os, curve_space.to_linear_16);
}

void ColorSpaceConversion::toneCurveEncodeRun16(const uint16_t* in, uint16_t* out, int n, int is, int os) const
{
    eachSample16(in, out, n, is, os, curve_space.from_linear_16);
}

// Results come first in the argument list. The inputs are passed by value, so a caller may give
// the same variables for both.
void ColorSpaceConversion::ProPhotoToXYZ(float& x, float& y, float& z, float r, float g, float b) const
{
    RGBToXYZ(x, y, z, r, g, b, ProPhoto_space.to_linear.data(), ProPhoto_space.to_XYZ);
}

void ColorSpaceConversion::sRGBToXYZ(float& x, float& y, float& z, float r, float g, float b) const
{
    RGBToXYZ(x, y, z, r, g, b, sRGB_space.to_linear.data(), sRGB_space.to_XYZ);
}

void ColorSpaceConversion::AdobeRGBToXYZ(float& x, float& y, float& z, float r, float g, float b) const
{
    RGBToXYZ(x, y, z, r, g, b, Adobe_space.to_linear.data(), Adobe_space.to_XYZ);
}

void ColorSpaceConversion::XYZToProPhoto(float& r, float& g, float& b, float x, float y, float z) const
{
    XYZToRGB(r, g, b, x, y, z, ProPhoto_space.from_linear.data(), ProPhoto_space.from_XYZ);
}

void ColorSpaceConversion::XYZToSRGB(float& r, float& g, float& b, float x, float y, float z) const
{
    XYZToRGB(r, g, b, x, y, z, sRGB_space.from_linear.data(), sRGB_space.from_XYZ);
}

void ColorSpaceConversion::XYZToAdobeRGB(float& r, float& g, float& b, float x, float y, float z) const
{
    XYZToRGB(r, g, b, x, y, z, Adobe_space.from_linear.data(), Adobe_space.from_XYZ);
}

// Goes through XYZ in two steps: decode and matrix of the source space, then matrix and encode of
// the destination.
void ColorSpaceConversion::ProPhotoToSRGB(float& o0, float& o1, float& o2, float r, float g, float b) const
{
    float x, y, z;
    ProPhotoToXYZ(x, y, z, r, g, b);
    XYZToSRGB(o0, o1, o2, x, y, z);
}

void ColorSpaceConversion::sRGBToProPhoto(float& o0, float& o1, float& o2, float r, float g, float b) const
{
    float x, y, z;
    sRGBToXYZ(x, y, z, r, g, b);
    XYZToProPhoto(o0, o1, o2, x, y, z);
}

void ColorSpaceConversion::ProPhotoToAdobeRGB(float& o0, float& o1, float& o2, float r, float g, float b) const
{
    float x, y, z;
    ProPhotoToXYZ(x, y, z, r, g, b);
    XYZToAdobeRGB(o0, o1, o2, x, y, z);
}

void ColorSpaceConversion::AdobeRGBToProPhoto(float& o0, float& o1, float& o2, float r, float g, float b) const
{
    float x, y, z;
    AdobeRGBToXYZ(x, y, z, r, g, b);
    XYZToProPhoto(o0, o1, o2, x, y, z);
}

// Packs the first three samples of each pixel of one row into out, which must hold 3 * count
// values. Integer samples keep their codes, so an 8-bit 255 stays 255 and the scales and divisor
// have no effect; they apply to float samples only.
bool ColorSpaceConversion::load_row_16(uint16_t* out, const void* areaStart, int row, int count, int64_t rowStride,
                                       int64_t pixelStride, int sampleSize, float scale0, float scale1, float scale2,
                                       float divisor)
{
    const float scales[3] = {scale0, scale1, scale2};
    // The pointer has the sample's type, so rowStride and pixelStride count samples and not bytes.
    const auto load = [&](auto* start, auto convert) {
        const auto* p = start + int64_t(row) * rowStride;
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < 3; ++c)
                out[k * 3 + c] = convert(p[k * pixelStride + c], c);
    };
    switch (sampleSize) {
    case 1:
        load(static_cast<const uint8_t*>(areaStart), [](uint8_t v, int) { return uint16_t(v); });
        return true;
    case 2:
        load(static_cast<const uint16_t*>(areaStart), [](uint16_t v, int) { return v; });
        return true;
    case 4:
        load(static_cast<const float*>(areaStart), [&](float v, int c) {
            // With v = 0.5, a scale of 65535 and a divisor of 1 this is 32767.5, which the cast
            // cuts to 32767. The value is limited before the cast because converting a float
            // outside the range of uint16_t is undefined; a NaN gives 0.
            const float s = v * scales[c] / divisor;
            return uint16_t(s > 0.0f ? std::min(s, 65535.0f) : 0.0f);
        });
        return true;
    default:
        // Any other sample size leaves out untouched.
        return false;
    }
}

// ---- Builders

std::vector<float> ColorSpaceConversion::buildProPhotoDecodeTable()
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i) {
        const double x = position(i);
        // The two branches meet at 0.03125: the power gives 2^-9 = 0.001953125, and so does
        // 0.03125 * 0.0625. Changing one constant alone would put a step in the curve.
        t[size_t(i)] = clamp01(x >= 0.03125 ? std::pow(x, 1.8) : x * 0.0625);
    }
    return t;
}

std::vector<float> ColorSpaceConversion::buildProPhotoEncodeTable()
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i) {
        const double x = position(i);
        // Inverse of the decode table: the threshold is the decoded value of 0.03125, the exponent
        // is 1 / 1.8 and the slope 16 is 1 / 0.0625. Both branches give 0.03125 there.
        t[size_t(i)] = clamp01(x >= 0.001953125 ? std::pow(x, 0.5555555555555556) : x * 16.0);
    }
    return t;
}

// Linear up to d with slope 1 / c, a power curve from d on. With gamma 2.4, a 1.055, b 0.055, c
// 12.92 and d 0.04045, an x of 0.5 gives (0.555 / 1.055)^2.4, about 0.214. A d of 0 or less leaves
// the power branch alone.
std::vector<float> ColorSpaceConversion::buildParametricDecodeTable(double gamma, double a, double b, double c,
                                                                    double d)
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i) {
        const double x = position(i);
        t[size_t(i)] = clamp01(x >= d ? std::pow((x + b) / a, gamma) : x / c);
    }
    return t;
}

// Takes the same five parameters as the decode table, d included, which is still an encoded value
// here.
std::vector<float> ColorSpaceConversion::buildParametricEncodeTable(double gamma, double a, double b, double c,
                                                                    double d)
{
    // The linear value at which the decode curve changes branch; d = 0.04045 with the sRGB
    // parameters gives about 0.00313.
    const double knee = std::pow((d + b) / a, gamma);
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i) {
        const double y = position(i);
        t[size_t(i)] = clamp01(y >= knee ? a * std::pow(y, 1.0 / gamma) - b : c * y);
    }
    return t;
}

// There is no clamp, so gamma must be positive: entry 0 is then 0 and the last entry 1, whereas a
// negative gamma would make entry 0 infinite.
std::vector<float> ColorSpaceConversion::buildPowerTable(float gamma)
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i)
        t[size_t(i)] = powf(float(i) / float(N - 1), gamma);
    return t;
}

namespace {

// The RLSE code of a linear value, held to 0..RLSE_code_max; log10f(0) is
// -inf and gives 0.
float rlseCode(float x)
{
    // A negative x makes log10f return NaN, which std::max(0.0f, c) also turns into 0. The
    // fraction of the code is kept.
    const float c = log10f(x) * ColorSpaceConversion::RLSE_scale + ColorSpaceConversion::RLSE_offset;
    return std::min(float(ColorSpaceConversion::RLSE_code_max), std::max(0.0f, c));
}

} // namespace

std::vector<float> ColorSpaceConversion::buildRLSEDecodeTable()
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i) {
        // Indexed by code; codes above the largest read like it.
        const float c = float(std::min(i, RLSE_code_max));
        // Undoes rlseCode: a code equal to RLSE_offset gives 10^0 = 1 before the limits are
        // applied.
        const float linear =
            std::min(RLSE_linear_max, std::max(RLSE_linear_min, powf(10.0f, (c - RLSE_offset) / RLSE_scale)));
        // Scaled so that RLSE_linear_white reads 1; brighter codes are cut to 1.
        t[size_t(i)] = std::min(1.0f, std::max(0.0f, linear / RLSE_linear_white));
    }
    return t;
}

// Indexed by linear light, with the last entry at RLSE_linear_white. The entries are codes with
// fractions, not values of 0..1.
std::vector<float> ColorSpaceConversion::buildRLSEEncodeTable()
{
    std::vector<float> t(N);
    for (int i = 0; i < N; ++i)
        t[size_t(i)] = rlseCode(float(i) * (RLSE_linear_white / float(N - 1)));
    return t;
}

// Continues the encode table above white. A value v relative to white sits at (v - 1) * ext_scale,
// so entry 0 is white itself and the last entry is RLSE_linear_top.
void ColorSpaceConversion::buildRLSEEncodeTableExt(GenericSpace& space)
{
    // Set before the loop, which divides by it. If top were three times white, the scale would be
    // (N - 1) / 2 and v = 2 would fall in the middle.
    space.ext_scale = float(N - 1) / (RLSE_linear_top / RLSE_linear_white - 1.0f);
    space.from_linear_ext.assign(N, 0.0f);
    for (int i = 0; i < N; ++i)
        space.from_linear_ext[size_t(i)] = rlseCode((float(i) / space.ext_scale + 1.0f) * RLSE_linear_white);
}

// Whole-number codes over the same linear range as the float encode table.
std::vector<int16_t> ColorSpaceConversion::buildRLSECodeTable16()
{
    std::vector<int16_t> t(N);
    for (int i = 0; i < N; ++i) {
        // Raised to RLSE_linear_min, so entry 0 gets that value's code instead of the 0 that a
        // logarithm of zero would give.
        const float x = std::max(RLSE_linear_min, float(i) * (RLSE_linear_white / float(N - 1)));
        // The conversion to int drops the fraction: a code of 444.9 is stored as 444.
        t[size_t(i)] = int16_t(std::min(RLSE_code_max, int(rlseCode(x))));
    }
    return t;
}

// Full scale is 32767, the largest int16_t, so the clamp to 0..1 must come before the
// multiplication. An entry of 0.5 gives 16383.5 and rounds to 16384.
std::vector<int16_t> ColorSpaceConversion::toTable16(const std::vector<float>& table)
{
    std::vector<int16_t> out(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        out[i] = int16_t(std::lround(std::min(1.0f, std::max(0.0f, table[i])) * 32767.0f));
    return out;
}

// The same with 255 as full scale: 0.5 gives 127.5 and rounds to 128.
std::vector<uint8_t> ColorSpaceConversion::toTable8(const std::vector<float>& table)
{
    std::vector<uint8_t> out(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        out[i] = uint8_t(std::lround(std::min(1.0f, std::max(0.0f, table[i])) * 255.0f));
    return out;
}

// matrix must point to nine floats; the copy belongs to the caller and is independent of the
// source.
std::unique_ptr<float[]> ColorSpaceConversion::copyMatrix(const float* matrix)
{
    std::unique_ptr<float[]> copy(new float[9]);
    std::memcpy(copy.get(), matrix, 9 * sizeof(float));
    return copy;
}

// Converted one by one, since the elements differ in size and a memcpy would not narrow them.
std::unique_ptr<float[]> ColorSpaceConversion::matrixFromDoubles(const double* matrix)
{
    std::unique_ptr<float[]> copy(new float[9]);
    for (int i = 0; i < 9; ++i)
        copy[size_t(i)] = float(matrix[i]);
    return copy;
}
