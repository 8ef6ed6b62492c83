#include "CfaWorkImage.h"

#include <new>

#include "BFImageBuffer.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

void CfaWorkImage::load(BFImageBuffer const& buffer, CfaPattern const& sourcePattern)
{
    failed = false;
    rgb.reset();
    rgbx.reset();
    pattern.clear();
    labCurve.clear();
    region = buffer.area;
    width = buffer.Width();
    height = buffer.Height();
    patternSize = int32_t(sourcePattern.size());
    int const per = patternSize == 6 ? 4 : 3;
    size_t const count = size_t(width) * size_t(height) * size_t(per);
    uint16_t* array = new (std::nothrow) uint16_t[count > 0 ? count : 1]();
    if (!array)
    {
        failed = true;
        return;
    }
    if (per == 4)
        rgbx.reset(array);
    else
        rgb.reset(array);

    int const stride = int(buffer.pixelStep);
    for (int y = 0; y < height; ++y)
    {
        uint16_t const* in = TypedSample<uint16_t>(buffer, region.left, region.top + y, 0);
        uint16_t* out = array + size_t(y) * size_t(width) * size_t(per);
        for (int x = 0; x < width; ++x, in += stride, out += per)
        {
            out[0] = in[0];
            out[1] = stride >= 3 ? in[1] : in[0];
            out[2] = stride >= 3 ? in[2] : in[0];
        }
    }

    int const n = patternSize;
    pattern.assign(size_t(n), std::vector<int32_t>(size_t(n), 0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            auto const& row = sourcePattern[size_t(WrapIndex(region.top + i, n))];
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
    CfaPattern().swap(pattern);
    std::vector<float>().swap(labCurve);
}
