#pragma once

// Pixel types of the DNG kit's pixel buffers.
enum DngKitPixelType : int
{
    DngKitPixelNone = 0,
    DngKitPixelByte = 1,
    DngKitPixelUInt16 = 3,
    DngKitPixelFloat32 = 11
};

// The kit pixel type of a bytes-per-sample code: 1 bytes, 2 16-bit unsigned,
// 4 32-bit float; every other code (3 included) none.
int DngPixelTypeForSampleSize(int bytesPerSample);
