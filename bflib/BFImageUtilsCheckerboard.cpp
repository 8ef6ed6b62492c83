/*
 * Replaces the colour of zero-alpha pixels with a repeating pattern, in place. A small table of
 * colours in the scale of the sample type is chosen once per call from the colour model, and the
 * absolute coordinates of each pixel then select from it, so tiles of one picture processed
 * separately line up. Alpha is read but not written, so a second run gives the same result.
 */
#include "BFImageUtilsCheckerboard.h"

#include <algorithm>

#include "BFMath.h"

namespace BFImageUtils
{

namespace {

template <typename T>
T FullScale();
template <>
unsigned char FullScale<unsigned char>() { return 255; }
template <>
unsigned short FullScale<unsigned short>() { return 32768; }
template <>
float FullScale<float>() { return 1.0f; }

constexpr int kPatternEntries = 4;

// Colours of the first cell, the diagonal cell and the two other cells.
template <typename T>
struct CheckerColours {
    T first[kPatternEntries];
    T diagonal[kPatternEntries];
    T other[kPatternEntries];
};

template <typename T>
CheckerColours<T> ColoursFor(ColorModel model)
{
    T const f = FullScale<T>();
    T const z = T(0);
    switch (model) {
    case ColorModelRGB:
        return {{f, z, f, z}, {z, f, z, z}, {z, z, z, z}};
    case ColorModelCMYK:
        return {{f, z, f, f}, {z, f, z, f}, {z, z, z, z}};
    // First and diagonal cells are both full scale here, which reduces the pattern to two values
    // and lets one entry serve any number of channels.
    default:
        return {{f, f, f, f}, {f, f, f, f}, {z, z, z, z}};
    }
}

} // namespace

template <typename T>
void CheckerboardInTransparentAreas(Image<T>& image)
{
    PixelOrganization const& org = image.organization;
    if (!org.hasAlpha || image.area.IsEmpty())
        return;

    CheckerColours<T> const colours = ColoursFor<T>(org.colorModel);
    bool const repeatFirstEntry = org.colorModel != ColorModelRGB && org.colorModel != ColorModelCMYK;
    int const colorCount = org.colorChannels;
    // Both offsets count samples and include channelStep, so the loop does not depend on how
    // channels are arranged in memory.
    int64_t const colorStart = org.ColorStart() * image.channelStep;
    int64_t const alphaOffset = int64_t(org.AlphaIndex()) * image.channelStep;

    for (int y = image.area.top; y < image.area.bottom; ++y) {
        bool const inB = Positive_iMod(y, 10) < 5;
        T* pixel = image.PixelAt(image.area.left, y);
        for (int x = image.area.left; x < image.area.right; ++x, pixel += image.pixelStep) {
            if (pixel[alphaOffset] != T(0))
                continue;
            bool const inA = Positive_iMod(x, 6) < 3;
            // Pixel (0, 0) sets both flags and takes first, (4, 7) sets neither and takes
            // diagonal, and (4, 0) sets only inB and takes other.
            T const* colour = inA == inB ? (inA ? colours.first : colours.diagonal) : colours.other;
            T* sample = pixel + colorStart;
            for (int c = 0; c < colorCount; ++c, sample += image.channelStep) {
                // Two-value patterns use one value for every channel; the coloured
                // ones have no entry past the fourth channel.
                int const entry = repeatFirstEntry ? 0 : c;
                *sample = entry < kPatternEntries ? colour[entry] : T(0);
            }
        }
    }
}

template void CheckerboardInTransparentAreas<unsigned char>(Image<unsigned char>&);
template void CheckerboardInTransparentAreas<unsigned short>(Image<unsigned short>&);
template void CheckerboardInTransparentAreas<float>(Image<float>&);

} // namespace BFImageUtils
