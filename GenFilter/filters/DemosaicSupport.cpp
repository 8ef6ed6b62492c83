/*
 * Shared groundwork for the demosaic methods: a lookup curve, rectangle copies, plane allocation,
 * block-wise processing and pattern checks. ProcessBlocksOfMosaic relies on CopyArea16 for its
 * snapshot, its block copies and the write-back. The two pattern checks must come before any
 * method that indexes with the pattern, and they change it only once every check has passed.
 */
#include "DemosaicSupport.h"

#include <cmath>
#include <cstring>
#include <new>

#include "BFImageBuffer.h"

void FillLabCurve(std::vector<float>& curve)
{
    curve.resize(65536);
    for (int i = 0; i < 65536; ++i)
    {
        double const t = double(i) / 65535.0;
        // The two branches meet at the threshold, both giving about 0.2069, so the curve has no
        // visible step. Entries 0 to 580 take the straight line (580 / 65535 = 0.00885) and 581 is
        // the first cube root.
        curve[size_t(i)] = t > 0.008856 ? std::pow(float(t), 0.33333334f) : float(7.787 * t + 16.0 / 116.0);
    }
}

void CopyArea16(BFImageBuffer const& source, BFImageBuffer& destination, IntRect const& area)
{
    if (source.bytesPerSample != 2 || destination.bytesPerSample != 2 || !source.data || !destination.data)
        return;
    IntRect copied = source.area.Intersection(destination.area);
    // The product is formed in 64 bits so that a large area cannot overflow. An area of zero or
    // one pixel sets no further limit.
    if (int64_t(area.Width()) * area.Height() > 1)
        copied = copied.Intersection(area);
    if (copied.IsEmpty())
        return;
    // Rows are copied as plain runs of samples, so source and destination must have the same
    // pixelStep. The factor 2 turns samples into bytes.
    size_t const count = size_t(copied.Width()) * size_t(destination.pixelStep);
    for (int y = copied.top; y < copied.bottom; ++y)
        std::memmove(TypedSample<uint16_t>(destination, copied.left, y, 0),
                     TypedSample<uint16_t>(source, copied.left, y, 0), count * 2);
}

bool AssignZeroedPlanes(size_t size, std::initializer_list<std::vector<float>*> planes)
{
    try
    {
        for (std::vector<float>* plane : planes)
            plane->assign(size, 0.0f);
    }
    catch (std::bad_alloc const&)
    {
        return false;
    }
    return true;
}

bool ProcessBlocksOfMosaic(BFImageBuffer& buffer, int side, int growth,
                           std::function<bool(BFImageBuffer& block)> const& process)
{
    BFImageBuffer mosaic(buffer.organization, buffer.area, 2);
    if (!mosaic.data)
        throw std::bad_alloc();
    CopyArea16(buffer, mosaic, IntRect());
    for (IntRect const& block : buffer.area.DivideIntoBlocks(side))
    {
        // The margin gives process real neighbours across block borders. At the edge of the buffer
        // it is cut off, so process must cope with a smaller margin there.
        IntRect grown = block.Expanded(growth);
        grown.Intersect(buffer.area);
        BFImageBuffer copy(buffer.organization, grown, 2);
        if (!copy.data)
            throw std::bad_alloc();
        CopyArea16(mosaic, copy, IntRect());
        // Blocks finished before a failure have already been written back and stay in the buffer.
        if (!process(copy))
            return false;
        CopyArea16(copy, buffer, block);
    }
    return true;
}

bool NormaliseBayerPattern(CfaPattern& pattern)
{
    size_t const n = pattern.size();
    if (n != 2 && n != 4)
        return false;
    // Row lengths are checked before the green count below indexes into the rows.
    for (auto const& row : pattern)
        if (row.size() < n)
            return false;
    int greens = 0;
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 2; ++x)
            greens += (pattern[y][x] == 1 || pattern[y][x] == 3) ? 1 : 0;
    if (greens != 2)
        return false;
    for (auto& row : pattern)
        for (size_t x = 0; x < n; ++x)
            if (row[x] == 3)
                row[x] = 1;
    return true;
}

bool NormaliseXTransPattern(CfaPattern& pattern)
{
    if (pattern.size() != 6)
        return false;
    // Checks and the change of 3 into 1 are made on a copy, so a refusal halfway leaves the
    // caller's pattern as it was.
    CfaPattern p = pattern;
    for (auto& row : p)
    {
        if (row.size() != 6)
            return false;
        for (int32_t& c : row)
        {
            if (c == 3)
                c = 1;
            if (c < 0 || c > 2)
                return false;
        }
    }
    // Adding 6 before the remainder keeps an index of -1 valid: it becomes 5, the last row or
    // column of the repeating pattern.
    auto at = [&p](int y, int x) { return p[size_t((y + 6) % 6)][size_t((x + 6) % 6)]; };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // Greens repeat every 3 rows and columns.
            if ((at(y, x) == 1) != (at(y + 3, x) == 1) || (at(y, x) == 1) != (at(y, x + 3) == 1))
                return false;
            // A red or blue pixel has a green beside it along each axis.
            if (at(y, x) != 1)
            {
                if ((at(y, x - 1) != 1 && at(y, x + 1) != 1) || (at(y - 1, x) != 1 && at(y + 1, x) != 1))
                    return false;
            }
        }
    // One solitary green (no green neighbour along the axes) in every 3 x 3 cell.
    for (int cy = 0; cy < 6; cy += 3)
        for (int cx = 0; cx < 6; cx += 3)
        {
            int solitary = 0;
            for (int y = cy; y < cy + 3; ++y)
                for (int x = cx; x < cx + 3; ++x)
                    if (at(y, x) == 1 && at(y, x - 1) != 1 && at(y, x + 1) != 1 && at(y - 1, x) != 1 &&
                        at(y + 1, x) != 1)
                        ++solitary;
            if (solitary != 1)
                return false;
        }
    pattern = p;
    return true;
}
