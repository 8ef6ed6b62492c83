/*
 * Derives facts about the composite from the header fields and transparency flag alone.
 */
#include "PsdDocument.h"

int PsdDocument::colorChannelCount() const
{
    switch (colorMode) {
    case Grayscale:
        return 1;
    case RGB:
        return 3;
    default:
        return 0;
    }
}

bool PsdDocument::compositeHasAlpha() const
{
    const int colors = colorChannelCount();
    if (colors == 0)
        return false;
    if (transparency && channelCount > colors)
        return true;
    // Without the flag, RGB with four channels has no alpha, but grey with two does.
    return colorMode == Grayscale && channelCount == 2;
}

uint64_t PsdDocument::planeBytes() const
{
    return uint64_t(width) * uint64_t(height) * uint64_t(bytesPerSample());
}
