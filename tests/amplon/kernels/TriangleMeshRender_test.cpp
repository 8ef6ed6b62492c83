#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "CountingSpanSink.h"
#include "SyntheticImages.h"
#include "TriangleMesh.h"
#include "TriangleRasterizer.h"

using namespace amplon;
using namespace amplon::test;

namespace {

template <typename T>
struct MeshTile
{
    MeshTile(Image<T> img, int level) : image(std::move(img)), guide(image.area), mesh(image, guide, image.area)
    {
        NoAbort abort;
        NoProgress progress;
        GreyPlaneFromImage(image, guide, abort);
        mesh.swapGradientThreshold = 100.0f;
        mesh.Triangulate(level, level > 0 ? 2 : 0, progress, abort);
    }
    Image<T> image;
    SingleChannelImage<T> guide;
    TriangleMesh<T> mesh;
};

} // namespace

TEST(ScanlineRender, EveryOutputPixelIsWrittenExactlyOnce)
{
    NoAbort abort;
    NoProgress progress;
    struct Case { int w, h, W, H; };
    // 2 x 2 up, odd sizes, factors 1 to 8 and anisotropic.
    Case const cases[] = {{2, 2, 2, 2},   {2, 2, 16, 16}, {3, 5, 7, 11},   {7, 7, 7, 7},     {9, 6, 18, 12},
                          {11, 9, 33, 27}, {5, 4, 40, 32}, {13, 7, 104, 56}, {10, 10, 17, 43}, {8, 12, 64, 13},
                          {6, 6, 9, 9}};
    for (Case const& c : cases)
        for (int level : {0, 4})
        {
            MeshTile<unsigned short> tile(RandomImage<unsigned short>(Rgb(), IntRect(0, 0, c.w, c.h), 32768, 11), level);
            CountingSpanSink<unsigned short> sink(IntRect(0, 0, c.W, c.H), 3);
            tile.mesh.RenderScanlineInto(sink, IntRect(0, 0, c.w, c.h), IntRect(0, 0, c.w, c.h), IntRect(0, 0, c.W, c.H),
                                         progress, abort);
            EXPECT_EQ(sink.FirstMiscount(), "") << c.w << "x" << c.h << " to " << c.W << "x" << c.H << " level " << level;
        }
}

TEST(ScanlineRender, OffsetTilesCoverTheirOutputStripsExactlyOnce)
{
    // A 40 x 30 source enlarged 3x (and 2.5 x 3.5) in strips: each strip's
    // tile is the input rows it needs plus a margin, placed by tileArea; its
    // output strip, clipped, is written exactly once.
    NoAbort abort;
    NoProgress progress;
    auto const whole = RandomImage<unsigned short>(Rgb(), IntRect(0, 0, 40, 30), 32768, 12);
    struct Case { int W, H; };
    for (Case c : {Case{120, 90}, Case{100, 105}})
        for (int top = 0; top < c.H; top += 17)
        {
            IntRect const strip(0, top, c.W, std::min(c.H, top + 17));
            int const inTop = std::max(0, int(std::floor(strip.top * 30.0 / c.H)) - 3);
            int const inBottom = std::min(30, int(std::ceil(strip.bottom * 30.0 / c.H)) + 3);
            IntRect const tileArea(0, inTop, 40, inBottom);
            Image<unsigned short> tileImage(whole.organization, IntRect(0, 0, 40, inBottom - inTop));
            for (int y = inTop; y < inBottom; ++y)
                std::copy_n(whole.PixelAt(0, y), 40 * 3, tileImage.PixelAt(0, y - inTop));
            MeshTile<unsigned short> tile(std::move(tileImage), 4);
            CountingSpanSink<unsigned short> sink(strip, 3);
            tile.mesh.RenderScanlineInto(sink, tileArea, whole.area, IntRect(0, 0, c.W, c.H), progress, abort);
            EXPECT_EQ(sink.FirstMiscount(), "") << "strip at " << top << " of " << c.W << "x" << c.H;
        }
}

TEST(ScanlineRender, FlatAreasKeepTheirLevel)
{
    // Rounded on the way back: every 8-bit level comes back as it went in
    // (the truncating rule turned 128 into 127); 16-bit keeps 12 bits.
    NoAbort abort;
    NoProgress progress;
    for (int level = 0; level < 256; ++level)
    {
        MeshTile<unsigned char> tile(MakeImage<unsigned char>(Grey(), IntRect(0, 0, 3, 3), [&](int, int, int) { return level; }), 0);
        Image<unsigned char> out(Grey(), IntRect(0, 0, 7, 7));
        tile.mesh.RenderScanline(out, tile.image.area, tile.image.area, out.area, progress, abort);
        ASSERT_TRUE(SingleChannelImage<unsigned char>(out).IsUniform(static_cast<unsigned char>(level))) << "level " << level;
    }
    struct Case16 { int in, out; };
    for (Case16 c : {Case16{32768, 32768}, Case16{0, 0}, Case16{16384, 16384}, Case16{32767, 32768}, Case16{1003, 1000},
                     Case16{1004, 1008}, Case16{40000, 32768}})
    {
        MeshTile<unsigned short> tile(MakeImage<unsigned short>(Grey(), IntRect(0, 0, 3, 3), [&](int, int, int) { return c.in; }), 0);
        Image<unsigned short> out(Grey(), IntRect(0, 0, 6, 6));
        tile.mesh.RenderScanline(out, tile.image.area, tile.image.area, out.area, progress, abort);
        EXPECT_TRUE(SingleChannelImage<unsigned short>(out).IsUniform(static_cast<unsigned short>(c.out))) << c.in;
    }
}

TEST(ScanlineRender, ProgressEveryTwoThousandTriangles)
{
    NoAbort abort;
    struct Case { int w, h; std::vector<double> reports; };
    // 2 (w-1)(h-1) triangles: 2 x 2 gives 2; 41 x 26 gives 2000; 41 x 27 gives 2080.
    Case const cases[] = {{2, 2, {0.0}}, {41, 26, {0.0}}, {41, 27, {0.0, 2000.0 / 2080.0}}};
    for (Case const& c : cases)
    {
        MeshTile<unsigned char> tile(RandomImage<unsigned char>(Grey(), IntRect(0, 0, c.w, c.h), 255, 3), 0);
        RecordedProgress progress;
        Image<unsigned char> out(Grey(), IntRect(0, 0, c.w * 2, c.h * 2));
        tile.mesh.RenderScanline(out, tile.image.area, tile.image.area, out.area, progress, abort);
        ASSERT_EQ(progress.reports.size(), c.reports.size()) << c.w << "x" << c.h;
        for (size_t i = 0; i < c.reports.size(); ++i)
            EXPECT_DOUBLE_EQ(progress.reports[i], c.reports[i]);
    }
}

TEST(ScanlineRender, OnePixelThinTilesAreFilledNearestNeighbour)
{
    NoAbort abort;
    RecordedProgress progress;
    // One row of 4 pixels enlarged 3x: no triangles, yet every output pixel
    // is written, from its nearest source pixel.
    MeshTile<unsigned short> tile(MakeImage<unsigned short>(Grey(), IntRect(0, 0, 4, 1), [](int x, int, int) { return 1000 * (x + 1); }), 0);
    ASSERT_EQ(tile.mesh.triangleCount, 0);
    CountingSpanSink<unsigned short> sink(IntRect(0, 0, 12, 3), 1);
    tile.mesh.RenderScanlineInto(sink, tile.image.area, tile.image.area, IntRect(0, 0, 12, 3), progress, abort);
    EXPECT_EQ(sink.FirstMiscount(), "");
    int const expected[12] = {1000, 1000, 1000, 2000, 2000, 2000, 3000, 3000, 3000, 4000, 4000, 4000};
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(sink.Value(x, y, 0), expected[x]) << x << ", " << y;
    EXPECT_TRUE(progress.reports.empty());
}

TEST(ScanlineRender, MoreThanSixChannelsAreRefused)
{
    NoAbort abort;
    NoProgress progress;
    MeshTile<unsigned char> tile(RandomImage<unsigned char>(Grey(), IntRect(0, 0, 3, 3), 255, 1), 0);
    CountingSpanSink<unsigned char> sink(IntRect(0, 0, 6, 6), 7);
    EXPECT_THROW(tile.mesh.RenderScanlineInto(sink, tile.image.area, tile.image.area, sink.area, progress, abort),
                 RenderException);
}

TEST(TriangleSpans, PlaneSetupAndSpanOnKnownCorners)
{
    // Corners (0,0) 0, (8,0) 255, (0,8) 0 in 8-bit: the x gradient is
    // 4096 / 8 per pixel in the working range, the y gradient 0.
    TriangleRasterizer<unsigned char> r;
    int32_t const pos[6] = {0, 0, 8 * 4096, 0, 0, 8 * 4096};
    unsigned char const c0[1] = {0}, c1[1] = {255}, c2[1] = {0};
    unsigned char const* corners[3] = {c0, c1, c2};
    r.pos = pos;
    r.corner = corners;
    r.SetupGradients(1);
    EXPECT_EQ(r.gx[0], 512);
    EXPECT_EQ(r.gy[0], 0);
    EXPECT_EQ(r.base[0], 0);
    // Collinear corners: flat fill with corner 0.
    int32_t const line[6] = {0, 0, 4096, 4096, 8192, 8192};
    r.pos = line;
    r.SetupGradients(1);
    EXPECT_EQ(r.gx[0], 0);
    EXPECT_EQ(r.gy[0], 0);
    // Conversions into the working range.
    EXPECT_EQ(SampleTraits<unsigned char>::ToWorking(0), 0);
    EXPECT_EQ(SampleTraits<unsigned char>::ToWorking(1), 16);
    EXPECT_EQ(SampleTraits<unsigned char>::ToWorking(255), 4096);
    EXPECT_EQ(SampleTraits<unsigned short>::ToWorking(32768), 4096);
    // Values outside the edges' range are clamped, not wrapped.
    EXPECT_EQ(SampleTraits<unsigned char>::FromWorking(-50), 0);
    EXPECT_EQ(SampleTraits<unsigned char>::FromWorking(5000), 255);
    EXPECT_EQ(SampleTraits<unsigned short>::FromWorking(5000), 32768);
}

TEST(TriangleSpans, ScaledQuotientRoundsTowardZeroAsTheIntegerDivision)
{
    // n * 4096 / d, truncated: exact multiples, quotients just either side
    // of an integer, both signs, and the ends of the 32-bit range.
    int32_t const big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
    struct Case
    {
        int32_t n, d;
    };
    Case const cases[] = {{1, 1},         {-1, 1},       {1, -1},        {3, 4096},     {-3, 4096},    {4095, 4096},
                          {-4095, 4096},  {7, 3},        {-7, 3},        {7, -3},       {big, 1},      {small, 1},
                          {big, big},     {small, big},  {big, small},   {small, small}, {big, 3},     {small, 7},
                          {big - 1, big}, {1, big},      {-1, small},    {12345, 97},   {-12345, 97}, {big, 4097},
                          {small + 1, -4095}};
    for (Case const& c : cases)
        EXPECT_EQ(TriangleRasterizer<unsigned char>::ScaledQuotient(c.n, c.d), int64_t(c.n) * 4096 / c.d)
            << c.n << " / " << c.d;
    // Numerators one below and above multiples of large divisors, whose
    // quotients come closest to an integer.
    for (int32_t d : {big, big - 2, 1 << 30, 999999937, -999999937})
        for (int32_t q : {-524287, -3, -1, 1, 2, 524287})
        {
            int64_t const exact = int64_t(q) * d;
            for (int64_t n4096 : {exact - 1, exact + 1})
            {
                // Only numerators that are whole multiples of 4096 arise.
                int64_t const n = n4096 / 4096;
                if (n < small || n > big)
                    continue;
                EXPECT_EQ(TriangleRasterizer<unsigned char>::ScaledQuotient(int32_t(n), d), n * 4096 / d)
                    << n << " / " << d;
            }
        }
}

TEST(TriangleSpans, SpansLeftOfTheirStartOrOutsideTheClipWriteNothing)
{
    TriangleRasterizer<unsigned char> r;
    int32_t const pos[6] = {0, 0, 4096, 0, 0, 4096};
    unsigned char const c[1] = {9};
    unsigned char const* corners[3] = {c, c, c};
    r.pos = pos;
    r.corner = corners;
    r.clip = IntRect(0, 0, 10, 10);
    r.SetupGradients(1);
    CountingSpanSink<unsigned char> sink(r.clip, 1);
    RasterEdge left, right;
    left.x = 6 * 4096;
    right.x = 3 * 4096;
    r.DrawSpan(sink, left, right);
    left.x = 12 * 4096;
    right.x = 15 * 4096;
    r.DrawSpan(sink, left, right);
    EXPECT_EQ(std::count(sink.writes.begin(), sink.writes.end(), 0), 100);
}

TEST(ScanlineRender, FloatMemberFillsCollinearTrianglesFlat)
{
    TriangleRasterizer<float> r;
    int32_t const line[6] = {0, 0, 4096, 4096, 8192, 8192};
    float const c0[1] = {0.25f}, c1[1] = {0.5f}, c2[1] = {1.0f};
    float const* corners[3] = {c0, c1, c2};
    r.pos = line;
    r.corner = corners;
    r.SetupGradients(1);
    EXPECT_EQ(r.gx[0], 0.0f);
    EXPECT_EQ(r.gy[0], 0.0f);
    EXPECT_EQ(r.base[0], 0.25f);
}

TEST(PlanarRender, CornerAlignedPlanesTruncatedTowardZero)
{
    NoAbort abort;
    RecordedProgress progress;
    // 2 x 2 source onto 4 x 4: source (1, 1) lands on output (3, 3). Triangle
    // (0,0) 10, (1,0) 20, (0,1) 30 of the anti-diagonal split.
    int const v[4] = {10, 20, 30, 40};
    MeshTile<unsigned char> tile(MakeImage<unsigned char>(Grey(), IntRect(0, 0, 2, 2), [&](int x, int y, int) { return v[x + 2 * y]; }), 0);
    Image<unsigned char> out(Grey(), IntRect(0, 0, 4, 4));
    out.Fill(0, out.area);
    tile.mesh.RenderPlanar(out, tile.image.area, tile.image.area, out.area, progress, abort);
    EXPECT_EQ(*out.PixelAt(0, 0), 10);
    EXPECT_EQ(*out.PixelAt(3, 3), 40);
    EXPECT_EQ(*out.PixelAt(1, 0), 13);  // 10 + 10 / 3 = 13.33
    EXPECT_EQ(*out.PixelAt(0, 1), 16);  // 10 + 20 / 3 = 16.67
    EXPECT_EQ(progress.reports, (std::vector<double>{0.0, 0.5}));
}

TEST(PlanarRender, OnePixelWideSourceAndEmptyMeshAreDefined)
{
    NoAbort abort;
    RecordedProgress progress;
    MeshTile<unsigned short> line(MakeImage<unsigned short>(Grey(), IntRect(0, 0, 1, 3), [](int, int, int) { return 7; }), 0);
    Image<unsigned short> out(Grey(), IntRect(0, 0, 3, 5));
    out.Fill(1, out.area);
    line.mesh.RenderPlanar(out, line.image.area, line.image.area, out.area, progress, abort);
    EXPECT_TRUE(progress.reports.empty());
    EXPECT_TRUE(SingleChannelImage<unsigned short>(out).IsUniform(1));

    // A source rectangle one pixel wide inside a wider tile: the plain ratio
    // of the sizes (3) instead of a division by zero.
    MeshTile<unsigned short> tile(MakeImage<unsigned short>(Grey(), IntRect(0, 0, 3, 3), [](int x, int, int) { return 100 * x; }), 0);
    Image<unsigned short> wide(Grey(), IntRect(0, 0, 7, 7));
    wide.Fill(1, wide.area);
    tile.mesh.RenderPlanar(wide, tile.image.area, IntRect(1, 0, 2, 3), IntRect(0, 0, 3, 7), progress, abort);
    EXPECT_EQ(*wide.PixelAt(3, 0), 100);
    EXPECT_EQ(*wide.PixelAt(6, 0), 200);
    // An output one pixel wide maps every triangle onto a line: nothing drawn.
    Image<unsigned short> thin(Grey(), IntRect(0, 0, 1, 5));
    thin.Fill(1, thin.area);
    tile.mesh.RenderPlanar(thin, tile.image.area, tile.image.area, thin.area, progress, abort);
    EXPECT_TRUE(SingleChannelImage<unsigned short>(thin).IsUniform(1));
}

// The rendering reads only the triangles: a mesh that has let go of its
// swap tables renders the same pixels, tiles large enough for mapped tables
// included (turned diagonals only there: the swaps' full checks would take
// long).
TEST(ScanlineRender, MeshWithoutSwapTablesRendersTheSame)
{
    NoAbort abort;
    NoProgress progress;
    struct Case { IntRect tile; int level; };
    for (Case c : {Case{IntRect(0, 0, 19, 13), 4}, Case{IntRect(0, 0, 420, 260), 2}})
    {
        IntRect const tile = c.tile;
        MeshTile<unsigned char> t(RandomImage<unsigned char>(Rgb(), tile, 255, 11), c.level);
        IntRect const out(0, 0, tile.Width() * 3, tile.Height() * 3);
        Image<unsigned char> before(t.image.organization, out), after(t.image.organization, out);
        t.mesh.RenderScanline(before, tile, tile, out, progress, abort);
        t.mesh.ReleaseSwapTables();
        t.mesh.RenderScanline(after, tile, tile, out, progress, abort);
        for (int y = 0; y < out.bottom; ++y)
            ASSERT_EQ(std::memcmp(before.PixelAt(0, y), after.PixelAt(0, y), size_t(out.right) * 3), 0) << "row " << y;
    }
}

namespace {

// The mesh of tile drawn with its outermost columns and rows pinned to the
// output's edges (x = 0 and the last column / row of the output), all other
// grid points by the map about the centres; every triangle through the
// rasterizer. folded counts triangles whose drawn corners turn the other way
// than on the grid.
template <typename T>
void RenderPinned(TriangleMesh<T> const& mesh, CountingSpanSink<T>& sink, IntRect const& tileArea,
                  IntRect const& sourceRect, IntRect const& destRect, int& folded)
{
    double const srcW = sourceRect.Width(), srcH = sourceRect.Height();
    double const dstW = destRect.Width(), dstH = destRect.Height();
    double const sx = dstW / srcW, sy = dstH / srcH;
    double const cx = sourceRect.left + (srcW - 1) * 0.5, cy = sourceRect.top + (srcH - 1) * 0.5;
    double const dx = destRect.left + (dstW - 1) * 0.5, dy = destRect.top + (dstH - 1) * 0.5;
    int32_t const pinRight = int32_t((destRect.right - 1 + 0.1) * 4096);
    int32_t const pinBottom = int32_t((destRect.bottom - 1 + 0.1) * 4096);
    TriangleRasterizer<T> rasterizer;
    rasterizer.clip = sink.Bounds();
    folded = 0;
    for (int i = 0; i < mesh.triangleCount; ++i)
    {
        auto const tv = mesh.Vertices(i);
        int gx[3], gy[3];
        int32_t px[3], py[3];
        for (int k = 0; k < 3; ++k)
        {
            gx[k] = tv[size_t(k)] % mesh.vertexStride;
            gy[k] = tv[size_t(k)] / mesh.vertexStride;
            int const ax = tileArea.left + gx[k], ay = tileArea.top + gy[k];
            px[k] = int32_t(((ax - cx) * sx + dx) * 4096);
            py[k] = int32_t(((ay - cy) * sy + dy) * 4096);
            if (ax == 0)
                px[k] = 0;
            else if (ax == sourceRect.right - 1)
                px[k] = pinRight;
            if (ay == 0)
                py[k] = 0;
            else if (ay == sourceRect.bottom - 1)
                py[k] = pinBottom;
        }
        int const o = (gx[2] - gx[1]) * (gy[0] - gy[1]) + (gy[2] - gy[1]) * (gx[1] - gx[0]);
        double const drawn = double(px[2] - px[1]) * (py[0] - py[1]) + double(py[2] - py[1]) * (px[1] - px[0]);
        if ((o > 0) != (drawn > 0))
            ++folded;
        int const order[3] = {o <= 0 ? 1 : 0, o <= 0 ? 0 : 1, 2};
        int32_t positions[6];
        T const* corners[3];
        for (int k = 0; k < 3; ++k)
        {
            int const j = order[k];
            corners[k] = mesh.source.PixelAt(gx[j], gy[j]);
            positions[2 * k] = px[j];
            positions[2 * k + 1] = py[j];
        }
        rasterizer.RasterizeTriangle(sink, positions, corners);
    }
}

} // namespace

// Why the grid is mapped by the one affine map, not with its outermost
// columns and rows pinned to the output's edges: the swaps leave triangles
// that span more than one cell, and moving only the border's grid points
// turns some of them over. On these real meshes a pinned render writes an
// output pixel twice (and the folded triangle's colour lands over its
// neighbour's); the affine render writes every pixel once.
TEST(ScanlineRender, PinningTheBorderFoldsSwappedTrianglesTheAffineMapDoesNot)
{
    NoAbort abort;
    NoProgress progress;
    struct Case { int w, h, W, H, seed; char const* twice; };
    Case const cases[] = {{5, 4, 40, 32, 11, "(12, 11) 2 times"}, {13, 7, 104, 56, 13, "(97, 36) 2 times"}};
    for (Case const& c : cases)
    {
        IntRect const source(0, 0, c.w, c.h), dest(0, 0, c.W, c.H);
        MeshTile<unsigned short> tile(RandomImage<unsigned short>(Rgb(), source, 32768, c.seed), 4);
        CountingSpanSink<unsigned short> pinned(dest, 3);
        int folded = 0;
        RenderPinned(tile.mesh, pinned, source, source, dest, folded);
        EXPECT_EQ(folded, 1) << c.w << "x" << c.h;
        EXPECT_EQ(pinned.FirstMiscount(), c.twice) << c.w << "x" << c.h;
        CountingSpanSink<unsigned short> affine(dest, 3);
        tile.mesh.RenderScanlineInto(affine, source, source, dest, progress, abort);
        EXPECT_EQ(affine.FirstMiscount(), "") << c.w << "x" << c.h;
    }
    // Without swaps every triangle is half a cell: the pins fold nothing.
    MeshTile<unsigned short> plain(RandomImage<unsigned short>(Rgb(), IntRect(0, 0, 5, 4), 32768, 11), 0);
    CountingSpanSink<unsigned short> pinned(IntRect(0, 0, 40, 32), 3);
    int folded = 0;
    RenderPinned(plain.mesh, pinned, IntRect(0, 0, 5, 4), IntRect(0, 0, 5, 4), IntRect(0, 0, 40, 32), folded);
    EXPECT_EQ(folded, 0);
    EXPECT_EQ(pinned.FirstMiscount(), "");
}
