#pragma once

#include "ColorManager.h"

#include <memory>

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// The black-and-white conversion of the creative modes and the infrared
// luminance mix of the colour-film infrared look. Both darken blues and
// brighten greens by the infrared colour contrast.
namespace FilmSimulatorUtils
{

// The six hue parts of an RGB pixel (red, yellow, green, cyan, blue,
// magenta): all 0 except the primary part (max - mid) and the secondary part
// (mid - min) of the pixel's hue sector. max receives the largest channel.
void hueSectorParts(float const* pixel, float& max, float& red, float& yellow, float& green,
                    float& cyan, float& blue, float& magenta);

// The infrared brightness factors of a pixel of hue h, saturation s (both
// 0..1) at contrast c (0..1): the blue factor darkens hues 0.4583..0.75, the
// green factor brightens hues 0.15..0.5. Both are 1 at c = 0 or s = 0.
struct InfraredFactors
{
    float blue = 1.0f;
    float green = 1.0f;
};
InfraredFactors infraredFactors(float hue, float saturation, float contrast);

// Fills the first colour channel of destination with the grey value of the
// source pixels over the intersection of both areas (alpha copied when the
// destination has it). inputTransform brings a source row into working RGB,
// outputTransform converts the finished grey row in place; an empty
// transform, or one that only changes the sample format, leaves the values
// as they are. Reads "CFen", "BWcc", "IRen", "IRco". Float buffers only.
void convertToBlackAndWhite(RenderParameters const& renderParameters,
                            std::shared_ptr<ProgressUpdateSink> const& progress,
                            ColorManager::ColorTransformPtr const& inputTransform,
                            ColorManager::ColorTransformPtr const& outputTransform,
                            BFImageBuffer const& source,
                            BFImageBuffer& destination);

// grey = clamp(green factor x blue factor x (wR R + wG G + wB B), 0, 1) at
// the contrast contrastPercent / 100, into the first colour channel of
// destination over the intersection of both areas.
void mixInfraredLuminance(RenderParameters const& renderParameters,
                          std::shared_ptr<ProgressUpdateSink> const& progress,
                          ColorManager::ColorTransformPtr const& inputTransform,
                          BFImageBuffer const& source,
                          BFImageBuffer& destination,
                          float wR,
                          float wG,
                          float wB,
                          float contrastPercent);

}  // namespace FilmSimulatorUtils
