#include "LensCorrectionStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LensCorrectionStage, TaskAreasCoverEveryPixelOnce)
{
    const struct {
        IntRect area;
        int threads;
    } cases[] = {
        {IntRect(0, 0, 6000, 4000), 8},  {IntRect(0, 0, 6000, 4000), 15}, {IntRect(-7, 13, 1193, 813), 8},
        {IntRect(0, 0, 3, 100), 8},      {IntRect(0, 0, 1, 1), 4},        {IntRect(5, 5, 105, 6), 3},
        {IntRect(0, 0, 640, 480), 1},    {IntRect(0, 0, 640, 480), 0},
    };
    for (const auto& c : cases) {
        const IntRect& a = c.area;
        std::vector<int> covered(size_t(a.Width()) * size_t(a.Height()), 0);
        for (const IntRect& t : LensCorrectionStage::TaskAreas(a, c.threads)) {
            ASSERT_FALSE(t.IsEmpty());
            ASSERT_TRUE(t.EnclosedBy(a)) << t.left << "," << t.top << " " << t.right << "," << t.bottom;
            for (int y = t.top; y < t.bottom; ++y)
                for (int x = t.left; x < t.right; ++x)
                    ++covered[size_t(y - a.top) * size_t(a.Width()) + size_t(x - a.left)];
        }
        for (size_t i = 0; i < covered.size(); ++i)
            ASSERT_EQ(covered[i], 1) << a.Width() << "x" << a.Height() << " on " << c.threads << " threads, pixel "
                                     << i;
    }
}

} // namespace
