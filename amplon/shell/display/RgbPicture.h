#pragma once

#include <QImage>

#include "Image.h"

namespace amplon {

// An 8-bit image's colour as an RGB picture for the screen; grey shown as
// grey, alpha left out.
QImage RgbPicture(Image<unsigned char> const& pixels, PixelOrganization const& organization);

} // namespace amplon
