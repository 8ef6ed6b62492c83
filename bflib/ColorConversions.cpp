/*
 * Converts single colours between RGB and HSV, HSL, XYZ, Luv, Lab, LCh and CMYK, and adjusts whole
 * pixels in a few helpers. Most of the arithmetic sits in templates, and the public float and
 * double overloads only forward to them. Two routes lead to XYZ: the plain RGB one applies a
 * matrix directly and feeds Luv, while the sRGB one first undoes the transfer curve and feeds Lab.
 * Every conversion reads its whole input colour before writing, so input and output may be the
 * same array.
 */
#include "ColorConversions.h"

#include <algorithm>
#include <cmath>

#include "BFMath.h"

// Matrices are stored row by row, each row giving one output channel. The middle row sums to 1, so
// linear white has Y = 1. The float and double tables must hold the same numbers, or the two
// precisions would drift apart.
const float kSRGBToXYZD50MatrixF[9] = {
    0.4360747f, 0.3850649f, 0.1430804f,
    0.2225045f, 0.7168786f, 0.0606169f,
    0.0139322f, 0.0971045f, 0.7141733f};
const float kXYZD50ToSRGBMatrixF[9] = {
    3.1338561f, -1.6168667f, -0.4906146f,
    -0.9787684f, 1.9161415f, 0.033454f,
    0.0719453f, -0.2289914f, 1.4052427f};
const double kSRGBToXYZD50Matrix[9] = {
    0.4360747, 0.3850649, 0.1430804,
    0.2225045, 0.7168786, 0.0606169,
    0.0139322, 0.0971045, 0.7141733};
const double kXYZD50ToSRGBMatrix[9] = {
    3.1338561, -1.6168667, -0.4906146,
    -0.9787684, 1.9161415, 0.033454,
    0.0719453, -0.2289914, 1.4052427};

namespace {

// Limits v to 0..1. NaN fails both comparisons and passes through unchanged.
template <typename T>
T Clamp01(T v)
{
    return v < T(0) ? T(0) : (v > T(1) ? T(1) : v);
}

template <typename T>
T Epsilon() { return T(kLabEpsilon); }
template <typename T>
T Kappa() { return T(kLabKappa); }
// The L value where the straight part of the lightness curve meets the cube part.
template <typename T>
T KappaEpsilon() { return T(kLabKappa) * T(kLabEpsilon); }

// ---- HSV

template <typename T>
void RGBToHSVCore(T r, T g, T b, T& h, T& s, T& v)
{
    T const mx = std::max(r, std::max(g, b));
    T const mn = std::min(r, std::min(g, b));
    T const delta = mx - mn;
    // Black has no saturation; the test avoids dividing by a zero maximum.
    T const sat = mx > T(1e-7) ? delta / mx : T(0);
    T hue = T(0);
    if (!(delta < T(1e-7))) {
        T hh;
        // Hue counts sixths of a circle from the largest channel. For (0.2, 0.6, 0.4) delta is 0.4
        // and green leads, so hh = 0.2 / 0.4 + 2 = 2.5 and the hue is 0.4167. When red leads and
        // blue exceeds green, hh is negative and the hue wraps to the upper end.
        if (r == mx)
            hh = (g - b) / delta;
        else if (g == mx)
            hh = (b - r) / delta + T(2);
        else
            hh = (r - g) / delta + T(4);
        hue = hh / T(6);
        if (hue < T(0))
            hue += T(1);
    }
    h = hue;
    s = sat;
    v = mx;
}

template <typename T>
void HSVToRGBCore(T h, T s, T v, T& r, T& g, T& b)
{
    // For a NaN or infinite hue the outputs keep whatever they held before; converting such a
    // value to int would be undefined.
    if (!std::isfinite(h))
        return;
    // Any hue names a point on the circle; 1 and 0 are the same colour.
    if (h < T(0) || h >= T(1))
        h -= std::floor(h);
    // For a tiny negative hue, h - floor(h) can round up to exactly 1.
    if (h >= T(1))
        h = T(0);
    double const h6 = 6.0 * double(h);
    int i = int(h6);
    T f = T(h6 - i);
    if (i > 5) { // rounding of 6h just below 1
        i = 0;
        f = T(0);
    }
    // p is the lowest channel, q one that falls within the sixth and t one that rises. Hue 0.4167,
    // saturation 0.667 and value 0.6 give i = 2 and f = 0.5, so p = 0.2 and t = 0.4: back to (0.2,
    // 0.6, 0.4).
    T const p = v * (T(1) - s);
    T const q = v * (T(1) - s * f);
    T const t = v * (T(1) - s * (T(1) - f));
    switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

// ---- HSL

template <typename T>
void RGBToHSLCore(T const rgb[3], T hsl[3])
{
    T const r = rgb[0], g = rgb[1], b = rgb[2];
    T const mx = std::max(r, std::max(g, b));
    T const mn = std::min(r, std::min(g, b));
    T const l = (mx + mn) / T(2);
    T const delta = mx - mn;
    T h = T(0), s = T(0);
    if (!(delta < T(1e-7))) {
        // Divides by the largest spread possible at this lightness, which shrinks toward both
        // black and white. For (0.2, 0.6, 0.4), l is 0.4 and s = 0.4 / 0.8 = 0.5.
        s = l < T(0.5) ? delta / (mx + mn) : delta / (T(2) - mx - mn);
        T hh;
        if (r == mx)
            hh = (g - b) / delta;
        else if (g == mx)
            hh = (b - r) / delta + T(2);
        else
            hh = (r - g) / delta + T(4);
        h = hh / T(6);
        if (h < T(0))
            h += T(1);
    }
    hsl[0] = Clamp01(h);
    hsl[1] = Clamp01(s);
    hsl[2] = Clamp01(l);
}

// One channel as a function of its hue position t: it rises from p to q over the first sixth,
// stays at q up to one half, falls back by two thirds and stays at p. t is wrapped by one turn at
// most, enough for a hue in 0..1 shifted by a third.
template <typename T>
T HueToRGBCore(T p, T q, T t)
{
    if (t < T(0))
        t += T(1);
    if (t > T(1))
        t -= T(1);
    // 6t is compared in double for both precisions.
    if (6.0 * double(t) < 1.0)
        return p + (q - p) * T(6) * t;
    if (T(2) * t < T(1))
        return q;
    if (T(3) * t < T(2))
        return p + (q - p) * (T(2.0 / 3.0) - t) * T(6);
    return p;
}

template <typename T>
void HSLToRGBCore(T const hsl[3], T rgb[3])
{
    T const h = hsl[0], s = hsl[1], l = hsl[2];
    // Grey: all channels equal the lightness, which is copied without the clamp that coloured
    // results get.
    if (s < T(1e-7)) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    // q is the highest and p the lowest channel, with l midway between. Hue 0.4167, s 0.5 and l
    // 0.4 give q = 0.6 and p = 0.2; green lands on the plateau at 0.6, red on the floor at 0.2,
    // and blue, at t = 0.083, halfway up the rise at 0.4.
    T const q = l < T(0.5) ? l * (T(1) + s) : l + s - l * s;
    T const p = T(2) * l - q;
    T const third = T(1.0 / 3.0);
    T const r = HueToRGBCore(p, q, h + third);
    T const g = HueToRGBCore(p, q, h);
    T const b = HueToRGBCore(p, q, h - third);
    rgb[0] = Clamp01(r);
    rgb[1] = Clamp01(g);
    rgb[2] = Clamp01(b);
}

// ---- XYZ

template <typename T>
void RGBToXYZCore(T r, T g, T b, T& x, T& y, T& z)
{
    // No transfer curve is undone here: the channels are taken as linear. The Z row sums to
    // 1.088754, so white reaches the upper limit and comes out with Z = 1.
    T const xx = T(0.412453) * r + T(0.35758) * g + T(0.180423) * b;
    T const yy = T(0.212671) * r + T(0.71516) * g + T(0.072169) * b;
    T const zz = T(0.019334) * r + T(0.119193) * g + T(0.950227) * b;
    x = Clamp01(xx);
    y = Clamp01(yy);
    z = Clamp01(zz);
}

template <typename T>
void XYZToRGBCore(T x, T y, T z, T& r, T& g, T& b)
{
    // Colours outside the RGB range produce channels below 0 or above 1, which the clamp cuts off
    // one by one, so their hue may shift.
    T const rr = T(3.240479) * x - T(1.53715) * y - T(0.498535) * z;
    T const gg = T(-0.969256) * x + T(1.875991) * y + T(0.041556) * z;
    T const bb = T(0.055648) * x - T(0.204043) * y + T(1.057311) * z;
    r = Clamp01(rr);
    g = Clamp01(gg);
    b = Clamp01(bb);
}

// ---- sRGB companding and matrices

template <typename T>
T DecodeSRGB(T c)
{
    // Straight line near black, power curve above it; 0.5 decodes to about 0.214. Negative input
    // takes the line, so pow never gets a negative base.
    return c <= T(0.04045) ? c / T(12.92) : std::pow((c + T(0.055)) / T(1.055), T(2.4));
}

template <typename T>
T EncodeSRGB(T c)
{
    // Inverse of DecodeSRGB: the threshold 0.0031308 times 12.92 is about 0.04045, the threshold
    // used there. Matrix results below 0 take the straight branch and are then clamped to 0.
    T const e = c < T(0.0031308) ? T(12.92) * c : T(1.055) * std::pow(c, T(1) / T(2.4)) - T(0.055);
    return Clamp01(e);
}

template <typename T>
void ApplyMatrix(T const m[9], T a, T b, T c, T out[3])
{
    out[0] = m[0] * a + m[1] * b + m[2] * c;
    out[1] = m[3] * a + m[4] * b + m[5] * c;
    out[2] = m[6] * a + m[7] * b + m[8] * c;
}

template <typename T>
void SRGBToXYZCore(T const rgb[3], T xyz[3], T const matrix[9])
{
    T const r = DecodeSRGB(rgb[0]), g = DecodeSRGB(rgb[1]), b = DecodeSRGB(rgb[2]);
    // The matrix result goes to a local array, so nothing reaches the caller before it is clamped.
    T out[3];
    ApplyMatrix(matrix, r, g, b, out);
    xyz[0] = Clamp01(out[0]);
    xyz[1] = Clamp01(out[1]);
    xyz[2] = Clamp01(out[2]);
}

template <typename T>
void XYZToSRGBCore(T const xyz[3], T rgb[3], T const matrix[9])
{
    T out[3];
    ApplyMatrix(matrix, xyz[0], xyz[1], xyz[2], out);
    rgb[0] = EncodeSRGB(out[0]);
    rgb[1] = EncodeSRGB(out[1]);
    rgb[2] = EncodeSRGB(out[2]);
}

// ---- Lab

template <typename T>
T LabF(T t)
{
    // Cube root with a straight part near 0, where the root would be too steep. At t = 0 it gives
    // 16 / 116, which makes L exactly 0.
    return t > Epsilon<T>() ? std::cbrt(t) : (Kappa<T>() * t + T(16)) / T(116);
}

template <typename T>
void XYZToLabCore(T const xyz[3], T lab[3], T const white[3])
{
    // A null white means dividing by 1, so xyz is used as passed. Going back needs the same white,
    // or the colour changes.
    T const wx = white ? white[0] : T(1);
    T const wy = white ? white[1] : T(1);
    T const wz = white ? white[2] : T(1);
    T const fx = LabF(xyz[0] / wx);
    T const fy = LabF(xyz[1] / wy);
    T const fz = LabF(xyz[2] / wz);
    T const l = T(116) * fy - T(16);
    // Only L is limited, to 0..100; a and b keep whatever value the differences give.
    lab[0] = std::min(T(100), std::max(T(0), l));
    lab[1] = T(500) * (fx - fy);
    lab[2] = T(200) * (fy - fz);
}

template <typename T>
T LabFInverse(T f)
{
    // Tests the cube against the limit that LabF applies to t, so each value returns through the
    // branch it came from.
    T const f3 = f * f * f;
    return f3 > Epsilon<T>() ? f3 : (T(116) * f - T(16)) / Kappa<T>();
}

template <typename T>
void LabToXYZCore(T const lab[3], T xyz[3], T const white[3])
{
    T const l = lab[0], a = lab[1], b = lab[2];
    T y;
    if (l > KappaEpsilon<T>()) {
        T const c = (l + T(16)) / T(116);
        y = c * c * c;
    } else {
        y = l / Kappa<T>();
    }
    // In the straight part Kappa * y is l again, so both forms give the same fy there; a and b are
    // then offsets from it.
    T const fy = y > Epsilon<T>() ? (l + T(16)) / T(116) : (Kappa<T>() * y + T(16)) / T(116);
    T const fx = fy + a / T(500);
    T const fz = fy - b / T(200);
    T x = LabFInverse(fx);
    T z = LabFInverse(fz);
    if (white) {
        x *= white[0];
        y *= white[1];
        z *= white[2];
    }
    xyz[0] = Clamp01(x);
    xyz[1] = Clamp01(y);
    xyz[2] = Clamp01(z);
}

template <typename T>
void SRGBToLabCore(T const rgb[3], T lab[3], T const matrix[9])
{
    T xyz[3];
    SRGBToXYZCore(rgb, xyz, matrix);
    // No white is passed here nor in LabToSRGBCore, which keeps the two directions inverse to each
    // other, apart from clamping.
    XYZToLabCore<T>(xyz, lab, nullptr);
}

template <typename T>
void LabToSRGBCore(T const lab[3], T rgb[3], T const matrix[9])
{
    T xyz[3];
    LabToXYZCore<T>(lab, xyz, nullptr);
    XYZToSRGBCore(xyz, rgb, matrix);
}

} // namespace

// ---- HSV

void RGBToHSV(float const rgb[3], float hsv[3])
{
    // The array overloads clamp their input to 0..1 first; the overloads taking separate pointers
    // do not.
    RGBToHSVCore(Clamp01(rgb[0]), Clamp01(rgb[1]), Clamp01(rgb[2]), hsv[0], hsv[1], hsv[2]);
}

void RGBToHSV(double const rgb[3], double hsv[3])
{
    RGBToHSVCore(Clamp01(rgb[0]), Clamp01(rgb[1]), Clamp01(rgb[2]), hsv[0], hsv[1], hsv[2]);
}

void RGBToHSV(float const* r, float const* g, float const* b, float* h, float* s, float* v)
{
    // Used unclamped: a channel above 1 gives a value above 1.
    RGBToHSVCore(*r, *g, *b, *h, *s, *v);
}

void RGBToHSV(double const* r, double const* g, double const* b, double* h, double* s, double* v)
{
    RGBToHSVCore(*r, *g, *b, *h, *s, *v);
}

void HSVToRGB(float const hsv[3], float rgb[3])
{
    HSVToRGBCore(hsv[0], hsv[1], hsv[2], rgb[0], rgb[1], rgb[2]);
}

void HSVToRGB(double const hsv[3], double rgb[3])
{
    HSVToRGBCore(hsv[0], hsv[1], hsv[2], rgb[0], rgb[1], rgb[2]);
}

void HSVToRGB(float const* h, float const* s, float const* v, float* r, float* g, float* b)
{
    HSVToRGBCore(*h, *s, *v, *r, *g, *b);
}

void HSVToRGB(double const* h, double const* s, double const* v, double* r, double* g, double* b)
{
    HSVToRGBCore(*h, *s, *v, *r, *g, *b);
}

// ---- HSL

void RGBToHSL(float const rgb[3], float hsl[3]) { RGBToHSLCore(rgb, hsl); }
void RGBToHSL(double const rgb[3], double hsl[3]) { RGBToHSLCore(rgb, hsl); }
void HSLToRGB(float const hsl[3], float rgb[3]) { HSLToRGBCore(hsl, rgb); }
void HSLToRGB(double const hsl[3], double rgb[3]) { HSLToRGBCore(hsl, rgb); }
float HueToRGB(float p, float q, float t) { return HueToRGBCore(p, q, t); }
double HueToRGB(double p, double q, double t) { return HueToRGBCore(p, q, t); }

// ---- XYZ

void RGBToXYZ(float const rgb[3], float xyz[3])
{
    RGBToXYZCore(rgb[0], rgb[1], rgb[2], xyz[0], xyz[1], xyz[2]);
}

void RGBToXYZ(double const rgb[3], double xyz[3])
{
    RGBToXYZCore(rgb[0], rgb[1], rgb[2], xyz[0], xyz[1], xyz[2]);
}

void RGBToXYZ(float const* r, float const* g, float const* b, float* x, float* y, float* z)
{
    RGBToXYZCore(*r, *g, *b, *x, *y, *z);
}

void RGBToXYZ(double const* r, double const* g, double const* b, double* x, double* y, double* z)
{
    RGBToXYZCore(*r, *g, *b, *x, *y, *z);
}

void XYZToRGB(float const xyz[3], float rgb[3])
{
    XYZToRGBCore(xyz[0], xyz[1], xyz[2], rgb[0], rgb[1], rgb[2]);
}

void XYZToRGB(double const xyz[3], double rgb[3])
{
    XYZToRGBCore(xyz[0], xyz[1], xyz[2], rgb[0], rgb[1], rgb[2]);
}

void XYZToRGB(float const* x, float const* y, float const* z, float* r, float* g, float* b)
{
    XYZToRGBCore(*x, *y, *z, *r, *g, *b);
}

void XYZToRGB(double const* x, double const* y, double const* z, double* r, double* g, double* b)
{
    XYZToRGBCore(*x, *y, *z, *r, *g, *b);
}

// ---- Luv

void XYZToLuv(double const xyz[3], double luv[3])
{
    double const x = xyz[0], y = xyz[1], z = xyz[2];
    double const l = y > kLabEpsilon ? 116.0 * std::cbrt(y) - 16.0 : kLabKappa * y;
    // The common divisor of both chromaticities, 4x / d and 9y / d; u and v measure their distance
    // from the white point, scaled by lightness.
    double const denominator = x + 15.0 * y + 3.0 * z;
    double u = 0.0, v = 0.0;
    // Black has no chromaticity; it sits on the neutral axis.
    if (denominator != 0.0) {
        u = 13.0 * l * (4.0 * x / denominator - kLuvWhiteU);
        v = 13.0 * l * (9.0 * y / denominator - kLuvWhiteV);
    }
    luv[0] = l;
    luv[1] = u;
    luv[2] = v;
}

void RGBToLuv(double const rgb[3], double luv[3])
{
    double xyz[3];
    // Goes through the linear matrix without undoing the sRGB curve, and LuvToRGB returns the same
    // way.
    RGBToXYZ(rgb, xyz);
    XYZToLuv(xyz, luv);
}

void LuvToXYZ(double const luv[3], double xyz[3])
{
    double const l = luv[0], u = luv[1], v = luv[2];
    // Zero lightness would leave u and v alone as divisors below, and those are 0 for black.
    if (l == 0.0) {
        xyz[0] = xyz[1] = xyz[2] = 0.0;
        return;
    }
    double y;
    if (l >= KappaEpsilon<double>()) {
        double const c = (l + 16.0) / 116.0;
        y = c * c * c;
    } else {
        y = l / kLabKappa;
    }
    y = Clamp01(y);
    // Solves the two chromaticity equations for x and z. Undoing the u formula gives a = (5y + z)
    // / x, hence z = a * x + b with b = -5y. Undoing the v formula gives d = x / 3 + z. Putting
    // one into the other yields x = (d - b) / (a + 1/3).
    double const a = (52.0 * l / (u + 13.0 * l * kLuvWhiteU) - 1.0) / 3.0;
    double const b = -5.0 * y;
    double const d = y * (39.0 * l / (v + 13.0 * l * kLuvWhiteV) - 5.0);
    double const x = Clamp01((d - b) / (a + 1.0 / 3.0));
    double const z = Clamp01(a * x + b);
    xyz[0] = x;
    xyz[1] = y;
    xyz[2] = z;
}

void LuvToRGB(double const luv[3], double rgb[3])
{
    double xyz[3];
    LuvToXYZ(luv, xyz);
    XYZToRGB(xyz, rgb);
}

// ---- sRGB with a matrix

void SRGBToXYZ(float const rgb[3], float xyz[3], float const matrix[9]) { SRGBToXYZCore(rgb, xyz, matrix); }
void SRGBToXYZ(double const rgb[3], double xyz[3], double const matrix[9]) { SRGBToXYZCore(rgb, xyz, matrix); }
void XYZToSRGB(float const xyz[3], float rgb[3], float const matrix[9]) { XYZToSRGBCore(xyz, rgb, matrix); }
void XYZToSRGB(double const xyz[3], double rgb[3], double const matrix[9]) { XYZToSRGBCore(xyz, rgb, matrix); }

// ---- Lab

void SRGBToLab(float const rgb[3], float lab[3]) { SRGBToLabCore(rgb, lab, kSRGBToXYZD50MatrixF); }
void SRGBToLab(double const rgb[3], double lab[3]) { SRGBToLabCore(rgb, lab, kSRGBToXYZD50Matrix); }
void LabToSRGB(float const lab[3], float rgb[3]) { LabToSRGBCore(lab, rgb, kXYZD50ToSRGBMatrixF); }
void LabToSRGB(double const lab[3], double rgb[3]) { LabToSRGBCore(lab, rgb, kXYZD50ToSRGBMatrix); }
void XYZToLab(float const xyz[3], float lab[3], float const white[3]) { XYZToLabCore(xyz, lab, white); }
void XYZToLab(double const xyz[3], double lab[3], double const white[3]) { XYZToLabCore(xyz, lab, white); }
void LabToXYZ(float const lab[3], float xyz[3], float const white[3]) { LabToXYZCore(lab, xyz, white); }
void LabToXYZ(double const lab[3], double xyz[3], double const white[3]) { LabToXYZCore(lab, xyz, white); }

// ---- LCh

void LabToLCh(double const lab[3], double lch[3])
{
    double const l = lab[0], a = lab[1], b = lab[2];
    double const chroma = std::sqrt(a * a + b * b);
    // atan2 gives -pi..pi, and the modulo moves the negative half up by a full turn: a = 0, b = -1
    // becomes about 4.712. For a neutral colour with a and b both 0 the hue is 0.
    double const hue = Positive_Mod(std::atan2(b, a), 6.283185308);
    lch[0] = l;
    lch[1] = chroma;
    lch[2] = hue;
}

void LChToLab(double const lch[3], double lab[3])
{
    double const l = lch[0], c = lch[1], h = lch[2];
    double const t = std::tan(h);
    // 1 / sqrt(t * t + 1) is the cosine's size without its sign, so the sign comes from the half
    // of the circle h lies in. Both sign tests expect h within 0..2 pi, the range LabToLCh
    // produces. For c = 10 and h = 2.094, t is -1.732, a is -5 and b is 8.66.
    double const sign = (h <= 1.570796327 || h >= 4.712388981) ? 1.0 : -1.0;
    double const a = sign * c / std::sqrt(t * t + 1.0);
    // c^2 - a^2 can round just below 0 near the a axis.
    double const rest = std::sqrt(std::max(0.0, c * c - a * a));
    lab[0] = l;
    lab[1] = a;
    lab[2] = h <= 3.141592654 ? rest : -rest;
}

// ---- CMYK

void RGBToCMYK(double const rgb[3], double cmyk[4])
{
    double const r = rgb[0], g = rgb[1], b = rgb[2];
    // Black takes the share common to all three inks. For (0.2, 0.6, 0.4) k is 0.4 and rest 0.6,
    // giving c = 0.667, m = 0 and y = 0.333.
    double const k = std::min(1.0 - r, std::min(1.0 - g, 1.0 - b));
    double const rest = 1.0 - k;
    if (rest <= 0.0) { // black: no ink but K
        cmyk[0] = cmyk[1] = cmyk[2] = 0.0;
        cmyk[3] = k;
        return;
    }
    cmyk[0] = (1.0 - r - k) / rest;
    cmyk[1] = (1.0 - g - k) / rest;
    cmyk[2] = (1.0 - b - k) / rest;
    cmyk[3] = k;
}

void CMYKToRGB(double const cmyk[4], double rgb[3])
{
    double const c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    // Puts the black share back into each ink: with c = 0.667 and k = 0.4, red is 1 - (0.4 + 0.4)
    // = 0.2. The clamp holds excess ink at full coverage.
    rgb[0] = 1.0 - Clamp01(c * (1.0 - k) + k);
    rgb[1] = 1.0 - Clamp01(m * (1.0 - k) + k);
    rgb[2] = 1.0 - Clamp01(y * (1.0 - k) + k);
}

// ---- Pixel helpers

void SetContrastingBlackOrWhite(Pixel<double> const& colour, Pixel<double>& contrast)
{
    double const* in = colour.values + colour.organization.ColorStart();
    // Counts as light when the first colour channel alone, or the other two together, exceed 127.
    // So (0, 200, 200) gets black and (0, 255, 0) white. Channels run from 0 to 255 here, not 0 to
    // 1.
    double const decision = std::max(in[0], std::min(in[1], in[2]));
    double const value = decision > 127.0 ? 0.0 : 255.0;
    double* out = contrast.values + contrast.organization.ColorStart();
    out[0] = out[1] = out[2] = value;
}

void InvertPixelColor(Pixel<double> const& colour, Pixel<double>& inverted)
{
    double const* in = colour.values + colour.organization.ColorStart();
    // Copied first, so a pixel can be inverted onto itself. Alpha is not inverted.
    double const c0 = in[0], c1 = in[1], c2 = in[2];
    double* out = inverted.values + inverted.organization.ColorStart();
    out[0] = 255.0 - c0;
    out[1] = 255.0 - c1;
    out[2] = 255.0 - c2;
}

void SetAlphaOpaque(Pixel<unsigned char>& pixel)
{
    if (pixel.organization.hasAlpha)
        pixel.values[pixel.organization.AlphaIndex()] = 255;
}

void SetAlphaOpaque(Pixel<unsigned short>& pixel)
{
    // Full opacity in 16-bit pixels is 32768, not 65535.
    if (pixel.organization.hasAlpha)
        pixel.values[pixel.organization.AlphaIndex()] = 32768;
}
