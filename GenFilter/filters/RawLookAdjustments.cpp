/*
 * Adjusts colour, contrast and sharpness of interleaved RGB buffers in place.
 * ApplyRawLookAdjustments is the full chain: it turns the settings into percentages and gains,
 * then runs each step on the result of the one before, so the order affects the picture. The
 * saturation and gain steps visit the pixels through ForEachPixel, while contrast and sharpening
 * are called with one shared table. ApplyRawLookAdjustmentsToSquare runs the same chain on a
 * padded copy of part of an image, so that squares can be worked on separately.
 */
#include "RawLookAdjustments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "BFImageBuffer.h"
#include "ContrastAndSharpening.h"
#include "RawSampleMath.h"
#include "RgbSum.h"

namespace {

bool IsRgb(BFImageBuffer const& b, int bytes)
{
    return b.bytesPerSample == bytes && !b.IsPlanar() && b.pixelStep >= 3;
}

template <typename Sample, typename F>
void ForEachPixel(BFImageBuffer& image, F const& f)
{
    int const width = image.Width();
    auto* base = static_cast<Sample*>(image.Values(0));
    // y is 64-bit so that y * rowStep cannot overflow int on large buffers. Both steps count
    // samples, not bytes, because base is a Sample pointer.
    for (int64_t y = 0; y < image.Height(); ++y)
    {
        Sample* p = base + y * image.rowStep;
        for (int x = 0; x < width; ++x, p += image.pixelStep)
            f(p);
    }
}

// Mixes w percent white with c percent of a filter colour; s brings the colour's entries close to
// full scale (253 * 259 = 65527, 234 * 280 = 65520). Value 200 with the warm colour has w = 0 and
// c = 100, so blue becomes 184 * 280 / 65535, about 0.786. Beyond 0..200 w turns negative and a
// gain can drop below 0, which the sample clamp later turns into 0.
void FilterGains(int value, int const cool[3], int const warm[3], float& red, float& green, float& blue)
{
    float const b = float(value);
    float w, c, s;
    int const* colour;
    if (value <= 99)
    {
        w = b;
        c = 100.0f - b;
        s = 259.0f;
        colour = cool;
    }
    else
    {
        w = 200.0f - b;
        c = b - 100.0f;
        s = 280.0f;
        colour = warm;
    }
    float* out[3] = {&red, &green, &blue};
    for (int k = 0; k < 3; ++k)
        *out[k] = ((65535.0f * w) + (float(colour[k]) * s * c)) / 100.0f / 65535.0f;
}

// a + b without overflow: held at the int range.
int ClampedSum(int32_t a, int32_t b)
{
    return int(std::min<int64_t>(std::max<int64_t>(int64_t(a) + b, INT32_MIN), INT32_MAX));
}

}  // namespace

void WarmthGains(int value, float& red, float& green, float& blue)
{
    static int const cool[3] = {212, 235, 253};
    static int const warm[3] = {234, 224, 184};
    FilterGains(value, cool, warm, red, green, blue);
}

void TintGains(int value, float& red, float& green, float& blue)
{
    static int const green_[3] = {235, 253, 212};
    static int const magenta[3] = {224, 184, 234};
    FilterGains(value, green_, magenta, red, green, blue);
}

// Scales each channel's distance from the pixel's mean by one common percentage v, so the
// distances keep their proportions. For (60000, 30000, 30000) at 150 percent the mean is 40000,
// red allows only 100 * 25535 / 20000 = 127, and the result is (65400, 27300, 27300).
bool AdjustSaturation16(BFImageBuffer& image, int percent)
{
    if (!IsRgb(image, 2))
        return false;
    if (percent == 100)
        return true;
    // 64-bit so that extreme percentages cannot overflow; results are those of
    // 32-bit arithmetic for every percentage that fits it.
    int64_t const p = percent;
    ForEachPixel<uint16_t>(image, [p](uint16_t* px) {
        int64_t const m = (int64_t(px[0]) + px[1] + px[2]) / 3;
        int64_t d[3];
        int64_t v = p;
        for (int c = 0; c < 3; ++c)
        {
            d[c] = int64_t(px[c]) - m;
            // A limit is never below 100, because the unchanged channel already lies within
            // 0..65535; lowering the saturation is therefore not restricted by it.
            int64_t limit = 100;
            if (d[c] > 0)
                limit = (100 * (65535 - m)) / d[c];
            else if (d[c] < 0)
                limit = (-100 * m) / d[c];
            v = std::min(v, limit);
        }
        // The limits only hold back a raise. A negative percentage mirrors the channels around the
        // mean and can leave the range, so the clamp is still needed.
        for (int c = 0; c < 3; ++c)
            px[c] = uint16_t(std::min<int64_t>(std::max<int64_t>(m + (d[c] * v) / 100, 0), 65535));
    });
    return true;
}

bool ApplyChannelGains16(BFImageBuffer& image, float red, float green, float blue)
{
    if (!IsRgb(image, 2))
        return false;
    float const gains[3] = {red, green, blue};
    ForEachPixel<uint16_t>(image, [&gains](uint16_t* px) {
        for (int c = 0; c < 3; ++c)
        {
            // Limiting before the conversion keeps large, negative and NaN products inside the
            // sample range.
            float const t = ClampToRange((float(px[c]) / 65535.0f) * gains[c], 1.0f);
            px[c] = FloorToSample(t * 65535.0f);
        }
    });
    return true;
}

bool ApplyChannelGainsFloat(BFImageBuffer& image, float red, float green, float blue)
{
    if (!IsRgb(image, 4))
        return false;
    float const gains[3] = {red, green, blue};
    ForEachPixel<float>(image, [&gains](float* px) {
        for (int c = 0; c < 3; ++c)
            px[c] = ClampToRange(px[c] * gains[c], 1.0f);
    });
    return true;
}

bool ApplyRawLookAdjustments(BFImageBuffer& image, RawLookAdjustments values)
{
    // The neighbourhood steps' table is had first, so that running out of memory
    // leaves the image as it was rather than half adjusted.
    std::vector<RgbSum> table;
    // Must cover the same cases as the contrast and sharpening branches below; otherwise the table
    // would not be reserved before the first change to the image.
    bool const needsTable = (values.contrast > 100 || values.detail >= 0) && IsRgb(image, 2);
    if (needsTable)
        table.reserve(size_t(image.Width()) * size_t(image.Height()));

    if (values.saturation != 0)
        AdjustSaturation16(image, ClampedSum(values.saturation, 100));
    if (values.warmth != 0 || values.tint != 0)
    {
        float wr = 1.0f, wg = 1.0f, wb = 1.0f;
        float tr = 1.0f, tg = 1.0f, tb = 1.0f;
        if (values.warmth != 0)
            WarmthGains(ClampedSum(values.warmth, 100), wr, wg, wb);
        if (values.tint != 0)
            TintGains(ClampedSum(values.tint, 100), tr, tg, tb);
        // Both filters are merged into one gain per channel, so the samples are truncated to
        // integers once rather than twice.
        ApplyChannelGains16(image, wr * tr, wg * tg, wb * tb);
    }
    // A setting of 100 is global contrast at 200, whereas 101 is local contrast at 101. The plain
    // + 100 cannot overflow, since it is reached only for values up to 100.
    if (values.contrast != 0)
    {
        if (values.contrast <= 100)
            AdjustContrast16(image, 32768, values.contrast + 100, false, table);
        else
            AdjustContrast16(image, 32768, values.contrast, true, table);
    }
    // Zero does not mean off here: default settings still sharpen, at 120, the same strength as a
    // detail of 20.
    if (values.detail == 0)
        SharpenThreeBox16(image, 120, 2, 6, table);
    else if (values.detail > 0)
        SharpenThreeBox16(image, ClampedSum(values.detail, 100), 2, 6, table);
    return true;
}

bool ApplyRawLookAdjustmentsToSquare(BFImageBuffer const& source, BFImageBuffer& square, RawLookAdjustments values)
{
    if (square.area.IsEmpty())
        return true;
    if (!square.area.EnclosedBy(source.area))
        throw std::invalid_argument("ApplyRawLookAdjustmentsToSquare: square outside the source image");
    if (source.bytesPerSample != square.bytesPerSample || source.pixelStride != square.pixelStride)
        throw std::invalid_argument("ApplyRawLookAdjustmentsToSquare: source and square differ in layout");
    if (!IsRgb(source, 2))
        return true;
    // Work on the square grown by the reach of the neighbourhood steps, so that
    // only the true image border stays unprocessed.
    IntRect const work = square.area.Expanded(kRawLookReach).Intersection(source.area);
    BFImageBuffer scratch(source.organization, work, 2);
    scratch.CopyFrom(work, source);
    ApplyRawLookAdjustments(scratch, values);
    square.CopyFrom(square.area, scratch);
    return true;
}
