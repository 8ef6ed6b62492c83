/*
 * Builds integer lookup tables for tone and exposure curves, and runs a buffer's 16-bit samples
 * through two tables in a row. The two fill functions share one scheme: an index is scaled to
 * 0..1, put through the curve, scaled back and floored into the table's range. They write into a
 * table the caller has already sized and do not resize it. The constructor only loads the profile
 * bytes, on which the table functions do not depend.
 */
#include "RawCurveTables.h"

#include <cmath>

#include "BFImageBuffer.h"
#include "BuiltInIccProfiles.h"

namespace {

// Coefficients in the order d2, c2, d3, c3.
constexpr float kToneCoefficients[4] = {-2.829453f, 14.841116f, 0.996283f, -46.038177f};
// The two cubics of baseToneCurve meet here, both giving about 0.4196; changing the knee or a
// coefficient alone would put a step into the curve.
constexpr float kToneKnee = 0.196078f;

// floor(v) for v in [0, hi]; NaN counts as 0 so that it never reaches an index.
int32_t FloorClamped(float v, float hi)
{
    if (!(v > 0.0f))
        return 0;
    if (v > hi)
        v = hi;
    return int32_t(std::floor(v));
}

}  // namespace

float RawCurveTables::baseToneCurve(float x)
{
    if (x < kToneKnee)
    {
        float const cubic = kToneCoefficients[3] * x * x * x;
        float const rest = kToneCoefficients[1] * x * x + x;
        return cubic + rest;
    }
    float const cubic = kToneCoefficients[2] * x * x * x;
    float const rest = kToneCoefficients[0] * x * x + (2.87626f * x - 0.0430912f);
    return cubic + rest;
}

void RawCurveTables::fillLut(std::vector<int32_t>& table, int32_t count, float parameter)
{
    // A count of 1 would make c zero and the index scaling below 0/0.
    if (count < 2 || table.size() < size_t(count))
        return;
    float const c = float(count - 1);
    bool const identity = parameter >= 0.0f;
    float const b = std::exp2(parameter);
    // The factor 16/9 makes the quadratic meet the line b * u at u = 0.25 in both value and slope,
    // and k0 makes it end at 1. For parameter -1, b is 0.5 and both pieces give 0.125 at the join.
    float const g = (1.0f - b) * 1.7777778f;
    float const h = b - 0.5f * g;
    float const k0 = 1.0f - g - h;
    for (int32_t i = 0; i < count; ++i)
    {
        float const u = float(i) / c;
        float m = u;
        if (!identity)
            m = u <= 0.25f ? b * u : (g * u + h) * u + k0;
        float o;
        if (m < 0.0f)
            o = 0.0f;
        else if (m > 1.0f)
            o = 1.0f;
        else
        {
            o = baseToneCurve(m);
            if (o < 0.0f)
                o = 0.0f;
            if (o > 1.0f)
                o = 1.0f;
        }
        // Flooring shows at the top: with the identity and count 65536 the curve ends near
        // 0.9999988, so the last entry is 65534, not 65535.
        table[size_t(i)] = FloorClamped(o * c, c);
    }
}

void RawCurveTables::applyLut16(BFImageBuffer& buffer,
                                std::vector<int32_t> const& first,
                                std::vector<int32_t> const& second,
                                int32_t count)
{
    if (count != 65536 || buffer.bytesPerSample != 2 || buffer.area.IsEmpty())
        return;
    // A 16-bit sample can be any index up to 65535, so this one check covers each read of first;
    // second is checked per sample because its index comes out of a table.
    if (first.size() < 65536)
        return;
    int64_t const samplesPerPixel = buffer.IsPlanar() ? 1 : buffer.pixelStep;
    int const width = buffer.Width();
    for (int y = buffer.area.top; y < buffer.area.bottom; ++y)
    {
        // The address is fetched anew for each row, so nothing is assumed about the distance
        // between rows.
        auto* p = static_cast<uint16_t*>(buffer(Vector2<int>(buffer.area.left, y), 0));
        for (int x = 0; x < width; ++x, p += buffer.pixelStep)
            for (int64_t s = 0; s < samplesPerPixel; ++s)
            {
                int32_t const i = first[p[s]];
                if (i >= 0 && size_t(i) < second.size())
                    p[s] = uint16_t(second[size_t(i)]);
            }
    }
}

void RawCurveTables::fillExposureLut(std::vector<int32_t>& table, int32_t count, float value)
{
    if (count < 2 || table.size() < size_t(count))
        return;
    float const c = float(count - 1);
    if (value >= 0.0f)
    {
        // The line is scaled so that an input of 2^-value reaches 1: for value 1, e is 0.495 and
        // input 0.5 gives 0.495 / 0.495.
        float const e = value == 0.0f ? 0.995f : std::exp2(-value) - 0.005f;
        float const g = 1.0f / e;
        float const m = std::fmin(0.0625f / g, 0.0025f);
        // With this k the toe meets the line at hi in value (g * m) and in slope (g), so black
        // fades in without a corner.
        float const k = m > 0.0f ? g / (4.0f * m) : 0.0f;
        float const lo = 0.005f - m;
        float const hi = 0.005f + m;
        for (int32_t i = 0; i < count; ++i)
        {
            float const t = float(i) / c;
            float y;
            if (t <= lo)
                y = 0.0f;
            else if (t < hi)
            {
                float const d = t - lo;
                y = k * (d * d);
            }
            else
                y = std::fmin(1.0f, (t - 0.005f) * g);
            table[size_t(i)] = FloorClamped(y * c, c);
        }
        return;
    }
    // Negative (or NaN) value: blend between the identity and the darkening curve.
    float const a = 1.0f + value;
    float const s = -value;
    for (int32_t i = 0; i < count; ++i)
    {
        float const t = float(i) / c;
        // The two pieces join at t = 0.5 with value 0.25 and slope 0.5, and the curve ends at
        // 0.625 for t = 1.
        float h;
        if (t <= 0.5f)
            h = 0.5f * t;
        else
            h = (2.8888888f - std::sqrt((-0.11111116f - t) * 7.111111f + 8.345678f)) / 3.5555556f;
        // Value -0.5 takes half of each, so white lands at 0.8125. Below -1 the weight a turns
        // negative and the blend extrapolates; FloorClamped turns negative results into 0.
        float const y = a * t + s * h;
        table[size_t(i)] = FloorClamped(y * c, c);
    }
}

RawCurveTables::RawCurveTables()
{
    buildProfiles();
}

void RawCurveTables::buildProfiles()
{
    proPhotoProfile = BuiltInIccProfiles::proPhoto();
    srgbProfile = BuiltInIccProfiles::srgb();
    adobeRgbProfile = BuiltInIccProfiles::adobeRgb();
    grayGamma18Profile = BuiltInIccProfiles::grayGamma18();
    grayGamma22Profile = BuiltInIccProfiles::grayGamma22();
}
