#include "ComputeGlobalStatistics.h"

#include "BFImageBuffer.h"
#include "GlobalStatistics.h"

#include <algorithm>

namespace {
int cell(float v)
{
    int const c = static_cast<int>(std::min(1.0f, std::max(0.0f, v)) * 63.0f + 0.5f);
    return std::min(63, std::max(0, c));
}
}  // namespace

void computeGlobalStatistics(const BFImageBuffer& image, GlobalStatistics& record, int step, int groups)
{
    if (image.area.IsEmpty() || image.bytesPerSample != 4 || image.organization.colorChannels < 1)
        return;
    step = std::max(step, 1);
    record.groupCount = groups >= 1 && record.valueCount >= 3 * groups + 34 ? groups : 0;
    std::fill(record.histogram.begin(), record.histogram.end(), 0);
    std::fill(record.table.begin(), record.table.end(), 0.0f);
    record.histogram.resize(GlobalStatistics::kHistogramSize, 0);
    record.table.resize(GlobalStatistics::kTableSize, 0.0f);
    int const used = std::min(std::max(record.valueCount, 0), int(GlobalStatistics::kValueCapacity));
    std::fill(record.values, record.values + used, 0.0f);

    int const start = image.organization.ColorStart();
    int const channels = image.organization.colorChannels;
    double sum[3] = {}, squares[3] = {}, bright[3] = {}, dark[3] = {};
    double minimum[3] = {1e30, 1e30, 1e30};
    double sampled = 0.0, brightCount = 0.0, darkCount = 0.0;
    float peak = 0.0f;
    for (int y = image.area.top; y < image.area.bottom; y += step)
    {
        for (int x = image.area.left; x < image.area.right; x += step)
        {
            float const* p = TypedSample<float>(image, x, y, start);
            float rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = p[std::min(c, channels - 1) * image.channelStep];
            float const luminance = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
            bool const isBright = luminance >= 0.5f;
            for (int c = 0; c < 3; ++c)
            {
                double const v = rgb[c];
                sum[c] += v;
                squares[c] += v * v;
                minimum[c] = std::min(minimum[c], v);
                (isBright ? bright[c] : dark[c]) += v;
                peak = std::max(peak, rgb[c]);
            }
            (isBright ? brightCount : darkCount) += 1.0;
            sampled += 1.0;
            ++record.histogram[size_t((cell(rgb[0]) * 64 + cell(rgb[1])) * 64 + cell(rgb[2]))];
        }
    }
    if (used <= 22)
        return;
    for (int c = 0; c < 3; ++c)
    {
        record.values[c] = float(sum[c]);
        record.values[3 + c] = float(squares[c]);
        record.values[6 + c] = float(bright[c]);
        record.values[10 + c] = float(dark[c]);
        record.values[14 + c] = float(sampled > 0.0 ? minimum[c] : 0.0);
    }
    record.values[9] = float(brightCount);
    record.values[13] = float(darkCount);
    record.values[17] = float(sampled);
    record.values[22] = float(double(image.Width()) * double(image.Height()));
    record.peak = peak;
}
