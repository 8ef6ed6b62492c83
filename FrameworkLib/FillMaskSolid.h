#pragma once

#include <memory>

class BFImageBuffer;
struct IntRect;

// A solid fill of a 16-bit mask through a membership image:
// mask := mask + (maximum - mask) x membership over the area.
class FillMaskSolid
{
public:
    explicit FillMaskSolid(int maximum = 32768);

    // mask: one-channel 16-bit; membership: one-channel float (may be null:
    // nothing happens). Only the pixels both images hold inside area change.
    void apply(BFImageBuffer &mask, const std::shared_ptr<BFImageBuffer> &membership, const IntRect &area) const;

    int maximum;
};
