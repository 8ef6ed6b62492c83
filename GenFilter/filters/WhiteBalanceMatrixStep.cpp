/*
 * Sends each row of a float RGB image through a tone table and a clipped colour matrix, and writes
 * it back in place. The interleaved pixels are gathered into three channel rows, the form in which
 * applyClippedColourMatrix takes them, and are spread out again afterwards.
 */
#include "WhiteBalanceMatrixStep.h"

#include "BFImageBuffer.h"
#include "FilmSimulatorPixelRows.h"

#include <algorithm>
#include <cmath>

namespace {

inline float ThroughTable(float v, std::vector<int> const& table)
{
    // NaN is replaced before the clamp, which would let it through to the conversion to int, where
    // the result is undefined.
    float const p = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 65535.0f;
    // The cap keeps entry i + 1 inside the table: v = 1 gives p = 65535, i = 65534 and f = 1,
    // which yields exactly the last entry.
    int const i = std::min(int(p), 65534);
    float const f = p - float(i);
    float const a = float(table[size_t(i)]);
    float const b = float(table[size_t(i) + 1]);
    return (a + (b - a) * f) / 65535.0f;
}

}  // namespace

void applyWhiteBalanceMatrixInPlace(BFImageBuffer& image, std::vector<float> const& matrix,
                                    std::vector<float> const& clipLevels, std::vector<int> const& toneTable)
{
    if (matrix.size() < 9 || clipLevels.size() < 3 || toneTable.size() < 65536 || image.area.IsEmpty() ||
        image.bytesPerSample != 4 || image.organization.colorChannels < 3)
        return;
    int const w = image.Width();
    std::vector<float> rows(size_t(w) * 3);
    float* r = rows.data();
    float* g = r + w;
    float* b = g + w;
    float const clip[3] = {clipLevels[0], clipLevels[1], clipLevels[2]};
    int64_t const c = image.channelStep;
    int const first = image.organization.ColorStart();
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        float* p = TypedSample<float>(image, image.area.left, y, first);
        for (int x = 0; x < w; ++x, p += image.pixelStep)
        {
            r[x] = ThroughTable(p[0], toneTable);
            g[x] = ThroughTable(p[c], toneTable);
            b[x] = ThroughTable(p[2 * c], toneTable);
        }
        FilmSimulatorUtils::applyClippedColourMatrix(r, g, b, w, clip, matrix.data(), r, g, b);
        p = TypedSample<float>(image, image.area.left, y, first);
        for (int x = 0; x < w; ++x, p += image.pixelStep)
        {
            p[0] = r[x];
            p[c] = g[x];
            p[2 * c] = b[x];
        }
    }
}
