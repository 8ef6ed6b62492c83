#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "AbortTester.h"
#include "Image.h"
#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

namespace amplon::test {

class NoAbort : public AbortTester
{
public:
    bool AbortRequested() override { return false; }
};

// Asks to stop from the given call of AbortRequested on (1 = the first).
class AbortAfter : public AbortTester
{
public:
    explicit AbortAfter(int calls) : left(calls) {}
    // Counts down before comparing: with calls = 3 the answers are false, false, true, then true
    // from there on; 0 or less stops at the first call, as 1 does.
    bool AbortRequested() override { return --left <= 0; }
    int left;
};

class NoProgress : public ProgressUpdateSink
{
public:
    void UpdateProgress(double) override {}
};

class RecordedProgress : public ProgressUpdateSink
{
public:
    void UpdateProgress(double f) override { reports.push_back(f); }
    std::vector<double> reports;
};

inline PixelOrganization Rgb() { return PixelOrganization(ColorModelRGB, 3, false); }
inline PixelOrganization Rgba(bool premultiplied = false)
{
    PixelOrganization org(ColorModelRGB, 3, true);
    org.alphaMode = premultiplied ? 0 : 1;
    return org;
}
inline PixelOrganization Grey() { return PixelOrganization(ColorModelGray, 1, false); }

// An image whose every sample of pixel (x, y), channel c, is f(x, y, c).
template <typename T>
Image<T> MakeImage(PixelOrganization const& org, IntRect const& area, std::function<double(int, int, int)> const& f)
{
    Image<T> image(org, area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            T* p = image.PixelAt(x, y);
            // The cast drops the fraction, so for integer T 2.9 is stored as 2: f has to round for
            // itself and stay within T's range.
            for (int c = 0; c < org.totalChannels; ++c)
                p[c] = static_cast<T>(f(x, y, c));
        }
    return image;
}

template <typename T>
SingleChannelImage<T> MakePlane(IntRect const& area, std::function<double(int, int)> const& f)
{
    SingleChannelImage<T> plane(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *plane.SampleAt(x, y) = static_cast<T>(f(x, y));
    return plane;
}

// Uniform random samples 0 .. full from a fixed seed.
template <typename T>
Image<T> RandomImage(PixelOrganization const& org, IntRect const& area, int full, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, full);
    // Each call advances the one generator, which outlives the lambda's use because MakeImage
    // finishes before returning.
    return MakeImage<T>(org, area, [&](int, int, int) { return value(random); });
}

} // namespace amplon::test
