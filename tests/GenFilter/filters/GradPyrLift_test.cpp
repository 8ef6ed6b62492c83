// The luma's lift through the low-pass halves against the whole transform
// and back.
#include "GradPyrLift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// Sizes on and off powers of two, wider and taller than square, and one
// small enough to take the whole transform.
TEST(GradPyrLift, TheLowHalvesGiveTheWholeTransformsLift)
{
    struct Size
    {
        int w, h;
    };
    Size const sizes[] = {{16, 16}, {17, 9}, {40, 30}, {100, 37}, {64, 130}, {257, 130}, {300, 64}, {7, 5}};
    for (Size const size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.w << " x " << size.h);
        size_t const n = size_t(size.w) * size_t(size.h);
        std::mt19937 random(size_t(size.w * 1000 + size.h));
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        std::vector<float> plane(n);
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x)
                plane[size_t(y) * size_t(size.w) + size_t(x)] =
                    0.2f + 0.6f * float(x) / float(size.w) + 0.1f * std::sin(float(y) * 0.7f) + noise(random);
        std::vector<float> whole = plane;
        std::vector<float> low = plane;
        GradPyrLift::applyWhole(whole, size.w, size.h);
        GradPyrLift::apply(low, size.w, size.h);
        // A lent plane of another size and other samples changes nothing.
        std::vector<float> lent = plane;
        std::vector<float> spare(size_t(size.w) + 3, 9.0f);
        GradPyrLift::apply(lent, size.w, size.h, &spare);
        EXPECT_EQ(lent, low);
        float worst = 0.0f, moved = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            worst = std::max(worst, std::fabs(low[i] - whole[i]));
            moved = std::max(moved, std::fabs(whole[i] - plane[i]));
        }
        EXPECT_LT(worst, 2e-6f);
        // The lift does move the plane.
        EXPECT_GT(moved, 1e-3f);
    }
}

}  // namespace
