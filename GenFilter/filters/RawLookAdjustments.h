#pragma once

#include <cstdint>

class BFImageBuffer;

// The five look settings a raw image's develop information carries.
struct RawLookAdjustments
{
    int32_t saturation = 0;  // 0 none; percentage v + 100
    int32_t contrast = 0;    // 0 none; <= 100 global (v + 100), > 100 local (v)
    int32_t detail = 0;      // < 0 no sharpening; 0 strength 120; else v + 100
    int32_t warmth = 0;      // 0 none; > 0 warm, < 0 cool; blend v + 100
    int32_t tint = 0;        // 0 none; > 0 magenta, < 0 green; blend v + 100
};

// Applies saturation, the warmth and tint filters, contrast and sharpening to
// a 16-bit RGB image in place, in that order; other buffers pass unchanged.
// Always true. The neighbourhood steps leave borders of up to 11 pixels along
// the area's edges unprocessed; use ApplyRawLookAdjustmentsToSquare to work on
// a part of a larger image.
bool ApplyRawLookAdjustments(BFImageBuffer& image, RawLookAdjustments values);

// Pixels of the look adjustments that depend on at most this many pixels around.
constexpr int kRawLookReach = 18;

// The look adjustments of one square of a larger image: the square's pixels
// come out exactly as if the whole source image had been adjusted at once.
// source is the whole image before the adjustments and is only read, so it must
// not be the memory the squares are written to while other squares still read
// it. square (a view of the output, inside source's area, with source's pixel
// layout) receives the result. Buffers that are not 16-bit RGB are left as
// they are. Throws std::invalid_argument when the square lies outside source
// or the layouts differ. Always true otherwise.
bool ApplyRawLookAdjustmentsToSquare(BFImageBuffer const& source, BFImageBuffer& square, RawLookAdjustments values);

// Saturation percentage p (100 = unchanged), in integer arithmetic; a raise
// stops when the pixel's farthest channel reaches 0 or 65535. False for buffers
// that are not 16-bit.
bool AdjustSaturation16(BFImageBuffer& image, int percent);

// Channel gains of the cool (value <= 99) or warm (> 99) filter colour blended
// with white; 100 gives (1, 1, 1).
void WarmthGains(int value, float& red, float& green, float& blue);
// Likewise for the green (<= 99) and magenta (> 99) filter colours.
void TintGains(int value, float& red, float& green, float& blue);

// Sample x gain limited to full scale, per channel. False (nothing changed) for
// buffers that are not 16-bit.
bool ApplyChannelGains16(BFImageBuffer& image, float red, float green, float blue);
// The same for 32-bit float samples (full scale 1). False (nothing changed) for
// buffers of any other sample size.
bool ApplyChannelGainsFloat(BFImageBuffer& image, float red, float green, float blue);
