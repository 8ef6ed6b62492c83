#pragma once

#include <memory>

#include "BFImageBuffer.h"
#include "IntRect.h"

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
    // The same size for a source whose pixels come later (read from the
    // host at that size): image itself, or a new buffer left unwritten.
    static std::shared_ptr<BFImageBuffer> sized(std::shared_ptr<BFImageBuffer> image, int limit);
    // An area given over the loaded source (its layer, document or
    // selection) where it lies over the working source made from it: scaled
    // by the same factor, each edge rounded.
    static IntRect onWorkingSource(IntRect const& area, IntRect const& loaded, IntRect const& working);

private:
    // The limited area from the origin; empty when image is kept.
    static IntRect limitedArea(BFImageBuffer const& image, int limit);
};

} // namespace amplon
