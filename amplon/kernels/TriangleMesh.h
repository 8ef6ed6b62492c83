#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "AbortTester.h"
#include "ExactDivider.h"
#include "GrayValue.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "IntRect.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"
#include "RelativeIndices.h"
#include "RenderException.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"
#include "Vector2.h"

namespace amplon {

template <typename T>
class TriangleMeshChecker;

// The data-dependent triangulation of one source tile: a vertex on every
// pixel, two triangles per cell between four neighbouring pixels, and edges
// turned so that they run along the image's structures instead of across
// them. Triangulate builds it; RenderScanline (TriangleMeshRender.h) fills
// the enlarged output from it.
//
// Numbering: vertex v is pixel (v mod W, v div W) of the tile, whose area must
// start at (0, 0). Cell k = x + y (W - 1) holds triangles 2k and 2k + 1. Edges
// come in three blocks: horizontal x + y (W - 1), vertical verticalEdgeStart
// + x + y W, diagonal diagonalEdgeStart + k. An edge keeps its number when it
// is turned. After every public operation edge i of each triangle joins its
// vertices i and i + 1 (mod 3) and every interior edge lists both its
// triangles (TriangleMeshChecker tests exactly this). An edge's ends are read
// from its first triangle, so the mesh keeps no list of them; nor does it
// keep edge costs, which a swap try works out from its vertices (a stored
// cost took a quarter of the mesh's memory). Its three tables keep 16-bit
// offsets from the cell each entry belongs to (see RelativeIndices), and
// plain indices only in a tile too large for them or once a run of swaps
// has carried one entry out of reach.
//
// One mesh per tile and thread; only the swap-call counter is shared.
template <typename T>
class TriangleMesh
{
public:
    using Triple = std::array<int32_t, 3>;
    using Pair = std::array<int32_t, 2>;

    // source and guide are not owned and must outlive the mesh. Throws
    // RenderException for an empty area or one not starting at (0, 0).
    TriangleMesh(Image<T> const& sourceImage, SingleChannelImage<T> const& guideImage, IntRect const& tileArea)
        : source(sourceImage), guide(guideImage), area(tileArea)
    {
        if (area.IsEmpty() || !area.AtOrigin())
            throw RenderException();
        BuildGrid();
    }

    TriangleMesh(TriangleMesh const&) = delete;
    TriangleMesh& operator=(TriangleMesh const&) = delete;

    void BuildGrid();
    void Triangulate(int level, int passes, ProgressUpdateSink& progress, AbortTester& abort);
    // The cost of every edge between the triangles it separates now (0 on
    // the border), in edge order. The mesh keeps no costs: a swap try works
    // out the few it weighs from its vertices.
    std::vector<double> EdgeCosts() const;
    void OptimizeEdges(int level, int passes, ProgressUpdateSink& progress, AbortTester& abort);
    static void CostsReached(ProgressUpdateSink& progress);
    void MarkAllEdgesDirty(AbortTester& abort);
    void ChooseCellDiagonals(int level, ProgressUpdateSink& progress, AbortTester& abort);
    void TrySwapEdge(int edge, AbortTester& abort);

    // ---- Measures (TriangleMeshMeasures.h)
    void BuildLuminanceImage(AbortTester& abort);
    static void FillLuminanceFromSource(Image<float> const& from, SingleChannelImage<float>& target, AbortTester& abort);
    [[gnu::always_inline]] static inline bool IsStrictlyConvex(Vector2<int> const* corners);
    // Twice the signed area of triangle (p, q, r), the same from any of its
    // corners taken in turn (the swap shares a triangle's between quads).
    [[gnu::always_inline]] static int Turn(Vector2<int> const& p, Vector2<int> const& q, Vector2<int> const& r)
    {
        return (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
    }
    // Whether four turns are all positive or all negative: the corners of a
    // strictly convex quadrilateral. Without branches, which the tries'
    // shapes would mispredict.
    [[gnu::always_inline]] static bool OneSign(int t0, int t1, int t2, int t3)
    {
        return ((t0 > 0) & (t1 > 0) & (t2 > 0) & (t3 > 0)) | ((t0 < 0) & (t1 < 0) & (t2 < 0) & (t3 < 0));
    }    // Cost of edge b-d between the triangles (a, b, d) and (d, b, c): the bend
    // |g1| |g2| - g1 . g2 of the two planes over the luminance.
    // Inlined where the costs are compared, so that the square roots and
    // divisions of neighbouring costs overlap.
    [[gnu::always_inline]] inline double EdgeCost(Vector2<int> const& a, Vector2<int> const& b, Vector2<int> const& c,
                                                  Vector2<int> const& d) const;
    // A vertex as the costs read it: its number (which orders an edge's
    // ends), its place and its luminance. A swap try looks each of its
    // vertices up once; id -1 is no vertex.
    struct CostVertex
    {
        int id = -1;
        Vector2<int> p;
        double z = 0.0;
    };
    [[gnu::always_inline]] CostVertex Sample(int v) const
    {
        if (v < 0)
            return CostVertex{};
        Vector2<int> const p = Point(v);
        return CostVertex{v, p, Luminance(p.x, p.y)};
    }
    // The same without the luminance, which TakeLuminance adds.
    [[gnu::always_inline]] CostVertex PlaceOf(int v) const
    {
        if (v < 0)
            return CostVertex{};
        return CostVertex{v, Point(v), 0.0};
    }
    [[gnu::always_inline]] void TakeLuminance(CostVertex& v) const
    {
        if (v.id >= 0)
            v.z = Luminance(v.p.x, v.p.y);
    }
    // EdgeCost of vertices already looked up.
    [[gnu::always_inline]] inline double EdgeCostOf(CostVertex const& a, CostVertex const& b, CostVertex const& c,
                                                    CostVertex const& d) const;
    static double DiagonalWeight(Vector2<double> const& v);

    // ---- Rendering (TriangleMeshRender.h)
    // Fills output (every pixel inside its bounds, each exactly once) from the
    // mesh: tileArea places grid point (0, 0) in source coordinates,
    // sourceRect is mapped onto destRect about their centres. Pixels beyond the
    // tile's outermost pixel centres continue its border. A tile under 2
    // pixels on a side has no triangles and is filled nearest-neighbour.
    // Outputs with more than six channels, and empty rectangles, are refused
    // with RenderException.
    void RenderScanline(Image<T>& output, IntRect const& tileArea, IntRect const& sourceRect, IntRect const& destRect,
                        ProgressUpdateSink& progress, AbortTester& abort) const;
    // The same through any span sink (see ImageSpanSink).
    template <typename Sink>
    void RenderScanlineInto(Sink& sink, IntRect const& tileArea, IntRect const& sourceRect, IntRect const& destRect,
                            ProgressUpdateSink& progress, AbortTester& abort) const;
    // Corner-aligned double-precision rendering, one channel at a time.
    void RenderPlanar(Image<T>& output, IntRect const& tileArea, IntRect const& sourceRect, IntRect const& destRect,
                      ProgressUpdateSink& progress, AbortTester& abort) const;

    // ---- Helpers shared with the checker
    Vector2<int> Point(int v) const
    {
        int const y = RowOf(v);
        return Vector2<int>(v - y * vertexStride, y);
    }
    // v div W (v >= 0), without a division.
    [[gnu::always_inline]] int RowOf(int v) const { return rowDivider.Quotient(v); }
    bool IsBorderEdge(int e) const { return Triangles(e)[1] < 0; }
    // The place (0 .. 2) of edge e among the edges of triangle t, which holds it.
    [[gnu::always_inline]] int SlotOf(int t, int e) const
    {
        // Compared where e's block matches the slot's: no edge worked out.
        int const block = BlockOf(e);
        int32_t const base = blockStart[size_t(block)] + (t >> 1);
        unsigned const blocks = edgeBlocks[size_t(t)];
        if (int(blocks & 3) == block && edgeTable.Holds(size_t(t), 0, e, base))
            return 0;
        if (int((blocks >> 2) & 3) == block && edgeTable.Holds(size_t(t), 1, e, base))
            return 1;
        return 2;
    }
    // The same among edges te already looked up.
    [[gnu::always_inline]] static int SlotIn(Triple const& te, int e) { return te[0] == e ? 0 : te[1] == e ? 1 : 2; }
    // The vertex of triangle t that is not on edge e.
    [[gnu::always_inline]] int FarVertex(int t, int e) const { return VertexOf(t, Next(Next(SlotOf(t, e)))); }
    // The same from the ends of the edge alone: of t's three vertices the one
    // that is neither end, with no search for the edge among t's.
    [[gnu::always_inline]] int FarVertexAcross(int t, int end0, int end1) const
    {
        int64_t const sum = int64_t(VertexOf(t, 0)) + VertexOf(t, 1) + VertexOf(t, 2);
        return int(sum - end0 - end1);
    }
    // The ends of edge e, the smaller first.
    [[gnu::always_inline]] Pair EdgeVertices(int e) const
    {
        int const t = Triangles(e)[0];
        if (t < 0)
            return GridEdgeVertices(e);
        Triple const& tv = Vertices(t);
        int const i = SlotOf(t, e);
        int const p = tv[size_t(i)], q = tv[size_t(Next(i))];
        return p < q ? Pair{p, q} : Pair{q, p};
    }
    // The edges of triangle t other than e, which it holds: through, the
    // one that meets end v of e, and other.
    [[gnu::always_inline]] void SidesOf(int t, int e, int v, int& through, int& other) const
    {
        Triple const te = Edges(t);
        SidesIn(Vertices(t), te, SlotIn(te, e), v, through, other);
    }
    // The same for a triangle of vertices tv and edges te looked up, e in slot i.
    [[gnu::always_inline]] static void SidesIn(Triple const& tv, Triple const& te, int i, int v, int& through, int& other)
    {
        // Edge i + 1 joins vertex i + 1 and the far vertex, edge i + 2 the far vertex and vertex i.
        bool const atNext = tv[size_t(Next(i))] == v;
        through = te[size_t(atNext ? Next(i) : Next(Next(i)))];
        other = te[size_t(atNext ? Next(Next(i)) : Next(i))];
    }
    // The triangle across e other than t; -1 when there is none.
    [[gnu::always_inline]] int OtherTriangle(int e, int t) const
    {
        Pair const& et = Triangles(e);
        return et[0] == t ? et[1] : et[0];
    }
    // The cost of the edge joining v0 and v1 between the triangles whose far
    // vertices are farA and farB (farB -1: a border edge, cost 0). The same
    // whichever order the ends and the far vertices are given in.
    double CostBetween(int v0, int v1, int farA, int farB) const
    {
        if (farA < 0 || farB < 0)
            return 0.0;
        return CostBetween(Sample(v0), Sample(v1), Sample(farA), Sample(farB));
    }
    [[gnu::always_inline]] double CostBetween(CostVertex const& v0, CostVertex const& v1, CostVertex const& farA,
                                              CostVertex const& farB) const
    {
        if (farA.id < 0 || farB.id < 0)
            return 0.0;
        bool const inOrder = v0.id < v1.id;
        return EdgeCostOf(farA, inOrder ? v0 : v1, farB, inOrder ? v1 : v0);
    }
    // The cost edge e has between the triangles it separates now: 0 on the border.
    double CurrentEdgeCost(int e) const
    {
        Pair const& et = Triangles(e);
        if (et[1] < 0)
            return 0.0;
        Pair const ev = EdgeVertices(e);
        return CostBetween(ev[0], ev[1], FarVertex(et[0], e), FarVertex(et[1], e));
    }
    // Calls of TrySwapEdge by all meshes of this sample type, counted in
    // batches of up to 1000 per mesh (the rest when a pass ends). It only
    // spaces the abort tests: each mesh tests every 1000th call of its own.
    static uint32_t SwapCalls() { return swapCalls.load(std::memory_order_relaxed); }

    // ---- The tables: vertices and edges of triangle t, triangles of edge e
    [[gnu::always_inline]] int VertexOf(int t, int i) const { return vertexTable.At(size_t(t), i, t >> 1); }
    [[gnu::always_inline]] Triple Vertices(int t) const { return Triple{VertexOf(t, 0), VertexOf(t, 1), VertexOf(t, 2)}; }
    [[gnu::always_inline]] int EdgeOf(int t, int i) const { return edgeTable.At(size_t(t), i, EdgeBaseOf(t, i)); }
    [[gnu::always_inline]] Triple Edges(int t) const { return Triple{EdgeOf(t, 0), EdgeOf(t, 1), EdgeOf(t, 2)}; }
    [[gnu::always_inline]] Pair Triangles(int e) const
    {
        int32_t const base = TriangleBaseOf(e);
        return Pair{triangleTable.At(size_t(e), 0, base), triangleTable.At(size_t(e), 1, base)};
    }
    // Whole tables as plain indices, in order.
    std::vector<Triple> VertexList() const { return ListOf<Triple>(triangleCount, [this](int t) { return Vertices(t); }); }
    std::vector<Triple> EdgeList() const { return ListOf<Triple>(triangleCount, [this](int t) { return Edges(t); }); }
    std::vector<Pair> TriangleList() const { return ListOf<Pair>(edgeCount, [this](int e) { return Triangles(e); }); }
    void SetVertices(int t, Triple const& v);
    void SetEdges(int t, Triple const& edges);
    void SetTriangles(int e, Pair const& p);
    // Where edge e lists triangle from, it lists to instead.
    void ReplaceTriangle(int e, int from, int to);
    // Frees all the swaps need and the rendering does not (the edges'
    // tables, marks and gate): the vertices of the triangles stay. Nothing
    // but the rendering may be asked of the mesh afterwards.
    void ReleaseSwapTables()
    {
        edgeTable.Assign(0, edgeTable.IsWide());
        triangleTable.Assign(0, triangleTable.IsWide());
        decltype(edgeBlocks)().swap(edgeBlocks);
        decltype(dirtyEdges)().swap(dirtyEdges);
        decltype(gateVertices)().swap(gateVertices);
        costsReady = false;
    }
    // Whether any table has gone over to plain indices.
    bool HasWideTables() const { return vertexTable.IsWide() || edgeTable.IsWide() || triangleTable.IsWide(); }
    // The largest offset the tables keep in 16 bits, for BuildGrid (tests
    // lower it to take the plain path).
    int32_t narrowOffsetLimit = RelativeIndices<2>::kLargestOffset;
    // From now on a write whose offset passes largest turns its table plain.
    void LimitNarrowOffsets(int32_t largest)
    {
        vertexTable.SetLimit(largest);
        edgeTable.SetLimit(largest);
        triangleTable.SetLimit(largest);
    }

    // ---- Data (the renderer and the checker read it)
    float diagonalContrastThreshold = 0.0f;
    float swapGradientThreshold = 0.0f;
    // The guide is the grey plane of this very source over the same area
    // (as GreyPlaneFromImage makes it): the luminance then reads the guide
    // instead of a plane of its own. Integer samples only.
    bool guideIsSourceGrey = false;
    bool lookAhead = false;
    bool sortedOrder = false;
    bool costsReady = false;
    bool gridBuilt = false;
    Image<T> const& source;
    SingleChannelImage<T> const& guide;
    std::shared_ptr<SingleChannelImage<T>> luminance;
    IntRect area;
    int32_t width = 0;
    int32_t cellColumns = 0;
    int32_t height = 0;
    int32_t cellRows = 0;
    int32_t verticalEdgeStart = 0;
    int32_t diagonalEdgeStart = 0;
    int32_t triangleCount = 0;
    int32_t edgeCount = 0;
    int32_t vertexCount = 0;
    // Triangle t's vertices, each as an offset from its cell t div 2.
    RelativeIndices<3, false> vertexTable;
    // Triangle t's edges, each as an offset from the start of its block
    // (edgeBlocks, two bits a slot) plus the cell t div 2.
    RelativeIndices<3, false> edgeTable;
    std::vector<uint8_t, MappedAllocator<uint8_t>> edgeBlocks;
    // Edge e's triangles, as offsets from twice its place in its block.
    RelativeIndices<2> triangleTable;
    std::array<int32_t, 3> blockStart{};
    std::vector<bool, MappedAllocator<bool>> dirtyEdges;
    int32_t vertexStride = 0;
    ExactDivider rowDivider;
    // Swaps accepted by this mesh: single, then double by candidate S, V, U, W.
    std::array<int64_t, 5> acceptedSwaps{};

private:
    // The triangles a turn of one edge rewrote.
    struct FlipRecord
    {
        int tA, tB;
    };

    // The working luminance of Triangulate: the grey plane (premultiplied
    // colour divided out) for integer samples, the float fill for floats.
    void MakeLuminance(AbortTester& abort);
    std::shared_ptr<SingleChannelImage<T>> InstallLuminance();
    double Luminance(int x, int y) const { return double(lumData[int64_t(y) * lumStride + x]); }
    double GuideGradient(int x, int y) const;
    bool SwapGateOpen(int a, int p, int b, int q) const;
    // Whether vertex v alone opens the gate: it lies on the guide's border
    // or its gradient reaches the threshold.
    bool OpensGate(int v) const;
    // OpensGate of every vertex at the current threshold, for the passes.
    void MarkGateVertices();
    // The box around the vertices that some costs read.
    struct CostSpan
    {
        int minX, maxX, minY, maxY;
        explicit CostSpan(CostVertex const& v) : minX(v.p.x), maxX(v.p.x), minY(v.p.y), maxY(v.p.y) {}
        // Vertex v, when there is one.
        [[gnu::always_inline]] void Take(CostVertex const& v)
        {
            if (v.id < 0)
                return;
            minX = std::min(minX, v.p.x);
            maxX = std::max(maxX, v.p.x);
            minY = std::min(minY, v.p.y);
            maxY = std::max(maxY, v.p.y);
        }
        // Whether no cost among these vertices, of edges of a sound mesh
        // between their own two triangles, can come out below zero.
        [[gnu::always_inline]] inline bool CostsCannotBeNegative() const;
    };
    // Turns interior edge e to the other diagonal of its two triangles.
    FlipRecord Flip(int e);
    void Mark(int e)
    {
        if (e >= 0)
            dirtyEdges[size_t(e)] = true;
    }
    // The two edges other than z of the triangle across z other than m.
    void MarkBeyond(int z, int m);
    void MarkAfterSingleSwap(std::array<int, 4> const& sides, std::array<int, 4> const& neighbours);
    void MarkAfterDoubleSwap(int candidate, std::array<int, 4> const& sides, std::array<int, 4> const& neighbours, std::array<int, 2> const& ringOfX,
                             std::array<int, 2> const& newTriangles);
    void CheckAfterSwap() const;
    static int Next(int i) { return i == 2 ? 0 : i + 1; }
    template <typename Item, typename Get>
    static std::vector<Item> ListOf(int count, Get get)
    {
        std::vector<Item> list;
        list.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            list.push_back(get(i));
        return list;
    }
    [[gnu::always_inline]] int BlockOf(int e) const { return int(e >= verticalEdgeStart) + int(e >= diagonalEdgeStart); }
    [[gnu::always_inline]] int32_t EdgeBaseOf(int t, int i) const
    {
        return blockStart[size_t((edgeBlocks[size_t(t)] >> (2 * i)) & 3)] + (t >> 1);
    }
    [[gnu::always_inline]] int32_t TriangleBaseOf(int e) const { return 2 * (e - blockStart[size_t(BlockOf(e))]); }
    // Writes that fit as they are: the grid's (BuildGrid sized the tables
    // for them) and the Set functions' after their checks.
    void PutVertices(int t, Triple const& v)
    {
        for (int i = 0; i < 3; ++i)
            vertexTable.Put(size_t(t), i, v[size_t(i)], t >> 1);
    }
    void PutEdges(int t, Triple const& edges, uint8_t blocks)
    {
        edgeBlocks[size_t(t)] = blocks;
        for (int i = 0; i < 3; ++i)
            edgeTable.Put(size_t(t), i, edges[size_t(i)], EdgeBaseOf(t, i));
    }
    void PutTriangles(int e, Pair const& p)
    {
        int32_t const base = TriangleBaseOf(e);
        triangleTable.Put(size_t(e), 0, p[0], base);
        triangleTable.Put(size_t(e), 1, p[1], base);
    }
    // The blocks of the grid's triangles' edges, two bits a slot:
    // horizontal, diagonal, vertical and vertical, horizontal, diagonal.
    static constexpr uint8_t kFirstGridBlocks = 0 | 2 << 2 | 1 << 4;
    static constexpr uint8_t kSecondGridBlocks = 1 | 0 << 2 | 2 << 4;
    // The ends of edge e as the grid made it (the edges no triangle holds
    // keep them).
    Pair GridEdgeVertices(int e) const
    {
        if (e < verticalEdgeStart)
        {
            int const y = e / (width - 1);
            int const u = e - y * (width - 1) + y * width;
            return Pair{u, u + 1};
        }
        int const u = e - verticalEdgeStart;
        return Pair{u, u + width};
    }

    // Adds this mesh's calls not yet counted to the shared counter.
    void FlushSwapCalls()
    {
        swapCalls.fetch_add(uncountedSwapCalls, std::memory_order_relaxed);
        uncountedSwapCalls = 0;
    }

    T const* lumData = nullptr;
    int64_t lumStride = 0;
    // Calls of this mesh since the last abort test. The shared counter is
    // added to only in batches: one atomic every call, on one cache line for
    // all threads, cost more than the swap's arithmetic on eight threads.
    uint32_t uncountedSwapCalls = 0;
    // OpensGate per vertex, valid while the threshold is gateThreshold.
    std::vector<uint8_t, MappedAllocator<uint8_t>> gateVertices;
    float gateThreshold = 0.0f;

    static inline std::atomic<uint32_t> swapCalls{0};

    friend class TriangleMeshChecker<T>;
};

template <typename T>
void TriangleMesh<T>::BuildGrid()
{
    int const W = area.Width();
    int const H = area.Height();
    width = W;
    height = H;
    cellColumns = W - 1;
    cellRows = H - 1;
    vertexStride = W;
    rowDivider = ExactDivider(uint32_t(W));
    vertexCount = W * H;
    verticalEdgeStart = (W - 1) * H;
    diagonalEdgeStart = verticalEdgeStart + W * (H - 1);
    triangleCount = 2 * (W - 1) * (H - 1);
    edgeCount = diagonalEdgeStart + (W - 1) * (H - 1);

    blockStart = {0, verticalEdgeStart, diagonalEdgeStart};

    // The grid's own offsets stay within 2 (W + H) (a vertex a row below
    // its cell, a vertical edge's triangles two places a row from its own):
    // a tile where that passes the limit keeps plain indices from the start.
    bool const wide = 2 * (int64_t(W) + int64_t(H)) + 2 > int64_t(narrowOffsetLimit);
    for (auto* table : {&vertexTable, &edgeTable})
    {
        table->SetLimit(narrowOffsetLimit);
        table->Assign(size_t(std::max(triangleCount, 0)), wide);
    }
    triangleTable.SetLimit(narrowOffsetLimit);
    triangleTable.Assign(size_t(edgeCount), wide);
    edgeBlocks.assign(size_t(std::max(triangleCount, 0)), 0);
    dirtyEdges.assign(size_t(edgeCount), false);

    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x + 1 < W; ++x)
        {
            int const k = x + y * (W - 1);
            int const u = x + y * W;
            PutVertices(2 * k, Triple{u, u + 1, u + W});
            PutEdges(2 * k, Triple{k, diagonalEdgeStart + k, verticalEdgeStart + x + y * W}, kFirstGridBlocks);
            PutVertices(2 * k + 1, Triple{u + 1, u + W + 1, u + W});
            PutEdges(2 * k + 1, Triple{verticalEdgeStart + x + 1 + y * W, x + (y + 1) * (W - 1), diagonalEdgeStart + k},
                     kSecondGridBlocks);
            PutTriangles(diagonalEdgeStart + k, Pair{2 * k, 2 * k + 1});
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x + 1 < W; ++x)
        {
            int const e = x + y * (W - 1);
            int const above = y >= 1 ? 2 * (x + (y - 1) * (W - 1)) + 1 : -1;
            int const below = y < H - 1 ? 2 * (x + y * (W - 1)) : -1;
            PutTriangles(e, above >= 0 ? Pair{above, below} : Pair{below, -1});
        }
    for (int y = 0; y + 1 < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int const e = verticalEdgeStart + x + y * W;
            int const left = x >= 1 ? 2 * (x + y * (W - 1)) - 1 : -1;
            int const right = x < W - 1 ? 2 * (x + y * (W - 1)) : -1;
            PutTriangles(e, left >= 0 ? Pair{left, right} : Pair{right, -1});
        }
    gridBuilt = true;
}

template <typename T>
void TriangleMesh<T>::SetVertices(int t, Triple const& v)
{
    int32_t const base = t >> 1;
    if (!(vertexTable.Fits(v[0], base) && vertexTable.Fits(v[1], base) && vertexTable.Fits(v[2], base)))
        vertexTable.Widen([](size_t i, int) { return int32_t(i >> 1); });
    PutVertices(t, v);
}

template <typename T>
void TriangleMesh<T>::SetEdges(int t, Triple const& edges)
{
    uint8_t blocks = 0;
    for (int i = 0; i < 3; ++i)
        blocks = uint8_t(blocks | BlockOf(edges[size_t(i)]) << (2 * i));
    auto baseAt = [&](int i) { return blockStart[size_t((blocks >> (2 * i)) & 3)] + (t >> 1); };
    if (!(edgeTable.Fits(edges[0], baseAt(0)) && edgeTable.Fits(edges[1], baseAt(1)) &&
          edgeTable.Fits(edges[2], baseAt(2))))
        edgeTable.Widen([this](size_t i, int j) { return EdgeBaseOf(int(i), j); });
    PutEdges(t, edges, blocks);
}

template <typename T>
void TriangleMesh<T>::SetTriangles(int e, Pair const& p)
{
    int32_t const base = TriangleBaseOf(e);
    if (!(triangleTable.Fits(p[0], base) && triangleTable.Fits(p[1], base)))
        triangleTable.Widen([this](size_t i, int) { return TriangleBaseOf(int(i)); });
    PutTriangles(e, p);
}

template <typename T>
void TriangleMesh<T>::ReplaceTriangle(int e, int from, int to)
{
    Pair p = Triangles(e);
    for (int32_t& t : p)
        if (t == from)
            t = to;
    SetTriangles(e, p);
}

template <typename T>
void TriangleMesh<T>::Triangulate(int level, int passes, ProgressUpdateSink& progress, AbortTester& abort)
{
    abort.ThrowIfAbortRequested();
    ProgressRange diagonalRange(progress, 0.0, 0.1);
    ProgressRange optimiseRange(progress, 0.1, 1.0);
    MakeLuminance(abort);
    ChooseCellDiagonals(level, diagonalRange, abort);
    if (level >= 3)
    {
        OptimizeEdges(level, passes, optimiseRange, abort);
        return;
    }
    abort.ThrowIfAbortRequested();
    std::fill(dirtyEdges.begin(), dirtyEdges.end(), true);
    costsReady = true;
    CostsReached(progress);
}

template <typename T>
void TriangleMesh<T>::CostsReached(ProgressUpdateSink& progress)
{
    // Edge costs are read from the current triangles when wanted, not kept,
    // so the share the cost pass would take is reached at once.
    ProgressRange(progress, 0.1, 0.2).UpdateProgress(1.0);
}

template <typename T>
std::vector<double> TriangleMesh<T>::EdgeCosts() const
{
    // Each interior edge once, from its first triangle, which holds its ends
    // and one far vertex: CurrentEdgeCost without looking them up again.
    std::vector<double> costs(size_t(edgeCount), 0.0);
    for (int t = 0; t < triangleCount; ++t)
    {
        Triple const& tv = Vertices(t);
        Triple const& te = Edges(t);
        for (int i = 0; i < 3; ++i)
        {
            int const e = te[size_t(i)];
            Pair const& et = Triangles(e);
            if (et[0] != t || et[1] < 0)
                continue;
            costs[size_t(e)] = CostBetween(Sample(tv[size_t(i)]), Sample(tv[size_t(Next(i))]),
                                           Sample(tv[size_t(Next(Next(i)))]), Sample(FarVertex(et[1], e)));
        }
    }
    return costs;
}

template <typename T>
void TriangleMesh<T>::OptimizeEdges(int level, int passes, ProgressUpdateSink& progress, AbortTester& abort)
{
    abort.ThrowIfAbortRequested();
    ProgressRange passRange(progress, 0.2, 1.0);
    lookAhead = level >= 4;
    sortedOrder = level >= 5;
    abort.ThrowIfAbortRequested();
    std::fill(dirtyEdges.begin(), dirtyEdges.end(), true);
    costsReady = true;
    CostsReached(progress);

    if (passes > 0)
        MarkGateVertices();
    // A pass tries the edges marked when it starts, in the order of their
    // numbers (by falling cost when sorted); what it marks waits for the
    // next. The marks are taken over as they are, not listed: a list of edge
    // numbers would take 32 times their memory.
    decltype(dirtyEdges) pending;
    for (int p = 0; p < passes; ++p)
    {
        double const t0 = double(p) / passes;
        double const t1 = double(p + 1) / passes;
        pending.swap(dirtyEdges);
        dirtyEdges.assign(size_t(edgeCount), false);
        if (sortedOrder)
        {
            std::vector<int32_t> order(static_cast<size_t>(edgeCount));
            std::iota(order.begin(), order.end(), 0);
            std::vector<double> const costs = EdgeCosts();
            std::stable_sort(order.begin(), order.end(), [&costs](int32_t a, int32_t b) { return costs[a] > costs[b]; });
            for (size_t k = 0; k < order.size(); ++k)
            {
                if (k % 1000 == 0)
                    passRange.UpdateProgress(t0 + (t1 - t0) * double(k) / double(order.size()));
                TrySwapEdge(order[k], abort);
            }
        }
        else
        {
            size_t const n = size_t(std::count(pending.begin(), pending.end(), true));
            size_t k = 0;
            for (int i = 0; i < edgeCount; ++i)
            {
                if (!pending[size_t(i)])
                    continue;
                if (k++ % 1000 == 0)
                    passRange.UpdateProgress(t0 + (t1 - t0) * double(k - 1) / double(n));
                TrySwapEdge(i, abort);
            }
        }
        FlushSwapCalls();
    }
}

template <typename T>
void TriangleMesh<T>::MarkAllEdgesDirty(AbortTester& abort)
{
    abort.ThrowIfAbortRequested();
    std::fill(dirtyEdges.begin(), dirtyEdges.end(), true);
    costsReady = true;
}

template <typename T>
void TriangleMesh<T>::ChooseCellDiagonals(int level, ProgressUpdateSink& progress, AbortTester& abort)
{
    int const W = width;
    int const H = height;
    if (level == 0 || H < 2 || W < 2)
        return;
    auto L = [this](int x, int y) { return float(lumData[int64_t(y) * lumStride + x]); };
    // Per cell of three cell rows (slot cy mod 3), worked out once rather
    // than for all nine cells around it: the differences along both
    // diagonals, 0 where they are within 0.0001 of each other (such a cell
    // counts for nothing), and whether the anti-diagonal's is the larger.
    // Each row has a zero cell on either side and a row of zeros stands for
    // the rows beyond the grid, so that every cell sees nine neighbours:
    // the zeros add nothing to the sums (which never fall below zero) nor
    // to the count, and pass no maximum (which starts at zero), so no test
    // asks where a neighbour is.
    size_t const stride = size_t(W + 1);
    std::vector<float> mainDiff(4 * stride, 0.0f);
    std::vector<float> antiDiff(4 * stride, 0.0f);
    std::vector<uint8_t> antiLarger(4 * stride, 0);
    auto fillRow = [&](int cy) {
        size_t const at = size_t(cy % 3) * stride + 1;
        float* m = &mainDiff[at];
        float* a = &antiDiff[at];
        uint8_t* g = &antiLarger[at];
        for (int cx = 0; cx <= W - 2; ++cx)
        {
            float const M = std::fabs(L(cx, cy) - L(cx + 1, cy + 1));
            float const A = std::fabs(L(cx + 1, cy) - L(cx, cy + 1));
            bool const counts = double(std::fabs(A - M)) > 0.0001;
            m[cx] = counts ? M : 0.0f;
            a[cx] = counts ? A : 0.0f;
            g[cx] = uint8_t(counts && A > M);
        }
    };
    fillRow(0);
    for (int y = 0; y <= H - 2; ++y)
    {
        progress.UpdateProgress(double(y) / double(H - 1));
        abort.ThrowIfAbortRequested();
        if (y + 1 <= H - 2)
            fillRow(y + 1);
        // The three cell rows around y from their cell at x - 1; the zero
        // row (slot 3) beyond the grid.
        size_t rowAt[3];
        for (int r = 0; r < 3; ++r)
        {
            int const cy = y - 1 + r;
            rowAt[r] = (cy >= 0 && cy <= H - 2 ? size_t(cy % 3) : size_t(3)) * stride;
        }
        float const *m0 = &mainDiff[rowAt[0]], *m1 = &mainDiff[rowAt[1]], *m2 = &mainDiff[rowAt[2]];
        float const *a0 = &antiDiff[rowAt[0]], *a1 = &antiDiff[rowAt[1]], *a2 = &antiDiff[rowAt[2]];
        uint8_t const *g0 = &antiLarger[rowAt[0]], *g1 = &antiLarger[rowAt[1]], *g2 = &antiLarger[rowAt[2]];
        for (int x = 0; x <= W - 2; ++x)
        {
            // Cells p = 0 .. 8 row by row around (x, y), 4 in the centre, at
            // x .. x + 2 in the padded rows. The sums take 1, 3, 4 (twice),
            // 5 and 7 in that order; the largest anti-diagonal all but 2 and 6.
            double sumMain = 0.0;
            sumMain += m0[x + 1];
            sumMain += m1[x];
            sumMain += 2.0f * m1[x + 1];
            sumMain += m1[x + 2];
            sumMain += m2[x + 1];
            double sumAnti = 0.0;
            sumAnti += a0[x + 1];
            sumAnti += a1[x];
            sumAnti += 2.0f * a1[x + 1];
            sumAnti += a1[x + 2];
            sumAnti += a2[x + 1];
            if (!(sumAnti > sumMain))
                continue;
            int const count = g0[x] + g0[x + 1] + g0[x + 2] + g1[x] + g1[x + 1] + g1[x + 2] + g2[x] + g2[x + 1] + g2[x + 2];
            float const centreMax = std::max(m1[x + 1], a1[x + 1]);
            float const neighbourhoodMax = std::max({a0[x], a0[x + 1], a1[x], a1[x + 1], a1[x + 2], a2[x + 1], a2[x + 2]});
            bool const turn = centreMax > diagonalContrastThreshold || count > 5 ||
                              neighbourhoodMax > diagonalContrastThreshold;
            if (!turn)
                continue;
            int const k = x + y * (W - 1);
            int const u = x + y * W;
            int const top = k;
            int const bottom = x + (y + 1) * (W - 1);
            int const leftEdge = verticalEdgeStart + x + y * W;
            int const rightEdge = leftEdge + 1;
            int const diagonal = diagonalEdgeStart + k;
            // Within the grid's reach, which BuildGrid sized the tables for.
            PutVertices(2 * k, Triple{u, u + 1, u + W + 1});
            PutEdges(2 * k, Triple{top, rightEdge, diagonal}, 0 | 1 << 2 | 2 << 4);
            PutVertices(2 * k + 1, Triple{u, u + W + 1, u + W});
            PutEdges(2 * k + 1, Triple{diagonal, bottom, leftEdge}, 2 | 0 << 2 | 1 << 4);
            ReplaceTriangle(leftEdge, 2 * k, 2 * k + 1);
            ReplaceTriangle(rightEdge, 2 * k + 1, 2 * k);
        }
    }
}

} // namespace amplon

#include "TriangleMeshMeasures.h"
#include "TriangleMeshSwap.h"
#include "TriangleMeshRender.h"
