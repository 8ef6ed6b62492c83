#pragma once

#include "ColorManager.h"

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// The three-strip colour film: each strip (emulsion layer) responds to the
// six hue parts of the sRGB colour through its filter percentages, carries
// its dye colour ("CFd1" .. "CFd3"), and the three dyed strips are added
// ("CGcs" "CGad") or stacked as dye layers (any other value). Every pixel of
// the destination's area is written from the source at the same position
// (in place allowed); alpha is carried. toSRGB and fromSRGB are the stage's
// RGB transforms between the working space and sRGB.
void applyColorFilmStrips(RenderParameters const& parameters, ColorManager::ColorTransformPtr const& toSRGB,
                          ColorManager::ColorTransformPtr const& fromSRGB, ProgressUpdateSink* progress,
                          BFImageBuffer const& source, BFImageBuffer& destination);
