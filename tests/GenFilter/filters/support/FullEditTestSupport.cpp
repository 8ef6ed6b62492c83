/*
 * Gives the full edit tests one-time parameter registration, source images whose samples follow
 * from their position, and an exact comparison of two images. Samples are written and read through
 * TypedSample, with bytesPerSample choosing the type: 1 for unsigned char, 2 for unsigned short,
 * anything else for float.
 */
#include "FullEditTestSupport.h"

#include "EditParameterTable.h"
#include "PixelOrganization.h"

#include <cstring>
#include <mutex>

void registerFullEditParameters()
{
    static std::once_flag once;
    std::call_once(once, [] { registerEditParameters(); });
}

std::shared_ptr<BFImageBuffer> makeTestImage(const IntRect& area, int bytesPerSample, int colorSpace, bool alpha)
{
    PixelOrganization organization(ColorModelRGB, 3, alpha);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, false);
    if (bytesPerSample == 2)
        image->maxValue = 32768;
    int const channels = organization.totalChannels;
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            for (int c = 0; c < channels; ++c)
            {
                // For non-negative coordinates the remainder stays in 0..255, and each format
                // scales it: x=1, y=2, c=1 gives 7+26+61=94, stored as 94, 94*128=12032 or 94/255.
                // The 16-bit peak is 255*128=32640, just below maxValue.
                int const v = (x * 7 + y * 13 + c * 61) % 256;
                if (bytesPerSample == 1)
                    *TypedSample<unsigned char>(*image, x, y, c) = static_cast<unsigned char>(v);
                else if (bytesPerSample == 2)
                    *TypedSample<unsigned short>(*image, x, y, c) = static_cast<unsigned short>(v * 128);
                else
                    *TypedSample<float>(*image, x, y, c) = float(v) / 255.0f;
            }
        }
    }
    return image;
}

// The area test is one-sided: b may cover more than a, and its extra samples are not looked at.
// Sample size and channel count must match first, because the loops read both images by a's
// layout.
bool sameSamples(const BFImageBuffer& a, const BFImageBuffer& b)
{
    if (a.bytesPerSample != b.bytesPerSample || a.organization.totalChannels != b.organization.totalChannels ||
        !a.area.EnclosedBy(b.area))
        return false;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.totalChannels; ++c)
            {
                // Floats are compared as bits, so identical NaNs match while 0.0 and -0.0 differ.
                bool equal = false;
                if (a.bytesPerSample == 1)
                    equal = *TypedSample<unsigned char>(a, x, y, c) == *TypedSample<unsigned char>(b, x, y, c);
                else if (a.bytesPerSample == 2)
                    equal = *TypedSample<unsigned short>(a, x, y, c) == *TypedSample<unsigned short>(b, x, y, c);
                else
                    equal = std::memcmp(TypedSample<float>(a, x, y, c), TypedSample<float>(b, x, y, c), 4) == 0;
                if (!equal)
                    return false;
            }
    return true;
}
