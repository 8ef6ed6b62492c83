/*
 * Smooths an image with weights computed anew for each pixel, so that unlike neighbours count for
 * little and edges stay. The constructor settles the window and the coefficients and builds the
 * range table; a derived filter then calls Run, which copies the source with a mirrored border,
 * multiplies spatial by range weights, normalizes them and writes the weighted sums. The weights
 * come either from each channel's own values or from one guide plane shared by the channels.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "AbortTester.h"
#include "Image.h"
#include "MirrorIndex.h"
#include "ProgressUpdateSink.h"
#include "SampleTraits.h"

namespace amplon {

// The common part of the two bilateral filters: a square window whose
// neighbour weights fall with distance from the centre (spatial sigma) and
// with the difference of the neighbour's value from the centre's (range
// sigma). Integer samples take their range weight from a table by absolute
// difference; floats compute it. Sources are read mirrored beyond their area.
// Bad settings get defined answers: a window below 1 counts as 1, an even one
// is lowered by 1, and a sigma at or below 0 makes the filter the identity.
template <typename T>
class BilateralFilterBase
{
public:
    BilateralFilterBase(int window, double spatial, double range)
        : spatialSigma(spatial), rangeSigma(range)
    {
        int const a = std::max(window, 1);
        // Keeps odd sizes and lowers even ones, so the window has a centre: 5 gives 5 + 1 - 1 = 5
        // with radius 2, and 4 gives 4 + 0 - 1 = 3 with radius 1.
        windowSize = a + (a & 1) - 1;
        radius = windowSize / 2;
        windowArea = windowSize * windowSize;
        // Written as a negated comparison so that a NaN sigma lands here too.
        if (!(spatialSigma > 0.0) || !(rangeSigma > 0.0))
        {
            windowSize = 1;
            radius = 0;
            windowArea = 1;
        }
        // 1 / (2 * sigma^2), the factor in the Gaussian's exponent. For a sigma of 0 it is
        // infinite, which is why the weight functions test for windowSize 1 before they use it.
        rangeCoefficient = 1.0 / (rangeSigma * rangeSigma + rangeSigma * rangeSigma);
        spatialCoefficient = 1.0 / (spatialSigma * spatialSigma + spatialSigma * spatialSigma);
        // Must come last: the table is filled from the final windowSize and rangeCoefficient, and
        // changing either afterwards needs another call.
        BuildRangeTable();
    }

    // Entry i is the weight of two samples that differ by i, from 1 at i = 0 downwards. A window
    // of 1 gets plain ones, because 0 times an infinite coefficient would put NaN in the table.
    void BuildRangeTable()
    {
        if constexpr (SampleTraits<T>::kInteger)
        {
            int const n = SampleTraits<T>::kRangeTableSize;
            auto table = std::shared_ptr<double[]>(new double[size_t(n)]);
            for (int i = 0; i < n; ++i)
                table[size_t(i)] = windowSize == 1 ? 1.0 : std::exp(-double(i * i) * rangeCoefficient);
            rangeTable = table;
        }
    }

    // Fills windowArea weights row by row, with 1 at the centre. For a window of 3 and a sigma of
    // 1 the coefficient is 0.5, so a side neighbour gets exp(-0.5) = 0.607 and a corner exp(-1) =
    // 0.368.
    void ComputeSpatialWeights(double* weights) const
    {
        for (int j = 0; j < windowSize; ++j)
            for (int i = 0; i < windowSize; ++i)
                weights[i + j * windowSize] =
                    windowSize == 1 ? 1.0
                                    : std::exp(-double((radius - j) * (radius - j) + (radius - i) * (radius - i)) *
                                               spatialCoefficient);
    }

    void MultiplyWeights(double* combined, double const* a, double const* b) const
    {
        for (int i = 0; i < windowArea; ++i)
            combined[i] = a[i] * b[i];
    }

    // Divides by the sum, so it must not be 0. Run ensures this for finite samples: it skips
    // transparent centres, and any other centre has spatial weight 1 and range weight 1.
    void NormalizeWeights(double* weights) const
    {
        double sum = 0.0;
        for (int i = 0; i < windowArea; ++i)
            sum += weights[i];
        double const inverse = 1.0 / sum;
        for (int i = 0; i < windowArea; ++i)
            weights[i] *= inverse;
    }

    double spatialSigma;
    double rangeSigma;
    int radius = 0;
    int windowSize = 1;
    int windowArea = 1;
    // Set by Run from its source at each call, so it is state of the current run and not a
    // setting.
    bool useAlpha = false;
    // Built for integer samples only; copies of a filter share the one table, which is const once
    // filled.
    std::shared_ptr<double const[]> rangeTable;
    double rangeCoefficient = 0.0;
    double spatialCoefficient = 0.0;

protected:
    // A copy of the source over area grown by the radius, mirrored in.
    struct Extended
    {
        IntRect area;
        int channels = 0;
        std::vector<T> samples;
        // x and y are image coordinates and must lie inside the grown area; nothing is checked
        // here.
        T const* At(int x, int y) const
        {
            return samples.data() + (size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)) * size_t(channels);
        }
    };

    // The range weight of a difference between two samples.
    double RangeWeight(T neighbour, T centre) const
    {
        if constexpr (SampleTraits<T>::kInteger)
        {
            // Differences past the end of the table take its last weight.
            int const index = std::min(std::abs(int(neighbour) - int(centre)), SampleTraits<T>::kRangeTableSize - 1);
            return rangeTable[size_t(index)];
        }
        else
        {
            if (windowSize == 1)
                return 1.0;
            float const d = neighbour - centre;
            float const p = -(d * d);
            return std::exp(double(p) * rangeCoefficient);
        }
    }

    // The float limit also takes alphas just above 0, and negative ones, as transparent.
    bool Transparent(T alpha) const
    {
        if constexpr (SampleTraits<T>::kInteger)
            return alpha == T(0);
        else
            return double(alpha) < 1e-7;
    }

    T WeightedSum(Extended const& e, int c, int x, int y, double const* weights) const
    {
        if (windowSize <= 0)
            return T(0);
        double s = 0.0;
        for (int dy = 0; dy < windowSize; ++dy)
            for (int dx = 0; dx < windowSize; ++dx)
                s += double(e.At(x - radius + dx, y - radius + dy)[c]) * weights[dy * windowSize + dx];
        return SampleTraits<T>::FromReal(s);
    }

    // Filters area from source into destination, one weight set per pixel
    // from weightsFor(extended, x, y, combined, channel) (channel -1: shared).
    template <typename Guide>
    void Run(Image<T>& destination, Image<T> const& source, IntRect const& area, AbortTester* abort,
             ProgressUpdateSink* progress, double from, double to, bool perChannel, Guide const& guide)
    {
        useAlpha = source.organization.hasAlpha;
        if (area.IsEmpty())
            return;
        Extended e;
        // Growing by the radius lets the window loops read neighbours without edge tests. As all
        // later sample reads use this copy, writing the destination cannot disturb the input, even
        // if both images share their pixels.
        e.area = area.Expanded(radius);
        e.channels = source.organization.totalChannels;
        e.samples.resize(size_t(e.area.Width()) * size_t(e.area.Height()) * size_t(e.channels));
        IntRect const& sa = source.area;
        T* out = e.samples.data();
        for (int y = e.area.top; y < e.area.bottom; ++y)
        {
            int const sy = MirrorIndex(y, sa.top, sa.bottom);
            for (int x = e.area.left; x < e.area.right; ++x, out += e.channels)
            {
                T const* p = source.PixelAt(MirrorIndex(x, sa.left, sa.right), sy);
                for (int c = 0; c < e.channels; ++c)
                    out[c] = p[c];
            }
        }
        // Called once, after the copy is complete. A guide must return one value per pixel of
        // e.area in row order; with perChannel the result is not read and may be empty.
        std::vector<T> guideSamples = guide(e);
        auto guideAt = [&](int x, int y) {
            return guideSamples[size_t(y - e.area.top) * size_t(e.area.Width()) + size_t(x - e.area.left)];
        };
        PixelOrganization const& dorg = destination.organization;
        int const colours = dorg.colorChannels;
        int const alphaIndex = source.organization.AlphaIndex();
        size_t const n = static_cast<size_t>(windowArea);
        std::vector<double> spatial(n), range(n), combined(n);
        ComputeSpatialWeights(spatial.data());
        double const total = double(area.Width()) * area.Height();
        // Columns are the outer loop, so abort requests and progress are handled once per column.
        for (int x = area.left; x < area.right; ++x)
        {
            if (abort)
                abort->ThrowIfAbortRequested();
            for (int y = area.top; y < area.bottom; ++y)
            {
                T const* centre = e.At(x, y);
                // Leaves the destination pixel as it was, colour and alpha, so the caller must
                // have given it a value beforehand.
                if (useAlpha && Transparent(centre[alphaIndex]))
                    continue;
                T* d = destination.PixelAt(x, y);
                for (int c = 0; c < (perChannel ? colours : 1); ++c)
                {
                    // The destination's channel position also indexes the source copy, so both
                    // images need the same colour layout.
                    int const channel = dorg.ColorStart() + c;
                    T const centreValue = perChannel ? centre[channel] : guideAt(x, y);
                    for (int dy = 0; dy < windowSize; ++dy)
                        for (int dx = 0; dx < windowSize; ++dx)
                        {
                            int const nx = x - radius + dx, ny = y - radius + dy;
                            T const value = perChannel ? e.At(nx, ny)[channel] : guideAt(nx, ny);
                            double w = RangeWeight(value, centreValue);
                            // Colour under a transparent neighbour must not bleed into the result;
                            // normalizing shares its weight among the others.
                            if (useAlpha && Transparent(e.At(nx, ny)[alphaIndex]))
                                w = 0.0;
                            range[size_t(dy * windowSize + dx)] = w;
                        }
                    MultiplyWeights(combined.data(), spatial.data(), range.data());
                    NormalizeWeights(combined.data());
                    if (perChannel)
                        d[channel] = WeightedSum(e, channel, x, y, combined.data());
                    else
                        for (int k = 0; k < colours; ++k)
                            d[dorg.ColorStart() + k] = WeightedSum(e, dorg.ColorStart() + k, x, y, combined.data());
                }
                // Alpha is copied, not smoothed.
                if (useAlpha && dorg.hasAlpha)
                    d[dorg.AlphaIndex()] = centre[alphaIndex];
            }
            // Maps the finished columns into from .. to: with 0 .. 0.5 and 50 of 200 columns done
            // it reports 0.125.
            if (progress)
                progress->UpdateProgress(from + (to - from) * (double(x - area.left + 1) * area.Height()) / total);
        }
    }
};

} // namespace amplon
