#pragma once

class BFImageBuffer;
struct IntRect;
class MultipleRegions;
template <typename T>
class SingleChannelImage;

// The depth map of the bokeh blur: one float per pixel of the whole image,
// 1 in focus, 0 blurred at the full radius.

// out = the mask sample at each pixel of out's area (0 outside the mask),
// edge-sharpened by contrast c: clamp((v - c/2) / max(1e-4, 1 - c), 0, 1),
// then inverted when asked. Masks of 8-bit (v / 255), 16-bit (v / 32768)
// or float samples; other sample sizes leave out as it was.
void FillMaskPlane(SingleChannelImage<float>& out, BFImageBuffer const& mask, bool invert, float contrast);

// Paints the radial and (half) planar focus regions over plane, in list
// order: each pulls the map towards 1 (towards 0 when inverted) by its
// opacity inside its soft-edged ellipse. fullImage is the rectangle the
// regions are placed in.
void PaintFocusRegions(MultipleRegions const& regions, SingleChannelImage<float>& plane, IntRect const& fullImage);

// The depth value at (x, y), the nearest border value outside the map.
float DepthAt(SingleChannelImage<float> const& map, int x, int y);

// Writes the map as grey over the intersection of the tile and the map:
// the depth value in the first three channels, alpha opaque. 8-bit samples
// take int(clamp(v, 0, 1) x 255), 16-bit int(clamp(v, 0, 1) x 32768), float
// samples v; other sample sizes leave the tile as it was.
void ShowDepthMap(SingleChannelImage<float> const& map, BFImageBuffer& tile);
