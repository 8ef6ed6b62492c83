/*
 * Demosaics a Bayer mosaic in place, tile by tile, by interpolating green-minus-colour differences
 * instead of the colours themselves. DemosaicBayerAmaze allocates one set of work planes and hands
 * it to an AmazeTile, whose run loads a bordered tile, estimates green along both axes, weighs the
 * axes against each other, refines green in fine alternating patterns and from diagonal estimates,
 * then fills in the remaining differences and writes the interior back. The stages pass their
 * results on through the planes, and later stages rewrite some of them, such as VS, D0 and G, so
 * the order in run is fixed.
 */
#include "BayerAmaze.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "CfaWorkImage.h"

namespace {

// A full tile yields 512 - 2 * 16 = 480 rows and columns of results, which is the step, so the
// written areas of neighbouring tiles meet without a gap. Step and border are also multiples of 4:
// tile cell (0, 0) then falls on the start of the CFA pattern for pattern sizes 2 and 4 alike, and
// colour() can work from tile coordinates.
constexpr int kTile = 512;
constexpr int kTileStep = 480;
constexpr int kBorder = 16;
constexpr float kEps = 1e-5f;
constexpr float kEps2 = 1e-10f;
// A ratio estimate is accepted only between 0.25 and 1.75; outside that range the additive
// estimate takes over.
constexpr float kRatioLimit = 0.75f;
constexpr float kClip = 1.0f;
constexpr double kNearClip = 0.8;

// The work planes of a tile, each kTile x kTile floats indexed by tile cell.
// HDS and VDS hold the directional differences as they were before the
// spread test, which compares each cell with its neighbours' earlier values.
enum Plane
{
    // R, G and B have to stay at 0, 1 and 2, because fillFromImage uses the CFA colour code as a
    // plane index.
    R, G, B, M, GH, GV, GH2, GV2, GR, GF, WV, WH, VD, HD, VDA, HDA, VD2, HD2, VHD2, FV, FH, VS,
    D0, D1, QR, QF, KH, KV, XR, XF, DS, RBA, NQ, HDS, VDS, kPlaneCount
};

inline float Square(float x)
{
    return x * x;
}

// x limited to the range spanned by a and b, in either order.
inline float Clamp(float x, float a, float b)
{
    return std::min(std::max(x, std::min(a, b)), std::max(a, b));
}

// An estimate x below the centre value it was made for is drawn towards the
// range of its two neighbours a and b: wholly when it is under half the
// centre, else the more the further it falls below.
inline float PullUpTowardsRange(float x, float centre, float a, float b)
{
    if (x >= centre)
        return x;
    if (centre > 2.0f * x)
        return Clamp(x, a, b);
    float const w = 2.0f * (centre - x) / (x + kEps + centre);
    return Clamp(x, a, b) * (1.0f - w) + w * x;
}

// The green-minus-colour difference d at a green site of value m0, whose
// colour estimate is g = m0 - d, with a and b the colour's neighbours on the
// axis: a positive difference is drawn towards the one the neighbours'
// range allows, and an estimate above full scale is held in that range.
inline float BoundAtGreenSite(float d, float g, float m0, float a, float b)
{
    float const bounded = m0 - Clamp(g, a, b);
    if (d > 0.0f)
    {
        // At 3d = g + m0 the weight below falls to about 0, so the two branches meet without a
        // jump. With m0 = 0.5, d = 0.1, g = 0.4 and neighbours 0.45 and 0.48, bounded is 0.05, w
        // is 0.667 and d becomes 0.083.
        if (3.0f * d > g + m0)
            d = bounded;
        else
        {
            float const w = 1.0f - 3.0f * d / (g + kEps + m0);
            d = w * d + (1.0f - w) * bounded;
        }
    }
    return g > kClip ? bounded : d;
}

// The same at a red or blue site, whose green estimate is g = d + m0 and
// whose negative differences are drawn towards the greens' range.
inline float BoundAtColourSite(float d, float g, float m0, float a, float b)
{
    float const bounded = Clamp(g, a, b) - m0;
    if (d < 0.0f)
    {
        if (3.0f * d < -(g + m0))
            d = bounded;
        else
        {
            float const w = 1.0f + 3.0f * d / (g + kEps + m0);
            d = w * d + (1.0f - w) * bounded;
        }
    }
    return g > kClip ? bounded : d;
}

// A border source index: the wanted index when it lies in 0..n-1, else the
// nearest index inside that has the parity (and so the CFA colour) of the
// destination, so that regions smaller than the border read only the image.
inline int BorderSource(int wanted, int destination, int n)
{
    if (wanted >= 0 && wanted < n)
        return wanted;
    // For n = 4, wanted 16 and destination -16, s starts at 3; 3 + 16 is odd, so it moves to 2.
    // With n = 1 there is no neighbour to move to, and the last clamp returns 0.
    int s = std::min(std::max(wanted, 0), n - 1);
    if (((s - destination) & 1) != 0)
        s += (s == 0) ? 1 : -1;
    return std::min(std::max(s, 0), n - 1);
}

// Works on one tile at a time in planes owned by the caller, which must outlive it. Nothing clears
// the planes between tiles, so a stage that writes a cell only under a condition needs it reset
// first, as directionalEstimates does for NQ.
class AmazeTile
{
public:
    AmazeTile(float* planes, CfaWorkImage& work) : work_(work)
    {
        for (int p = 0; p < kPlaneCount; ++p)
            plane_[p] = planes + size_t(p) * kTile * kTile;
        int const P = work.patternSize;
        auto const& pat = work.pattern;
        // rb_ and cb_ are the row and column parity of the blue sites: red at (0, 0) puts blue at
        // (1, 1), and red at (0, 1) puts it at (1, 0).
        if (pat[0][0] == 0)
            rb_ = 1, cb_ = 1;
        else if (pat[0][0] == 2)
            rb_ = 0, cb_ = 0;
        else if (pat[0][size_t(1 % P)] == 0)
            rb_ = 1, cb_ = 0;
        else
            rb_ = 0, cb_ = 1;
    }

    void run(int top, int left)
    {
        load(top, left);
        gradients();
        directionalEstimates();
        choiceAndBounds();
        directionWeight();
        nyquistTest();
        nyquistVote();
        nyquistAreaWeight();
        greenAtColourSites();
        nyquistRefinement();
        diagonalEstimates();
        redPlusBlue();
        greenFromRedPlusBlue();
        splitAtBlueSites();
        missingDifferenceAtColourSites();
        differencesAtGreenSites();
        colours();
        writeBack(top, left);
    }

private:
    float* p(int plane) { return plane_[plane]; }
    int colour(int r, int c) const
    {
        int const P = work_.patternSize;
        return work_.pattern[size_t(r % P)][size_t(c % P)];
    }
    bool green(int r, int c) const { return colour(r, c) == 1; }
    // First red or blue column >= a (a even) of row r.
    int firstColourSite(int r, int a) const { return a + (colour(r, 2) & 1); }
    int firstGreenSite(int r, int a) const { return a + (colour(r, 1) & 1); }

    // The margin has to cover the farthest neighbour offset that f reads, since nothing checks the
    // index. Margins grow from 1 in gradients to 12 in the last stages, because values near the
    // edge rest on neighbours that were not fully computed.
    template <typename F>
    void forColourSites(int margin, F f)
    {
        for (int r = margin; r <= rr1_ - margin - 1; ++r)
            for (int c = firstColourSite(r, margin); c < cc1_ - margin; c += 2)
                f(r * kTile + c, r, c);
    }

    template <typename F>
    void forAllCells(int margin, F f)
    {
        for (int r = margin; r <= rr1_ - margin - 1; ++r)
            for (int c = margin; c <= cc1_ - margin - 1; ++c)
                f(r * kTile + c, r, c);
    }

    float imageSample(int y, int x, int k) const
    {
        return float(work_.rgb[(size_t(y) * size_t(work_.width) + size_t(x)) * 3 + size_t(k)]) / 65535.0f;
    }

    // Sets cell (r, c) from image pixel (y, x), both kept inside the image
    // with the cell's own colour.
    void fillFromImage(int r, int c, int y, int x)
    {
        y = BorderSource(y, top_ + r, work_.height);
        x = BorderSource(x, left_ + c, work_.width);
        int const k = colour(r, c);
        float const v = imageSample(y, x, k);
        int const i = r * kTile + c;
        p(M)[i] = v;
        p(k)[i] = v;
    }

    void load(int top, int left)
    {
        int const W = work_.width;
        int const H = work_.height;
        top_ = top;
        left_ = left;
        int const bottom = std::min(top + kTile, H + kBorder);
        int const right = std::min(left + kTile, W + kBorder);
        rr1_ = bottom - top;
        cc1_ = right - left;
        int const rrmin = top < 0 ? kBorder : 0;
        int const ccmin = left < 0 ? kBorder : 0;
        int const rrmax = bottom > H ? H - top : rr1_;
        int const ccmax = right > W ? W - left : cc1_;
        // The border below or right of the image holds at most what the tile
        // has room for: a tile ending within 16 of the image's last row has
        // fewer than 16 cells beyond it.
        int const rowsBelow = std::min(kBorder, rr1_ - rrmax);
        int const columnsRight = std::min(kBorder, cc1_ - ccmax);

        for (int r = rrmin; r < rrmax; ++r)
            for (int c = ccmin; c < ccmax; ++c)
                fillFromImage(r, c, top + r, left + c);

        // The border mirrors the image about its first row without repeating that row: tile row 0
        // stands for image row -16 and reads row 16, tile row 15 reads row 1. The two rows differ
        // by an even number, so the Bayer colour matches.
        if (rrmin > 0)
            for (int r = 0; r < kBorder; ++r)
                for (int c = ccmin; c < ccmax; ++c)
                    fillFromImage(r, c, 16 - r, left + c);
        for (int i = 0; i < rowsBelow; ++i)
            for (int c = ccmin; c < ccmax; ++c)
                fillFromImage(rrmax + i, c, H - 2 - i, left + c);
        if (ccmin > 0)
            for (int r = rrmin; r < rrmax; ++r)
                for (int c = 0; c < kBorder; ++c)
                    fillFromImage(r, c, top + r, 16 - c);
        for (int r = rrmin; r < rrmax; ++r)
            for (int j = 0; j < columnsRight; ++j)
                fillFromImage(r, ccmax + j, top + r, W - 2 - j);
        if (rrmin > 0 && ccmin > 0)
            for (int i = 0; i < kBorder; ++i)
                for (int j = 0; j < kBorder; ++j)
                    fillFromImage(i, j, 16 - i, 16 - j);
        for (int i = 0; i < rowsBelow; ++i)
            for (int j = 0; j < columnsRight; ++j)
                fillFromImage(rrmax + i, ccmax + j, H - 2 - i, W - 2 - j);
        if (rrmin > 0)
            for (int i = 0; i < kBorder; ++i)
                for (int j = 0; j < columnsRight; ++j)
                    fillFromImage(i, ccmax + j, 32 - i, W - 2 - j);
        if (ccmin > 0)
            for (int i = 0; i < rowsBelow; ++i)
                for (int j = 0; j < kBorder; ++j)
                    fillFromImage(rrmax + i, j, H - 2 - i, 32 - j);
    }

    void gradients()
    {
        float const* m = p(M);
        forAllCells(1, [&](int i, int, int) {
            float const dh = m[i + 1] - m[i - 1];
            float const dv = m[i + kTile] - m[i - kTile];
            p(GH)[i] = std::fabs(dh);
            p(GV)[i] = std::fabs(dv);
            p(GH2)[i] = dh * dh;
            p(GV2)[i] = dv * dv;
            p(GR)[i] = std::fabs(m[i - kTile + 1] - m[i + kTile - 1]);
            p(GF)[i] = std::fabs(m[i + kTile + 1] - m[i - kTile - 1]);
        });
        float const* gh = p(GH);
        float const* gv = p(GV);
        forAllCells(2, [&](int i, int r, int c) {
            p(WV)[i] = gv[i + kTile] + kEps + gv[i - kTile] + gv[i];
            p(WH)[i] = gh[i + 1] + kEps + gh[i - 1] + gh[i];
            // diagonalEstimates reads QR and QF only at an odd number of steps from a red or blue
            // site, where the cells are green, so the other cells need no value.
            if (green(r, c))
            {
                p(QR)[i] = Square(m[i] - m[i + kTile - 1]) + Square(m[i] - m[i - kTile + 1]);
                p(QF)[i] = Square(m[i] - m[i - kTile - 1]) + Square(m[i] - m[i + kTile + 1]);
            }
        });
    }

    // Weight of the estimate at +1 along an axis: the weight plane at -1 over
    // the sum at both sides.
    float horizontalShare(int i) { return p(WH)[i - 1] / (p(WH)[i + 1] + p(WH)[i - 1]); }
    // A larger gradient on one side moves weight to the other: sums of 0.3 above and 0.1 below
    // give the estimate from below a share of 0.3 / 0.4 = 0.75.
    float verticalShare(int i) { return p(WV)[i - kTile] / (p(WV)[i + kTile] + p(WV)[i - kTile]); }

    void directionalEstimates()
    {
        float const* m = p(M);
        forAllCells(4, [&](int i, int r, int c) {
            // nyquistTest only sets flags, so NQ has to be zeroed here for each tile.
            p(NQ)[i] = 0.0f;
            p(RBA)[i] = 0.0f;
            // The sign makes the result green minus colour at both kinds of site: at a green site
            // the estimate is the colour and is subtracted from m0.
            float const s = green(r, c) ? -1.0f : 1.0f;
            float const m0 = m[i];
            // Ratio and Hamilton-Adams estimates from the neighbour at offset o.
            auto estimate = [&](int o, float const* w, float& e, float& a) {
                float const m1 = m[i + o];
                float const m2 = m[i + 2 * o];
                // The ratio compares m1 with a weighted mean of m0 and m2, in which the gradient
                // at one end weights the sample at the other. With equal weights, m0 = 0.2, m1 =
                // 0.1 and m2 = 0.3, the ratio is 0.4 and e is 0.08, while the additive form gives
                // a = 0.05.
                float const ratio = m1 * (w[i + 2 * o] + w[i]) / ((m0 + kEps) * w[i + 2 * o] + (m2 + kEps) * w[i]);
                a = std::min(m1, kClip) + 0.5f * (m0 - m2);
                e = std::fabs(1.0f - ratio) < kRatioLimit ? m0 * ratio : a;
            };
            float eu, au, ed, ad, el, al, er, ar;
            estimate(-kTile, p(WV), eu, au);
            estimate(kTile, p(WV), ed, ad);
            estimate(-1, p(WH), el, al);
            estimate(1, p(WH), er, ar);
            float const hw = horizontalShare(i);
            float const vw = verticalShare(i);
            p(VDA)[i] = s * (vw * ad + (1.0f - vw) * au - m0);
            p(HDA)[i] = s * (hw * ar + (1.0f - hw) * al - m0);
            float const blendV = vw * ad + (1.0f - vw) * au;
            float const blendH = hw * ar + (1.0f - hw) * al;
            // Near full scale the additive estimates replace the ratio ones; eu to er are
            // overwritten too, so that FV and FH measure the estimates actually used.
            if (double(m0) > kNearClip || double(blendV) > kNearClip || double(blendH) > kNearClip)
            {
                eu = au, ed = ad, el = al, er = ar;
                p(VD)[i] = p(VDA)[i];
                p(HD)[i] = p(HDA)[i];
            }
            else
            {
                p(VD)[i] = s * (vw * ed + (1.0f - vw) * eu - m0);
                p(HD)[i] = s * (hw * er + (1.0f - hw) * el - m0);
            }
            p(FV)[i] = std::min(Square(au - ad), Square(eu - ed));
            p(FH)[i] = std::min(Square(al - ar), Square(el - er));
        });
    }

    void choiceAndBounds()
    {
        std::memcpy(p(HDS), p(HD), sizeof(float) * kTile * kTile);
        std::memcpy(p(VDS), p(VD), sizeof(float) * kTile * kTile);
        float const* m = p(M);
        // Nine times the variance of three values. The callers step by two cells, which keeps to
        // sites of the same kind, and compare only two spreads, so the factor does not matter.
        auto spread = [](float const* x, int i, int o) {
            float const a = x[i - o], b = x[i], c = x[i + o];
            return 3.0f * (a * a + b * b + c * c) - Square(a + b + c);
        };
        forAllCells(4, [&](int i, int r, int c) {
            float h = p(HDS)[i];
            float v = p(VDS)[i];
            if (spread(p(HDS), i, 2) > spread(p(HDA), i, 2))
                h = p(HDA)[i];
            if (spread(p(VDS), i, 2 * kTile) > spread(p(VDA), i, 2 * kTile))
                v = p(VDA)[i];
            float const m0 = m[i];
            float const left = m[i - 1], right = m[i + 1], up = m[i - kTile], down = m[i + kTile];
            if (green(r, c))
            {
                h = BoundAtGreenSite(h, m0 - h, m0, left, right);
                v = BoundAtGreenSite(v, m0 - v, m0, up, down);
            }
            else
            {
                h = BoundAtColourSite(h, h + m0, m0, left, right);
                v = BoundAtColourSite(v, v + m0, m0, up, down);
            }
            p(HD)[i] = h;
            p(VD)[i] = v;
            p(VD2)[i] = v * v;
            p(HD2)[i] = h * h;
            p(VHD2)[i] = Square(v - h);
        });
    }

    // Sets VS, the share of the vertical difference, from two measures: how much the differences
    // vary over runs of four cells to either side, and how far the estimates from opposite sides
    // disagree. In both, a rougher horizontal axis gives a value above 0.5 and so favours the
    // vertical difference.
    void directionWeight()
    {
        float const* vd = p(VD);
        float const* hd = p(HD);
        float const* vd2 = p(VD2);
        float const* hd2 = p(HD2);
        float const* fv = p(FV);
        float const* fh = p(FH);
        int const v1 = kTile, v2 = 2 * kTile, v3 = 3 * kTile;
        forColourSites(6, [&](int i, int, int) {
            float const su = vd[i] + vd[i - v1] + vd[i - v2] + vd[i - v3];
            float const sd = vd[i] + vd[i + v1] + vd[i + v2] + vd[i + v3];
            float const sl = hd[i] + hd[i - 1] + hd[i - 2] + hd[i - 3];
            float const sr = hd[i] + hd[i + 1] + hd[i + 2] + hd[i + 3];
            float const vu = 4.0f * (vd2[i] + vd2[i - v1] + vd2[i - v2] + vd2[i - v3]) - su * su;
            float const vdn = 4.0f * (vd2[i] + vd2[i + v1] + vd2[i + v2] + vd2[i + v3]) - sd * sd;
            float const vl = 4.0f * (hd2[i] + hd2[i - 1] + hd2[i - 2] + hd2[i - 3]) - sl * sl;
            float const vr = 4.0f * (hd2[i] + hd2[i + 1] + hd2[i + 2] + hd2[i + 3]) - sr * sr;
            float const hw = horizontalShare(i);
            float const vw = verticalShare(i);
            float const vvar = (vdn * vw + kEps2) + vu * (1.0f - vw);
            float const hvar = (vr * hw + kEps2) + vl * (1.0f - hw);
            float const fu = fv[i] + fv[i - v1] + fv[i - v2];
            float const fd = fv[i] + fv[i + v1] + fv[i + v2];
            float const fl = fh[i] + fh[i - 1] + fh[i - 2];
            float const fr = fh[i] + fh[i + 1] + fh[i + 2];
            float const vfl = (fd * vw + kEps2) + fu * (1.0f - vw);
            float const hfl = (fr * hw + kEps2) + fl * (1.0f - hw);
            float const varw = hvar / (vvar + hvar);
            float const flw = hfl / (hfl + vfl);
            // The variance measure wins only if it leans the same way as the other and more
            // strongly: 0.8 against 0.6 gives 0.8, but 0.8 against 0.4 gives 0.4.
            double const a = 0.5 - double(varw);
            double const b = 0.5 - double(flw);
            p(VS)[i] = (a * b > 0.0 && std::fabs(a) > std::fabs(b)) ? varw : flw;
        });
    }

    // Flags sites where the vertical and horizontal differences disagree by more than the local
    // gradients account for, a sign of detail near the sampling limit. Both weight sets add up to
    // about 1, so the test compares a mean squared disagreement with half the mean squared
    // gradient.
    void nyquistTest()
    {
        float const* x = p(VHD2);
        float const* gh2 = p(GH2);
        float const* gv2 = p(GV2);
        int const v1 = kTile, v2 = 2 * kTile;
        forColourSites(6, [&](int i, int, int) {
            auto g = [&](int o) { return gh2[i + o] + gv2[i + o]; };
            float const t = 0.14659728f * x[i] +
                            0.103592716f * (x[i - v1 - 1] + x[i - v1 + 1] + x[i + v1 - 1] + x[i + v1 + 1]) +
                            0.073203616f * (x[i - 2] + x[i + 2] + x[i - v2] + x[i + v2]) +
                            0.036554355f * (x[i - v2 - 2] + x[i - v2 + 2] + x[i + v2 - 2] + x[i + v2 + 2]);
            float const s = 0.07384412f * g(0) + 0.06207512f * (g(-1) + g(1) + g(-v1) + g(v1)) +
                            0.05218182f * (g(-v1 - 1) + g(-v1 + 1) + g(v1 - 1) + g(v1 + 1)) +
                            0.036874194f * (g(-2) + g(2) + g(-v2) + g(v2)) +
                            0.030997323f * (g(-v2 - 1) + g(-v2 + 1) + g(v2 - 1) + g(v2 + 1) + g(-v1 - 2) +
                                            g(-v1 + 2) + g(v1 - 2) + g(v1 + 2)) +
                            0.018413194f * (g(-v2 - 2) + g(-v2 + 2) + g(v2 - 2) + g(v2 + 2));
            if (t - 0.5f * s > 0.0f)
                p(NQ)[i] = 1.0f;
        });
    }

    // Nine red and blue sites vote: 5 or more flags set the cell, 3 or fewer clear it and exactly
    // 4 leave it alone. The pass works in place, so cells above and to the left may already carry
    // their new flag, and another scan order could change the result.
    void nyquistVote()
    {
        float* nq = p(NQ);
        int const v1 = kTile, v2 = 2 * kTile;
        forColourSites(8, [&](int i, int, int) {
            float const n = nq[i - v2] + nq[i - v1 - 1] + nq[i - v1 + 1] + nq[i - 2] + nq[i] + nq[i + 2] +
                            nq[i + v1 - 1] + nq[i + v1 + 1] + nq[i + v2];
            if (n > 4.0f)
                nq[i] = 1.0f;
            else if (n < 4.0f)
                nq[i] = 0.0f;
        });
    }

    // At flagged sites, replaces VS by a variance ratio over the flagged cells of a 13 by 13
    // window; steps of 2 keep to the site's own colour. A regular alternation along an axis adds
    // no variance there: n samples that each lie 0.4 above both neighbours give n * 0.16n -
    // (0.4n)^2 = 0.
    void nyquistAreaWeight()
    {
        float const* nq = p(NQ);
        float const* m = p(M);
        forColourSites(8, [&](int i, int, int) {
            if (nq[i] == 0.0f)
                return;
            float count = 0.0f, sh = 0.0f, sv = 0.0f, qh = 0.0f, qv = 0.0f;
            for (int di = -6; di <= 6; di += 2)
                for (int dj = -6; dj <= 6; dj += 2)
                {
                    int const k = i + di * kTile + dj;
                    if (nq[k] == 0.0f)
                        continue;
                    count += 1.0f;
                    sh += m[k] - 0.5f * (m[k - 1] + m[k + 1]);
                    sv += m[k] - 0.5f * (m[k - kTile] + m[k + kTile]);
                    qh += 0.5f * (Square(m[k] - m[k - 1]) + Square(m[k] - m[k + 1]));
                    qv += 0.5f * (Square(m[k] - m[k - kTile]) + Square(m[k] - m[k + kTile]));
                }
            // Rounding can push a zero variance slightly below zero, hence the floor. With both at
            // zero, kEps2 makes the weight 0.5.
            float const hvar = std::max(0.0f, count * qh - sh * sh) + kEps2;
            float const vvar = std::max(0.0f, count * qv - sv * sv) + kEps2;
            p(VS)[i] = hvar / (vvar + hvar);
        });
    }

    void greenAtColourSites()
    {
        float* vs = p(VS);
        float* g = p(G);
        int const v1 = kTile;
        forColourSites(8, [&](int i, int, int) {
            // The diagonal neighbours' mean is taken when it is more decisive: an own weight of
            // 0.55 and a mean of 0.8 give 0.8. The new VS also steers greenFromRedPlusBlue and
            // differencesAtGreenSites.
            float const alt = 0.25f * (vs[i - v1 - 1] + vs[i - v1 + 1] + vs[i + v1 - 1] + vs[i + v1 + 1]);
            if (std::fabs(0.5f - alt) > std::fabs(0.5f - vs[i]))
                vs[i] = alt;
            p(D0)[i] = (1.0f - vs[i]) * p(HD)[i] + vs[i] * p(VD)[i];
            g[i] = p(D0)[i] + p(M)[i];
            if (p(NQ)[i] != 0.0f)
            {
                p(KH)[i] = Square(g[i] - 0.5f * (g[i - 1] + g[i + 1]));
                p(KV)[i] = Square(g[i] - 0.5f * (g[i - v1] + g[i + v1]));
            }
            else
            {
                // Unflagged cells must be zeroed, since the curvature sums in nyquistRefinement
                // take in neighbours without looking at NQ.
                p(KH)[i] = 0.0f;
                p(KV)[i] = 0.0f;
            }
        });
    }

    void nyquistRefinement()
    {
        int const v1 = kTile, v2 = 2 * kTile;
        auto curvature = [&](float const* k, int i) {
            return 0.169917f * k[i] + 0.108947f * (k[i - v1 - 1] + k[i - v1 + 1] + k[i + v1 - 1] + k[i + v1 + 1]) +
                   0.069855f * (k[i - 2] + k[i + 2] + k[i - v2] + k[i + v2]) +
                   0.0287182f * (k[i - v2 - 2] + k[i - v2 + 2] + k[i + v2 - 2] + k[i + v2 + 2]) + kEps2;
        };
        forColourSites(8, [&](int i, int, int) {
            if (p(NQ)[i] == 0.0f)
                return;
            float const kv = curvature(p(KV), i);
            float const kh = curvature(p(KH), i);
            // The rougher axis gets less weight: kv = 0.03 and kh = 0.01 give 0.75 of the
            // horizontal difference and 0.25 of the vertical one. Green is recomputed at once so
            // that it stays D0 + M.
            p(D0)[i] = (kv * p(HD)[i] + p(VD)[i] * kh) / (kh + kv);
            p(G)[i] = p(D0)[i] + p(M)[i];
        });
    }

    // Estimates, at a red or blue site, the other of the two colours, which its four diagonal
    // neighbours carry. XF combines the upper-left and lower-right estimates, XR the lower-left
    // and upper-right ones. DS is the share of XR and grows as the greens vary more along the XF
    // diagonal.
    void diagonalEstimates()
    {
        float const* m = p(M);
        float const* gf = p(GF);
        float const* gr = p(GR);
        float const* qf = p(QF);
        float const* qr = p(QR);
        int const v1 = kTile, v2 = 2 * kTile;
        forColourSites(8, [&](int i, int, int) {
            float const m0 = m[i];
            auto estimate = [&](int o) {
                float const m1 = m[i + o];
                float const m2 = m[i + 2 * o];
                float const q = 2.0f * m1 / (m2 + (m0 + kEps));
                return std::fabs(1.0f - q) < kRatioLimit ? m0 * q : m1 + 0.5f * (m0 - m2);
            };
            float const xnw = estimate(-v1 - 1);
            float const xne = estimate(-v1 + 1);
            float const xsw = estimate(v1 - 1);
            float const xse = estimate(v1 + 1);
            float const wse = gf[i + v1 + 1] + (gf[i] + kEps) + gf[i + v2 + 2];
            float const wnw = (gf[i] + kEps) + gf[i - v1 - 1] + gf[i - v2 - 2];
            float const wne = gr[i - v1 + 1] + (gr[i] + kEps) + gr[i - v2 + 2];
            float const wsw = (gr[i] + kEps) + gr[i + v1 - 1] + gr[i + v2 - 2];
            float xf = (xnw * wse + xse * wnw) / (wnw + wse);
            float xr = (xsw * wne + xne * wsw) / (wsw + wne);
            auto variance = [&](float const* q) {
                return 0.13719495f * (q[i - v1] + q[i - 1] + q[i + 1] + q[i + v1]) +
                       0.056402527f * (q[i - v2 - 1] + q[i - v2 + 1] + q[i - v1 - 2] + q[i - v1 + 2] +
                                       q[i + v1 - 2] + q[i + v1 + 2] + q[i + v2 - 1] + q[i + v2 + 1]) +
                       kEps2;
            };
            float const vf = variance(qf);
            float const vr = variance(qr);
            p(DS)[i] = vf / (vr + vf);
            xr = PullUpTowardsRange(xr, m0, m[i + v1 - 1], m[i - v1 + 1]);
            xf = PullUpTowardsRange(xf, m0, m[i - v1 - 1], m[i + v1 + 1]);
            if (xr > kClip)
                xr = Clamp(xr, m[i + v1 - 1], m[i - v1 + 1]);
            if (xf > kClip)
                xf = Clamp(xf, m[i - v1 - 1], m[i + v1 + 1]);
            p(XR)[i] = xr;
            p(XF)[i] = xf;
        });
    }

    void redPlusBlue()
    {
        float* ds = p(DS);
        int const v1 = kTile;
        forColourSites(10, [&](int i, int, int) {
            float const alt = 0.25f * (ds[i - v1 - 1] + ds[i - v1 + 1] + ds[i + v1 - 1] + ds[i + v1 + 1]);
            if (std::fabs(0.5f - alt) > std::fabs(0.5f - ds[i]))
                ds[i] = alt;
            p(RBA)[i] = (ds[i] * p(XR)[i] + ((1.0f - ds[i]) * p(XF)[i] + p(M)[i])) * 0.5f;
        });
    }

    // Estimates green a second time, with the mean of red and blue at the site and two cells away
    // taking the place of the raw samples. It acts only where the diagonal weight is at least as
    // decisive as VS; elsewhere the earlier green stands.
    void greenFromRedPlusBlue()
    {
        float const* m = p(M);
        float const* rba = p(RBA);
        float const* wv = p(WV);
        float const* wh = p(WH);
        int const v1 = kTile;
        forColourSites(12, [&](int i, int, int) {
            float const vs = p(VS)[i];
            if (std::fabs(0.5f - vs) > std::fabs(0.5f - p(DS)[i]))
                return;
            float const c0 = rba[i];
            auto estimate = [&](int o) {
                float const q = 2.0f * m[i + o] / (rba[i + 2 * o] + (c0 + kEps));
                return std::fabs(1.0f - q) < kRatioLimit ? c0 * q : m[i + o] + 0.5f * (c0 - rba[i + 2 * o]);
            };
            float const gu = estimate(-v1), gd = estimate(v1), gl = estimate(-1), gr = estimate(1);
            float gv = (wv[i - v1] * gd + wv[i + v1] * gu) / (wv[i - v1] + wv[i + v1]);
            float gh = (wh[i - 1] * gr + wh[i + 1] * gl) / (wh[i - 1] + wh[i + 1]);
            gv = PullUpTowardsRange(gv, c0, m[i - v1], m[i + v1]);
            gh = PullUpTowardsRange(gh, c0, m[i - 1], m[i + 1]);
            if (gh > kClip)
                gh = Clamp(gh, m[i - 1], m[i + 1]);
            if (gv > kClip)
                gv = Clamp(gv, m[i - v1], m[i + v1]);
            p(G)[i] = gv * vs + gh * (1.0f - vs);
            // D0 has to follow the new green, since colours() gets red and blue back as G minus
            // the difference.
            p(D0)[i] = p(G)[i] - m[i];
        });
    }

    // So far D0 at a red or blue site holds green minus that site's own colour. From here D0 means
    // green minus red and D1 green minus blue, so blue sites move theirs across. Starting at 12 is
    // enough: a written green cell at 16 uses neighbours at 15, whose missing differences read
    // three cells further out.
    void splitAtBlueSites()
    {
        for (int r = 12 + rb_; r < rr1_ - 12; r += 2)
            for (int c = 12 + cb_; c < cc1_ - 12; c += 2)
            {
                int const i = r * kTile + c;
                p(D1)[i] = p(D0)[i];
                p(D0)[i] = 0.0f;
            }
    }

    void missingDifferenceAtColourSites()
    {
        int const v1 = kTile;
        forColourSites(12, [&](int i, int r, int c) {
            // Red sites lack D1 and blue sites lack D0. The offsets used are odd in both
            // directions and land on the opposite colour, so this pass never reads a cell it has
            // written in the same plane.
            float* x = p(colour(r, c) == 0 ? D1 : D0);
            auto X = [&](int dr, int dc) { return x[i + dr * v1 + dc]; };
            float const wnw = 1.0f / (kEps + std::fabs(X(-1, -1) - X(1, 1)) + std::fabs(X(-1, -1) - X(-3, -3)) +
                                      std::fabs(X(1, 1) - X(-3, -3)));
            float const wne = 1.0f / (kEps + std::fabs(X(-1, 1) - X(1, -1)) + std::fabs(X(-1, 1) - X(-3, 3)) +
                                      std::fabs(X(1, -1) - X(-3, 3)));
            float const wsw = 1.0f / (kEps + std::fabs(X(1, -1) - X(-1, 1)) + std::fabs(X(1, -1) - X(3, 3)) +
                                      std::fabs(X(-1, 1) - X(3, -3)));
            float const wse = 1.0f / (kEps + std::fabs(X(1, 1) - X(-1, -1)) + std::fabs(X(1, 1) - X(3, -3)) +
                                      std::fabs(X(-1, -1) - X(3, 3)));
            // In each direction the coefficients add up to 1.325 - 0.175 - 0.075 - 0.075 = 1, so a
            // constant difference is reproduced; the inverse weights favour directions along which
            // the differences agree.
            x[i] = (wnw * (1.325f * X(-1, -1) - 0.175f * X(-3, -3) - 0.075f * X(-1, -3) - 0.075f * X(-3, -1)) +
                    wne * (1.325f * X(-1, 1) - 0.175f * X(-3, 3) - 0.075f * X(-1, 3) - 0.075f * X(1, 1)) +
                    wsw * (1.325f * X(1, -1) - 0.175f * X(3, -3) - 0.075f * X(1, -3) - 0.075f * X(-1, -1)) +
                    wse * (1.325f * X(1, 1) - 0.175f * X(3, 3) - 0.075f * X(1, 3) - 0.075f * X(3, 1))) /
                   (wnw + wne + wsw + wse);
        });
    }

    void differencesAtGreenSites()
    {
        float const* vs = p(VS);
        int const v1 = kTile;
        for (int r = 12; r <= rr1_ - 13; ++r)
            for (int c = firstGreenSite(r, 12); c < cc1_ - 12; c += 2)
            {
                int const i = r * kTile + c;
                // VS at the neighbours sets the mix: if all four are 0.9, the vertical neighbours
                // count 0.45 each and the horizontal ones 0.05 each.
                float const up = vs[i - v1], down = vs[i + v1];
                float const right = 1.0f - vs[i + 1], left = 1.0f - vs[i - 1];
                for (int plane : {D0, D1})
                {
                    float* d = p(plane);
                    d[i] = (up * d[i - v1] + right * d[i + 1] + left * d[i - 1] + down * d[i + v1]) /
                           (up + right + left + down);
                }
            }
    }

    void colours()
    {
        forAllCells(12, [&](int i, int, int) {
            // At a red site this undoes G = D0 + M, and D1 does the same at a blue site, so the
            // measured sample comes back but for rounding.
            p(R)[i] = p(G)[i] - p(D0)[i];
            p(B)[i] = p(G)[i] - p(D1)[i];
        });
    }

    void writeBack(int top, int left)
    {
        auto code = [](float v) -> uint16_t {
            float const t = std::trunc(v * 65535.0f + 0.5f);
            // The bounds are tested before the cast, because converting an out-of-range float to
            // uint16_t is undefined; NaN fails the comparison and becomes 0.
            if (!(t > 0.0f))
                return 0;
            return t > 65535.0f ? uint16_t(65535) : uint16_t(t);
        };
        // Only the interior is stored. Later tiles load an overlap of pixels already rewritten
        // here, which works because the channel a pixel was sampled in still carries that sample,
        // apart from float rounding.
        for (int r = kBorder; r <= rr1_ - kBorder - 1; ++r)
            for (int c = kBorder; c <= cc1_ - kBorder - 1; ++c)
            {
                int const i = r * kTile + c;
                uint16_t* out = work_.rgb.get() + (size_t(top + r) * size_t(work_.width) + size_t(left + c)) * 3;
                out[0] = code(p(R)[i]);
                out[1] = code(p(G)[i]);
                out[2] = code(p(B)[i]);
            }
    }

    CfaWorkImage& work_;
    float* plane_[kPlaneCount];
    int rb_ = 1, cb_ = 1;
    int top_ = 0, left_ = 0;
    int rr1_ = 0, cc1_ = 0;
};

}  // namespace

// Returns false, with the image untouched, when there is no pixel buffer, the pattern size is
// neither 2 nor 4 or the planes cannot be allocated.
bool DemosaicBayerAmaze(CfaWorkImage& work)
{
    if (!work.rgb || (work.patternSize != 2 && work.patternSize != 4))
        return false;
    size_t const planeCells = size_t(kTile) * size_t(kTile);
    std::unique_ptr<float[]> planes(new (std::nothrow) float[size_t(kPlaneCount) * planeCells]());
    if (!planes)
        return false;
    AmazeTile tile(planes.get(), work);
    // A tile starting within 16 rows or columns of the far edge has no interior and writes
    // nothing; the tile before it has already covered those pixels.
    for (int top = -kBorder; top < work.height; top += kTileStep)
        for (int left = -kBorder; left < work.width; left += kTileStep)
            tile.run(top, left);
    return true;
}
