#pragma once

#include <vector>

#include "IntRect.h"

namespace amplon::test {

// A span sink that counts how often each pixel of its bounds is written and
// keeps the last value written to each sample.
template <typename T>
class CountingSpanSink
{
public:
    CountingSpanSink(IntRect const& bounds, int channels)
        : area(bounds), channelCount(channels), writes(size_t(bounds.Area()), 0),
          values(size_t(bounds.Area()) * size_t(channels))
    {
    }
    IntRect Bounds() const { return area; }
    int Channels() const { return channelCount; }
    T* SpanStart(int x, int y, int count)
    {
        size_t const i = size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left);
        for (int k = 0; k < count; ++k)
            ++writes[i + size_t(k)];
        return values.data() + i * size_t(channelCount);
    }
    int Writes(int x, int y) const { return writes[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)]; }
    T Value(int x, int y, int c) const
    {
        return values[(size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)) * size_t(channelCount) + size_t(c)];
    }
    // The first pixel not written exactly once, as "(x, y) n times"; empty when none.
    std::string FirstMiscount() const
    {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Writes(x, y) != 1)
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(Writes(x, y)) + " times";
        return std::string();
    }

    IntRect area;
    int channelCount;
    std::vector<int> writes;
    std::vector<T> values;
};

} // namespace amplon::test
