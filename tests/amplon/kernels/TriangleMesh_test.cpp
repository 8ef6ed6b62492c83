#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>

#include "GreyPlaneFromImage.h"
#include "SyntheticImages.h"
#include "TriangleMesh.h"
#include "TriangleMeshChecker.h"

using namespace amplon;
using namespace amplon::test;

namespace {

// A source tile with its grey guide, as a strip task holds them.
template <typename T>
struct Tile
{
    Tile(Image<T> img) : image(std::move(img)), guide(image.area)
    {
        NoAbort abort;
        GreyPlaneFromImage(image, guide, abort);
    }
    Image<T> image;
    SingleChannelImage<T> guide;
};

template <typename T>
Tile<T> GreyTile(int w, int h, std::function<double(int, int)> const& f)
{
    return Tile<T>(MakeImage<T>(Grey(), IntRect(0, 0, w, h), [&](int x, int y, int) { return f(x, y); }));
}

} // namespace

TEST(TriangleMeshGrid, TwoByTwoTileHasOneCellSplitAlongItsAntiDiagonal)
{
    auto tile = GreyTile<unsigned short>(2, 2, [](int, int) { return 0; });
    TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
    EXPECT_EQ(mesh.triangleCount, 2);
    EXPECT_EQ(mesh.edgeCount, 5);
    EXPECT_EQ(mesh.Vertices(0), (TriangleMesh<unsigned short>::Triple{0, 1, 2}));
    EXPECT_EQ(mesh.Vertices(1), (TriangleMesh<unsigned short>::Triple{1, 3, 2}));
    int interior = 0;
    for (int e = 0; e < mesh.edgeCount; ++e)
        if (!mesh.IsBorderEdge(e))
        {
            ++interior;
            EXPECT_EQ(mesh.EdgeVertices(e), (TriangleMesh<unsigned short>::Pair{1, 2}));
        }
    EXPECT_EQ(interior, 1);
    EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "");
}

TEST(TriangleMeshGrid, EdgesJoinTheirGridNeighboursOnTilesOfEveryShape)
{
    // Horizontal edge x + y (W - 1) joins pixel (x, y) to its right
    // neighbour, vertical edge x + y W to the one below, diagonal k the
    // cell's anti-diagonal: also where a tile one pixel high or wide holds
    // no triangles at all.
    for (auto const& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {1, 4}, {5, 1}, {3, 2}, {4, 3}})
    {
        auto tile = GreyTile<unsigned char>(w, h, [](int x, int y) { return 40 * x + 7 * y; });
        TriangleMesh<unsigned char> mesh(tile.image, tile.guide, tile.image.area);
        using Pair = TriangleMesh<unsigned char>::Pair;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x + 1 < w; ++x)
                EXPECT_EQ(mesh.EdgeVertices(x + y * (w - 1)), (Pair{x + y * w, x + 1 + y * w})) << w << "x" << h;
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(mesh.EdgeVertices(mesh.verticalEdgeStart + x + y * w), (Pair{x + y * w, x + (y + 1) * w}))
                    << w << "x" << h;
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x + 1 < w; ++x)
                EXPECT_EQ(mesh.EdgeVertices(mesh.diagonalEdgeStart + x + y * (w - 1)),
                          (Pair{x + 1 + y * w, x + (y + 1) * w}))
                    << w << "x" << h;
        EXPECT_EQ(TriangleMeshChecker<unsigned char>::FirstViolation(mesh), "") << w << "x" << h;
    }
}

TEST(TriangleMeshGrid, EmptyAreaIsRefused)
{
    auto tile = GreyTile<unsigned char>(3, 3, [](int, int) { return 0; });
    EXPECT_THROW(TriangleMesh<unsigned char>(tile.image, tile.guide, IntRect(0, 0, 0, 3)), RenderException);
}

TEST(TriangleMeshSwaps, InvariantsHoldAfterEverySwapOnRandomAndStructuredImages)
{
    NoAbort abort;
    NoProgress progress;
    for (int level : {3, 4})
        for (unsigned seed : {1u, 2u, 3u})
        {
            auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Rgb(), IntRect(0, 0, 17, 13), 32768, seed));
            TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
            mesh.swapGradientThreshold = 100.0f;
            ASSERT_NO_THROW(mesh.Triangulate(level, 2, progress, abort)) << "level " << level << " seed " << seed;
            EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "");
        }
}

TEST(TriangleMeshSwaps, EveryDoubleSwapCandidatePaysFirstOnSomeTileAndLeavesTheMeshSound)
{
    // Small random tiles, searched in a fixed order, until each of the four
    // look-ahead candidates has been the first to pay; the checker runs after
    // every accepted swap (it throws on a broken mesh).
    NoAbort abort;
    NoProgress progress;
    std::array<unsigned, 4> foundOn{};
    std::array<bool, 4> found{};
    for (unsigned seed = 1; seed < 400 && !(found[0] && found[1] && found[2] && found[3]); ++seed)
    {
        auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Grey(), IntRect(0, 0, 6, 5), 32768, seed));
        TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
        ASSERT_NO_THROW(mesh.Triangulate(4, 2, progress, abort)) << "seed " << seed;
        ASSERT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "") << "seed " << seed;
        for (int c = 0; c < 4; ++c)
            if (!found[size_t(c)] && mesh.acceptedSwaps[size_t(1 + c)] > 0)
            {
                found[size_t(c)] = true;
                foundOn[size_t(c)] = seed;
            }
    }
    EXPECT_TRUE(found[0]) << "no tile where S pays";
    EXPECT_TRUE(found[1]) << "no tile where V pays";
    EXPECT_TRUE(found[2]) << "no tile where U pays";
    EXPECT_TRUE(found[3]) << "no tile where W pays";
}

TEST(TriangleMeshSwaps, StructuredImagesAtLevelsThreeAndFourStaySound)
{
    NoAbort abort;
    NoProgress progress;
    std::vector<std::function<double(int, int)>> const images = {
        [](int x, int y) { return x >= y ? 30000 : 2000; },                          // diagonal step
        [](int x, int y) { return ((x / 3 + y / 3) % 2) ? 25000 : 5000; },          // checkerboard
        [](int x, int y) { return 1000.0 * x + 300.0 * y; },                        // ramp
        [](int x, int y) { return (x - 9) * (x - 9) + (y - 7) * (y - 7) < 30 ? 32768 : 0; },  // disc
    };
    for (auto const& f : images)
        for (int level : {3, 4})
        {
            auto tile = GreyTile<unsigned short>(19, 15, f);
            TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
            ASSERT_NO_THROW(mesh.Triangulate(level, 2, progress, abort));
            EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "");
        }
}

TEST(TriangleMeshSwaps, SwapsFollowADiagonalEdge)
{
    // Anti-diagonal step: the grid's anti-diagonals already run along it in
    // the cells it crosses, and no swap may cut across it.
    NoAbort abort;
    NoProgress progress;
    auto tile = GreyTile<unsigned short>(12, 12, [](int x, int y) { return x + y >= 11 ? 30000 : 1000; });
    TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
    mesh.Triangulate(4, 2, progress, abort);
    for (int e = 0; e < mesh.edgeCount; ++e)
    {
        auto const p = mesh.Point(mesh.EdgeVertices(e)[0]);
        auto const q = mesh.Point(mesh.EdgeVertices(e)[1]);
        bool const pBright = p.x + p.y >= 11, qBright = q.x + q.y >= 11;
        if (pBright != qBright)
        {
            EXPECT_LE(std::abs((p.x + p.y) - (q.x + q.y)), 1) << "edge " << e << " cuts across the step";
        }
    }
}

TEST(TriangleMeshSwaps, BorderEdgesAreNeverSwapped)
{
    NoAbort abort;
    NoProgress progress;
    auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Grey(), IntRect(0, 0, 4, 4), 32768, 7));
    TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
    mesh.Triangulate(0, 0, progress, abort);
    auto ends = [&mesh] {
        std::vector<TriangleMesh<unsigned short>::Pair> all;
        for (int e = 0; e < mesh.edgeCount; ++e)
            all.push_back(mesh.EdgeVertices(e));
        return all;
    };
    auto const before = ends();
    mesh.lookAhead = true;
    for (int e : {0, 1, 2, mesh.verticalEdgeStart, mesh.verticalEdgeStart + 3})  // top row and left column
        mesh.TrySwapEdge(e, abort);
    EXPECT_EQ(ends(), before);
    EXPECT_EQ(mesh.acceptedSwaps[0] + mesh.acceptedSwaps[1] + mesh.acceptedSwaps[2] + mesh.acceptedSwaps[3] +
                  mesh.acceptedSwaps[4],
              0);
}

TEST(TriangleMeshSwaps, FlatGuideGateKeepsFlatRegions)
{
    NoAbort abort;
    NoProgress progress;
    // A bent luminance over a flat guide: with the gate shut (threshold above
    // the guide's gradient) only swaps with a corner on the guide's outer ring
    // remain, far fewer than with the gate open.
    auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Grey(), IntRect(0, 0, 12, 12), 32768, 8));
    SingleChannelImage<unsigned short> flat = MakePlane<unsigned short>(tile.image.area, [](int, int) { return 100; });
    TriangleMesh<unsigned short> gated(tile.image, flat, tile.image.area);
    gated.swapGradientThreshold = 1.0f;
    gated.Triangulate(3, 2, progress, abort);
    TriangleMesh<unsigned short> open(tile.image, flat, tile.image.area);
    open.swapGradientThreshold = 0.0f;
    open.Triangulate(3, 2, progress, abort);
    EXPECT_GT(open.acceptedSwaps[0], 2 * gated.acceptedSwaps[0]);
    EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(gated), "");
}

TEST(TriangleMeshOptimisation, LevelZeroKeepsTheGridAndComputesEveryCost)
{
    NoAbort abort;
    NoProgress progress;
    auto tile = Tile<unsigned char>(RandomImage<unsigned char>(Rgb(), IntRect(0, 0, 9, 7), 255, 4));
    TriangleMesh<unsigned char> mesh(tile.image, tile.guide, tile.image.area);
    auto const grid = mesh.VertexList();
    mesh.Triangulate(0, 0, progress, abort);
    EXPECT_EQ(mesh.VertexList(), grid);
    ASSERT_EQ(mesh.EdgeCosts().size(), size_t(mesh.edgeCount));
    EXPECT_EQ(TriangleMeshChecker<unsigned char>::FirstViolation(mesh), "");
}

TEST(TriangleMeshOptimisation, ZeroPassesExamineNoEdge)
{
    NoAbort abort;
    NoProgress progress;
    auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Grey(), IntRect(0, 0, 9, 7), 32768, 5));
    for (int level : {3, 4})
    {
        TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
        uint32_t const calls = TriangleMesh<unsigned short>::SwapCalls();
        mesh.Triangulate(level, 0, progress, abort);
        EXPECT_EQ(TriangleMesh<unsigned short>::SwapCalls(), calls);
        EXPECT_TRUE(mesh.costsReady);
    }
}

TEST(TriangleMeshOptimisation, AbortLeavesTheMeshSound)
{
    NoProgress progress;
    auto tile = Tile<unsigned short>(RandomImage<unsigned short>(Grey(), IntRect(0, 0, 40, 40), 32768, 6));
    TriangleMesh<unsigned short> mesh(tile.image, tile.guide, tile.image.area);
    AbortAfter abort(60);
    EXPECT_THROW(mesh.Triangulate(4, 2, progress, abort), RenderAbortException);
    EXPECT_EQ(TriangleMeshChecker<unsigned short>::FirstViolation(mesh), "");
}

namespace {

// The triangles and costs of a mesh over tile after a level-4 run, with the
// guide read as the luminance or not.
template <typename T>
std::pair<std::vector<typename TriangleMesh<T>::Triple>, std::vector<double>>
Triangulated(Image<T> const& image, SingleChannelImage<T> const& guide, bool guideIsSourceGrey)
{
    NoAbort abort;
    NoProgress progress;
    TriangleMesh<T> mesh(image, guide, image.area);
    mesh.guideIsSourceGrey = guideIsSourceGrey;
    mesh.Triangulate(4, 2, progress, abort);
    EXPECT_EQ(TriangleMeshChecker<T>::FirstViolation(mesh), "");
    return {mesh.VertexList(), mesh.EdgeCosts()};
}

template <typename T>
void ExpectTheGuideServesAsLuminance(double full)
{
    for (unsigned seed : {3u, 8u})
    {
        Tile<T> const tile(RandomImage<T>(Rgb(), IntRect(0, 0, 17, 13), full, seed));
        auto const own = Triangulated(tile.image, tile.guide, false);
        EXPECT_EQ(Triangulated(tile.image, tile.guide, true), own) << seed;
        // A guide over another area is not the source's grey plane: the mesh
        // makes its own luminance (this flat guide's would give no cost).
        auto const wider = MakePlane<T>(IntRect(0, 0, 18, 13), [](int, int) { return 0; });
        EXPECT_EQ(Triangulated(tile.image, wider, true), Triangulated(tile.image, wider, false)) << seed;
    }
}

} // namespace

// A guide that is the source's own grey plane gives the mesh the triangles
// and costs of the luminance it would make itself.
TEST(TriangleMeshSwaps, TheSourcesGreyPlaneAsGuideGivesTheSameMesh)
{
    ExpectTheGuideServesAsLuminance<unsigned char>(255);
    ExpectTheGuideServesAsLuminance<unsigned short>(32768);
}

namespace {

// Everything a run leaves in a mesh that a later run or the renderer reads.
template <typename T>
auto MeshState(TriangleMesh<T> const& mesh)
{
    return std::make_tuple(mesh.VertexList(), mesh.EdgeList(), mesh.TriangleList(), mesh.EdgeCosts(),
                           mesh.acceptedSwaps);
}

} // namespace

// 8-bit tiles skip the costs of tries that cannot pay; the same samples held
// in 16 bits weigh every cost. Both must end in the same mesh, bit for bit,
// with the gate open and shut, on noise, near-flat ripples and hard edges.
TEST(TriangleMeshSwaps, EightBitTilesEndInTheMeshOfTheSameSamplesInSixteenBits)
{
    NoAbort abort;
    NoProgress progress;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(0, 255);
    std::vector<int> const noiseSamples = [&] {
        std::vector<int> v(30 * 22);
        for (int& s : v)
            s = noise(random);
        return v;
    }();
    struct Case
    {
        char const* name;
        std::function<double(int, int)> f;
    };
    std::vector<Case> const cases = {
        {"noise", [&](int x, int y) { return noiseSamples[size_t(x + 30 * y)]; }},
        {"ripple", [](int x, int y) { return 128 + (x * y + x) % 3 - ((x + 2 * y) % 5 == 0 ? 2 : 0); }},
        {"step and disc",
         [](int x, int y) {
             return (x - 20) * (x - 20) + (y - 8) * (y - 8) < 40 ? 250 : x >= y + 3 ? 200 : 5 + (x + y) % 2;
         }},
        {"ramp and stripes", [](int x, int y) { return y % 9 < 2 ? 0 : std::min(255, 3 * x + 2 * y); }},
        {"extremes", [&](int x, int y) { return noiseSamples[size_t(x + 30 * y)] < 128 ? 0 : 255; }},
    };
    for (Case const& c : cases)
        for (float gate : {0.0f, 6.0f, 40.0f})
            for (int level : {3, 4, 5})
            {
                auto narrow = GreyTile<unsigned char>(30, 22, c.f);
                auto wide = GreyTile<unsigned short>(30, 22, c.f);
                TriangleMesh<unsigned char> n(narrow.image, narrow.guide, narrow.image.area);
                TriangleMesh<unsigned short> w(wide.image, wide.guide, wide.image.area);
                for (int y = 0; y < 22; ++y)
                    for (int x = 0; x < 30; ++x)
                        ASSERT_EQ(int(*narrow.guide.SampleAt(x, y)), int(*wide.guide.SampleAt(x, y))) << c.name;
                n.swapGradientThreshold = w.swapGradientThreshold = gate;
                n.diagonalContrastThreshold = w.diagonalContrastThreshold = 20.0f;
                n.Triangulate(level, 2, progress, abort);
                w.Triangulate(level, 2, progress, abort);
                std::string const where = std::string(c.name) + ", gate " + std::to_string(gate) + ", level " +
                                          std::to_string(level);
                EXPECT_EQ(MeshState(n), MeshState(w)) << where;
                EXPECT_GT(n.acceptedSwaps[0], 0) << where;
            }
}

// Packed tables, plain ones from the start (a tile too large for 16-bit
// offsets) and tables that turn plain when a swap carries an entry out of
// reach must hold the same mesh after the same run.
TEST(TriangleMeshTables, PlainAndPackedTablesEndInTheSameMesh)
{
    NoAbort abort;
    NoProgress progress;
    std::vector<std::pair<char const*, std::function<double(int, int)>>> const cases = {
        {"noise", [](int x, int y) { return (x * 7919 + y * 104729 + x * y * 31) % 256; }},
        {"step and disc",
         [](int x, int y) {
             return (x - 20) * (x - 20) + (y - 8) * (y - 8) < 40 ? 250 : x >= y + 3 ? 200 : 5 + (x + y) % 2;
         }},
    };
    for (auto const& [name, f] : cases)
        for (int level : {3, 4})
        {
            auto tile = GreyTile<unsigned char>(33, 21, f);
            auto run = [&](TriangleMesh<unsigned char>& mesh) {
                mesh.diagonalContrastThreshold = 20.0f;
                mesh.Triangulate(level, 2, progress, abort);
                EXPECT_EQ(TriangleMeshChecker<unsigned char>::FirstViolation(mesh), "") << name;
                return std::make_tuple(mesh.VertexList(), mesh.EdgeList(), mesh.TriangleList(), mesh.acceptedSwaps);
            };
            TriangleMesh<unsigned char> packed(tile.image, tile.guide, tile.image.area);
            auto const expected = run(packed);
            EXPECT_FALSE(packed.HasWideTables()) << name;
            EXPECT_GT(std::get<3>(expected)[0], 0) << name;

            TriangleMesh<unsigned char> plain(tile.image, tile.guide, tile.image.area);
            plain.narrowOffsetLimit = 2 * (33 + 21);
            plain.BuildGrid();
            EXPECT_TRUE(plain.HasWideTables()) << name;
            EXPECT_EQ(run(plain), expected) << name << ", level " << level;

            // Grid offsets fit; the diagonals' and swaps' writes beyond 40 do not.
            TriangleMesh<unsigned char> widened(tile.image, tile.guide, tile.image.area);
            widened.LimitNarrowOffsets(40);
            EXPECT_FALSE(widened.HasWideTables()) << name;
            EXPECT_EQ(run(widened), expected) << name << ", level " << level;
            EXPECT_TRUE(widened.HasWideTables()) << name;
        }
    // A tile taller than 16-bit offsets reach keeps plain indices by itself
    // (flat, so that no swap runs the full check).
    auto tall = GreyTile<unsigned char>(3, 17000, [](int, int) { return 90; });
    TriangleMesh<unsigned char> mesh(tall.image, tall.guide, tall.image.area);
    EXPECT_TRUE(mesh.HasWideTables());
    mesh.Triangulate(4, 2, progress, abort);
    EXPECT_EQ(TriangleMeshChecker<unsigned char>::FirstViolation(mesh), "");
    for (int v : mesh.Vertices(mesh.triangleCount - 1))
        EXPECT_GE(v / 3, 17000 - 2);
}

// The cost pass owns 0.1..0.2 of the given progress, the edge passes the
// rest of the optimisation range: after the diagonals (up to 0.1) the next
// report is the cost pass's end and no later one falls below it.
TEST(TriangleMesh, ProgressLeavesTheCostPassItsShare)
{
    struct Case
    {
        int level;
        int passes;
        double costsEnd;
    };
    for (Case const c : {Case{0, 0, 0.2}, Case{3, 2, 0.1 + 0.9 * 0.2}, Case{4, 2, 0.1 + 0.9 * 0.2}})
    {
        auto tile = Tile<unsigned char>(RandomImage<unsigned char>(Grey(), IntRect(0, 0, 40, 30), 255, 7u));
        TriangleMesh<unsigned char> mesh(tile.image, tile.guide, tile.image.area);
        RecordedProgress progress;
        NoAbort abort;
        mesh.Triangulate(c.level, c.passes, progress, abort);
        auto const after = std::find_if(progress.reports.begin(), progress.reports.end(),
                                        [](double f) { return f > 0.1 + 1e-9; });
        ASSERT_NE(after, progress.reports.end()) << "level " << c.level;
        EXPECT_NEAR(*after, c.costsEnd, 1e-9) << "level " << c.level;
        for (auto it = after; it != progress.reports.end(); ++it)
            EXPECT_GE(*it, c.costsEnd - 1e-9) << "level " << c.level;
    }
}
