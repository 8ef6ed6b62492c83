#pragma once

#include <QByteArray>

#include <memory>

#include "BFImageBuffer.h"

namespace amplon {

// What a file reader hands back: the RGB pixels (8-bit, or 16-bit in the
// working range 0 .. 32768) and the embedded ICC profile, if any.
struct DecodedImage
{
    std::shared_ptr<BFImageBuffer> image;
    QByteArray iccProfile;
};

} // namespace amplon
