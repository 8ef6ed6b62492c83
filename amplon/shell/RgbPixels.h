#pragma once

#include <QImage>

#include <memory>

#include "Image.h"

namespace amplon {

// A picture's colour as an 8-bit RGB image over (0, 0, width, height), alpha
// left out: the way back of RgbPicture. Null for a null picture.
std::shared_ptr<Image<unsigned char>> RgbPixels(QImage const& picture);

} // namespace amplon
