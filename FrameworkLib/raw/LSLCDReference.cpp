/*
 * Demosaics a tile in plain scalar passes over float planes the size of the work area. The mosaic
 * is looked up into linear floats, Filter splits the chroma carriers from it, Weight turns them
 * into a blend weight per pixel, Reconstruct writes R, G and B, and the inverse tone table is then
 * applied to the output. The order is fixed, because scratch first holds Filter's half-finished
 * results and later the weights, and Weight overwrites its gradients with squared differences.
 */
#include "LSLCDReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "AbortTester.h"
#include "ApplyLutToPlane.h"
#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "LSLCDSteps.h"
#include "WrapIndex.h"

namespace {

// A W x H float plane in work-area coordinates, zero to begin with.
class Plane
{
public:
    // Starting at zero matters: Filter leaves the outermost rows and columns of the carriers
    // unwritten, and Weight and Reconstruct read them as no chroma.
    Plane(int width, int height) : w(width), values(size_t(width) * size_t(height), 0.0f) {}
    float& at(int x, int y) { return values[size_t(y) * size_t(w) + size_t(x)]; }
    float* data() { return values.data(); }

private:
    int w;
    std::vector<float> values;
};

struct Work
{
    // Eleven float planes take 44 bytes per work pixel. If one allocation throws, the planes
    // already built are freed on the way out.
    Work(int width, int height)
        : cfa(width, height), ex(width, height), hcd(width, height), vcd(width, height), scratch(width, height),
          gradh(width, height), gradv(width, height), dirwth(width, height), dirwtv(width, height),
          hcd2(width, height), vcd2(width, height)
    {
    }
    DemosaicToneTables tables;
    Plane cfa, ex, hcd, vcd, scratch;
    Plane gradh, gradv, dirwth, dirwtv, hcd2, vcd2;
};

void Filter(Work& k, int W, int H, AbortTester& abort)
{
    Plane& c = k.cfa;
    Plane& s = k.scratch;

    // High-pass along the row here and down the column next, which isolates the green
    // checkerboard. With green 100 and red and blue both 60, ex comes out as +20 at green pixels
    // and -20 at the others, so mosaic minus ex is 80 at both.
    for (int y = 0; y <= H - 1; ++y)
        for (int x = 1; x <= W - 2; ++x)
            s.at(x, y) = 0.5f * c.at(x, y) - 0.25f * (c.at(x - 1, y) + c.at(x + 1, y));
    abort.ThrowIfAbortRequested();

    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x)
            k.ex.at(x, y) = 0.5f * s.at(x, y) - 0.25f * (s.at(x, y - 1) + s.at(x, y + 1));
    abort.ThrowIfAbortRequested();

    // The taps 1/8, -1/4, 1/4, -1/4, 1/8 sum to zero, so a flat column gives 0, while rows
    // alternating between 100 and 60 give +20 and -20.
    for (int y = 2; y <= H - 3; ++y)
        for (int x = 0; x <= W - 1; ++x)
            s.at(x, y) = 0.25f * (c.at(x, y) - c.at(x, y - 1) - c.at(x, y + 1)) +
                         0.125f * (c.at(x, y - 2) + c.at(x, y + 2));
    abort.ThrowIfAbortRequested();

    // Rows 0, 1, H-2 and H-1 of scratch still hold values of the first pass, so this loop must
    // keep to the rows just rewritten.
    for (int y = 2; y <= H - 3; ++y)
        for (int x = 1; x <= W - 2; ++x)
            k.vcd.at(x, y) = 0.5f * s.at(x, y) + 0.25f * (s.at(x - 1, y) + s.at(x + 1, y));
    abort.ThrowIfAbortRequested();

    for (int y = 0; y <= H - 1; ++y)
        for (int x = 2; x <= W - 3; ++x)
            s.at(x, y) = 0.25f * (c.at(x, y) - c.at(x - 1, y) - c.at(x + 1, y)) +
                         0.125f * (c.at(x - 2, y) + c.at(x + 2, y));
    abort.ThrowIfAbortRequested();

    for (int y = 1; y <= H - 2; ++y)
        for (int x = 2; x <= W - 3; ++x)
            k.hcd.at(x, y) = 0.5f * s.at(x, y) + 0.25f * (s.at(x, y - 1) + s.at(x, y + 1));
    abort.ThrowIfAbortRequested();
}

void Weight(Work& k, int W, int H, AbortTester& abort)
{
    abort.ThrowIfAbortRequested();
    Plane& c = k.cfa;

    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x)
        {
            k.gradh.at(x, y) = std::fabs(c.at(x + 1, y) - c.at(x - 1, y));
            k.gradv.at(x, y) = std::fabs(c.at(x, y + 1) - c.at(x, y - 1));
        }
    abort.ThrowIfAbortRequested();

    for (int y = 1; y <= H - 2; ++y)
        for (int x = 1; x <= W - 2; ++x)
        {
            // The 0.001 keeps the sums above zero, so the divisions for hwt and vwt are not 0/0 in
            // flat areas. This has to run before the gradients are overwritten.
            k.dirwth.at(x, y) = k.gradh.at(x, y) + 0.001f + k.gradh.at(x - 1, y) + k.gradh.at(x + 1, y);
            k.dirwtv.at(x, y) = k.gradv.at(x, y) + 0.001f + k.gradv.at(x, y - 1) + k.gradv.at(x, y + 1);
        }

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            k.hcd2.at(x, y) = k.hcd.at(x, y) * k.hcd.at(x, y);
            k.vcd2.at(x, y) = k.vcd.at(x, y) * k.vcd.at(x, y);
        }
    abort.ThrowIfAbortRequested();

    // The squared differences replace the gradients in place; the border rows
    // and columns keep the gradients, which the blend below still reads.
    Plane& difh = k.gradh;
    Plane& difv = k.gradv;
    for (int y = 2; y <= H - 3; ++y)
        for (int x = 2; x <= W - 3; ++x)
        {
            // Predicts the centre from one neighbour plus half the step between samples of the
            // centre's own colour. On a ramp 10, 20, 30, 40, 50 both gl and gr give 30, so a
            // steady slope counts as no difference.
            float const gl = c.at(x - 1, y) + 0.5f * (c.at(x, y) - c.at(x - 2, y));
            float const gr = c.at(x + 1, y) + 0.5f * (c.at(x, y) - c.at(x + 2, y));
            float const gu = c.at(x, y - 1) + 0.5f * (c.at(x, y) - c.at(x, y - 2));
            float const gd = c.at(x, y + 1) + 0.5f * (c.at(x, y) - c.at(x, y + 2));
            difh.at(x, y) = (gl - gr) * (gl - gr);
            difv.at(x, y) = (gu - gd) * (gu - gd);
        }
    abort.ThrowIfAbortRequested();

    Plane& wt = k.scratch;
    // Drops what Filter left in scratch. The outer three rows and columns keep 0.5, an equal mix
    // of both estimates; output pixels meet them just where the image edge clipped the margin.
    std::fill(wt.data(), wt.data() + size_t(W) * size_t(H), 0.5f);
    Plane& h = k.hcd;
    Plane& v = k.vcd;
    Plane& h2 = k.hcd2;
    Plane& v2 = k.vcd2;
    for (int y = 3; y <= H - 4; ++y)
        for (int x = 3; x <= W - 4; ++x)
        {
            // The busier side gets the smaller share: with 3 on the left and 1 on the right, hwt
            // is 0.75 and the right-hand sums count for three quarters.
            float const hwt = k.dirwth.at(x - 1, y) / (k.dirwth.at(x - 1, y) + k.dirwth.at(x + 1, y));
            float const vwt = k.dirwtv.at(x, y - 1) / (k.dirwtv.at(x, y - 1) + k.dirwtv.at(x, y + 1));

            float const hcdl = h.at(x - 3, y) + h.at(x - 2, y) + h.at(x - 1, y) + h.at(x, y);
            float const hcdr = h.at(x, y) + h.at(x + 1, y) + h.at(x + 2, y) + h.at(x + 3, y);
            // Four times the sum of squares minus the squared sum is 16 times the variance of the
            // four samples: 1, 3, 1, 3 gives 80 - 64 = 16.
            float const varl = 4.0f * (h2.at(x - 3, y) + h2.at(x - 2, y) + h2.at(x - 1, y) + h2.at(x, y)) - hcdl * hcdl;
            float const varr = 4.0f * (h2.at(x, y) + h2.at(x + 1, y) + h2.at(x + 2, y) + h2.at(x + 3, y)) - hcdr * hcdr;

            float const vcdu = v.at(x, y - 3) + v.at(x, y - 2) + v.at(x, y - 1) + v.at(x, y);
            float const vcdd = v.at(x, y) + v.at(x, y + 1) + v.at(x, y + 2) + v.at(x, y + 3);
            float const varu = 4.0f * (v2.at(x, y - 3) + v2.at(x, y - 2) + v2.at(x, y - 1) + v2.at(x, y)) - vcdu * vcdu;
            float const vard = 4.0f * (v2.at(x, y) + v2.at(x, y + 1) + v2.at(x, y + 2) + v2.at(x, y + 3)) - vcdd * vcdd;

            float const hcdvar = (1.0f - hwt) * varl + hwt * varr + 0.001f;
            float const vcdvar = (1.0f - vwt) * varu + vwt * vard + 0.001f;
            float const varwt = hcdvar / (vcdvar + hcdvar);

            float const left = difh.at(x - 2, y) + difh.at(x - 1, y) + difh.at(x, y);
            float const right = difh.at(x, y) + difh.at(x + 1, y) + difh.at(x + 2, y);
            float const up = difv.at(x, y - 2) + difv.at(x, y - 1) + difv.at(x, y);
            float const down = difv.at(x, y) + difv.at(x, y + 1) + difv.at(x, y + 2);
            float const hdif = (1.0f - hwt) * left + hwt * right + 0.001f;
            float const vdif = (1.0f - vwt) * up + vwt * down + 0.001f;
            float const difwt = hdif / (vdif + hdif);

            // The variance ratio wins only when both ratios lean the same way and it leans further
            // from 0.5. With varwt 0.8 and difwt 0.6 the weight is 0.2; with 0.8 and 0.3 they
            // disagree, and difwt gives 0.7. A high ratio means a busy row, hence a low weight for
            // hcd.
            bool const agree = (0.5f - varwt) * (0.5f - difwt) > 0.0f;
            if (agree && std::fabs(0.5f - difwt) < std::fabs(0.5f - varwt))
                wt.at(x, y) = 1.0f - varwt;
            else
                wt.at(x, y) = 1.0f - difwt;
        }
}

void Reconstruct(Work& k,
                 const IntRect& work,
                 BFImageBuffer& output,
                 const std::vector<std::vector<int>>& pattern,
                 AbortTester& abort)
{
    int const n = int(pattern.size());
    const IntRect& area = output.area;
    for (int y = area.top; y < area.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        std::vector<int> const& row = pattern[size_t(WrapIndex(y, n))];
        // Two neighbouring columns cover the whole pattern row, so the test holds whether the work
        // area starts on an even or an odd column.
        bool const redRow = row[size_t(WrapIndex(work.left, n))] == 0 || row[size_t(WrapIndex(work.left + 1, n))] == 0;
        uint16_t* out = TypedSample<uint16_t>(output, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x, out += output.pixelStep)
        {
            int const px = x - work.left;
            int const py = y - work.top;
            float const v = k.cfa.at(px, py);
            float const e = k.ex.at(px, py);
            float const h = k.hcd.at(px, py);
            float const s = k.vcd.at(px, py);
            float const w = k.scratch.at(px, py);

            int rgb[3];
            lslcdPixel(v, e, h, s, w, row[size_t(WrapIndex(x, n))], redRow, rgb);
            out[0] = uint16_t(rgb[0]);
            out[1] = uint16_t(rgb[1]);
            out[2] = uint16_t(rgb[2]);
        }
    }
}

}  // namespace

bool LSLCDReference(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort)
{
    IntRect const work = lslcdWorkArea(source, output, pattern);
    if (work.IsEmpty())
        return false;
    int const W = work.Width();
    int const H = work.Height();

    std::unique_ptr<Work> k;
    try
    {
        k.reset(new Work(W, H));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    applyLutToPlane(*source, work, k->cfa.data(), k->tables.linearForward.data(), DemosaicToneTables::kSize);
    abort.ThrowIfAbortRequested();
    Filter(*k, W, H, abort);
    Weight(*k, W, H, abort);
    abort.ThrowIfAbortRequested();
    Reconstruct(*k, work, *output, pattern, abort);
    // Reconstruct leaves its samples on the working scale, so this must follow the last row; an
    // abort during the rows skips it.
    DemosaicToneTables::applyInverse(*output, k->tables.linearInverse);
    return true;
}
