#pragma once

#include "IntRect.h"

#include <memory>

class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;

// The creative vignette's set-up: the parameters of the edit turned into the
// record and the two noise fields that the vignette kernels draw with.
namespace FilmSimulatorUtils
{

// What the vignette kernels read.
struct VignetteSettings
{
    int centerX = 0;       // pixels, in the image rectangle's coordinates
    int centerY = 0;
    float scaleX = 0.0f;   // 2 / width, shrunk or grown by the size
    float scaleY = 0.0f;
    float low = 0.0f;      // fixed ends of the kernels' range
    float high = 1.0f;
    float softness = 0.0f; // 0.01 .. 1
    float amount = 0.0f;   // -1 .. 1; negative draws a white vignette
    float roundness = 0.0f; // -1 (square) .. 1 (circular)
};

// The arguments of one noise field of the edge distortion.
struct VignetteNoiseField
{
    int seed = 0;
    int width = 0;          // the render rectangle's size
    int height = 0;
    float lumpScale = 1.0f; // both directions
    float amplitude = 0.0f;
    double renderScale = 1.0;
};

// Which kernel draws the vignette.
enum class VignetteKernel { BlackAlpha, Black, WhiteAlpha, White };

struct VignetteSetup
{
    VignetteSettings settings;
    VignetteNoiseField fields[2];
    bool distorted = false;
    VignetteKernel kernel = VignetteKernel::Black;
    float burn = 1.0f; // black kernels only
};

// "EXva" != 0 and "VGen" on.
bool isVignetteActive(MediaParams const& params);

// The vignette of the edit from source into every pixel of destination's
// area (in place when both are the same): the set-up below, its two noise
// fields and the operator's variant for the destination; progress 1 at the end.
void applyVignette(RenderParameters const& renderParameters, std::shared_ptr<ProgressUpdateSink> const& progress,
                   BFImageBuffer const& source, BFImageBuffer& destination);

// The set-up for a render: the record measured on the image rectangle, the
// noise fields on the render rectangle and the full image, and the kernel
// for a destination with or without alpha.
VignetteSetup vignetteSetup(RenderParameters const& renderParameters, bool destinationHasAlpha);

// The rectangle size-relative effects are measured against: the whole image
// at the stage's output (the full source area while that is not known).
IntRect effectImageRect(RenderParameters const& renderParameters);

}  // namespace FilmSimulatorUtils
