#include "DetailWorkingImage.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DetailWorkingImage {

IntRect CommonArea(BFImageBuffer const& from, BFImageBuffer const& to, IntRect const& limit)
{
    IntRect area = from.area.Intersection(to.area);
    if (!limit.IsEmpty() && limit.Area() >= 2)
        area.Intersect(limit);
    return area;
}

void CopyWorkingImage(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit)
{
    if (from.bytesPerSample != 4 || to.bytesPerSample != 4)
        return;
    IntRect const area = CommonArea(from, to, limit);
    if (area.IsEmpty())
        return;
    int const n = std::min(to.organization.totalChannels, from.organization.totalChannels);
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(from, area.left, y, 0);
        float* out = TypedSample<float>(to, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x)
        {
            for (int c = 0; c < n; ++c)
                out[c * to.channelStep] = in[c * from.channelStep];
            in += from.pixelStep;
            out += to.pixelStep;
        }
    }
}

void ConvertYuvToRgb(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit)
{
    if (from.bytesPerSample != 4 || to.bytesPerSample != 4 || from.organization.totalChannels < 3 ||
        to.organization.totalChannels < 3)
        return;
    IntRect const area = CommonArea(from, to, limit);
    if (area.IsEmpty())
        return;
    int64_t const fc = from.channelStep;
    int64_t const tc = to.channelStep;
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(from, area.left, y, 0);
        float* out = TypedSample<float>(to, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x)
        {
            YuvToRgb(in[0], in[fc], in[2 * fc], out[0], out[tc], out[2 * tc]);
            in += from.pixelStep;
            out += to.pixelStep;
        }
    }
}

void WriteWorkingImage(BFImageBuffer const& working, BFImageBuffer& to, IntRect const& limit, bool clamp)
{
    if (working.bytesPerSample != 4 || (to.bytesPerSample != 2 && to.bytesPerSample != 4))
        return;
    IntRect const area = CommonArea(working, to, limit);
    if (area.IsEmpty())
        return;
    int const n = std::min({3, working.organization.totalChannels, to.organization.totalChannels});
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(working, area.left, y, 0);
        if (to.bytesPerSample == 2)
        {
            uint16_t* out = TypedSample<uint16_t>(to, area.left, y, 0);
            for (int x = area.left; x < area.right; ++x)
            {
                for (int c = 0; c < n; ++c)
                {
                    float const v = std::floor(in[c * working.channelStep] * 32768.0f + 0.5f);
                    out[c * to.channelStep] = uint16_t(v > 0.0f ? std::min(v, 32768.0f) : 0.0f);
                }
                in += working.pixelStep;
                out += to.pixelStep;
            }
        }
        else
        {
            float* out = TypedSample<float>(to, area.left, y, 0);
            for (int x = area.left; x < area.right; ++x)
            {
                for (int c = 0; c < n; ++c)
                {
                    float const v = in[c * working.channelStep];
                    out[c * to.channelStep] = clamp ? std::clamp(v, 0.0f, 1.0f) : v;
                }
                in += working.pixelStep;
                out += to.pixelStep;
            }
        }
    }
}

void ConvertRgbToYuv(BFImageBuffer const& source, BFImageBuffer& work)
{
    if (source.bytesPerSample != 4 || work.bytesPerSample != 4 || source.organization.totalChannels < 3 ||
        work.organization.totalChannels < 3)
        return;
    IntRect const valid = work.area.Intersection(source.area);
    int64_t const sc = source.channelStep;
    int64_t const wc = work.channelStep;
    for (int y = valid.top; y < valid.bottom; ++y)
    {
        float const* in = TypedSample<float>(source, valid.left, y, 0);
        float* out = TypedSample<float>(work, valid.left, y, 0);
        for (int x = valid.left; x < valid.right; ++x)
        {
            RgbToYuv(in[0], in[sc], in[2 * sc], out[0], out[wc], out[2 * wc]);
            in += source.pixelStep;
            out += work.pixelStep;
        }
    }
    if (!(valid == work.area))
        ExtendEdges(work, valid);
}

void ExtendEdges(BFImageBuffer& work, IntRect const& validArea)
{
    IntRect const valid = validArea.Intersection(work.area);
    if (valid.IsEmpty() || work.bytesPerSample != 4)
        return;
    int const n = work.organization.totalChannels;
    int64_t const wc = work.channelStep;
    auto copyPixel = [&](int fromX, int fromY, int toX, int toY) {
        float const* in = TypedSample<float>(work, fromX, fromY, 0);
        float* out = TypedSample<float>(work, toX, toY, 0);
        for (int c = 0; c < n; ++c)
            out[c * wc] = in[c * wc];
    };
    for (int y = valid.top; y < valid.bottom; ++y)
    {
        for (int x = work.area.left; x < valid.left; ++x)
            copyPixel(valid.left, y, x, y);
        for (int x = valid.right; x < work.area.right; ++x)
            copyPixel(valid.right - 1, y, x, y);
    }
    for (int y = work.area.top; y < valid.top; ++y)
        for (int x = work.area.left; x < work.area.right; ++x)
            copyPixel(x, valid.top, x, y);
    for (int y = valid.bottom; y < work.area.bottom; ++y)
        for (int x = work.area.left; x < work.area.right; ++x)
            copyPixel(x, valid.bottom - 1, x, y);
}

}  // namespace DetailWorkingImage
