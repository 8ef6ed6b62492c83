#pragma once

class BFImageBuffer;
struct IntRect;

// Blends top over bottom into output (float images of one layout; output
// may be top). Inside area: out = bottom + (top - bottom) x (mask / 32768) x
// opacity, mask a one-channel 16-bit image; outside it, where bottom has
// pixels, bottom + (top - bottom) x opacity when opacity is below 0.999999,
// else top. Every sample of a pixel, alpha included. The two flags are the
// callers' compositing options; only (1, 0) is supported. Throws
// std::invalid_argument for other sample sizes, layouts or flags.
void CompositeWithMask(const BFImageBuffer &top, const BFImageBuffer &bottom, const BFImageBuffer &mask,
                       const IntRect &area, int flagA, int flagB, float opacity, BFImageBuffer &output);
