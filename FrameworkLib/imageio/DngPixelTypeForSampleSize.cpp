/*
 * Turns a sample width in bytes into a pixel type through one stateless switch.
 */
#include "DngPixelTypeForSampleSize.h"

int DngPixelTypeForSampleSize(int bytesPerSample)
{
    switch (bytesPerSample) {
    case 1:
        return DngKitPixelByte;
    case 2:
        return DngKitPixelUInt16;
    case 4:
        return DngKitPixelFloat32;
    default:
        return DngKitPixelNone;
    }
}
