#pragma once

class BFImageBuffer;
struct IntRect;

namespace FilmSimulatorUtils
{

// destination = lower + (upper - lower) x w on every channel (alpha too),
// over the destination's whole area. Inside mask area ∩ area the weight is
// min(mask sample, 32768) / 32768 x opacity; elsewhere (or without a mask)
// it is opacity when outsideFull, else 0, and such regions are copied
// whole rows at a time where the weight is 0 or 1 (opacity >= 0.999999).
// upper, lower and destination are float grey, grey+alpha, RGB or RGBA
// images of one layout; upper and lower must cover the destination's area.
// The destination may be upper. Anything else leaves the destination as it
// was; mask must be single-channel 16-bit.
void blendThroughMask(BFImageBuffer const& upper,
                      BFImageBuffer const& lower,
                      BFImageBuffer const* mask,
                      IntRect const& area,
                      bool outsideFull,
                      float opacity,
                      BFImageBuffer& destination);

}  // namespace FilmSimulatorUtils
