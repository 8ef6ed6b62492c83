/*
 * Scores the steps between neighbouring grey samples to find the grid, then measures how strong
 * the steps on it are. Run drives this once for columns and once for rows: CollectBoundaryScores
 * sums a score per position over sampled lines, MarkBlockPeaks keeps the best position of each
 * block-long window, and VotePhase takes the commonest remainder. Both phases must be known before
 * MeasureBlockiness can pick its grid lines. A phase names the last sample before a boundary, so a
 * grid aligned with the left edge has column phase 7, not 0.
 */
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "AbortTester.h"
#include "BFMath.h"
#include "Image.h"
#include "ProgressRange.h"
#include "SingleChannelImage.h"

namespace amplon {

// How strongly an image shows the 8 x 8 block grid of JPEG compression and
// where it lies: the column and row phase of the block boundaries (relative
// to the grey image's left and top) and a blockiness strength. All
// measurements are taken on the grey image; the colour image only tells
// which pixels are transparent.
template <typename T>
class JpegBlockGridAnalysis
{
public:
    // The pointers are kept but not owned, so the objects must outlive the analysis. The colour
    // image and the abort tester may be null; the grey image may not.
    JpegBlockGridAnalysis(Image<T> const* colourImage, SingleChannelImage<T> const* greyImage, AbortTester* abort)
        : image(colourImage), grayImage(greyImage), abortTester(abort)
    {
    }

    // (column phase, row phase); sets the strength.
    std::pair<int, int> Run(ProgressUpdateSink* progress)
    {
        ProgressRange range(progress, 0.25, 0.30);
        std::vector<int> scores;
        std::vector<bool> peaks;
        CollectBoundaryScores(scores, 0, &range);
        MarkBlockPeaks(peaks, scores, blockSize);
        int const columnPhase = VotePhase(peaks, blockSize);
        CollectBoundaryScores(scores, 1, &range);
        MarkBlockPeaks(peaks, scores, blockSize);
        int const rowPhase = VotePhase(peaks, blockSize);
        int const phases[2] = {columnPhase, rowPhase};
        strength = MeasureBlockiness(phases);
        strengthValid = true;
        return {columnPhase, rowPhase};
    }

    // Sums for each position p how far the step from p to p + 1 stands out. Direction 0 scores
    // columns by reading along rows; any other value scores rows by reading down columns.
    void CollectBoundaryScores(std::vector<int>& scores, int direction, ProgressUpdateSink* progress) const
    {
        IntRect const& a = grayImage->area;
        int const L = a.left, T0 = a.top, R = a.right, B = a.bottom;
        int const W = R - L, H = B - T0;
        bool const columns = direction == 0;
        scores.assign(size_t(columns ? W : H), 0);
        int const lines = columns ? H : W;
        int const step = std::max(1, lines / 100);
        // Fewer than six lines leave every score zero, which later yields no peaks and so phase 0.
        if (columns ? (T0 + 2 >= B - 3) : (L + 2 >= R - 3))
            return;
        bool previousRejected = false;
        for (int k = 0; k <= lines - 6; ++k)
        {
            // A line that met transparency lost some of its scores, so the line right after it is
            // read too, even off the step.
            if (k % step != 0 && !previousRejected)
                continue;
            if (abortTester)
                abortTester->ThrowIfAbortRequested();
            if (progress)
                progress->UpdateProgress(double(k + 1) / double(lines - 1));
            bool rejected = false;
            if (columns)
            {
                int const y = T0 + 2 + k;
                for (int x = L; L + 2 < R - 3 && x <= R - 6; ++x)
                {
                    bool transparent = false;
                    for (int i = 0; i < 6 && !transparent; ++i)
                        transparent = Transparent(x + i, y);
                    if (transparent)
                    {
                        rejected = true;
                        continue;
                    }
                    Score(scores, x + 2 - L, [&](int i) { return G(x + i, y); });
                }
            }
            else
            {
                int const x = L + 2 + k;
                for (int j = 0; T0 + 2 < B - 3 && j <= H - 6; ++j)
                {
                    int const c = T0 + j + 2;
                    if (Transparent(x, c) || Transparent(x, c + 1))
                    {
                        rejected = true;
                        continue;
                    }
                    Score(scores, j + 2, [&](int i) { return G(x, T0 + j + i); });
                }
            }
            previousRejected = rejected;
        }
    }

    // Splits the positions from 1 on into windows of b (1 to 8, 9 to 16) and marks the highest
    // score in each, the first one on a tie. Position 0 and a shorter window at the end are not
    // considered.
    static void MarkBlockPeaks(std::vector<bool>& peaks, std::vector<int> const& scores, int b)
    {
        int const n = int(scores.size());
        peaks.assign(size_t(n), false);
        if (n <= 1)
            return;
        int candidate = b, best = 0;
        bool zeroSeen = false;
        for (int i = 1; i < n; ++i)
        {
            if (scores[size_t(i)] == 0)
                zeroSeen = true;
            if (scores[size_t(i)] > best)
            {
                candidate = i;
                best = scores[size_t(i)];
            }
            if (b > 0 && i % b == 0)
            {
                // One zero score drops the whole window, so a stretch with a position that
                // gathered nothing casts no vote.
                if (candidate >= 0 && candidate < n && !zeroSeen)
                    peaks[size_t(candidate)] = true;
                candidate += b;
                best = 0;
                zeroSeen = false;
            }
        }
    }

    // Counts peaks by remainder: with b = 8, peaks at 7, 15 and 18 give phase 7. A tie goes to the
    // lower phase, and no peaks give 0.
    static int VotePhase(std::vector<bool> const& peaks, int b)
    {
        if (b < 2)
            return 0;
        std::vector<int> bins(size_t(b), 0);
        for (size_t i = 0; i < peaks.size(); ++i)
            if (peaks[i])
                ++bins[i % size_t(b)];
        int phase = 0;
        for (int i = 1; i < b; ++i)
            if (bins[size_t(i)] > bins[size_t(phase)])
                phase = i;
        return phase;
    }

    // Mean ratio of the step across the grid lines to the step before them.
    // The grid lines are found relative to the grey image's left and top, the
    // frame the phases were measured in.
    float MeasureBlockiness(int const phases[2]) const
    {
        IntRect const& a = grayImage->area;
        int const L = a.left, T0 = a.top, R = a.right, B = a.bottom;
        int const b = blockSize;
        float sum = 0.0f;
        int count = 0;
        auto add = [&](float pa, float pm, float pd) {
            // Samples 10, 12, 20 add 8 / 2 = 4. Where the step before is zero the plain difference
            // is taken, so 12, 12, 20 add 8.
            float const r = (pm - pa) != 0.0f ? std::fabs((pd - pm) / (pm - pa)) : std::fabs(pd - pm);
            sum += r;
            ++count;
        };
        for (int y = T0; y <= B - 2; ++y)
        {
            if (abortTester)
                abortTester->ThrowIfAbortRequested();
            // Starting one block in keeps c - 1 inside the area; with phase 3 the first column
            // measured is L + 11.
            for (int c = L + b; c <= R - 2; ++c)
            {
                if (Positive_iMod(c - L, b) != phases[0])
                    continue;
                if (Transparent(c - 1, y) || Transparent(c, y) || Transparent(c + 1, y))
                    continue;
                add(float(G(c - 1, y)), float(G(c, y)), float(G(c + 1, y)));
            }
        }
        for (int t = T0 + b; t <= B - 2; ++t)
        {
            if (abortTester)
                abortTester->ThrowIfAbortRequested();
            if (Positive_iMod(t - T0, b) != phases[1])
                continue;
            for (int j = L; j <= R - 2; ++j)
            {
                if (Transparent(j, t - 1) || Transparent(j, t) || Transparent(j, t + 1))
                    continue;
                add(float(G(j, t - 1)), float(G(j, t)), float(G(j, t + 1)));
            }
        }
        return count != 0 ? sum / float(count) : 0.0f;
    }

    float Strength() const { return strength; }

    Image<T> const* image;
    SingleChannelImage<T> const* grayImage;
    int blockSize = 8;
    AbortTester* abortTester;
    float strength = 0.0f;
    // Tells a measured strength of 0 from one that Run has not set yet.
    bool strengthValid = false;

private:
    double G(int x, int y) const { return double(*grayImage->SampleAt(x, y)); }

    // Grey coordinates index the colour image directly, so it has to cover the same area.
    bool Transparent(int x, int y) const
    {
        if (!image || !image->organization.hasAlpha)
            return false;
        return image->PixelAt(x, y)[image->organization.AlphaIndex()] == T(0);
    }

    // Activity on both sides of the boundary between samples 2 and 3 of a run
    // of six, without the step across it; the step across scored against it.
    template <typename Sample>
    static void Score(std::vector<int>& scores, int index, Sample g)
    {
        double const S = std::fabs(g(1) - g(0)) + std::fabs(g(2) - g(1)) + std::fabs(g(4) - g(3)) + std::fabs(g(5) - g(4));
        // A run that is flat on both sides adds nothing, which also keeps the division below from
        // dividing by zero.
        if (S == 0.0)
            return;
        double const D = std::fabs(g(3) - g(1));
        // 0.25 S is the mean of the four steps: D = 10 and S = 2 add ceil(10 / 0.5) = 20.
        int const n = int(std::ceil(D / (0.25 * S)));
        scores[size_t(index)] += std::max(n, 0);
    }
};

} // namespace amplon
