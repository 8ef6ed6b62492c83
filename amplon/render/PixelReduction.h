#pragma once

#include <memory>

#include "BFImageBuffer.h"
#include "Image.h"
#include "PixelOrganization.h"
#include "Vector2.h"

namespace amplon {

// The one reduction of held pixels that the preview's tiles, its crop
// picture, the navigator and the strip share: source's whole area brought
// to size at source's own depth (1 or 2 bytes a sample), in at most
// tileCount tiles on the global thread pool, waited for. A source of the
// size itself is copied. Never throws: a failure is logged with what and
// gives null, as do an empty source or size and another depth. Any thread.
class PixelReduction
{
public:
    static std::shared_ptr<BFImageBuffer> Of(BFImageBuffer const& source, PixelOrganization const& organization,
                                             Vector2<int> const& size, int tileCount, char const* what);
    // The same of 8-bit pixels, typed; null for a source of 2 bytes a sample.
    static std::shared_ptr<Image<unsigned char>> EightBit(BFImageBuffer const& source,
                                                          PixelOrganization const& organization,
                                                          Vector2<int> const& size, int tileCount, char const* what);
};

} // namespace amplon
