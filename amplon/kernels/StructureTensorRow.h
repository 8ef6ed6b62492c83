#pragma once

namespace amplon {

// One row of the texture mask's structure-tensor response, eight pixels at
// a time (with AVX2 where the processor has it), every lane with the
// operations of the pixel-by-pixel loop in the same order.
class StructureTensorRow
{
public:
    // Pixel i of the row from the gradients gx[r][i .. i + 2] and
    // gy[r][i .. i + 2] of the rows r = 0, 1, 2 around it: the means, then
    // a b - c^2 - k (a + b)^2 of the gradients' covariances a, b and c,
    // into out[i], i < count. Returns the largest of largest and the
    // responses (std::max in turn).
    static float Responses(float const* const gx[3], float const* const gy[3], int count, float k, float* out,
                           float largest);
};

} // namespace amplon
