/*
 * Converts the picture once to bytes in R, G, B order, with alpha fourth if present, and copies
 * them row by row into a new Image, whose own organization gives the pixel step and the place of
 * alpha.
 */
#include "RgbPixels.h"

namespace amplon {

std::shared_ptr<Image<unsigned char>> RgbPixels(QImage const& picture)
{
    if (picture.isNull())
        return nullptr;
    bool const alpha = picture.hasAlphaChannel();
    QImage const rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    int const width = rgb.width(), height = rgb.height();
    int const step = alpha ? 4 : 3;
    auto pixels = std::make_shared<Image<unsigned char>>(PixelOrganization(ColorModelRGB, 3, alpha),
                                                         IntRect(0, 0, width, height));
    int const alphaAt = pixels->organization.AlphaIndex();
    for (int y = 0; y < height; ++y)
    {
        // Each row is fetched anew because QImage pads rows to 4 bytes: at 3 bytes a pixel, width
        // 5 uses 15 of 16.
        uchar const* in = rgb.constScanLine(y);
        unsigned char* p = pixels->PixelAt(0, y);
        for (int x = 0; x < width; ++x, p += pixels->pixelStep, in += step)
        {
            p[0] = in[0];
            p[1] = in[1];
            p[2] = in[2];
            if (alpha)
                p[alphaAt] = in[3];
        }
    }
    return pixels;
}

} // namespace amplon
