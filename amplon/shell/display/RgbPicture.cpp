/*
 * Copies interleaved samples into an RGB888 picture without any colour conversion, taking three
 * channels from ColorStart(), or repeating one when there are fewer than three.
 */
#include "RgbPicture.h"

namespace amplon {

QImage RgbPicture(Image<unsigned char> const& pixels, PixelOrganization const& organization)
{
    int const width = pixels.area.Width(), height = pixels.area.Height();
    QImage picture(width, height, QImage::Format_RGB888);
    int const first = organization.ColorStart();
    bool const grey = organization.colorChannels < 3;
    for (int y = 0; y < height; ++y)
    {
        unsigned char const* p = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
        // Fetched per row because QImage pads rows to four bytes: width 5 needs 15 bytes but takes
        // 16.
        uchar* out = picture.scanLine(y);
        for (int x = 0; x < width; ++x, p += pixels.pixelStep, out += 3)
        {
            out[0] = p[first];
            out[1] = grey ? p[first] : p[first + 1];
            out[2] = grey ? p[first] : p[first + 2];
        }
    }
    return picture;
}

} // namespace amplon
