#pragma once

#include <memory>

class BFImageBuffer;
class LCHzone;
struct IntRect;

// Each pixel's membership (0..1) in the zone, as a one-channel float image
// over the area (clipped to the image). The image is float RGB in ProPhoto
// RGB. result is left empty when no membership can be made: another sample
// size, fewer than three colour channels or an empty area.
void ComputeZoneMembership(std::shared_ptr<BFImageBuffer> &result, const LCHzone &zone, const BFImageBuffer &image,
                           const IntRect &area);
