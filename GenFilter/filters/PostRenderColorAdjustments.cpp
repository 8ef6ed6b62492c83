/*
 * Adjusts the colour of interleaved 8 or 16 bit images in place, by a blended matrix or by a
 * change of luma alone. Both functions leave other layouts unchanged, then pass a per-pixel
 * formula to ForEachPixel, which picks the sample type. Values stay in sample units, so an offset
 * of 10 weighs far more at 8 bits than at 16.
 */
#include "PostRenderColorAdjustments.h"

#include <cstdint>

#include "BFImageBuffer.h"
#include "RawSampleMath.h"

namespace {

bool IsSupported(BFImageBuffer const& buffer)
{
    return (buffer.bytesPerSample == 2 || buffer.bytesPerSample == 1) && !buffer.IsPlanar() && buffer.pixelStep >= 3;
}

// Calls f(r, g, b, out) for every pixel and stores out truncated and limited.
template <typename Sample, typename F>
void ForEachPixel(BFImageBuffer& buffer, float maxValue, F const& f)
{
    int const width = buffer.Width();
    for (int y = buffer.area.top; y < buffer.area.bottom && width > 0; ++y)
    {
        auto* p = static_cast<Sample*>(buffer(Vector2<int>(buffer.area.left, y), 0));
        for (int x = 0; x < width; ++x, p += buffer.pixelStep)
        {
            float out[3];
            f(float(p[0]), float(p[1]), float(p[2]), out);
            // Limiting comes before the cast, since converting an out-of-range float to an
            // unsigned type is undefined. A fourth channel is never written and keeps its value.
            for (int c = 0; c < 3; ++c)
                p[c] = Sample(ClampToRange(out[c], maxValue));
        }
    }
}

template <typename F>
void ForEachPixel(BFImageBuffer& buffer, F const& f)
{
    if (buffer.bytesPerSample == 2)
        ForEachPixel<uint16_t>(buffer, 65535.0f, f);
    else
        ForEachPixel<uint8_t>(buffer, 255.0f, f);
}

}  // namespace

void ApplyColorMatrixBlend(DemosaicOptions const&,
                           BFImageBuffer& buffer,
                           std::array<float, 9> const& matrix,
                           std::array<float, 3> const& offset,
                           float amount)
{
    if (!IsSupported(buffer))
        return;
    // With amount 0.25, a sample of 100 whose matrix result is 200 becomes 50 + 75 = 125. Nothing
    // here limits amount to 0..1.
    float const keep = 1.0f - amount;
    ForEachPixel(buffer, [&](float r, float g, float b, float out[3]) {
        out[0] = (matrix[0] * r + matrix[1] * g + matrix[2] * b + offset[0]) * amount + keep * r;
        out[1] = (matrix[3] * r + matrix[4] * g + matrix[5] * b + offset[1]) * amount + keep * g;
        out[2] = (matrix[6] * r + matrix[7] * g + matrix[8] * b + offset[2]) * amount + keep * b;
    });
}

void AdjustLumaYuv(DemosaicOptions const&, BFImageBuffer& buffer, std::array<float, 2> const& luma)
{
    if (!IsSupported(buffer))
        return;
    float const gain = luma[0];
    float const shift = luma[1];
    ForEachPixel(buffer, [&](float r, float g, float b, float out[3]) {
        float const yf = 0.299f * r + 0.587f * g + 0.114f * b;
        float const u = -0.147f * r - 0.289f * g + 0.436f * b;
        float const v = 0.615f * r - 0.515f * g - 0.1f * b;
        // Only luma changes; u and v go back as they were. Grey 100 has u and v near 0, so gain
        // 1.2 and shift 5 give about 125 in each channel.
        double const y2 = double(yf * gain + shift);
        double const ud = u;
        double const vd = v;
        out[0] = float(y2 - 0.0000394570707070708 * ud + 1.139827967171717 * vd);
        out[1] = float(y2 - 0.39461016414141414 * ud - 0.5805003156565657 * vd);
        out[2] = float(y2 + 2.0319996843434343 * ud - 0.0004813762626262513 * vd);
    });
}
