/*
 * Turns the float values of one work area into a four-channel 16-bit image, averages the missing
 * colours along its edges and copies finished samples into an output buffer. Preparation comes
 * first: it sets the size, the samples and the colour pattern, which the border step indexes with
 * work-image coordinates. When preparation runs out of memory it leaves the image without pixels,
 * and the border fill and the output copy then do nothing.
 */
#include "XTransWorkImage.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "BFImageBuffer.h"
#include "XTransCielab.h"

namespace {

// The % operator keeps the sign of value, so an area starting at row -1 would index outside the
// pattern: -1 % 6 is -1, which becomes 5 here.
int positiveModulo(int value, int period)
{
    const int r = value % period;
    return r < 0 ? r + period : r;
}

uint16_t toSample(float value)
{
    // The negated comparison also sends NaN to 0; casting NaN to int would be undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 65535.0f)
        return 65535;
    return uint16_t(int(value));
}

}  // namespace

void prepareXTransWorkImage(XTransWorkImage& work,
                            const std::vector<float>& values,
                            const IntRect& area,
                            const std::vector<std::vector<int>>& pattern)
{
    work.area = area;
    work.width = area.IsEmpty() ? 0 : area.Width();
    work.height = area.IsEmpty() ? 0 : area.Height();
    work.patternSize = int(pattern.size());
    const size_t count = size_t(work.width) * size_t(work.height);
    const int n = work.patternSize;
    bool square = n > 0;
    for (const auto& row : pattern)
        square = square && int(row.size()) == n;
    if (count == 0 || values.size() != count || !square)
    {
        work.failed = true;
        return;
    }
    try
    {
        work.pixels.assign(count * 4, 0);
        work.localPattern.assign(size_t(n), std::vector<int>(size_t(n), 0));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                // With area.top 4, local row 3 reads pattern row 7 mod 6 = 1. Folding code 3 into
                // 1 lets the code of either green serve as a channel index.
                const int code = pattern[size_t(positiveModulo(area.top + i, n))][size_t(positiveModulo(area.left + j, n))];
                work.localPattern[size_t(i)][size_t(j)] = code == 3 ? 1 : code;
            }
        work.labCurve = xtransLabCurve();
    }
    catch (const std::bad_alloc&)
    {
        releaseXTransWorkImage(work);
        work.failed = true;
        return;
    }
    uint16_t* p = work.pixels.data();
    for (size_t i = 0; i < count; ++i, p += 4)
        p[0] = p[1] = p[2] = toSample(values[i]);
}

void xtransBorderFill(XTransWorkImage& work, int border)
{
    if (!work.hasPixels() || work.patternSize != 6)
        return;
    xtransBorderFill(work.samples(), work.width, work.height, work.localPattern, border);
}

void xtransBorderFill(uint16_t* pixels, int width, int height, const std::vector<std::vector<int>>& pattern,
                      int border)
{
    if (!pixels || pattern.size() != 6)
        return;
    for (const auto& row : pattern)
        if (row.size() != 6)
            return;
    const int W = width;
    const int H = height;
    // Half the size is the limit because the column skip below needs W - b >= b: with W 8 and b 6
    // it would jump from column 6 back to 2 and never finish the row.
    const int b = std::min({border, W / 2, H / 2});
    if (b <= 0)
        return;
    auto colour = [&pattern](int x, int y) { return pattern[size_t(y % 6)][size_t(x % 6)]; };
    auto pixel = [pixels, W](int x, int y) { return pixels + (int64_t(y) * W + x) * 4; };
    for (int y = 0; y < H; ++y)
    {
        const bool bandRow = y < b || y >= H - b;
        for (int x = 0; x < W; ++x)
        {
            if (!bandRow && x == b)
                x = W - b;  // skip the interior of the row
            int sum[3] = {0, 0, 0};
            int count[3] = {0, 0, 0};
            for (int ny = std::max(0, y - 1); ny <= std::min(H - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(W - 1, x + 1); ++nx)
                {
                    const int c = colour(nx, ny);
                    if (c < 0 || c > 2)
                        continue;
                    // Only a neighbour's own colour is read, and the loop below never writes that
                    // sample, so filling in place gives the same result in any pixel order.
                    sum[c] += pixel(nx, ny)[c];
                    ++count[c];
                }
            const int own = colour(x, y);
            uint16_t* p = pixel(x, y);
            // A colour absent from the neighbourhood, which can be as small as four pixels in a
            // corner, keeps the value the pixel already had.
            for (int c = 0; c < 3; ++c)
                if (c != own && count[c] > 0)
                    p[c] = uint16_t(sum[c] / count[c]);
        }
    }
}

bool writeXTransOutput(const XTransWorkImage& work, BFImageBuffer& output)
{
    const IntRect& out = output.area;
    if (!work.hasPixels() || output.data == nullptr || output.bytesPerSample != 2 || output.IsPlanar() ||
        output.organization.totalChannels < 3 || out.IsEmpty() || !out.EnclosedBy(work.area))
        return false;
    for (int y = out.top; y < out.bottom; ++y)
    {
        auto* row = static_cast<unsigned char*>(output.data) + int64_t(y - out.top) * output.rowStride;
        const uint16_t* src = work.pixel(out.left - work.area.left, y - work.area.top);
        for (int x = out.left; x < out.right; ++x, src += 4)
        {
            auto* dst = reinterpret_cast<uint16_t*>(row + int64_t(x - out.left) * output.pixelStride);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    return true;
}

void releaseXTransWorkImage(XTransWorkImage& work)
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<uint16_t>().swap(work.pixels);
    work.borrowed = nullptr;
    std::vector<std::vector<int>>().swap(work.localPattern);
    std::vector<float>().swap(work.labCurve);
}
