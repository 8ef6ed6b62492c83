#pragma once

#include <memory>

#include "BFImageBuffer.h"

namespace amplon {

// 16-bit working samples (0 .. 32768) as 8 bits: (v x 255 + 16384) / 32768,
// rounded down.
class EightBitCopy
{
public:
    // Converts the part of source inside destination's area.
    static void Into(BFImageBuffer& destination, BFImageBuffer const& source);
    // A new 8-bit buffer over source's whole area.
    static std::shared_ptr<BFImageBuffer> Of(BFImageBuffer const& source);
};

} // namespace amplon
