#pragma once

class BFImageBuffer;
struct IntRect;

// Fills the destination's area, given in the upright frame, from the stored
// source image, turning it by the source's orientation code (OrientationOf).
// frame is the stored frame. Each pixel copies the destination's sample count
// unchanged. 8-bit, 16-bit and float samples; throws std::invalid_argument
// for other or differing sample sizes, a source with fewer samples per pixel,
// or a source that does not hold the stored rectangle of the destination.
void CopyWithOrientation(BFImageBuffer const& source, IntRect const& frame, BFImageBuffer& destination);
