#pragma once

class BFImageBuffer;
struct IntRect;
struct LocalContrastSettings;

// The edge-preserving smoothing behind clarity: a domain-transform
// recursive filter whose feedback weight falls with the domain distance
// between neighbours, so smoothing stops at edges.
namespace FilmSimulatorUtils
{

// Runs settings.iterations rounds of four recursive passes (left to right,
// right to left, top to bottom, bottom to top) over image in place, each
// round with a smaller sigma. horizontal(x, y) is the distance between
// pixels x - 1 and x of row y, vertical(x, y) that between rows y - 1 and y;
// both are single-channel float images read at image's positions. Channels
// [firstChannel, endChannel) are smoothed, limited to 0..2 for an RGB image
// and to 0 otherwise. Weights come from settings.decayTable; distances
// beyond the table give weight 0. In GPU mode (settings.gpuValues set) only
// the first round's decay rate is stored and no pixel changes.
void domainTransformSmooth(LocalContrastSettings const& settings,
                           BFImageBuffer const& horizontal,
                           BFImageBuffer const& vertical,
                           BFImageBuffer& image,
                           int firstChannel,
                           int endChannel);

// Copies the floats of every row of rect (clipped to both areas) from
// source to destination, destination's channel count per pixel, each read
// through its own origin and row stride.
void copyFloatRows(BFImageBuffer& destination, BFImageBuffer const& source, IntRect const& rect);

}  // namespace FilmSimulatorUtils
