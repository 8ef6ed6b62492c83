// CIELAB and CIELCh: table forms of images, pixel runs and single pixels.
#include "ColorSpaceConversion.h"

#include "BFImageBuffer.h"
#include "ColorSpaceRows.h"

#include <algorithm>
#include <cmath>

using namespace ColorSpaceRows;

namespace {

// Table length shared by the interpolations below. Their index is capped at N - 2 so that entry i
// + 1 still exists when rounding pushes the position up to the last entry.
constexpr int N = ColorSpaceConversion::kLutSize;

// Multiplies a row-by-row 3x3 matrix with the column (a, b, c).
inline void mix(const float* m, float a, float b, float c, float* out)
{
    out[0] = m[0] * a + m[1] * b + m[2] * c;
    out[1] = m[3] * a + m[4] * b + m[5] * c;
    out[2] = m[6] * a + m[7] * b + m[8] * c;
}

// Requires equal pixel steps, channel counts and alpha, with at least three colour channels.
bool labLayout(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.pixelStep == d.pixelStep
           && s.organization.colorChannels == d.organization.colorChannels && s.organization.colorChannels >= 3
           && s.organization.hasAlpha == d.organization.hasAlpha;
}

} // namespace

// Lab is held at a hundredth of the usual CIE scale, hence 1.16, 0.16, 5 and 2 in place of 116,
// 16, 500 and 200. Where all three table values are 1, the result is (1, 0, 0). Lightness is
// clamped to 0..1, but a and b are not.
void ColorSpaceConversion::XYZToLAB(float& l, float& a, float& b, float x, float y, float z) const
{
    const float* f = lab_tables.lab_f.data();
    const float fx = lookup(f, x / white_XYZ[0]);
    const float fy = lookup(f, y / white_XYZ[1]);
    const float fz = lookup(f, z / white_XYZ[2]);
    l = std::min(1.0f, std::max(0.0f, 1.16f * fy - 0.16f));
    a = 5.0f * (fx - fy);
    b = 2.0f * (fy - fz);
}

// Solves the equations of XYZToLAB backwards: fy from lightness first, since fx and fz are offsets
// from it. There is no multiplication by the white point here, so the three inverse tables must
// already contain that scaling for their axis.
void ColorSpaceConversion::LABToXYZ(float& x, float& y, float& z, float l, float a, float b) const
{
    const float fy = (l + 0.16f) / 1.16f;
    const float fx = a / 5.0f + fy;
    const float fz = fy - b * 0.5f;
    x = lookup(lab_tables.lab_inv_X.data(), fx);
    y = lookup(lab_tables.lab_inv_Y.data(), fy);
    z = lookup(lab_tables.lab_inv_Z.data(), fz);
}

void ColorSpaceConversion::ABToCH(float& c, float& h, float a, float b) const
{
    const CIELABTables& t = lab_tables;
    // Chroma is looked up by its square, so no root is needed before the table. The inverted test
    // on the next line sends NaN to the first entry along with zero.
    const float s = a * a + b * b;
    if (!(s > 0.0f))
        c = t.sqrt_table[0];
    else if (s <= sqrt_exact_below)
        c = sqrtf(s);
    else if (s >= t.sqrt_range)
        c = t.sqrt_table[N - 1];
    else {
        // Quadratic interpolation: u is the fraction of the way from entry i to the next, and the
        // linear and quadratic coefficients are stored per entry. Squares at or above sqrt_range
        // took the branch above and got the last entry, so chroma saturates there.
        const float p = s / t.sqrt_step;
        const int i = std::min(int(p), N - 2);
        const float u = p - float(i);
        c = t.sqrt_table[size_t(i)] + u * t.sqrt_lin[size_t(i)] + u * u * t.sqrt_quad[size_t(i)];
    }
    // The axes are settled before the division below: b = 0 gives hue 0 or pi, and a = 0 gives
    // pi/2 or 3*pi/2 without dividing by zero.
    if (b == 0.0f) {
        h = a >= 0.0f ? 0.0f : 3.1415927f;
        return;
    }
    if (a == 0.0f) {
        h = b > 0.0f ? 1.5707964f : 4.712389f;
        return;
    }
    // The ratio is folded into 0..1, so the arctangent table covers just the first 45 degrees.
    // Steeper angles use atan(r) = pi/2 - atan(1/r), which is undone when base is computed.
    const float r = std::fabs(b / a);
    const float q = r > 1.0f ? 1.0f / r : r;
    float angle;
    if (!(q > 0.0f))
        angle = 0.0f;
    else if (q >= 1.0f)
        angle = 0.7853982f;
    else {
        const float p = q / t.atan_step;
        const int i = std::min(int(p), N - 2);
        const float u = p - float(i);
        angle = (1.0f - u) * t.atan_table[size_t(i)] + u * t.atan_table[size_t(i + 1)];
    }
    // base is the angle in the first quadrant, then the signs of a and b place it in 0..2*pi. For
    // a = -1, b = 2: r = 2, q = 0.5, the table gives about 0.4636, base is 1.1071 and the hue is
    // 3.1416 - 1.1071 = 2.0344.
    const float base = r > 1.0f ? 1.5707964f - angle : angle;
    if (a > 0.0f)
        h = b >= 0.0f ? base : 6.2831855f - base;
    else
        h = b >= 0.0f ? 3.1415927f - base : base + 3.1415927f;
}

void ColorSpaceConversion::CHToAB(float& a, float& b, float c, float h) const
{
    const CIELABTables& t = lab_tables;
    float cosine, sine;
    // Hue is in radians and is not wrapped. Negative values and NaN use the first entry, and
    // values from 2*pi upwards use the last, so callers should bring the hue into range first.
    if (!(h >= 0.0f)) {
        cosine = t.cos_table[0];
        sine = t.sin_table[0];
    } else if (h >= 6.2831855f) {
        cosine = t.cos_table[N - 1];
        sine = t.sin_table[N - 1];
    } else {
        // Linear interpolation with one index and fraction shared by both tables, so cosine and
        // sine belong to the same angle.
        const float p = h * (1.0f / t.hue_step);
        const int i = std::min(int(p), N - 2);
        const float u = p - float(i);
        cosine = (1.0f - u) * t.cos_table[size_t(i)] + u * t.cos_table[size_t(i + 1)];
        sine = (1.0f - u) * t.sin_table[size_t(i)] + u * t.sin_table[size_t(i + 1)];
    }
    a = c * cosine;
    b = c * sine;
}

// The order matters: the table turns encoded values into linear light channel by channel, and the
// matrix is valid for linear values only.
void ColorSpaceConversion::RGBToXYZ(float& x, float& y, float& z, float r, float g, float b,
                                    const float* decodeTable, const float* matrix) const
{
    float out[3];
    mix(matrix, lookup(decodeTable, r), lookup(decodeTable, g), lookup(decodeTable, b), out);
    x = out[0];
    y = out[1];
    z = out[2];
}

// Mirror of RGBToXYZ: the matrix first, then the encoding table on each linear channel. Each
// lookup gets the raw matrix result, which may lie outside 0..1 for colours the target space
// cannot hold.
void ColorSpaceConversion::XYZToRGB(float& r, float& g, float& b, float x, float y, float z,
                                    const float* encodeTable, const float* matrix) const
{
    float out[3];
    mix(matrix, x, y, z, out);
    r = lookup(encodeTable, out[0]);
    g = lookup(encodeTable, out[1]);
    b = lookup(encodeTable, out[2]);
}

// Lightness comes out in 0..1 and chroma on the same hundredth scale. The overload near the end of
// the file, which takes an array, returns lightness and chroma on the 0..100 scale, so the results
// of the two cannot be mixed.
void ColorSpaceConversion::ProPhotoToLCH(float& l, float& c, float& h, float r, float g, float b) const
{
    float x, y, z, a, bb;
    RGBToXYZ(x, y, z, r, g, b, ProPhoto_space.to_linear.data(), ProPhoto_space.to_XYZ);
    XYZToLAB(l, a, bb, x, y, z);
    ABToCH(c, h, a, bb);
}

void ColorSpaceConversion::LCHToProPhoto(float& r, float& g, float& b, float l, float c, float h) const
{
    float a, bb, x, y, z;
    CHToAB(a, bb, c, h);
    LABToXYZ(x, y, z, l, a, bb);
    XYZToRGB(r, g, b, x, y, z, ProPhoto_space.from_linear.data(), ProPhoto_space.from_XYZ);
}

void ColorSpaceConversion::sRGBToLCH(float& l, float& c, float& h, float r, float g, float b) const
{
    float x, y, z, a, bb;
    RGBToXYZ(x, y, z, r, g, b, sRGB_space.to_linear.data(), sRGB_space.to_XYZ);
    XYZToLAB(l, a, bb, x, y, z);
    ABToCH(c, h, a, bb);
}

// Expects the small scale with lightness 0..1. The overload that writes to an array expects
// 0..100.
void ColorSpaceConversion::LCHToSRGB(float& r, float& g, float& b, float l, float c, float h) const
{
    float a, bb, x, y, z;
    CHToAB(a, bb, c, h);
    LABToXYZ(x, y, z, l, a, bb);
    XYZToRGB(r, g, b, x, y, z, sRGB_space.from_linear.data(), sRGB_space.from_XYZ);
}

void ColorSpaceConversion::RGBToHSB(float& hue, float& saturation, float& brightness, float r, float g, float b)
{
    const float v = std::max(r, std::max(g, b));
    const float d = v - std::min(r, std::min(g, b));
    brightness = v;
    // Black and greys have no hue, so hue and saturation become 0 and neither division below meets
    // a zero. NaN in v or d also ends up here.
    if (!(v > 0.0f) || !(d > 0.0f)) {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    float h;
    // h counts sixths of the circle from the largest channel: 0 for red, 2 for green, 4 for blue,
    // plus an offset of at most 1 either way. (1, 0, 0.5) gives -0.5, wrapped to 5.5, so the hue
    // is 330 degrees. (0, 0.5, 1) gives 4 - 0.5 = 3.5, or 210 degrees.
    if (g <= r && b <= r) {
        h = (g - b) / d;
        if (h < 0.0f)
            h += 6.0f;
        else if (h > 6.0f)
            h -= 6.0f;
    } else if (g >= r && b <= g) {
        h = (b - r) / d + 2.0f;
    } else {
        h = (r - g) / d + 4.0f;
    }
    hue = 60.0f * h;
    saturation = d / v;
}

// Hue is in degrees, 0..360. q is the span between largest and smallest channel, x the middle
// channel above the smallest, and m the smallest channel, added to all three at the end. Hue 210
// with saturation and brightness 1 gives h = 3.5, x = 0.5 and so (0, 0.5, 1).
void ColorSpaceConversion::HSBToRGB(float& r, float& g, float& b, float hue, float saturation, float brightness)
{
    const float q = saturation * brightness;
    const float h = hue / 60.0f;
    const float x = q * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
    const float m = brightness - q;
    float rr, gg, bb;
    // The sectors share their borders without a jump, because x is 0 or q there. A hue of 360
    // reaches the last branch with x = 0 and gives the same red as 0.
    if (h >= 0.0f && h <= 1.0f) { rr = q; gg = x; bb = 0; }
    else if (h > 1.0f && h <= 2.0f) { rr = x; gg = q; bb = 0; }
    else if (h > 2.0f && h <= 3.0f) { rr = 0; gg = q; bb = x; }
    else if (h > 3.0f && h <= 4.0f) { rr = 0; gg = x; bb = q; }
    else if (h > 4.0f && h <= 5.0f) { rr = x; gg = 0; bb = q; }
    else { rr = q; gg = 0; bb = x; }
    r = rr + m;
    g = gg + m;
    b = bb + m;
}

// ---- Runs

void ColorSpaceConversion::XYZToLABRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    for (int k = 0; k < count; ++k) {
        // The 64-bit product keeps the offset from overflowing int on long runs. All three inputs
        // are read before the first write, so in and out may be the same run with equal steps,
        // which the chained runs below depend on.
        const float* s = in + int64_t(k) * inStep;
        float* d = out + int64_t(k) * outStep;
        float l, a, b;
        XYZToLAB(l, a, b, s[0], s[1], s[2]);
        d[0] = l;
        d[1] = a;
        d[2] = b;
    }
}

void ColorSpaceConversion::LABToXYZRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        float* d = out + int64_t(k) * outStep;
        float x, y, z;
        LABToXYZ(x, y, z, s[0], s[1], s[2]);
        d[0] = x;
        d[1] = y;
        d[2] = z;
    }
}

void ColorSpaceConversion::LABToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        float* d = out + int64_t(k) * outStep;
        const float l = s[0], a = s[1], b = s[2];
        // Chroma comes from the table method, but its hue is dropped and computed again with
        // atanf. Runs can therefore differ slightly in hue from the single-pixel methods.
        float c, h, unusedHue;
        ABToCH(c, unusedHue, a, b);
        if (a != 0.0f || std::isnan(a)) {
            // atanf returns an angle between -pi/2 and pi/2, so a negative a needs half a turn
            // added and a negative b with positive a a full turn. For a = -1, b = -1 that is
            // 0.7854 + 3.14159 = 3.927. The shortened constants are part of the difference from
            // ABToCH.
            h = atanf(b / a);
            if (a < 0.0f)
                h += 3.14159f;
            else if (b < 0.0f)
                h += 6.28318f;
        } else if (b != 0.0f) {
            h = b < 0.0f ? 4.712385f : 1.570795f;
        } else {
            h = 0.0f;
        }
        d[0] = l;
        d[1] = c;
        d[2] = h;
    }
}

void ColorSpaceConversion::LCHToLABRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        float* d = out + int64_t(k) * outStep;
        // Lightness passes through unchanged. It is copied first because d may be the same memory
        // as s.
        const float l = s[0];
        float a, b;
        CHToAB(a, b, s[1], s[2]);
        d[0] = l;
        d[1] = a;
        d[2] = b;
    }
}

// Only the first stage reads in. The later ones work in place on out, which is why they take
// outStep for both steps. out thus serves as scratch space and needs no extra buffer.
void ColorSpaceConversion::linearRGBToLCH(const float* in, float* out, int count, int inStep, int outStep) const
{
    applyMatrixToRun(in, out, count, inStep, outStep, ProPhoto_space.to_XYZ);
    XYZToLABRun(out, out, count, outStep, outStep);
    LABToLCHRun(out, out, count, outStep, outStep);
}

void ColorSpaceConversion::ProPhotoToLCHRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    decodeToXYZRun(in, out, count, inStep, outStep, ProPhoto_space.to_linear.data(), ProPhoto_space.to_XYZ);
    XYZToLABRun(out, out, count, outStep, outStep);
    LABToLCHRun(out, out, count, outStep, outStep);
}

// Runs the stages in reverse order: polar to Lab, Lab to XYZ, then matrix and encoding.
// Intermediate values are overwritten in out.
void ColorSpaceConversion::LCHToProPhotoRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    LCHToLABRun(in, out, count, inStep, outStep);
    LABToXYZRun(out, out, count, outStep, outStep);
    encodeFromXYZRun(out, out, count, outStep, outStep, ProPhoto_space.from_linear.data(), ProPhoto_space.from_XYZ);
}

void ColorSpaceConversion::linearRGBToLABRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    applyMatrixToRun(in, out, count, inStep, outStep, ProPhoto_space.to_XYZ);
    XYZToLABRun(out, out, count, outStep, outStep);
}

// No encoding table is involved: the result stays linear, in the primaries of ProPhoto_space, and
// is not clipped here.
void ColorSpaceConversion::LABToLinearRGBRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    LABToXYZRun(in, out, count, inStep, outStep);
    applyMatrixToRun(out, out, count, outStep, outStep, ProPhoto_space.from_XYZ);
}

void ColorSpaceConversion::LCHToLinearRGBRun(const float* in, float* out, int count, int inStep, int outStep) const
{
    LCHToLABRun(in, out, count, inStep, outStep);
    LABToLinearRGBRun(out, out, count, outStep, outStep);
}

// Shared path for the encoded spaces, which differ just in the table and matrix held by space. The
// polar stage goes last because it needs finished Lab values.
void ColorSpaceConversion::encodedToLABRun(const GenericSpace& space, const float* in, float* out, int count,
                                           int inStep, int outStep, bool toLCh) const
{
    decodeToXYZRun(in, out, count, inStep, outStep, space.to_linear.data(), space.to_XYZ);
    XYZToLABRun(out, out, count, outStep, outStep);
    if (toLCh)
        LABToLCHRun(out, out, count, outStep, outStep);
}

void ColorSpaceConversion::LABToEncodedRun(const GenericSpace& space, const float* in, float* out, int count,
                                           int inStep, int outStep, bool fromLCh) const
{
    // Whichever stage comes first has to read in with inStep. After the branch both paths have XYZ
    // in out, ready for the common encoding stage.
    if (fromLCh) {
        LCHToLABRun(in, out, count, inStep, outStep);
        LABToXYZRun(out, out, count, outStep, outStep);
    } else {
        LABToXYZRun(in, out, count, inStep, outStep);
    }
    encodeFromXYZRun(out, out, count, outStep, outStep, space.from_linear.data(), space.from_XYZ);
}

// The wrappers from here on do no more than pick the space and say whether the polar form is
// wanted.
void ColorSpaceConversion::ProPhotoToLABRun(const float* in, float* out, int n, int is, int os) const
{
    encodedToLABRun(ProPhoto_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::LABToProPhotoRun(const float* in, float* out, int n, int is, int os) const
{
    LABToEncodedRun(ProPhoto_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::sRGBToLABRun(const float* in, float* out, int n, int is, int os) const
{
    encodedToLABRun(sRGB_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::sRGBToLCHRun(const float* in, float* out, int n, int is, int os) const
{
    encodedToLABRun(sRGB_space, in, out, n, is, os, true);
}

void ColorSpaceConversion::LABToSRGBRun(const float* in, float* out, int n, int is, int os) const
{
    LABToEncodedRun(sRGB_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::LCHToSRGBRun(const float* in, float* out, int n, int is, int os) const
{
    LABToEncodedRun(sRGB_space, in, out, n, is, os, true);
}

void ColorSpaceConversion::AdobeRGBToLABRun(const float* in, float* out, int n, int is, int os) const
{
    encodedToLABRun(Adobe_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::AdobeRGBToLCHRun(const float* in, float* out, int n, int is, int os) const
{
    encodedToLABRun(Adobe_space, in, out, n, is, os, true);
}

void ColorSpaceConversion::LABToAdobeRGBRun(const float* in, float* out, int n, int is, int os) const
{
    LABToEncodedRun(Adobe_space, in, out, n, is, os, false);
}

void ColorSpaceConversion::LCHToAdobeRGBRun(const float* in, float* out, int n, int is, int os) const
{
    LABToEncodedRun(Adobe_space, in, out, n, is, os, true);
}

// ---- More single pixels

void ColorSpaceConversion::linearRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const
{
    float xyz[3];
    // Linear RGB means ProPhoto primaries in linear light, so the matrix is applied without a
    // decoding table.
    mix(mat_ProPhoto_to_XYZ, r, g, bl, xyz);
    XYZToLAB(l, a, b, xyz[0], xyz[1], xyz[2]);
}

void ColorSpaceConversion::LABToLinearRGB(float& r, float& g, float& b, float l, float a, float bb) const
{
    float x, y, z, rgb[3];
    LABToXYZ(x, y, z, l, a, bb);
    mix(mat_XYZ_to_ProPhoto, x, y, z, rgb);
    r = rgb[0];
    g = rgb[1];
    b = rgb[2];
}

// Takes its hue from the table in ABToCH, while the run linearRGBToLCH uses atanf, so the last
// digits may differ between them.
void ColorSpaceConversion::linearRGBToLCHPixel(float& l, float& c, float& h, float r, float g, float b) const
{
    float a, bb;
    linearRGBToLAB(l, a, bb, r, g, b);
    ABToCH(c, h, a, bb);
}

void ColorSpaceConversion::LCHToLinearRGB(float& r, float& g, float& b, float l, float c, float h) const
{
    float a, bb;
    CHToAB(a, bb, c, h);
    LABToLinearRGB(r, g, b, l, a, bb);
}

// Single-pixel counterpart of encodedToLABRun, without the polar option.
void ColorSpaceConversion::encodedToLAB(const GenericSpace& space, float& l, float& a, float& b, float r, float g,
                                        float bl) const
{
    float x, y, z;
    RGBToXYZ(x, y, z, r, g, bl, space.to_linear.data(), space.to_XYZ);
    XYZToLAB(l, a, b, x, y, z);
}

void ColorSpaceConversion::LABToEncoded(const GenericSpace& space, float& r, float& g, float& b, float l, float a,
                                        float bb) const
{
    float x, y, z;
    LABToXYZ(x, y, z, l, a, bb);
    XYZToRGB(r, g, b, x, y, z, space.from_linear.data(), space.from_XYZ);
}

void ColorSpaceConversion::sRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const
{
    encodedToLAB(sRGB_space, l, a, b, r, g, bl);
}

void ColorSpaceConversion::LABToSRGB(float& r, float& g, float& b, float l, float a, float bb) const
{
    LABToEncoded(sRGB_space, r, g, b, l, a, bb);
}

void ColorSpaceConversion::AdobeRGBToLAB(float& l, float& a, float& b, float r, float g, float bl) const
{
    encodedToLAB(Adobe_space, l, a, b, r, g, bl);
}

void ColorSpaceConversion::LABToAdobeRGB(float& r, float& g, float& b, float l, float a, float bb) const
{
    LABToEncoded(Adobe_space, r, g, b, l, a, bb);
}

// HSB is defined here on encoded sRGB values, so the colour is converted to sRGB first. Greys come
// back with hue 0, which loses the hue that l, c, h carried.
void ColorSpaceConversion::LCHToHSB(float& hue, float& saturation, float& brightness, float l, float c,
                                    float h) const
{
    float r, g, b;
    LCHToSRGB(r, g, b, l, c, h);
    RGBToHSB(hue, saturation, brightness, r, g, b);
}

// The hue passed in is in degrees, while the h returned is in radians.
void ColorSpaceConversion::HSBToLCH(float& l, float& c, float& h, float hue, float saturation,
                                    float brightness) const
{
    float r, g, b;
    HSBToRGB(r, g, b, hue, saturation, brightness);
    sRGBToLCH(l, c, h, r, g, b);
}

// ---- Images

namespace {

// The layout test comes first, and the short circuit keeps floatRows from running on buffers that
// do not match.
template <typename Run>
bool labRows(ColorSpaceConversion& engine, const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity, Run run)
{
    return labLayout(s, d) && floatRows(engine, s, d, copyOpacity, run);
}

} // namespace

bool ColorSpaceConversion::LAB_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, [this](const float* i, float* o, int n, int is, int os) { LABToXYZRun(i, o, n, is, os); });
}

bool ColorSpaceConversion::XYZ_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, [this](const float* i, float* o, int n, int is, int os) { XYZToLABRun(i, o, n, is, os); });
}

bool ColorSpaceConversion::LAB_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, [this](const float* i, float* o, int n, int is, int os) { LABToLCHRun(i, o, n, is, os); });
}

bool ColorSpaceConversion::LCH_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, [this](const float* i, float* o, int n, int is, int os) { LCHToLABRun(i, o, n, is, os); });
}

// The second step runs in place on d, which works because the kernels read a pixel before writing
// it. If the first step refuses, the second is skipped and the result is false.
bool ColorSpaceConversion::LCH_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return LCH_to_LAB(s, d, f) && LAB_to_XYZ(d, d, f);
}

bool ColorSpaceConversion::XYZ_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return XYZ_to_LAB(s, d, f) && LAB_to_LCH(d, d, f);
}

// Opacity is handled by the first step, so the in-place step passes false: source and destination
// are the same buffer by then.
bool ColorSpaceConversion::ProPhoto_to_LAB(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return ProPhoto_to_XYZ(s, d, f) && XYZ_to_LAB(d, d, false);
}

bool ColorSpaceConversion::LAB_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return LAB_to_XYZ(s, d, f) && XYZ_to_ProPhoto(d, d, false);
}

// d passes through XYZ and Lab on its way, so if a later step refuses it is left holding an
// intermediate space.
bool ColorSpaceConversion::ProPhoto_to_LCH(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return ProPhoto_to_XYZ(s, d, f) && XYZ_to_LAB(d, d, false) && LAB_to_LCH(d, d, false);
}

bool ColorSpaceConversion::LCH_to_ProPhoto(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return LCH_to_LAB(s, d, f) && LAB_to_XYZ(d, d, false) && XYZ_to_ProPhoto(d, d, false);
}

// ---- Direct, 0..100 and CIELUV images

namespace {

// The images hold hundredths, while the CIELUV formulas use lightness 0..100. Values are
// multiplied by this on the way in and divided on the way out.
constexpr float kLuvScale = 100.0f;
// The point where lightness changes from the linear to the cube root formula. It fits kLuvKappa:
// 0.0088564521 * 903.2963 = 8, the same 8 that LUV_to_XYZ tests against, so the constants have to
// change together.
constexpr float kLuvEpsilon = 0.0088564521f;
constexpr float kLuvKappa = 903.2963f;
// The neutral chromaticity: a pixel whose u' and v' equal this pair gets zero for both colour
// channels. Both directions have to use the same pair.
constexpr float kLuvUn = 0.20916f;
constexpr float kLuvVn = 0.48807f;

// The linear part avoids the infinite slope of the cube root at 0 and keeps negative input away
// from powf. Both parts meet at about 0.2069.
inline float labF(float t)
{
    return t > 0.0088564f ? powf(t, 0.333333f) : 7.787037f * t + 0.13793f;
}

// Inverse of labF, split at the value 0.2069 where its two parts meet.
inline float labG(float t)
{
    return t > 0.206896f ? t * t * t : (t - 0.137931f) * 0.1284185f;
}

// A row kernel that converts each pixel by fn(source pixel, destination
// pixel), reading the whole pixel before writing (in place is fine).
template <typename Fn>
auto perPixel(Fn fn)
{
    // fn is captured by value because the returned kernel outlives this call.
    return [fn](const float* in, float* out, int n, int is, int os) {
        for (int k = 0; k < n; ++k) {
            const float* s = in + int64_t(k) * is;
            const float v[3] = {s[0], s[1], s[2]};
            fn(v, out + int64_t(k) * os);
        }
    };
}

// Demands exactly three colour channels on both sides, but compares neither pixel steps nor alpha.
bool threeChannelFloats(const BFImageBuffer& s, const BFImageBuffer& d)
{
    return isFloatImage(s) && isFloatImage(d) && s.organization.colorChannels == 3 && d.organization.colorChannels == 3;
}

} // namespace

// Same scaling and clamping as XYZToLAB, with the direct formula in place of the table.
bool ColorSpaceConversion::XYZ_to_LAB_alt(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    const float* w = white_XYZ;
    return labRows(*this, s, d, f, perPixel([w](const float* v, float* o) {
        const float fx = labF(v[0] / w[0]), fy = labF(v[1] / w[1]), fz = labF(v[2] / w[2]);
        o[0] = std::min(1.0f, std::max(0.0f, 1.16f * fy - 0.16f));
        o[1] = 5.0f * (fx - fy);
        o[2] = 2.0f * (fy - fz);
    }));
}

bool ColorSpaceConversion::LAB_to_XYZ_alt(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    const float* w = white_XYZ;
    return labRows(*this, s, d, f, perPixel([w](const float* v, float* o) {
        const float fy = (v[0] + 0.16f) / 1.16f;
        const float fx = v[1] / 5.0f + fy;
        const float fz = fy - v[2] * 0.5f;
        // The white point is multiplied in here, whereas LABToXYZ leaves that to its tables.
        o[0] = labG(fx) * w[0];
        o[1] = labG(fy) * w[1];
        o[2] = labG(fz) * w[2];
    }));
}

bool ColorSpaceConversion::LAB_to_LCH_alt(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (!threeChannelFloats(s, d))
        return false;
    const CIELABTables& t = lab_tables;
    return floatRows(*this, s, d, f, perPixel([&t](const float* v, float* o) {
        const float a = v[1], b = v[2];
        const float sq = a * a + b * b;
        float c;
        if (!(sq > 0.0f))
            c = t.sqrt_table[0];
        else if (sq >= t.sqrt_range)
            c = t.sqrt_table[N - 1];
        else {
            // Plain linear interpolation between two entries, with no exact root for small squares
            // as in ABToCH. Near-neutral colours can therefore get a slightly different chroma
            // than from LAB_to_LCH.
            const float p = sq / t.sqrt_step;
            const int i = std::min(int(p), N - 2);
            const float u = p - float(i);
            c = (1.0f - u) * t.sqrt_table[size_t(i)] + u * t.sqrt_table[size_t(i + 1)];
        }
        float h;
        if (a != 0.0f || std::isnan(a)) {
            h = atanf(b / a);
            if (a < 0.0f)
                h += 3.14159f;
            else if (b < 0.0f)
                h += 6.28318f;
        } else if (b != 0.0f) {
            h = b < 0.0f ? 4.712385f : 1.570795f;
        } else {
            h = 0.0f;
        }
        o[0] = v[0];
        o[1] = c;
        o[2] = h;
    }));
}

bool ColorSpaceConversion::LCH_to_LAB_alt(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return LCH_to_LAB(s, d, f);
}

bool ColorSpaceConversion::LAB_to_XYZ_100(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (!threeChannelFloats(s, d) || s.organization.hasAlpha != d.organization.hasAlpha)
        return false;
    return floatRows(*this, s, d, f, perPixel([](const float* v, float* o) {
        // The stored values are still hundredths; they are scaled to 0..100 for the formula and
        // the results divided back. A stored lightness of 0.5 gives fy = 66 / 116 = 0.569 and Y =
        // 0.184. The white is fixed by the numbers below and does not follow white_XYZ.
        const float fy = (100.0f * v[0] + 16.0f) / 116.0f;
        const float fx = 100.0f * v[1] / 500.0f + fy;
        const float fz = fy - 100.0f * v[2] / 200.0f;
        o[0] = labG(fx) * 96.6797f / 100.0f;
        o[1] = labG(fy) * 100.0f / 100.0f;
        o[2] = labG(fz) * 82.518f / 100.0f;
    }));
}

bool ColorSpaceConversion::XYZ_to_LAB_100(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    if (!threeChannelFloats(s, d) || s.organization.hasAlpha != d.organization.hasAlpha)
        return false;
    return floatRows(*this, s, d, f, perPixel([](const float* v, float* o) {
        const float fx = labF(v[0] * 100.0f / 96.6797f);
        const float fy = labF(v[1] * 100.0f / 100.0f);
        const float fz = labF(v[2] * 100.0f / 82.518f);
        // The clamp acts on the 0..100 scale, before the division, so the stored lightness is held
        // to 0..1.
        o[0] = std::min(100.0f, std::max(0.0f, 116.0f * fy - 16.0f)) / 100.0f;
        o[1] = 500.0f * (fx - fy) / 100.0f;
        o[2] = 200.0f * (fy - fz) / 100.0f;
    }));
}

bool ColorSpaceConversion::XYZ_to_LUV(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, perPixel([](const float* v, float* o) {
        const float x = v[0] * kLuvScale, y = v[1] * kLuvScale, z = v[2] * kLuvScale;
        const float yr = y / 100.0f;
        const float l = yr > kLuvEpsilon ? 116.0f * powf(yr, 0.33333334f) - 16.0f : yr * kLuvKappa;
        // The shared denominator of u' and v' is 0 for black. Both are then set to 0, and as
        // lightness is 0 too, the colour channels vanish instead of becoming NaN.
        const float den = 3.0f * z + (15.0f * y + x);
        const float up = den != 0.0f ? 4.0f * x / den : 0.0f;
        const float vp = den != 0.0f ? 9.0f * y / den : 0.0f;
        o[0] = l / kLuvScale;
        o[1] = 13.0f * l * (up - kLuvUn) / kLuvScale;
        o[2] = 13.0f * l * (vp - kLuvVn) / kLuvScale;
    }));
}

bool ColorSpaceConversion::LUV_to_XYZ(const BFImageBuffer& s, BFImageBuffer& d, bool f)
{
    return labRows(*this, s, d, f, perPixel([](const float* v, float* o) {
        const float l = v[0] * kLuvScale;
        float y = 0.0f;
        // Reverses the two lightness formulas, split at 8. Zero or negative lightness leaves y at
        // 0.
        if (l > 8.0f) {
            const float t = (l + 16.0f) / 116.0f;
            y = 100.0f * t * t * t;
        } else if (l > 0.0f) {
            y = 100.0f * l / kLuvKappa;
        }
        float x = 0.0f, z = 0.0f;
        // The guard prevents a division by 13 * l = 0. X and Z are then recovered from Y and the
        // two chromaticities.
        if (l > 0.0f) {
            const float up = v[1] * kLuvScale / (13.0f * l) + kLuvUn;
            const float vp = v[2] * kLuvScale / (13.0f * l) + kLuvVn;
            x = y * 9.0f * up / (4.0f * vp);
            z = y * (12.0f - 3.0f * up - 20.0f * vp) / (4.0f * vp);
        }
        // Limits each value to 0..100 and scales it to 0..1. The argument order of std::max also
        // turns a NaN, such as from a zero vp, into 0.
        const auto held = [](float c) { return std::min(100.0f, std::max(0.0f, c)) / kLuvScale; };
        o[0] = held(x);
        o[1] = held(y);
        o[2] = held(z);
    }));
}

namespace {
// A white point given on the 0..100 scale, divided by scale.
void scaledWhite(float& x, float& y, float& z, float wx, float wy, float wz, float scale)
{
    x = wx;
    y = wy;
    z = wz;
    // The scale must not be 0. A scale of 100 gives a white with y = 1, and 1 leaves the 0..100
    // values untouched.
    if (!(scale == 1.0f)) {
        x /= scale;
        y /= scale;
        z /= scale;
    }
}
} // namespace

void ColorSpaceConversion::white_XYZ_100(float& x, float& y, float& z, float scale)
{
    scaledWhite(x, y, z, 96.6797f, 100.0f, 82.518f, scale);
}

void ColorSpaceConversion::white_D65_XYZ_100(float& x, float& y, float& z, float scale)
{
    scaledWhite(x, y, z, 95.0429f, 100.0f, 108.89f, scale);
}

// ---- CIE scale helpers (direct formulas)

namespace {
constexpr double kTwoPi = 6.283185307179586;
// White point of the two array-based conversions below. It is not the one returned by
// white_XYZ_100, so XYZ values should not be exchanged between the two groups.
constexpr double kD50[3] = {0.96422, 1.0, 0.82521};

// Chosen over the float labF by its double argument. The fractions are exact: at t = e both parts
// give 6 / 29, so the curve has no step.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    // The cube is compared instead of f, so the same limit e serves both directions.
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

double proPhotoToLinear(double v)
{
    // The two parts meet at 16 / 512 = 0.03125, where v / 16 and v to the power 1.8 both give 1 /
    // 512. Negative values take the linear part, which keeps them away from pow.
    return v < 16.0 / 512.0 ? v / 16.0 : std::pow(v, 1.8);
}

double linearToSRGB(double v)
{
    // Clamping comes first, so colours outside sRGB are cut off channel by channel, which can
    // shift their hue.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}
} // namespace

void ColorSpaceConversion::ProPhotoToLCH(const float rgb[3], float& lightness, float& chroma, float& hue) const
{
    const double r = proPhotoToLinear(rgb[0]);
    const double g = proPhotoToLinear(rgb[1]);
    const double b = proPhotoToLinear(rgb[2]);
    // The rows sum to the entries of kD50, so (1, 1, 1) gives ratios of 1, hence lightness 100 and
    // practically no chroma.
    const double xyz[3] = {0.7976749 * r + 0.1351917 * g + 0.0313534 * b, 0.2880402 * r + 0.7118741 * g + 0.0000857 * b,
                           0.8252100 * b};
    const double fx = labF(xyz[0] / kD50[0]);
    const double fy = labF(xyz[1] / kD50[1]);
    const double fz = labF(xyz[2] / kD50[2]);
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    // atan2 returns -pi..pi; adding a full turn to negative angles gives the 0..2*pi range that
    // LCHToSRGB and CHToAB work with.
    double h = std::atan2(bb, a);
    if (h < 0.0)
        h += kTwoPi;
    lightness = float(116.0 * fy - 16.0);
    chroma = float(std::hypot(a, bb));
    hue = float(h);
}

// Takes lightness and chroma on the 0..100 scale and hue in radians, as the array overload of
// ProPhotoToLCH returns them.
void ColorSpaceConversion::LCHToSRGB(float lightness, float chroma, float hue, float rgb[3]) const
{
    const double a = chroma * std::cos(double(hue));
    const double b = chroma * std::sin(double(hue));
    const double fy = (lightness + 16.0) / 116.0;
    // The kD50 factors turn ratios back into XYZ. They suit the matrix below: lightness 100 with
    // no chroma gives close to 1 in all three channels.
    const double x = labFInverse(fy + a / 500.0) * kD50[0];
    const double y = labFInverse(fy) * kD50[1];
    const double z = labFInverse(fy - b / 200.0) * kD50[2];
    rgb[0] = float(linearToSRGB(3.1338561 * x - 1.6168667 * y - 0.4906146 * z));
    rgb[1] = float(linearToSRGB(-0.9787684 * x + 1.9161415 * y + 0.0334540 * z));
    rgb[2] = float(linearToSRGB(0.0719453 * x - 0.2289914 * y + 1.4052427 * z));
}
