#pragma once

#include "ColorManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Colours brought into an RGB output space without the clip at its top of
// a plain conversion. A raw's render reaches bright saturated colours the
// output space does not hold (its tone curve lifts them past the output's
// top); clipped there channel by channel they turn flat, and pink as their
// other channels go on rising. Here, in the output's own linear RGB:
//   - a channel below black is clipped there, as the plain conversion does
//     (the smallest channel goes; the others keep their shading);
//   - a bright saturated colour rolls off toward the top through a soft
//     shoulder, its channels scaled together, so that it keeps its hue, its
//     saturation and its shading; neutral highlights keep their level (the
//     roll-off weighs by the colour's saturation);
//   - a colour still close to or above the top goes toward the grey of its
//     luminance through a second shoulder, so that no channel of a colour
//     darker than white ends at the top itself.
// Colours whose channels all lie at or below kKnee come out as the plain
// conversion gives them. Immutable once made; any number of threads may use
// one at once.
class GamutCompression
{
public:
    // Where the roll-off of the brightest channel starts.
    static constexpr float kKnee = 0.8f;

    // The compression from 16-bit samples (0..sourceMaxValue) of an RGB
    // matrix-shaper source profile into an RGB matrix-shaper destination;
    // null for any other pair. Made once per pair and kept.
    static std::shared_ptr<const GamutCompression> between(const ColorManager::ColorProfilePtr& source,
                                                           int sourceMaxValue,
                                                           const ColorManager::ColorProfilePtr& destination);

    // The destination's primaries and white with linear tone curves: the
    // space the compressed colours are in, to be encoded into the destination.
    const ColorManager::ColorProfilePtr& linearProfile() const { return m_linear; }

    // count pixels of the source (three samples each, sourceStep samples
    // apart) into three floats a pixel, compressed in the destination's
    // linear RGB.
    void toLinear(const uint16_t* source, int sourceStep, float* out, int count) const;

    // count pixels of three floats, pixelStep floats apart, in the
    // destination's linear RGB, in place.
    void compress(float* pixels, int count, int pixelStep) const;
    // compress one pixel at a time; and eight at a time (AVX2 with fused
    // multiply-add, three floats a pixel) for the whole groups of eight, how
    // many it did returned. The two agree within a few units in the last
    // place (their exponentials differ that much).
    void compressPlain(float* pixels, int count, int pixelStep) const;
    int compressWide(float* pixels, int count) const;

    // From the linear profile, the luminance of the destination's primaries
    // (Y of each, summing to 1), the source's linear RGB into the
    // destination's (row by row) and each source channel's linear value at
    // every 16-bit code.
    GamutCompression(ColorManager::ColorProfilePtr linear, const float (&luminance)[3], const double (&matrix)[9],
                     std::array<std::vector<float>, 3> decode);

private:
    ColorManager::ColorProfilePtr m_linear;
    float m_luminance[3];
    float m_matrix[9];
    std::array<std::vector<float>, 3> m_decode;
};
