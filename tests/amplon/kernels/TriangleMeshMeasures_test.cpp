#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "GrayValue.h"
#include "GreyPlaneFromImage.h"
#include "SyntheticImages.h"
#include "TriangleMesh.h"
#include "TriangleMeshChecker.h"

using namespace amplon;
using namespace amplon::test;

namespace {

using Mesh16 = TriangleMesh<unsigned short>;

struct GreyTile16
{
    explicit GreyTile16(int w, int h, std::function<double(int, int)> const& f)
        : image(MakeImage<unsigned short>(Grey(), IntRect(0, 0, w, h), [&](int x, int y, int) { return f(x, y); })),
          guide(image.area)
    {
        NoAbort abort;
        GreyPlaneFromImage(image, guide, abort);
    }
    Image<unsigned short> image;
    SingleChannelImage<unsigned short> guide;
};

} // namespace

TEST(MeshMeasures, StrictConvexity)
{
    using V = Vector2<int>;
    struct Case { V c[4]; bool convex; };
    Case const cases[] = {
        {{V(0, 0), V(1, 0), V(1, 1), V(0, 1)}, true},    // square
        {{V(0, 1), V(1, 1), V(1, 0), V(0, 0)}, true},    // the other way round
        {{V(0, 0), V(1, 0), V(2, 0), V(1, 1)}, false},   // three corners on a line
        {{V(0, 0), V(4, 0), V(1, 1), V(0, 4)}, false},   // arrow-head
    };
    for (Case const& c : cases)
        EXPECT_EQ(Mesh16::IsStrictlyConvex(c.c), c.convex);
}

TEST(MeshMeasures, CostIsZeroOnAPlaneAndPositiveAcrossABend)
{
    NoAbort abort;
    NoProgress progress;
    using V = Vector2<int>;
    GreyTile16 plane(3, 3, [](int x, int y) { return 100 + 300 * x + 700 * y; });
    Mesh16 flat(plane.image, plane.guide, plane.image.area);
    flat.Triangulate(0, 0, progress, abort);
    EXPECT_DOUBLE_EQ(flat.EdgeCost(V(0, 0), V(1, 0), V(1, 1), V(0, 1)), 0.0);
    EXPECT_DOUBLE_EQ(flat.EdgeCost(V(1, 0), V(1, 1), V(0, 1), V(0, 0)), 0.0);

    GreyTile16 ridge(3, 3, [](int x, int y) { return (x == 1 && y == 1) ? 1000 : 0; });
    Mesh16 bent(ridge.image, ridge.guide, ridge.image.area);
    bent.Triangulate(0, 0, progress, abort);
    // Planes through (0,0,0),(1,0,0),(0,1,0) and (1,0,0),(1,1,1000),(0,1,0):
    // gradients (0, 0) and (1000, 1000): |g1||g2| - g1.g2 = 0, and across the
    // edge from (1,1) the other way the bend shows.
    EXPECT_DOUBLE_EQ(bent.EdgeCost(V(0, 0), V(1, 0), V(1, 1), V(0, 1)), 0.0);
    EXPECT_GT(bent.EdgeCost(V(1, 0), V(1, 1), V(0, 1), V(0, 0)), 0.0);
}

TEST(MeshMeasures, DiagonalWeight)
{
    struct Case { double x, y, w; };
    for (Case c : {Case{1, 0, 0}, Case{0.6, 0.8, 0.96}, Case{1, 1, 1}})
        EXPECT_NEAR(Mesh16::DiagonalWeight(Vector2<double>(c.x, c.y)), c.w, 1e-15);
}

TEST(MeshMeasures, GrayValueByColourModel)
{
    unsigned char const white[3] = {255, 255, 255};
    EXPECT_EQ(GrayValue(Rgb(), white), 255);
    unsigned short const grey16[3] = {32768, 0, 0};
    EXPECT_EQ(GrayValue(Rgb(), grey16), (9798 * 32768 + 16384) >> 15);
    PixelOrganization other(ColorModelSingleChannel, 1, false);
    unsigned char const any[1] = {200};
    EXPECT_EQ(GrayValue(other, any), 0);
    float const rgbf[3] = {1.0f, 0.5f, 0.25f};
    EXPECT_FLOAT_EQ(GrayValue(Rgb(), rgbf), (0.299f * 1.0f + 0.587f * 0.5f) + 0.114f * 0.25f);
    // Alpha first is skipped.
    PixelOrganization alphaFirst = Rgba();
    alphaFirst.alphaLast = 0;
    unsigned char const argb[4] = {0, 255, 255, 255};
    EXPECT_EQ(GrayValue(alphaFirst, argb), 255);
}

TEST(MeshMeasures, LuminanceRowsArePaddedToFourBytes)
{
    NoAbort abort;
    auto img8 = MakeImage<unsigned char>(Rgb(), IntRect(0, 0, 5, 2), [](int, int, int) { return 9; });
    SingleChannelImage<unsigned char> g8(img8.area);
    TriangleMesh<unsigned char> m8(img8, g8, img8.area);
    m8.BuildLuminanceImage(abort);
    EXPECT_EQ(m8.luminance->rowStride, 8);
    auto img16 = MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 5, 2), [](int, int, int) { return 9; });
    SingleChannelImage<unsigned short> g16(img16.area);
    Mesh16 m16(img16, g16, img16.area);
    m16.BuildLuminanceImage(abort);
    EXPECT_EQ(m16.luminance->rowStride, 12);
}

TEST(MeshMeasures, FloatLuminanceDividesPremultipliedColourExceptAtAlphaZero)
{
    NoAbort abort;
    Image<float> img(Rgba(true), IntRect(0, 0, 2, 1));
    float* p = img.PixelAt(0, 0);
    p[0] = p[1] = p[2] = 0.25f;
    p[3] = 0.5f;
    p[4] = p[5] = p[6] = 0.3f;
    p[7] = 0.0f;
    SingleChannelImage<float> lum(img.area);
    TriangleMesh<float>::FillLuminanceFromSource(img, lum, abort);
    float const g = (0.299f * 0.25f + 0.587f * 0.25f) + 0.114f * 0.25f;
    EXPECT_FLOAT_EQ(*lum.SampleAt(0, 0), g / 0.5f);
    EXPECT_FLOAT_EQ(*lum.SampleAt(1, 0), (0.299f * 0.3f + 0.587f * 0.3f) + 0.114f * 0.3f);
}

TEST(FirstDiagonals, CellsAlongAnEdgeTakeTheDiagonalThatRunsWithIt)
{
    NoAbort abort;
    NoProgress progress;
    auto mainDiagonals = [&](std::function<double(int, int)> const& f, int level) {
        GreyTile16 tile(10, 10, f);
        Mesh16 mesh(tile.image, tile.guide, tile.image.area);
        mesh.diagonalContrastThreshold = 3276.0f;
        mesh.Triangulate(level, 0, progress, abort);
        EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "");
        std::vector<bool> turned;
        for (int k = 0; k < 81; ++k)
        {
            int const u = k % 9 + (k / 9) * 10;
            turned.push_back(mesh.EdgeVertices(mesh.diagonalEdgeStart + k) ==
                             Mesh16::Pair{u, u + 11});
        }
        return turned;
    };
    auto count = [](std::vector<bool> const& v) { return std::count(v.begin(), v.end(), true); };
    EXPECT_EQ(count(mainDiagonals([](int, int) { return 5000; }, 3)), 0);
    auto const alongMain = mainDiagonals([](int x, int y) { return x >= y ? 30000 : 0; }, 3);
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(alongMain[size_t(k * 10)]) << "cell " << k << " on the edge";
    EXPECT_EQ(count(mainDiagonals([](int x, int y) { return x + y >= 9 ? 30000 : 0; }, 3)), 0);
    EXPECT_EQ(count(mainDiagonals([](int x, int y) { return x >= y ? 30000 : 0; }, 0)), 0);
}

namespace {

// Whether cell (x, y) of a w x h luminance plane takes its main diagonal, as
// the rule reads, neighbour by neighbour: over the cells of its 3 x 3
// neighbourhood inside the grid whose two diagonal differences M (main) and A
// (anti) are more than 0.0001 apart, the sums of M and of A over the centre
// (twice) and its four side neighbours, the number with A > M, the larger
// difference of the centre and the largest A of all but the lower-left and
// upper-right corners; it turns when A's sum is the larger and the centre
// or that largest A passes the threshold, or more than five cells say A.
bool TakesMainDiagonal(std::vector<float> const& lum, int w, int h, int x, int y, float threshold)
{
    auto L = [&](int px, int py) { return lum[size_t(px + py * w)]; };
    double sumMain = 0.0, sumAnti = 0.0;
    int count = 0;
    float centreMax = 0.0f, neighbourhoodMax = 0.0f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            int const cx = x - 1 + c, cy = y - 1 + r;
            if (cx < 0 || cy < 0 || cx > w - 2 || cy > h - 2)
                continue;
            float const M = std::fabs(L(cx, cy) - L(cx + 1, cy + 1));
            float const A = std::fabs(L(cx + 1, cy) - L(cx, cy + 1));
            if (!(double(std::fabs(A - M)) > 0.0001))
                continue;
            int const p = 3 * r + c;
            count += A > M;
            double const weight = p == 4 ? 2.0 : (p == 1 || p == 3 || p == 5 || p == 7) ? 1.0 : 0.0;
            sumMain += weight * M;
            sumAnti += weight * A;
            if (p == 4)
                centreMax = std::max(M, A);
            if (p != 2 && p != 6)
                neighbourhoodMax = std::max(neighbourhoodMax, A);
        }
    return sumAnti > sumMain && (centreMax > threshold || count > 5 || neighbourhoodMax > threshold);
}

} // namespace

// Every cell of noisy, rippled, stepped and nearly flat 8-bit tiles (odd
// sizes, the border cells with fewer neighbours among them) takes the
// diagonal the rule gives it, at thresholds that let each part of the rule
// decide.
TEST(FirstDiagonals, EveryCellTakesTheDiagonalItsNeighbourhoodGivesIt)
{
    NoAbort abort;
    NoProgress progress;
    std::mt19937 random(23);
    std::uniform_int_distribution<int> noise(0, 255);
    struct Case
    {
        char const* name;
        std::function<int(int, int)> f;
    };
    std::vector<int> noiseSamples(41 * 23);
    for (int& v : noiseSamples)
        v = noise(random);
    std::vector<Case> const cases = {
        {"noise", [&](int x, int y) { return noiseSamples[size_t(x + 41 * y)]; }},
        {"ripple", [](int x, int y) { return 120 + (x * y + 2 * x) % 4 - ((x + 3 * y) % 7 == 0 ? 3 : 0); }},
        {"steps", [](int x, int y) { return x > 2 * y - 5 ? 220 : (x + y) % 3 == 0 ? 10 : 40; }},
        {"flat with specks", [](int x, int y) { return (x * 7 + y * 13) % 29 == 0 ? 200 : 90; }},
        // Every anti-diagonal difference the larger, all below the thresholds
        // but 0: the count alone turns the cells.
        {"gentle slope", [](int x, int y) { return 100 + 3 * x - y; }},
    };
    for (Case const& c : cases)
        for (float threshold : {0.0f, 25.0f, 120.0f})
            for (auto const& [w, h] : std::vector<std::pair<int, int>>{{41, 23}, {2, 9}, {9, 2}, {3, 3}})
            {
                auto image = MakeImage<unsigned char>(Grey(), IntRect(0, 0, w, h),
                                                      [&](int x, int y, int) { return c.f(x, y); });
                SingleChannelImage<unsigned char> guide(image.area);
                GreyPlaneFromImage(image, guide, abort);
                std::vector<float> lum;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        lum.push_back(float(*guide.SampleAt(x, y)));
                TriangleMesh<unsigned char> mesh(image, guide, image.area);
                mesh.diagonalContrastThreshold = threshold;
                mesh.Triangulate(1, 0, progress, abort);
                int turned = 0;
                for (int y = 0; y + 1 < h; ++y)
                    for (int x = 0; x + 1 < w; ++x)
                    {
                        int const u = x + y * w;
                        bool const main = mesh.EdgeVertices(mesh.diagonalEdgeStart + x + y * (w - 1)) ==
                                          TriangleMesh<unsigned char>::Pair{u, u + w + 1};
                        turned += main;
                        ASSERT_EQ(main, TakesMainDiagonal(lum, w, h, x, y, threshold))
                            << c.name << ", threshold " << threshold << ", " << w << " x " << h << ", cell " << x
                            << ", " << y;
                    }
                bool const someTurn = threshold == 0.0f || std::string(c.name) == "gentle slope";
                if (w == 41 && someTurn)
                {
                    EXPECT_GT(turned, 0) << c.name << ", threshold " << threshold;
                }
            }
}

// The swap search skips costs on 8-bit tiles by relying on no cost coming
// out below zero while its vertices lie within 13 pixels of each other:
// random edges there, their far vertices on either side, over samples of
// 0 and 255 and in between, never give a negative or undefined cost.
TEST(MeshMeasures, EightBitCostsWithinThirteenPixelsAreNeverNegative)
{
    using V = Vector2<int>;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> coordinate(0, 13);
    std::uniform_int_distribution<int> level(0, 2);
    std::uniform_int_distribution<int> any(0, 255);
    Image<unsigned char> image = MakeImage<unsigned char>(Grey(), IntRect(0, 0, 14, 14), [&](int, int, int) {
        int const l = level(random);
        return l == 0 ? 0 : l == 1 ? 255 : any(random);
    });
    SingleChannelImage<unsigned char> guide(image.area);
    NoAbort abort;
    GreyPlaneFromImage(image, guide, abort);
    TriangleMesh<unsigned char> mesh(image, guide, image.area);
    mesh.guideIsSourceGrey = true;
    NoProgress progress;
    mesh.Triangulate(0, 0, progress, abort);
    auto side = [](V const& p, V const& q, V const& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    int tried = 0;
    while (tried < 20000)
    {
        V const a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
        V const c(coordinate(random), coordinate(random)), d(coordinate(random), coordinate(random));
        // Edge b-d between (a, b, d) and (d, b, c): a and c strictly apart.
        int const sa = side(b, d, a), sc = side(b, d, c);
        if (!((sa > 0 && sc < 0) || (sa < 0 && sc > 0)))
            continue;
        ++tried;
        double const cost = mesh.EdgeCost(a, b, c, d);
        ASSERT_TRUE(cost >= 0.0) << cost << " for (" << a.x << "," << a.y << ") (" << b.x << "," << b.y << ") ("
                                 << c.x << "," << c.y << ") (" << d.x << "," << d.y << ")";
    }
}
