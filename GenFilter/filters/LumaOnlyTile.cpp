/*
 * Fills a float luma plane that covers the working area and turns a tile's R, G, B into Y, U, V on
 * the way. The take methods write the input's samples at their place in the plane; extendEdges
 * then spreads the border of the valid part outwards, so it has to run after them. The plane
 * belongs to the caller and needs size() floats.
 */
#include "LumaOnlyTile.h"

#include "BFImageBuffer.h"
#include "DetailWorkingImage.h"

#include <algorithm>

LumaOnlyTile::LumaOnlyTile(IntRect const& workingArea, IntRect const& valid)
    : area(workingArea), valid(valid), width(workingArea.Width())
{
}

void LumaOnlyTile::takeLuma(float* plane, BFImageBuffer const* from, IntRect const& part) const
{
    if (!from)
        return;
    // Clipping to both the valid part and the buffer keeps reads and writes in bounds; an empty
    // overlap leaves the plane as it was.
    IntRect const rect = part.Intersection(valid).Intersection(from->area);
    if (rect.IsEmpty())
        return;
    if (from->organization.totalChannels >= 3)
    {
        DetailWorkingImage::RgbRectToLuma(*from, rect, at(plane, rect.left, rect.top), width);
        return;
    }
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        float const* in = TypedSample<float>(*from, rect.left, y, 0);
        float* out = at(plane, rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, in += from->pixelStep)
            *out++ = *in;
    }
}

void LumaOnlyTile::takeTile(float* plane, BFImageBuffer const& from, BFImageBuffer& tile) const
{
    IntRect const rect = tile.area;
    int64_t const fc = from.channelStep;
    int64_t const tc = tile.channelStep;
    // Without this layout in both buffers the loop below steps by each buffer's own pixel and
    // channel distances.
    bool const packed = from.pixelStep == 3 && fc == 1 && tile.pixelStep == 3 && tc == 1;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        float const* in = TypedSample<float>(from, rect.left, y, 0);
        float* out = TypedSample<float>(tile, rect.left, y, 0);
        float* row = at(plane, rect.left, y);
        if (packed)
        {
            // Three floats a pixel in both (each pixel read before it is
            // written, also where from is the tile).
            DetailWorkingImage::PackedRgbRowToYuv(in, out, row, rect.Width());
            continue;
        }
        for (int x = rect.left; x < rect.right; ++x, in += from.pixelStep, out += tile.pixelStep)
        {
            // The results wait in locals until all three channels are read, since from may be the
            // tile itself.
            float yy = 0.0f, u = 0.0f, v = 0.0f;
            DetailWorkingImage::RgbToYuv(in[0], in[fc], in[2 * fc], yy, u, v);
            out[0] = yy;
            out[tc] = u;
            out[2 * tc] = v;
            *row++ = yy;
        }
    }
}

void LumaOnlyTile::takeTileLuma(float* plane, BFImageBuffer const& tile) const
{
    IntRect const rect = tile.area;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        // Channel 0 is where takeTile put the Y.
        float const* in = TypedSample<float>(tile, rect.left, y, 0);
        float* out = at(plane, rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, in += tile.pixelStep)
            *out++ = *in;
    }
}

void LumaOnlyTile::extendEdges(float* plane) const
{
    if (valid == area || valid.IsEmpty())
        return;
    // Sides come first, so the rows copied up and down below are already full width and the
    // corners take the corner pixel's value. With area.left 0 and valid.left 2, columns 0 and 1
    // repeat column 2.
    for (int y = valid.top; y < valid.bottom; ++y)
    {
        float* const row = at(plane, area.left, y);
        float const first = *at(plane, valid.left, y);
        float const last = *at(plane, valid.right - 1, y);
        std::fill(row, row + (valid.left - area.left), first);
        std::fill(at(plane, valid.right, y), row + width, last);
    }
    float const* const top = at(plane, area.left, valid.top);
    float const* const bottom = at(plane, area.left, valid.bottom - 1);
    for (int y = area.top; y < valid.top; ++y)
        std::copy(top, top + width, at(plane, area.left, y));
    for (int y = valid.bottom; y < area.bottom; ++y)
        std::copy(bottom, bottom + width, at(plane, area.left, y));
}
