#pragma once

#include <memory>
#include <vector>

class BFImageBuffer;
class PowerTable;

// The detail panel's unsharp mask on luminance: the difference between Y and
// its Gaussian blur, past a threshold, shaped and capped at 0.2 (the halo
// limit), lifts or lowers Y; the image is left as RGB.
class UnsharpFilter
{
public:
    static constexpr float kHaloLimit = 0.2f;

    // amount in percent (0..150); the kernel radius becomes 1..10 and sigma
    // 0.1..5 when the kernel is built.
    UnsharpFilter(float amount, int kernelRadius, float sigma, float threshold, float shapeExponent);

    // Clamps radius and sigma and fills taps with 2r + 1 normalised weights.
    void BuildKernel();

    // Sharpens a float image of three interleaved samples (Y, U, V) in place
    // over its area and writes R, G, B (clamped below at 0) in their place.
    void Apply(BFImageBuffer& work) const;
    // The same with the luminance planes in the caller's vectors, which a
    // caller sharpening piece after piece keeps from one piece to the next.
    void Apply(BFImageBuffer& work, std::vector<float>& yIn, std::vector<float>& yBlur) const;

    // Separable blur of a row-major plane: columns into out, then rows of
    // out in place; a neighbour beyond a line's end is mirrored about the
    // sample. A plane too small for the kernel is blurred with the largest
    // radius that fits (renormalised), and copied when not even 3 samples
    // fit, so that tiny renders are never lifted by a blur that never ran.
    void BlurPlane(std::vector<float> const& in, std::vector<float>& out, int width, int height) const;

    // The luminance change for a high-pass value e >= 0 at luminance y.
    float Lift(float e, float y) const;

    float amount;
    int kernelRadius;
    float sigma;
    float threshold;
    float shapeExponent;
    std::vector<float> taps;

private:
    // The shaping power 1 / shapeExponent (none when the shape is linear).
    std::shared_ptr<PowerTable const> shape;
};
