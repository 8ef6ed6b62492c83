#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

namespace amplon {

// A header on the pixels of image inside area, its rectangle moved to start
// at (0, 0); the pixels stay where they are and stay the image's.
template <typename Img>
Img OriginView(Img const& image, IntRect const& area)
{
    Img view(BFImageBuffer(image, area));
    view.area = view.area.OffsetToOrigin();
    return view;
}

} // namespace amplon
