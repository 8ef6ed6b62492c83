// Vibrance with a skin-tone guard, in CIE LCh (D50) of linear ProPhoto RGB.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "BasicRenderDNG.h"
#include "SkinScaleTable.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

namespace
{

// Changes the chroma of RGB pixels in place while keeping their lightness and hue angle.
// ApplyVibrance converts a pixel with RgbToLch, bends its chroma with LowerChroma or RaiseChroma,
// returns through LchToRgb and applies the output matrix. Neutral and non-finite pixels are
// skipped and keep their input values. The caller supplies the cube-root table, which must have
// 65536 entries.
constexpr uint32_t kCubeRootEntries = 65536;
constexpr float kLabEpsilon = 0.008856f;

// The L*a*b* companding function: the cube root from the table above the
// linear segment. The table covers 0 to 1; highlights the tone scale left
// above 1 take the cube root itself, not the table's last entry, which would
// turn their hue.
inline float Compand(float t, float const* cubeRoot, float last)
{
    if (t > 1.0f)
        return std::cbrt(t);
    if (t > kLabEpsilon)
        return ReadTable(cubeRoot, ClampPosition(t * last, last));
    // Meets the cube root at the threshold, where both give about 0.207, and also takes zero and
    // negative input; 0 gives 16/116.
    return (903.3f * t + 16.0f) / 116.0f;
}

inline float InverseCompand(float f)
{
    float const cube = f * f * f;
    // Chooses the segment from the cube, so the threshold is the same one that Compand applies to
    // t.
    return cube <= kLabEpsilon ? (116.0f * f - 16.0f) / 903.3f : cube;
}

// LCh back to linear ProPhoto RGB.
void LchToRgb(float L, float ch, float h, float& R, float& G, float& B)
{
    float const fy = (L + 16.0f) / 116.0f;
    // The limit is 903.3 * 0.008856, the lightness at which Compand changes segment.
    float const yr = L > 7.9996247f ? fy * fy * fy : L / 903.3f;
    float const fx = fy + ch * std::cos(h) / 500.0f;
    float const fz = fy - ch * std::sin(h) / 200.0f;
    float const X = 0.96422f * InverseCompand(fx);
    float const Z = 0.82521f * InverseCompand(fz);
    R = 1.3459433f * X - 0.2556075f * yr - 0.0511118f * Z;
    G = -0.5445989f * X + 1.5081673f * yr + 0.0205351f * Z;
    B = 1.2118129f * Z;
}

// Negative vibrance: a power curve on chroma 10 .. 140.
float LowerChroma(float ch, float gamma)
{
    // The curve meets the identity at 10 and at 140, so there is no jump. With gamma 2.5, chroma
    // 75 drops to about 33.
    if (ch < 10.0f || ch > 140.0f)
        return ch;
    return 130.0f * std::pow((ch - 10.0f) / 130.0f, gamma) + 10.0f;
}

// Positive vibrance: a power curve on chroma 20 .. 90, blended linearly into
// the identity at 6 and at 110.
float RaiseChroma(float ch, float gamma)
{
    if (ch <= 6.0f || ch >= 110.0f)
        return ch;
    // With gamma 0.5, chroma 55 rises to about 73.6. The blends on either side start from the
    // curve's values at 20 and 90, and the lower one avoids the negative base that the power would
    // get below 10.
    if (ch >= 20.0f && ch <= 90.0f)
        return 90.0f * std::pow((ch - 10.0f) / 90.0f, gamma) + 10.0f;
    if (ch < 20.0f)
        return ((20.0f - ch) * 6.0f + (ch - 6.0f) * (90.0f * std::pow(1.0f / 9.0f, gamma) + 10.0f)) / 14.0f;
    return ((ch - 90.0f) * 110.0f + (110.0f - ch) * (90.0f * std::pow(8.0f / 9.0f, gamma) + 10.0f)) / 20.0f;
}

}  // namespace

float BasicRenderDNG::RgbToLch(float& L, float& ch, float& h, float const* cubeRootTable, int n, float r, float g, float b)
{
    if (cubeRootTable == nullptr || n < 1)
        throw std::invalid_argument("BasicRenderDNG::RgbToLch: needs a cube-root table");
    float const last = float(n - 1);
    float const X = (0.7976749f * r + 0.1351917f * g + 0.0313534f * b) / 0.96422f;
    float const Y = 0.2880402f * r + 0.7118741f * g + 0.0000857f * b;
    float const Zr = 0.82521f * b / 0.82521f;
    float const fx = Compand(X, cubeRootTable, last);
    float const fy = Compand(Y, cubeRootTable, last);
    float const fz = Compand(Zr, cubeRootTable, last);
    // Lightness stops at 100, so a luminance above 1 is not carried through the conversion,
    // although a and b still use the unlimited fy.
    L = Clamp(116.0f * fy - 16.0f, 0.0f, 100.0f);
    float const a = 500.0f * (fx - fy);
    float const bStar = 200.0f * (fy - fz);
    ch = std::hypot(a, bStar);
    h = std::atan2(bStar, a);
    return h;
}

void BasicRenderDNG::ApplyVibrance(float* red,
                                   float* green,
                                   float* blue,
                                   uint32_t count,
                                   std::vector<float> const& cubeRootTable,
                                   float amount,
                                   float const matrix[9])
{
    if (count == 0)
        return;
    RequireEntries("BasicRenderDNG::ApplyVibrance", cubeRootTable.size(), kCubeRootEntries, kCubeRootEntries);
    SkinScaleTable const skin;
    for (uint32_t i = 0; i < count; ++i)
    {
        float const r = red[i];
        float const g = green[i];
        float const b = blue[i];
        if (!std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b))
            continue;
        float const hi = std::max({r, g, b});
        float const lo = std::min({r, g, b});
        if (hi == lo)
            continue;
        float L, ch, h;
        RgbToLch(L, ch, h, cubeRootTable.data(), int(kCubeRootEntries), r, g, b);
        // Nearly grey colours fade out of the output matrix.
        float const feather = ch <= 9.0f ? std::sqrt(std::max((ch - 2.5f) / 6.5f, 0.0f)) : 1.0f;
        float newCh;
        if (amount < 0.0f)
        {
            // An amount of -1 gives the exponent 2.5; values nearer 0 approach the identity.
            newCh = LowerChroma(ch, 1.0f - 1.5f * amount);
        }
        else
        {
            float const s = (hi - lo) / hi;
            // Strongest at medium saturation and zero at full saturation: s = 0.5 is limited to 1,
            // s = 0.9 gives 0.45, and s = 1 leaves the chroma unchanged.
            float const sigma = Clamp(5.0f * s * (1.0f - s), 0.0f, 1.0f);
            float k = 1.0f;
            skin.PreserveSkin(k, L, h, ch);
            newCh = RaiseChroma(ch, 1.0f - 0.5f * sigma * k * amount);
        }
        float R, G, B;
        LchToRgb(L, newCh, h, R, G, B);
        // The feather follows the original chroma: 0 up to 2.5, about 0.71 at 5.75 and 1 from 9
        // on. At 0 the converted colour is written without the matrix.
        red[i] = Clamp(feather * (matrix[0] * R + matrix[1] * G + matrix[2] * B) + (1.0f - feather) * R, 0.0f, 1.0f);
        green[i] = Clamp(feather * (matrix[3] * R + matrix[4] * G + matrix[5] * B) + (1.0f - feather) * G, 0.0f, 1.0f);
        blue[i] = Clamp(feather * (matrix[6] * R + matrix[7] * G + matrix[8] * B) + (1.0f - feather) * B, 0.0f, 1.0f);
    }
}
