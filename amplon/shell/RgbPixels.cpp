/*
 * Converts a QImage to three bytes a pixel, then copies it row by row.
 */
#include "RgbPixels.h"

namespace amplon {

std::shared_ptr<Image<unsigned char>> RgbPixels(QImage const& picture)
{
    if (picture.isNull())
        return nullptr;
    QImage const rgb = picture.convertToFormat(QImage::Format_RGB888);
    int const width = rgb.width(), height = rgb.height();
    auto pixels = std::make_shared<Image<unsigned char>>(PixelOrganization(), IntRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
    {
        // Rows are looked up one by one because QImage pads each to four bytes: 5 pixels take 15
        // bytes, stored as 16.
        uchar const* in = rgb.constScanLine(y);
        unsigned char* p = pixels->PixelAt(0, y);
        for (int x = 0; x < width; ++x, p += pixels->pixelStep, in += 3)
        {
            p[0] = in[0];
            p[1] = in[1];
            p[2] = in[2];
        }
    }
    return pixels;
}

} // namespace amplon
