#pragma once

#include <memory>

#include "BFImageBuffer.h"

namespace amplon {

// The working source of a batch image whose delegate limits the source's
// size: resampled so that its longer side is the limit, enlarged as well as
// reduced.
class SourceLimit
{
public:
    // image itself when limit is below 1 or already met; otherwise a new
    // buffer from the origin, resampled with Lanczos. Throws
    // std::runtime_error for samples of neither 1 nor 2 bytes.
    static std::shared_ptr<BFImageBuffer> applied(std::shared_ptr<BFImageBuffer> image, int limit);
};

} // namespace amplon
