#pragma once

#include "ColorManager.h"

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// False-colour infrared film: red records an infrared-like luminance of the
// stage's infrared source (foliage bright, sky dark, with the halation glow
// around bright areas), green and blue the responses of film strips 2 and 3
// to the first pass's result. Every pixel of the destination's area is
// written; alpha comes from the input. The progress runs 0-0.4 for the
// luminance, 0.4-0.7 for the glow and 0.7-1 for the rows.
void applyInfraredFalseColor(RenderParameters const& parameters, ProgressUpdateSink* progress,
                             ColorManager::ColorTransformPtr const& toSRGB,
                             ColorManager::ColorTransformPtr const& fromSRGB, BFImageBuffer const& infraredSource,
                             BFImageBuffer const& input, BFImageBuffer& destination);
