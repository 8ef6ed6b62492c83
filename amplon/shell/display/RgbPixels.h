#pragma once

#include <QImage>

#include <memory>

#include "Image.h"

namespace amplon {

// A picture as an 8-bit RGB image over (0, 0, width, height), with straight
// alpha last when the picture has an alpha channel, so that a render of it
// treats its transparent pixels as a render of the file does. Null for a null
// picture.
std::shared_ptr<Image<unsigned char>> RgbPixels(QImage const& picture);

} // namespace amplon
