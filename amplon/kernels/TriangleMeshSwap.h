#pragma once

// Members of TriangleMesh<T> (TriangleMesh.h): the edge swap with look-ahead.

#include "TriangleMeshChecker.h"

namespace amplon {

template <typename T>
typename TriangleMesh<T>::FlipRecord TriangleMesh<T>::Flip(int e)
{
    int const tA = Triangles(e)[0];
    int const tB = Triangles(e)[1];
    Pair const ends = EdgeVertices(e);
    int const x0 = ends[0];
    int const x1 = ends[1];
    int const pA = FarVertex(tA, e);
    int const pB = FarVertex(tB, e);
    // Sides: A0 joins pA and x0, A1 pA and x1; B0, B1 likewise for pB.
    int A0 = -1, A1 = -1, B0 = -1, B1 = -1;
    SidesOf(tA, e, x0, A0, A1);
    SidesOf(tB, e, x0, B0, B1);
    SetVertices(tA, Triple{pA, x0, pB});
    SetEdges(tA, Triple{A0, B0, e});
    SetVertices(tB, Triple{pA, pB, x1});
    SetEdges(tB, Triple{e, B1, A1});
    ReplaceTriangle(B0, tB, tA);
    ReplaceTriangle(A1, tA, tB);
    return FlipRecord{tA, tB};
}

template <typename T>
double TriangleMesh<T>::GuideGradient(int x, int y) const
{
    auto g = [this](int px, int py) { return *TypedSample<T>(guide, px, py, 0); };
    if constexpr (std::is_same_v<T, float>)
        return double(std::fabs(g(x + 1, y) - g(x - 1, y))) + double(std::fabs(g(x, y + 1) - g(x, y - 1)));
    else
        return std::fabs(double(g(x + 1, y)) - double(g(x - 1, y))) + std::fabs(double(g(x, y + 1)) - double(g(x, y - 1)));
}

template <typename T>
bool TriangleMesh<T>::OpensGate(int v) const
{
    IntRect const inner = guide.area.Expanded(-1);
    Vector2<int> const pt = Point(v);
    if (pt.x < inner.left || pt.x >= inner.right || pt.y < inner.top || pt.y >= inner.bottom)
        return true;
    // A NaN gradient (float guides) opens nothing, as in a running maximum.
    return GuideGradient(pt.x, pt.y) >= double(swapGradientThreshold);
}

template <typename T>
void TriangleMesh<T>::MarkGateVertices()
{
    gateVertices.resize(size_t(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        gateVertices[size_t(v)] = OpensGate(v);
    gateThreshold = swapGradientThreshold;
}

// False when all four corners lie at least one pixel inside the guide and its
// gradient is below the threshold at each of them: flat regions keep their
// triangles unless a swap lowers the cost below zero. (The largest gradient
// starts from 0, so a threshold at or below 0, or NaN, always opens it.)
template <typename T>
bool TriangleMesh<T>::SwapGateOpen(int a, int p, int b, int q) const
{
    if (!(double(swapGradientThreshold) > 0.0))
        return true;
    if (gateVertices.size() == size_t(vertexCount) && gateThreshold == swapGradientThreshold)
        return gateVertices[size_t(a)] | gateVertices[size_t(p)] | gateVertices[size_t(b)] | gateVertices[size_t(q)];
    return OpensGate(a) || OpensGate(p) || OpensGate(b) || OpensGate(q);
}

template <typename T>
void TriangleMesh<T>::MarkBeyond(int z, int m)
{
    if (z < 0)
        return;
    int const t = OtherTriangle(z, m);
    if (t < 0)
        return;
    for (int edge : Edges(t))
        if (edge != z)
            Mark(edge);
}

template <typename T>
void TriangleMesh<T>::MarkAfterSingleSwap(std::array<int, 4> const& sides, std::array<int, 4> const& neighbours)
{
    for (int s : sides)
        Mark(s);
    for (int i = 0; i < 4; ++i)
    {
        int const m = neighbours[size_t(i)];
        if (m < 0)
            continue;
        for (int z : Edges(m))
            if (z != sides[size_t(i)])
            {
                Mark(z);
                if (lookAhead)
                    MarkBeyond(z, m);
            }
    }
}

template <typename T>
void TriangleMesh<T>::MarkAfterDoubleSwap(int candidate, std::array<int, 4> const& sides, std::array<int, 4> const& neighbours,
                                          std::array<int, 2> const& ringOfX, std::array<int, 2> const& newTriangles)
{
    for (int i = 0; i < 4; ++i)
    {
        int const m = neighbours[size_t(i)];
        if (i == candidate || m < 0)
            continue;
        int const side = sides[size_t(i)];
        for (int z : Edges(m))
            if (z != side)
                MarkBeyond(z, m);
    }
    for (int z : ringOfX)
    {
        Pair const& zt = Triangles(z);
        int const k = (zt[0] == newTriangles[0] || zt[0] == newTriangles[1]) ? zt[1] : zt[0];
        if (k < 0)
            continue;
        for (int other : Edges(k))
            if (other != z)
            {
                Mark(other);
                MarkBeyond(other, k);
            }
    }
}

template <typename T>
void TriangleMesh<T>::CheckAfterSwap() const
{
#ifdef AMPLON_MESH_CHECKS
    std::string const problem = TriangleMeshChecker<T>::FirstViolation(*this);
    if (!problem.empty())
        throw std::logic_error("mesh broken by a swap: " + problem);
#endif
}

// With 8-bit luminance and every vertex within 13 pixels of the others in
// both directions, each product in a cost is an integer below 2^53, exact
// in double: the rounded square root of |N1|^2 |N2|^2 is then at least the
// dot product taken from it (Cauchy-Schwarz), and the divisor is positive,
// the two triangles of each edge of a sound mesh lying on either side of it.
// Wider samples or spans may round a bend of zero to just below it.
template <typename T>
bool TriangleMesh<T>::CostSpan::CostsCannotBeNegative() const
{
    if constexpr (!std::is_integral_v<T> || sizeof(T) != 1)
        return false;
    constexpr int kExactSpan = 13;
    return maxX - minX <= kExactSpan && maxY - minY <= kExactSpan;
}

template <typename T>
void TriangleMesh<T>::TrySwapEdge(int e, AbortTester& abort)
{
    // The first call of every batch of 1000 tests for an abort.
    if (uncountedSwapCalls == 0)
        abort.ThrowIfAbortRequested();
    if (++uncountedSwapCalls == 1000)
        FlushSwapCalls();
    Pair const et = Triangles(e);
    if (et[1] < 0)
        return;
    int const t1 = et[0];
    int const t2 = et[1];
    // Both triangles looked up once.
    Triple const v1 = Vertices(t1), e1 = Edges(t1), v2 = Vertices(t2), e2 = Edges(t2);
    int const i1 = SlotIn(e1, e), i2 = SlotIn(e2, e);
    int const P = std::min(v1[size_t(i1)], v1[size_t(Next(i1))]);
    int const Q = std::max(v1[size_t(i1)], v1[size_t(Next(i1))]);
    int const a = v1[size_t(Next(Next(i1)))];
    int const b = v2[size_t(Next(Next(i2)))];
    // Each vertex of the try is looked up once: sa .. sQ here, the far
    // vertices below. Their places first; their luminance only once the
    // try is seen to weigh a cost (most tries in flat regions do not).
    CostVertex sa = PlaceOf(a), sP = PlaceOf(P), sb = PlaceOf(b), sQ = PlaceOf(Q);
    // The turns of this quadrilateral and of the look-ahead's, from the
    // cross products C(u, v) of the corners' places relative to a: the turn
    // of (p, q, r) is C(q, r) - C(p, r) + C(p, q), and C(a, .) is 0, so the
    // quadrilaterals share most of their products (exact integers: the same
    // turns as taken corner by corner).
    int const ax = sa.p.x, ay = sa.p.y;
    int const Px = sP.p.x - ax, Py = sP.p.y - ay;
    int const bx = sb.p.x - ax, by = sb.p.y - ay;
    int const Qx = sQ.p.x - ax, Qy = sQ.p.y - ay;
    int const cPb = Px * by - Py * bx, cbQ = bx * Qy - by * Qx, cPQ = Px * Qy - Py * Qx;
    if (!OneSign(cPb, cbQ - cPQ + cPb, cbQ, cPQ))
        return;

    // Sides in the order S, V, U, W: S joins a-P, U a-Q (in t1); V b-P, W b-Q (in t2).
    int S = -1, U = -1, V = -1, W = -1;
    SidesIn(v1, e1, i1, Q, U, S);
    SidesIn(v2, e2, i2, Q, W, V);
    enum { kS, kV, kU, kW };
    std::array<int, 4> const sides{S, V, U, W};
    std::array<int, 4> const holders{t1, t2, t1, t2};
    // The side's ends, in the order of the sides.
    std::array<Pair, 4> const sideEnds{Pair{a, P}, Pair{b, P}, Pair{a, Q}, Pair{b, Q}};
    std::array<int, 4> neighbours{};
    std::array<CostVertex, 4> sFar{};
    for (int i = 0; i < 4; ++i)
    {
        int const n = OtherTriangle(sides[size_t(i)], holders[size_t(i)]);
        neighbours[size_t(i)] = n;
        if (n >= 0)
            sFar[size_t(i)] = PlaceOf(FarVertexAcross(n, sideEnds[size_t(i)][0], sideEnds[size_t(i)][1]));
    }

    // The candidates whose quadrilateral after the first swap allows a
    // second one (the look-ahead only); with none there is nothing to weigh
    // beyond the single swap.
    std::array<bool, 4> convex{};
    bool anyConvex = false;
    if (lookAhead)
    {
        // Per candidate with far vertex f: C(f, b) and C(f, P) or C(f, Q).
        auto crosses = [&](CostVertex const& f, int ex, int ey, int& cfb, int& cfE) {
            int const fx = f.p.x - ax, fy = f.p.y - ay;
            cfb = fx * by - fy * bx;
            cfE = fx * ey - fy * ex;
        };
        int cfb = 0, cfE = 0;
        // S: (a, f, P, b); V: (a, P, f, b); U: (a, b, Q, f); W: (a, b, f, Q).
        if (sFar[kS].id >= 0)
        {
            crosses(sFar[kS], Px, Py, cfb, cfE);
            convex[kS] = OneSign(cfE, cPb - cfb + cfE, cPb, cfb);
        }
        if (sFar[kV].id >= 0)
        {
            crosses(sFar[kV], Px, Py, cfb, cfE);
            convex[kV] = OneSign(-cfE, cfb - cPb - cfE, cfb, cPb);
        }
        if (sFar[kU].id >= 0)
        {
            crosses(sFar[kU], Qx, Qy, cfb, cfE);
            convex[kU] = OneSign(cbQ, cbQ + cfb - cfE, -cfE, -cfb);
        }
        if (sFar[kW].id >= 0)
        {
            crosses(sFar[kW], Qx, Qy, cfb, cfE);
            convex[kW] = OneSign(-cfb, cfE - cbQ - cfb, cfE, cbQ);
        }
        anyConvex = convex[kS] | convex[kV] | convex[kU] | convex[kW];
    }

    CostSpan span(sa);
    span.Take(sP);
    span.Take(sb);
    span.Take(sQ);
    for (CostVertex const& f : sFar)
        span.Take(f);
    bool const nonNegative = span.CostsCannotBeNegative();
    bool const gateOpen = SwapGateOpen(a, P, b, Q);
    // The gate shut, the old costs count as nothing, and with none of them
    // below zero no single swap lowers their sum: with no second swap to
    // weigh either, nothing can pay.
    if (!gateOpen && !anyConvex && nonNegative)
        return;
    for (CostVertex* v : {&sa, &sP, &sb, &sQ, &sFar[0], &sFar[1], &sFar[2], &sFar[3]})
        TakeLuminance(*v);

    // The five edges' costs now: e between t1 and t2, each side between its
    // triangle and the neighbour. The gate closed, they count as nothing:
    // flat regions keep their triangles unless a swap lowers the cost below
    // zero.
    double const old5 = gateOpen
                            ? CostBetween(sP, sQ, sa, sb) + CostBetween(sa, sP, sQ, sFar[kS]) +
                                  CostBetween(sb, sP, sQ, sFar[kV]) + CostBetween(sb, sQ, sP, sFar[kW]) +
                                  CostBetween(sa, sQ, sP, sFar[kU])
                            : 0.0;

    // Costs after the single swap, t1' = (a, P, b) and t2' = (a, b, Q),
    // computed from the vertices alone; the mesh changes only on acceptance.
    double cS = 0.0, cU = 0.0, ce = 0.0, cV = 0.0, cW = 0.0;
    auto acceptSingle = [&] {
        Flip(e);
        ++acceptedSwaps[0];
        MarkAfterSingleSwap(sides, neighbours);
        CheckAfterSwap();
    };
    if (!anyConvex && nonNegative)
    {
        // Only the single swap is weighed and no cost is below zero, so the
        // sum, added in its usual order, only grows: it stops as soon as it
        // reaches the old one.
        if (!(old5 > 0.0))
            return;
        double sum = cS = CostBetween(sa, sP, sb, sFar[kS]);
        if (!(old5 > sum))
            return;
        sum += (cU = CostBetween(sa, sQ, sb, sFar[kU]));
        if (!(old5 > sum))
            return;
        sum += (ce = CostBetween(sa, sb, sP, sQ));
        if (!(old5 > sum))
            return;
        sum += (cV = CostBetween(sb, sP, sa, sFar[kV]));
        if (!(old5 > sum))
            return;
        sum += (cW = CostBetween(sb, sQ, sa, sFar[kW]));
        if (old5 > sum)
            acceptSingle();
        return;
    }

    // The look-ahead's candidates (the mesh is still as it was). Per
    // candidate: its ends, the far vertex of the triangle holding it
    // after the first swap, and the far vertex across e on the other side.
    CostVertex const* const ends[4][2] = {{&sa, &sP}, {&sb, &sP}, {&sa, &sQ}, {&sb, &sQ}};
    CostVertex const* const holderFar[4] = {&sb, &sa, &sb, &sa};
    CostVertex const* const acrossE[4] = {&sQ, &sQ, &sP, &sP};
    // The ring of each neighbour, worked out when first asked for: its two
    // edges other than the side, the far vertex across each (none on the
    // border), their summed costs now, and whether, with those far vertices
    // too, no cost of the candidate can be below zero. The neighbour's own
    // vertices are the side's ends and its far vertex, already looked up.
    std::array<std::array<int, 2>, 4> rings{};
    std::array<std::array<CostVertex, 2>, 4> beyondFar{};
    std::array<double, 4> pairs{};
    std::array<bool, 4> ringNonNegative{};
    std::array<bool, 4> paired{};
    auto pairOf = [&](int i) {
        if (paired[size_t(i)])
            return pairs[size_t(i)];
        paired[size_t(i)] = true;
        int const n = neighbours[size_t(i)];
        rings[size_t(i)] = {-1, -1};
        double pair = 0.0;
        if (n >= 0)
        {
            CostVertex const& f = sFar[size_t(i)];
            CostVertex const& end0 = *ends[i][0];
            CostVertex const& end1 = *ends[i][1];
            auto known = [&](int v) -> CostVertex const& { return v == f.id ? f : v == end0.id ? end0 : end1; };
            Triple const nvi = Vertices(n);
            Triple const nei = Edges(n);
            // The neighbour's corners in its own order.
            CostVertex const* const corners[3] = {&known(nvi[0]), &known(nvi[1]), &known(nvi[2])};
            int j = 0;
            for (int k = 0; k < 3; ++k)
            {
                int const z = nei[size_t(k)];
                if (z == sides[size_t(i)])
                    continue;
                rings[size_t(i)][size_t(j)] = z;
                int const beyond = OtherTriangle(z, n);
                if (beyond >= 0)
                {
                    CostVertex const across = Sample(FarVertexAcross(beyond, nvi[size_t(k)], nvi[size_t(Next(k))]));
                    beyondFar[size_t(i)][size_t(j)] = across;
                    pair += CostBetween(*corners[k], *corners[Next(k)], *corners[Next(Next(k))], across);
                }
                ++j;
            }
        }
        pairs[size_t(i)] = pair;
        if (nonNegative)
        {
            CostSpan wider = span;
            for (CostVertex const& v : beyondFar[size_t(i)])
                wider.Take(v);
            ringNonNegative[size_t(i)] = wider.CostsCannotBeNegative();
        }
        return pair;
    };
    if (nonNegative && !(old5 > 0.0))
    {
        // Some candidate is convex (else the single swap alone was weighed
        // above). Nothing to lose here, so the single swap cannot pay, and a
        // double one only where the ring edges it rewrites cost something
        // now: the rest of its sums, none below zero, can only add to the
        // ring's.
        bool mayPay = false;
        for (int i = 0; i < 4 && !mayPay; ++i)
        {
            if (convex[size_t(i)])
                mayPay = pairOf(i) != 0.0 || !ringNonNegative[size_t(i)];
        }
        if (!mayPay)
            return;
        // Of the single swap's costs only those the candidates' sums take
        // are needed, cU and cW for S and V, cS and cV for U and W.
        if (convex[kS] | convex[kV])
        {
            cU = CostBetween(sa, sQ, sb, sFar[kU]);
            cW = CostBetween(sb, sQ, sa, sFar[kW]);
        }
        if (convex[kU] | convex[kW])
        {
            cS = CostBetween(sa, sP, sb, sFar[kS]);
            cV = CostBetween(sb, sP, sa, sFar[kV]);
        }
    }
    else
    {
        cS = CostBetween(sa, sP, sb, sFar[kS]);
        cU = CostBetween(sa, sQ, sb, sFar[kU]);
        ce = CostBetween(sa, sb, sP, sQ);
        cV = CostBetween(sb, sP, sa, sFar[kV]);
        cW = CostBetween(sb, sQ, sa, sFar[kW]);
        double const new5 = cS + cU + ce + cV + cW;
        if (old5 > new5)
        {
            acceptSingle();
            return;
        }
        if (!anyConvex)
            return;
    }

    double const ring = pairOf(kS) + pairOf(kV) + pairOf(kW) + pairOf(kU);
    double const oldExt = old5 + ring;
    double const restSV = (cU + ring) + cW;
    double const restUW = (ring + cS) + cV;
    for (int i : {int(kS), int(kV), int(kU), int(kW)})
    {
        if (!convex[size_t(i)])
            continue;
        CostVertex const& f = sFar[size_t(i)];
        int const X = sides[size_t(i)];
        CostVertex const& p = *holderFar[i];
        CostVertex const& end0 = *ends[i][0];
        CostVertex const& end1 = *ends[i][1];
        double const rest = i == kS || i == kV ? restSV : restUW;
        double const pair = pairs[size_t(i)];
        // Where none of the candidate's costs can be below zero, its sum
        // added so far is at most the whole, and so (rounding keeps the
        // order of sums) is the total with the rest: once that reaches the
        // old total the candidate cannot pay, whatever its other costs.
        bool const mayStop = ringNonNegative[size_t(i)];
        auto cannotPay = [&](double sumSoFar) { return mayStop && !(oldExt > (sumSoFar + rest) - pair); };
        if (cannotPay(0.0))
            continue;
        // The end of X that is not on e, hence on the other side of the same triangle (S-V, U-W).
        CostVertex const& y = end0.id == a || end0.id == b ? end1 : end0;
        // After the second swap X joins p and f, between (p, x0, f) and (p, f, x1).
        double const ce2 = CostBetween(sa, sb, f, *acrossE[i]);
        if (cannotPay(ce2))
            continue;
        double const cX = CostBetween(p, f, end0, end1);
        if (cannotPay(ce2 + cX))
            continue;
        double const cY = CostBetween(p, y, f, sFar[size_t(i ^ 1)]);
        if (cannotPay(ce2 + cX + cY))
            continue;
        // Each ring edge joins f and one end of X.
        auto known = [&](int v) { return v == f.id ? f : v == end0.id ? end0 : v == end1.id ? end1 : Sample(v); };
        double ringCosts[2];
        for (int j = 0; j < 2; ++j)
        {
            int const z = rings[size_t(i)][size_t(j)];
            CostVertex const& across = beyondFar[size_t(i)][size_t(j)];
            if (across.id < 0)
            {
                ringCosts[j] = 0.0;
                continue;
            }
            Pair const zv = EdgeVertices(z);
            ringCosts[j] = CostBetween(known(zv[0]), known(zv[1]), p, across);
        }
        double const sum5 = ce2 + cX + cY + ringCosts[0] + ringCosts[1];
        double const newExt = (sum5 + rest) - pair;
        if (oldExt > newExt)
        {
            Flip(e);
            FlipRecord const second = Flip(X);
            ++acceptedSwaps[size_t(1 + i)];
            MarkAfterDoubleSwap(i, sides, neighbours, rings[size_t(i)], {second.tA, second.tB});
            CheckAfterSwap();
            return;
        }
    }
}

} // namespace amplon
