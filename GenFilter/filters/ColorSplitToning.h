#pragma once

#include "ColorManager.h"

#include <QString>

class BFImageBuffer;
class ProgressUpdateSink;
class RenderParameters;

// Colour split toning: the pixel's colour is multiplied by a blend of two
// inks, each strongest at its lightness position, and then given back its
// own HSL lightness, so only hue and saturation change.

// Reads the inks, strengths and positions ("BW1c", "BW1s", "BW1p", "BW2c",
// "BW2s", "BW2p"), brings the positions onto the working tone scale through
// grayFromSRGB and the inks into the working space through rgbFromSRGB, and
// tones source into destination over the destination's area.
void applyColorSplitToning(RenderParameters const& parameters, ProgressUpdateSink* progress,
                           BFImageBuffer const& source, BFImageBuffer& destination,
                           ColorManager::ColorTransformPtr const& grayFromSRGB,
                           ColorManager::ColorTransformPtr const& rgbFromSRGB);

// The toning itself (strengths and positions 0..1; values outside are taken
// at the nearest end). Source and destination may be the same image.
void splitToneColor(BFImageBuffer const& source, BFImageBuffer& destination, float const ink1[3],
                    float const ink2[3], float strength1, float strength2, float position1, float position2);

// The control's strip: count toned samples of a gray ramp from black to
// white, three bytes each. Arguments are percentages. A strip needs two
// samples; with fewer nothing is written.
void renderColorSplitToningStrip(int position1, int position2, int strength1, int strength2, QString const& ink1,
                                 QString const& ink2, int count, unsigned char* out);
