#pragma once

#include <functional>
#include <vector>

#include "AbortAtPoll.h"
#include "IntRect.h"
#include "NeverAbort.h"
#include "XTransWorkImage.h"

namespace xtranstest {

using Pattern = std::vector<std::vector<int>>;

// The usual X-Trans layout, anchored at the image origin.
inline const Pattern& standardLayout()
{
    static const Pattern p{{1, 2, 1, 1, 0, 1}, {0, 1, 0, 2, 1, 2}, {1, 2, 1, 1, 0, 1},
                           {1, 0, 1, 1, 2, 1}, {2, 1, 2, 0, 1, 0}, {1, 0, 1, 1, 2, 1}};
    return p;
}

// A prepared work image over area whose working value at (x, y) is
// value(x, y, colour of the pixel).
inline XTransWorkImage workImage(const IntRect& area,
                                 const Pattern& pattern,
                                 const std::function<int(int, int, int)>& value)
{
    std::vector<float> values;
    const int n = int(pattern.size());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            int c = pattern[size_t(((y % n) + n) % n)][size_t(((x % n) + n) % n)];
            values.push_back(float(value(x, y, c == 3 ? 1 : c)));
        }
    XTransWorkImage work;
    prepareXTransWorkImage(work, values, area, pattern);
    return work;
}

}  // namespace xtranstest
