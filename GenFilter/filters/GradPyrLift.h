#pragma once

#include <vector>

// The lift of the luma before its smoothing: a plane's two-level periodic
// four-tap (Daubechies) wavelet transform over the zero-padded square whose
// side is the next power of two, the coarse approximation c moved to
// (c - 0.12) x 1.05 + 0.12, the plane transformed back. The transform is
// linear, so only the change of the approximation is carried back up and
// added: the low-pass halves alone, no padded square.
class GradPyrLift
{
public:
    // Lifts plane (w x h floats, rows without gaps) in place. Squares whose
    // side is below 16 take the whole transform. scratch (may be null) lends
    // the memory of the largest step, its samples not read; it holds that
    // memory again afterwards.
    static void apply(std::vector<float>& plane, int w, int h, std::vector<float>* scratch = nullptr);

    // The same through the whole transform and back.
    static void applyWhole(std::vector<float>& plane, int w, int h);
};
