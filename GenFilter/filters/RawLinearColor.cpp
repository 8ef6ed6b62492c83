/*
 * Takes camera colour to linear values through a matrix, with no tone or gamma step. One routine
 * works in place on demosaiced pixels. The other two handle four colour planes: one splits an
 * 8x8-pattern mosaic into planes and fills them, the other mixes four planes into three channels.
 * Unsuited buffers are left unchanged; the split reports this with false, the others just return.
 */
#include "RawLinearColor.h"

#include "BFImageBuffer.h"
#include "CfaPlanes.h"
#include "HighlightSoftClip.h"
#include "RawSampleMath.h"

namespace {

bool IsRgb16(BFImageBuffer const& b)
{
    return b.bytesPerSample == 2 && !b.IsPlanar() && b.pixelStep >= 3;
}

// The plane may be larger than the area, as rows are addressed by picture coordinates. Emptiness
// is tested separately, so that an empty plane is refused in any case.
bool CoversArea(BFImageBuffer const& plane, IntRect const& area)
{
    return plane.bytesPerSample == 2 && area.EnclosedBy(plane.area) && !plane.area.IsEmpty();
}

}  // namespace

void ConvertRawColorLinear(DemosaicOptions const&,
                           BFImageBuffer& buffer,
                           std::array<float, 3> const& clipLevels,
                           std::array<float, 12> const& matrix,
                           float black)
{
    if (!IsRgb16(buffer) || buffer.area.IsEmpty())
        return;
    HighlightSoftClip const clip[3] = {HighlightSoftClip(black, clipLevels[0]), HighlightSoftClip(black, clipLevels[1]),
                                       HighlightSoftClip(black, clipLevels[2])};
    int const width = buffer.Width();
    for (int y = buffer.area.top; y < buffer.area.bottom; ++y)
    {
        auto* p = static_cast<uint16_t*>(buffer(Vector2<int>(buffer.area.left, y), 0));
        for (int x = 0; x < width; ++x, p += buffer.pixelStep)
        {
            // All three samples are read before p[i] is overwritten, as each result needs all of
            // them.
            float s[3];
            for (int c = 0; c < 3; ++c)
                s[c] = 65535.0f * clip[c](float(p[c]) / 65535.0f);
            for (int i = 0; i < 3; ++i)
            {
                // Rows are four entries apart, but the fourth is not used here: row 1 reads
                // entries 4, 5 and 6 and passes over 7.
                float const* m = &matrix[size_t(i * 4)];
                p[i] = TruncateToSample(m[0] * s[0] + m[1] * s[1] + m[2] * s[2]);
            }
        }
    }
}

bool ExtractCfaPlanes(DemosaicOptions const&,
                      BFImageBuffer const& mosaic,
                      BFImageBuffer& plane0,
                      BFImageBuffer& plane1,
                      BFImageBuffer& plane2,
                      BFImageBuffer& plane3,
                      CfaPattern const& pattern)
{
    if (mosaic.bytesPerSample != 2 || pattern.size() != 8 || !IsSquareCfaPattern(pattern))
        return false;
    // All four planes are checked before the first is written, so false means that none has
    // changed.
    for (BFImageBuffer const* p : {&plane0, &plane1, &plane2, &plane3})
        if (!CoversArea(*p, mosaic.area))
            return false;
    BFImageBuffer const shared(mosaic);
    // The split has to come before the fills, which work on the planes it has written. Each fill
    // gets the number of its plane.
    SplitCfaPlanes(shared, plane0, plane1, plane2, plane3, pattern);
    FillCfaPlaneRows(plane0, pattern, 0);
    FillCfaPlaneRows(plane1, pattern, 1);
    FillCfaPlaneRows(plane2, pattern, 2);
    FillCfaPlaneRows(plane3, pattern, 3);
    return true;
}

void CombineCfaPlanes(DemosaicOptions const&,
                      BFImageBuffer const& plane0,
                      BFImageBuffer const& plane1,
                      BFImageBuffer const& plane2,
                      BFImageBuffer const& plane3,
                      BFImageBuffer& output,
                      std::array<float, 4> const& clipLevels,
                      std::array<float, 12> const& matrix)
{
    if (!IsRgb16(output) || output.area.IsEmpty())
        return;
    BFImageBuffer const* planes[4] = {&plane0, &plane1, &plane2, &plane3};
    for (BFImageBuffer const* p : planes)
        if (!CoversArea(*p, output.area))
            return;
    // Levels are given as fractions of full scale: 0.5 becomes 32767.5 in sample units.
    float levels[4];
    for (int k = 0; k < 4; ++k)
        levels[k] = 65535.0f * clipLevels[size_t(k)];
    int const width = output.Width();
    for (int y = output.area.top; y < output.area.bottom; ++y)
    {
        uint16_t const* rows[4];
        // Each plane is addressed at the output's left edge in picture coordinates, so planes with
        // different areas still line up.
        for (int k = 0; k < 4; ++k)
            rows[k] = static_cast<uint16_t const*>((*planes[k])(Vector2<int>(output.area.left, y), 0));
        auto* out = static_cast<uint16_t*>(output(Vector2<int>(output.area.left, y), 0));
        for (int x = 0; x < width; ++x, out += output.pixelStep)
        {
            float p[4];
            // Each plane advances by its own pixelStep, as the layouts may differ. The limit is a
            // plain cut at the level, applied before the matrix mixes the planes.
            for (int k = 0; k < 4; ++k)
                p[k] = std::fmin(float(rows[k][int64_t(x) * planes[k]->pixelStep]), levels[k]);
            for (int i = 0; i < 3; ++i)
            {
                float const* m = &matrix[size_t(i * 4)];
                // All four columns count here, so each plane has its own weight in each output
                // channel.
                out[i] = TruncateToSample(m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3] * p[3]);
            }
        }
    }
}
