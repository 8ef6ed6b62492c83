// Zero- and black-pixel repair: the zero-pixel median against a brute-force
// window with reflected edges, NaN samples, the window sizes refused, the
// black-pixel gate and its table reads, and planted defects in a noisy raster.
#include "ZeroBlackPixelRepair.h"

#include "FlatRgbImage.h"
#include "SyntheticRlseRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

void put(BFImageBuffer const& b, int x, int y, int c, float v)
{
    if (b.bytesPerSample == 2)
        *TypedSample<uint16_t>(b, x, y, c) = uint16_t(v);
    else
        *TypedSample<float>(b, x, y, c) = v;
}

float at(BFImageBuffer const& b, int x, int y, int c)
{
    return SyntheticRlseRaster::get(b, x, y, c);
}

int mirrored(int u, int first, int last)
{
    if (u < first)
        u = 2 * first - u;
    if (u > last)
        u = 2 * last - u;
    return std::min(std::max(u, first), last);
}

// The zero-pixel rule the slow way: the whole window sorted, NaN first.
float zeroReference(BFImageBuffer const& in, int x, int y, int c, int n, float threshold)
{
    float const v = at(in, x, y, c);
    if (v > threshold)
        return v;
    std::vector<float> w;
    for (int j = -(n / 2); j <= n / 2; ++j)
        for (int i = -(n / 2); i <= n / 2; ++i)
            w.push_back(at(in, mirrored(x + i, 0, in.Width() - 1), mirrored(y + j, 0, in.Height() - 1), c));
    std::stable_partition(w.begin(), w.end(), [](float s) { return std::isnan(s); });
    auto const firstNumber = std::find_if(w.begin(), w.end(), [](float s) { return !std::isnan(s); });
    std::sort(firstNumber, w.end());
    return w[w.size() / 2];
}

} // namespace

TEST(ZeroBlackPixelRepair, ZeroPixelsBecomeTheirWindowMedian)
{
    struct Case
    {
        int width, height, bytes, window;
    };
    for (Case k : {Case{40, 30, 2, 5}, Case{40, 30, 4, 3}, Case{1, 7, 2, 5}, Case{2, 2, 4, 5}, Case{7, 1, 4, 3}})
    {
        SCOPED_TRACE(testing::Message() << k.width << "x" << k.height << " " << k.bytes << " bytes window " << k.window);
        SyntheticRlseRaster scene(k.width, k.height, k.bytes, 3);
        for (int y = 0; y < k.height; y += 3)
            for (int x = y % 2; x < k.width; x += 4)
                put(*scene.image, x, y, (x + y) % 3, 0.0f);
        // One sample exactly at the threshold, which is replaced too.
        float const threshold = 15500.0f;
        put(*scene.image, 0, 0, 1, threshold);
        auto const before = scene.copy();
        auto const out = flatRgbImage(k.width, k.height, k.bytes, 1.0f);
        ZeroBlackPixelRepair r;
        r.settings.zeroPixelWindow = k.window;
        r.settings.zeroPixelThreshold = threshold;
        ASSERT_TRUE(r.fix_zero_pixels(scene.image, out));
        int replaced = 0;
        for (int y = 0; y < k.height; ++y)
            for (int x = 0; x < k.width; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    float const expected = zeroReference(*before, x, y, c, k.window, threshold);
                    ASSERT_EQ(at(*out, x, y, c), expected) << x << "," << y << "," << c;
                    ASSERT_EQ(at(*scene.image, x, y, c), expected);
                    replaced += expected != at(*before, x, y, c);
                }
        EXPECT_GT(replaced, 0);
    }
}

// One pixel wide, every window column is the pixel's own: the 25 values are
// five copies of the reflected column 100, 200, 0, 400, 500, whose middle is 200.
// A NaN centre is replaced by a number, NaN ranking below every number.
TEST(ZeroBlackPixelRepair, NarrowImagesAndNaNSamples)
{
    auto const column = flatRgbImage(1, 5, 2, 0);
    float const values[5] = {100, 200, 0, 400, 500};
    for (int y = 0; y < 5; ++y)
        for (int c = 0; c < 3; ++c)
            put(*column, 0, y, c, values[y]);
    ZeroBlackPixelRepair r;
    r.settings.zeroPixelThreshold = 50;
    ASSERT_TRUE(r.fix_zero_pixels(column, flatRgbImage(1, 5, 2, 0)));
    EXPECT_EQ(at(*column, 0, 2, 0), 200.0f);
    EXPECT_EQ(at(*column, 0, 0, 0), 100.0f);

    auto const nan = flatRgbImage(5, 5, 4, 1000);
    put(*nan, 2, 2, 0, NAN);
    put(*nan, 1, 1, 0, 3000);
    r.settings.zeroPixelThreshold = 500;
    ASSERT_TRUE(r.fix_zero_pixels(nan, flatRgbImage(5, 5, 4, 0)));
    EXPECT_EQ(at(*nan, 2, 2, 0), 1000.0f);
    EXPECT_EQ(at(*nan, 1, 1, 0), 3000.0f);
}

TEST(ZeroBlackPixelRepair, RefusesWindowsAndImagesItCannotServe)
{
    auto const in = flatRgbImage(6, 6, 2, 0);
    auto const out = flatRgbImage(6, 6, 2, 77);
    ZeroBlackPixelRepair r;
    for (int window : {1, 4, 6, 7, 0, -3})
    {
        r.settings.zeroPixelWindow = window;
        EXPECT_FALSE(r.fix_zero_pixels(in, out)) << window;
    }
    EXPECT_EQ(at(*in, 3, 3, 0), 0.0f);
    EXPECT_EQ(at(*out, 3, 3, 0), 77.0f);
    r.settings.zeroPixelWindow = 5;
    auto const bytes = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), in->area, 1);
    auto const grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), in->area, 2);
    EXPECT_FALSE(r.fix_zero_pixels(bytes, bytes));
    EXPECT_FALSE(r.fix_zero_pixels(grey, out));
    EXPECT_FALSE(r.fix_zero_pixels(in, flatRgbImage(6, 6, 4, 0)));
    EXPECT_FALSE(r.fix_zero_pixels(in, flatRgbImage(5, 6, 2, 0)));
    EXPECT_FALSE(r.fix_zero_pixels(in, in));
    EXPECT_FALSE(r.fix_zero_pixels(nullptr, out));
    EXPECT_FALSE(r.fix_black_pixels(in, out)); // no variance tables
    EXPECT_TRUE(r.fix_zero_pixels(in, out));
}

TEST(ZeroBlackPixelRepair, BlackPixelGammaFollowsTheStrength)
{
    ZeroBlackPixelRepair r;
    for (auto k : {std::pair<float, float>{0.0f, 25.0f}, {0.25f, 9.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}})
    {
        r.settings.hotPixelStrength = k.first;
        EXPECT_FLOAT_EQ(r.blackPixelGamma(), k.second) << k.first;
    }
}

// A dark centre in channel 1 of a 5 x 5 float image of 10000: whether it
// fires, and the value every channel then takes (its neighbours' mean).
TEST(ZeroBlackPixelRepair, BlackPixelGate)
{
    struct Case
    {
        char const* name;
        float centre;
        float tie;         // a neighbour's channel 1, or 0 for none
        float firstEntry;  // table entries 0 and the last; the rest 1e12
        float lastEntry;
        float background;
        float threshold;
        bool fires;
        float mean;
    };
    Case const cases[] = {
        {"dip 6000, 25 x variance just below 6000^2", 4000, 0, 1e12f, 1439000, 10000, 5000, true, 10000},
        {"dip 6000, 25 x variance just above 6000^2", 4000, 0, 1e12f, 1441000, 10000, 5000, false, 0},
        {"dip 4000 under the threshold", 6000, 0, 1e12f, 1, 10000, 5000, false, 0},
        {"flat window", 10000, 0, 1, 1, 10000, 5000, false, 0},
        {"centre tying a neighbour", 4000, 4000, 1e12f, 1, 10000, 5000, true, 9250},
        {"mean below 1 reads the first entry", -5, 0, 1, 1e12f, 0.5f, 0.1f, true, 0.5f},
        {"first entry too large", -5, 0, 2, 1e12f, 0.5f, 0.1f, false, 0},
    };
    std::vector<float> table(100, 1e12f);
    for (auto const& k : cases)
    {
        SCOPED_TRACE(k.name);
        table.front() = k.firstEntry;
        table.back() = k.lastEntry;
        auto const in = flatRgbImage(5, 5, 4, k.background);
        put(*in, 2, 2, 0, k.background + 7); // channels 0 and 2 also take their means
        put(*in, 2, 2, 1, k.centre);
        if (k.tie != 0)
            put(*in, 3, 2, 1, k.tie);
        auto const out = flatRgbImage(5, 5, 4, 0);
        ZeroBlackPixelRepair r;
        r.settings.blackPixelThreshold = k.threshold;
        r.settings.varianceTables[0] = r.settings.varianceTables[1] = r.settings.varianceTables[2] = table.data();
        r.settings.tableLength = int64_t(table.size());
        ASSERT_TRUE(r.fix_black_pixels(in, out));
        EXPECT_EQ(at(*out, 2, 2, 0), k.fires ? k.background : k.background + 7);
        EXPECT_EQ(at(*out, 2, 2, 1), k.fires ? k.mean : k.centre);
        EXPECT_EQ(at(*in, 2, 2, 1), k.centre);
        // A tying neighbour is a minimum of its own window too.
        EXPECT_EQ(at(*out, 3, 2, 1), k.tie != 0 ? k.mean : k.background);
    }
}

TEST(ZeroBlackPixelRepair, SixteenBitBlackPixelMeanIsTruncated)
{
    auto const in = flatRgbImage(3, 3, 2, 1000);
    put(*in, 2, 1, 1, 1007);
    put(*in, 1, 1, 1, 0);
    std::vector<float> table(65536, 1.0f);
    ZeroBlackPixelRepair r;
    r.settings.blackPixelThreshold = 500;
    r.settings.varianceTables[0] = r.settings.varianceTables[1] = r.settings.varianceTables[2] = table.data();
    r.settings.tableLength = int64_t(table.size());
    auto const out = flatRgbImage(3, 3, 2, 0);
    ASSERT_TRUE(r.fix_black_pixels(in, out));
    EXPECT_EQ(at(*out, 1, 1, 1), 1000.0f); // 8007 / 8 = 1000.875
}

// Dead pixels (0) and black ones (6 stops down) planted in a noisy 16-bit
// raster whose variance table follows the same noise law: the zero-pixel
// repair and the black-pixel repair each bring every one back near the clean
// scene and leave every other sample as it was, on one thread or eight alike.
TEST(ZeroBlackPixelRepair, PlantedDefectsInNoisyRaster)
{
    std::vector<float> const table = SyntheticRlseRaster::varianceTable();
    for (bool zero : {true, false})
    {
        SCOPED_TRACE(zero ? "zero pixels" : "black pixels");
        SyntheticRlseRaster scene(300, 200, 2, 5);
        std::vector<std::pair<int, int>> planted = {{0, 0}, {299, 199}, {0, 199}, {299, 0}, {1, 50}};
        for (int y = 7; y < 200; y += 19)
            for (int x = 5 + y % 7; x < 295; x += 17)
                planted.push_back({x, y});
        for (auto const& p : planted)
            for (int c = 0; c < 3; ++c)
                scene.set(p.first, p.second, c, zero ? 0.0f : scene.cleanAt(p.first, p.second, c) - 6000.0f);
        BFImageBufferPtr results[2];
        int const limits[2] = {1, 8};
        for (int k = 0; k < 2; ++k)
        {
            ZeroBlackPixelRepair r;
            r.setThreadLimit(limits[k]);
            r.settings.zeroPixelThreshold = 3000;
            r.settings.varianceTables[0] = r.settings.varianceTables[1] = r.settings.varianceTables[2] = table.data();
            r.settings.tableLength = int64_t(table.size());
            auto const in = scene.copy();
            results[k] = flatRgbImage(300, 200, 2, 0);
            ASSERT_TRUE(zero ? r.fix_zero_pixels(in, results[k]) : r.fix_black_pixels(in, results[k]));
            EXPECT_EQ(r.lastThreadCount(), limits[k]);
        }
        std::vector<std::vector<bool>> isPlanted(200, std::vector<bool>(300, false));
        for (auto const& p : planted)
        {
            isPlanted[p.second][p.first] = true;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(at(*results[0], p.first, p.second, c), scene.cleanAt(p.first, p.second, c), 150.0f)
                    << p.first << "," << p.second;
        }
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    ASSERT_EQ(at(*results[0], x, y, c), at(*results[1], x, y, c)) << x << "," << y;
                    if (!isPlanted[y][x])
                    {
                        ASSERT_EQ(at(*results[0], x, y, c), scene.get(x, y, c)) << x << "," << y;
                    }
                }
    }
}
