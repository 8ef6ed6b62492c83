// A camera-to-working-space matrix that respects clipped photosites, followed
// by a highlight shoulder.

#include "BasicRenderDNG.h"
#include "ToneCurveMath.h"

using namespace ToneCurveMath;

// Takes planar camera values through a 3x3 row-major matrix and then through a tone shoulder.
// Channels are first limited to their clip levels; when one reaches its level, the three results
// are scaled by a common factor to regain the luminance of the unlimited input. The shoulder is
// linear up to knee, follows the caller's cubic up to limit and is 1 from there on.
void BasicRenderDNG::ApplyMatrixWithShoulder(float const* inRed,
                                             float const* inGreen,
                                             float const* inBlue,
                                             float* outRed,
                                             float* outGreen,
                                             float* outBlue,
                                             float knee,
                                             float limit,
                                             uint32_t count,
                                             float const clipLevels[3],
                                             float const matrix[9],
                                             float const cubic[4])
{
    float const* const m = matrix;
    auto shape = [knee, limit, cubic](float v) {
        if (v <= knee)
            return Clamp(v, 0.0f, 1.0f);
        if (v >= limit)
            return 1.0f;
        float const s = cubic[0] + cubic[1] * v + cubic[2] * v * v + cubic[3] * v * v * v;
        return Clamp(s, 0.0f, 1.0f);
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        // The three inputs are read before an output is written, so a plane may be processed in
        // place.
        float const r = inRed[i];
        float const g = inGreen[i];
        float const b = inBlue[i];
        // NaN counts as 0 here.
        float const rl = Clamp(r, 0.0f, clipLevels[0]);
        float const gl = Clamp(g, 0.0f, clipLevels[1]);
        float const bl = Clamp(b, 0.0f, clipLevels[2]);
        float o1 = m[0] * rl + m[1] * gl + m[2] * bl;
        float o2 = m[3] * rl + m[4] * gl + m[5] * bl;
        float o3 = m[6] * rl + m[7] * gl + m[8] * bl;
        // A channel exactly at its level enters too; if nothing was cut off, the factor q is 1.
        if (rl == clipLevels[0] || gl == clipLevels[1] || bl == clipLevels[2])
        {
            // Restore the luminance that clipping took away.
            float const u1 = m[0] * r + m[1] * g + m[2] * b;
            float const u2 = m[3] * r + m[4] * g + m[5] * b;
            float const u3 = m[6] * r + m[7] * g + m[8] * b;
            float const limited = 0.3f * o1 + 0.6f * o2 + 0.1f * o3;
            // Without luminance left there is nothing to scale.
            if (limited != 0.0f)
            {
                // One factor for the three channels keeps the ratios that the limited values
                // produced. A limited luminance of 0.5 against 0.6 without limits gives 1.2.
                float const q = (0.3f * u1 + 0.6f * u2 + 0.1f * u3) / limited;
                o1 *= q;
                o2 *= q;
                o3 *= q;
            }
        }
        outRed[i] = shape(o1);
        outGreen[i] = shape(o2);
        outBlue[i] = shape(o3);
    }
}
