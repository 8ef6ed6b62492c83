/*
 * Copies 16-bit pixels between an image buffer, or a plane of floats, and one dense interleaved
 * array. Both loaders call allocate first, because it sets the region, size and pattern size that
 * the copy loop and rephase read. After a successful load exactly one of rgb and rgbx owns the
 * array, and which one it is gives the samples per pixel. store uses the remembered region to find
 * each pixel again.
 */
#include "CfaWorkImage.h"

#include <new>

#include "BFImageBuffer.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

void CfaWorkImage::load(BFImageBuffer const& buffer, CfaPattern const& sourcePattern)
{
    if (!allocate(buffer.area, int32_t(sourcePattern.size())))
        return;
    int const per = samplesPerPixel();
    uint16_t* array = samples();
    int const stride = int(buffer.pixelStep);
    for (int y = 0; y < height; ++y)
    {
        uint16_t const* in = TypedSample<uint16_t>(buffer, region.left, region.top + y, 0);
        uint16_t* out = array + size_t(y) * size_t(width) * size_t(per);
        for (int x = 0; x < width; ++x, in += stride, out += per)
        {
            out[0] = in[0];
            // A buffer with a step of 1 or 2 repeats its first sample, so reading in[1] or in[2]
            // cannot run into the next pixel.
            out[1] = stride >= 3 ? in[1] : in[0];
            out[2] = stride >= 3 ? in[2] : in[0];
        }
    }

    rephase(sourcePattern);
}

void CfaWorkImage::loadFromPlane(std::vector<float> const& plane, IntRect const& area, CfaPattern const& sourcePattern)
{
    if (!allocate(area, int32_t(sourcePattern.size())))
        return;
    // A plane that does not cover the region would be read past its end.
    if (plane.size() < size_t(width) * size_t(height))
    {
        release();
        failed = true;
        return;
    }
    int const per = samplesPerPixel();
    uint16_t* out = samples();
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i, out += per)
    {
        float const v = plane[i];
        // The negated test sends NaN to 0 along with negatives. The upper bound is tested before
        // the cast, since converting a float outside the uint16_t range is undefined. 300.9
        // becomes 300.
        uint16_t const s = !(v > 0.0f) ? 0 : (v >= 65535.0f ? 65535 : uint16_t(v));
        out[0] = out[1] = out[2] = s;
    }
    rephase(sourcePattern);
}

bool CfaWorkImage::allocate(IntRect const& area, int32_t rows)
{
    failed = false;
    rgb.reset();
    rgbx.reset();
    pattern.clear();
    labCurve.clear();
    region = area;
    width = area.Width();
    height = area.Height();
    patternSize = rows;
    int const per = patternSize == 6 ? 4 : 3;
    size_t const count = size_t(width) * size_t(height) * size_t(per);
    // An empty area still asks for one element. The trailing parentheses zero the array, and the
    // loaders rely on that for the fourth sample, which they never write.
    uint16_t* array = new (std::nothrow) uint16_t[count > 0 ? count : 1]();
    if (!array)
    {
        failed = true;
        return false;
    }
    if (per == 4)
        rgbx.reset(array);
    else
        rgb.reset(array);
    return true;
}

void CfaWorkImage::rephase(CfaPattern const& sourcePattern)
{
    int const n = patternSize;
    pattern.assign(size_t(n), std::vector<int32_t>(size_t(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            auto const& row = sourcePattern[size_t(WrapIndex(region.top + i, n))];
            // A source row shorter than n reads as colour 0. Colour 3 is folded into 1 below, so
            // the re-phased pattern holds no 3.
            int32_t const c = size_t(WrapIndex(region.left + j, n)) < row.size() ? row[size_t(WrapIndex(region.left + j, n))] : 0;
            pattern[size_t(i)][size_t(j)] = c == 3 ? 1 : c;
        }
    FillLabCurve(labCurve);
}

void CfaWorkImage::store(BFImageBuffer& buffer) const
{
    uint16_t const* array = rgb ? rgb.get() : rgbx.get();
    if (!array || !buffer.area.EnclosedBy(region) || buffer.area.IsEmpty())
        return;
    int const per = rgb ? 3 : 4;
    for (int y = buffer.area.top; y < buffer.area.bottom; ++y)
    {
        uint16_t* out = TypedSample<uint16_t>(buffer, buffer.area.left, y, 0);
        uint16_t const* in = array + (size_t(y - region.top) * size_t(width) + size_t(buffer.area.left - region.left)) *
                                         size_t(per);
        for (int x = buffer.area.left; x < buffer.area.right; ++x, out += buffer.pixelStep, in += per)
        {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

void CfaWorkImage::release()
{
    rgb.reset();
    rgbx.reset();
    // Swapping with an empty temporary gives the memory back, where clear() may keep the capacity.
    // The region and sizes keep their values.
    CfaPattern().swap(pattern);
    std::vector<float>().swap(labCurve);
}
