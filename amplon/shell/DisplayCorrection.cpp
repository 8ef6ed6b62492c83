/*
 * Converts 8-bit pixels from the image's profile to the screen's with Little CMS, either back into
 * the image or out as 32-bit BGRA. With neither profile set only the layout changes; otherwise
 * each row is packed to three bytes a pixel, transformed and written out. Calls share no handles:
 * apply builds and frees its own transform and only reads the members.
 */
#include "DisplayCorrection.h"

#include <lcms2.h>

#include <cstring>
#include <utility>
#include <vector>

namespace amplon {

DisplayCorrection::DisplayCorrection(QByteArray imageProfile, QByteArray screenProfile, int renderingIntent)
    : imageIcc(std::move(imageProfile)), screenIcc(std::move(screenProfile)), intent(renderingIntent)
{
}

void DisplayCorrection::apply(Image<unsigned char>& pixels, void* out32) const
{
    if (pixels.area.IsEmpty())
        return;
    if (imageIcc.isEmpty() && screenIcc.isEmpty())
    {
        // sRGB to sRGB changes no colour: only the 32-bit layout is made.
        if (!out32)
            return;
        int const width = pixels.Width();
        for (int y = 0; y < pixels.Height(); ++y)
        {
            unsigned char const* in = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
            // Output rows follow each other without padding: at a width of 100, row 2 starts at
            // byte 800.
            unsigned char* out = static_cast<unsigned char*>(out32) + size_t(y) * width * 4;
            for (int x = 0; x < width; ++x, in += pixels.pixelStep, out += 4)
            {
                // Red and blue change places: RGB 200, 100, 50 becomes the bytes 50, 100, 200,
                // 255.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        return;
    }
    cmsHPROFILE source = imageIcc.isEmpty() ? cmsCreate_sRGBProfile()
                                            : cmsOpenProfileFromMem(imageIcc.constData(), cmsUInt32Number(imageIcc.size()));
    // An image profile that cannot be opened leaves both pixels and out32 as they were.
    if (!source)
        return;
    cmsHPROFILE display =
        screenIcc.isEmpty() ? nullptr : cmsOpenProfileFromMem(screenIcc.constData(), cmsUInt32Number(screenIcc.size()));
    // A damaged published profile: sRGB.
    if (!display)
        display = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, TYPE_RGB_8, display, out32 ? TYPE_BGRA_8 : TYPE_RGB_8, cmsUInt32Number(intent), 0);
    // The transform keeps what it needs from the profiles, so both are closed before the null
    // check and the early return has nothing to free.
    cmsCloseProfile(source);
    cmsCloseProfile(display);
    if (!transform)
        return;
    int const width = pixels.Width();
    int const channels = int(pixels.pixelStride);
    // Holds RGB only: with four channels, pixel 2 is copied from byte 8 of the image row to byte 6
    // here, and its fourth channel is left alone.
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int y = 0; y < pixels.Height(); ++y)
    {
        unsigned char* in = pixels.PixelAt(pixels.area.left, pixels.area.top + y);
        for (int x = 0; x < width; ++x)
            std::memcpy(&row[size_t(x) * 3], in + size_t(x) * channels, 3);
        if (out32)
        {
            unsigned char* out = static_cast<unsigned char*>(out32) + size_t(y) * width * 4;
            cmsDoTransform(transform, row.data(), out, cmsUInt32Number(width));
            // Without its copy-alpha flag Little CMS does not write the fourth byte, so it is
            // filled in here.
            for (int x = 0; x < width; ++x)
                out[x * 4 + 3] = 255;
        }
        else
        {
            cmsDoTransform(transform, row.data(), row.data(), cmsUInt32Number(width));
            for (int x = 0; x < width; ++x)
                std::memcpy(in + size_t(x) * channels, &row[size_t(x) * 3], 3);
        }
    }
    cmsDeleteTransform(transform);
}

} // namespace amplon
