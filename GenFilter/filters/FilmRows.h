#pragma once

#include "ColorManager.h"

#include <array>
#include <vector>

class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;

// Row helpers of the colour-film passes: packed RGB float rows read from and
// written to images (alpha skipped), colour transforms run on them, and the
// three-strip filter weights the strip and infrared effects share.
namespace FilmRows
{

// A float transform between two colour spaces with the same pixel format on
// both sides: RGB (three samples) or, with gray set, one gray sample through
// the two spaces' tone curves. Empty when a profile is missing.
ColorManager::ColorTransformPtr makeTransform(int fromColorSpace, int toColorSpace, bool gray);

// The three colour samples of pixels left .. left + width - 1 of row y into
// packed (3 per pixel); a gray image repeats its one sample.
void readRgb(BFImageBuffer const& image, int left, int y, int width, float* packed);
// The packed colours into the colour samples of the row; alpha untouched.
void writeRgb(BFImageBuffer& image, int left, int y, int width, float const* packed);
// Copies the alpha samples of row y from source to destination when both
// have alpha; sets them to 1 when only the destination has.
void copyAlpha(BFImageBuffer const& source, BFImageBuffer& destination, int left, int y, int width);
// Runs the transform on count packed pixels in place; nothing when empty.
void transform(ColorManager::ColorTransformPtr const& transform, float* packed, int count);

// Before each row: the abort test, then (row - top) / rows to the sink.
void startRow(RenderParameters const& parameters, ProgressUpdateSink* sink, int y, int top, int rows);

// The six filter weights of a film strip (1..3): F x 0.01 - 1 for the red,
// yellow, green, cyan, blue and magenta filter percentages "CFr1" ...
// "CFm3", each within 0..100.
std::array<float, 6> stripFilterWeights(MediaParams const& params, int strip);
// clamp(V + the hue parts of the sRGB pixel weighted by the filter weights,
// 0, 1): the strip's response to the pixel.
float stripResponse(float const* rgb, std::array<float, 6> const& weights);

// The curve through (0, 0), (0.5, f) and (1, 1): clamp(A / (1 - x - B) + B,
// 0, 1) with B = 0.5 f / (f - 0.5), A = (B - 1) B; the identity when f is
// within 1e-5 of 0.5.
float biasCurve(float x, float f);

}  // namespace FilmRows
