#pragma once

#include "IntRect.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// Row helpers shared by the neighbourhood filters: runs of weighted sums over
// ready sample offsets, and the storing rule of their results.
class FilterSamples
{
public:
    // Below this many pixels a pass runs on one thread.
    static constexpr int kParallelPixels = 25000;

    // sums[j] = sum over the taps, in order, of src[j + offsets[t]] x
    // weights[t], for j in [0, n). Each pixel's sum is built tap by tap in
    // the same order as a per-pixel loop would, so results do not depend on
    // how a row is cut, nor on the instruction set the loop runs with.
    template <typename T>
    static void correlateRow(T const* src, int64_t n, int64_t const* offsets, float const* weights, int taps,
                             float* sums)
    {
        if constexpr (std::is_same<T, float>::value)
        {
            correlateFloatRow(src, n, offsets, weights, taps, sums);
        }
        else
        {
            std::fill(sums, sums + n, 0.0f);
            for (int t = 0; t < taps; ++t)
                accumulate(src + offsets[t], n, weights[t], sums);
        }
    }

    static void correlateFloatRow(float const* src, int64_t n, int64_t const* offsets, float const* weights, int taps,
                                  float* sums);

    // sums[j] = sum over the taps, in order, of rows[t][j] x weights[t].
    static void correlateRows(float const* const* rows, float const* weights, int taps, int64_t n, float* sums);

    // Symmetric kernels with one product per pair of taps: sums[j] =
    // half[0] x centre[j] + sum over k = 1..r, in order, of half[k] x
    // (before[k - 1][j] + after[k - 1][j]).
    static void pairedSums(float const* centre, float const* const* before, float const* const* after,
                           float const* half, int r, int64_t n, float* sums);

    // acc[j] = the largest of src[j] and src[j + offsets[t]] x weights[t]
    // (dilation), or the smallest of src[j] and src[j + offsets[t]] x
    // weights[t] + lifts[t] (erosion).
    static void maximumRow(float const* src, int64_t n, int64_t const* offsets, float const* weights, int taps,
                           float* acc);
    static void minimumRow(float const* src, int64_t n, int64_t const* offsets, float const* weights,
                           float const* lifts, int taps, float* acc);

    // out[j] = the larger of a[j] and b[j] (a[j] when they compare equal or
    // b[j] is NaN), or the smaller, j in [0, n); out may be a.
    static void largerOfRows(float const* a, float const* b, int64_t n, float* out);
    static void smallerOfRows(float const* a, float const* b, int64_t n, float* out);

    // The same for every stride-th sample from src: sums[i] over the samples
    // src[i x stride + offsets[t]], i in [0, n).
    template <typename T>
    static void correlateStrided(T const* src, int n, int64_t stride, int64_t const* offsets, float const* weights,
                                 int taps, float* sums)
    {
        if (stride == 1)
        {
            correlateRow(src, n, offsets, weights, taps, sums);
            return;
        }
        std::fill(sums, sums + n, 0.0f);
        for (int t = 0; t < taps; ++t)
        {
            T const* s = src + offsets[t];
            float const w = weights[t];
            for (int i = 0; i < n; ++i)
                sums[i] += float(s[i * stride]) * w;
        }
    }

    template <typename T>
    static void accumulate(T const* __restrict s, int64_t n, float w, float* __restrict sums)
    {
#pragma omp simd
        for (int64_t j = 0; j < n; ++j)
            sums[j] += float(s[j]) * w;
    }

    // v clamped to [0, maxValue]; integer samples rounded to nearest.
    template <typename T>
    static T stored(float v, float maxValue)
    {
        v = std::min(maxValue, std::max(0.0f, v));
        if (std::is_integral<T>::value)
            return T(v + 0.5f);
        return T(v);
    }

    // Integers as stored; float samples as computed.
    template <typename T>
    static T storedUnclamped(float v, float maxValue)
    {
        if (std::is_integral<T>::value)
            return stored<T>(v, maxValue);
        return T(v);
    }

    template <typename T>
    static void storeRun(float const* sums, int64_t sumStep, T* out, int64_t outStep, int count, float maxValue)
    {
        for (int i = 0; i < count; ++i)
            out[i * outStep] = stored<T>(sums[i * sumStep], maxValue);
    }

    // An area cut into strips of columns by blocks of rows, one task each.
    struct Tiles
    {
        IntRect area;
        int strip;
        int block;

        int count() const
        {
            return ((area.right - area.left + strip - 1) / strip) * ((area.bottom - area.top + block - 1) / block);
        }
        // Task i's columns [left, right) and rows [top, bottom).
        IntRect operator[](int i) const
        {
            int const strips = (area.right - area.left + strip - 1) / strip;
            int const x0 = area.left + (i % strips) * strip;
            int const y0 = area.top + (i / strips) * block;
            return IntRect(x0, y0, std::min(area.right, x0 + strip), std::min(area.bottom, y0 + block));
        }
    };

    // pixel(x, y) for every pixel of area outside inner, the rows split
    // among the threads in equal blocks.
    template <typename F>
    static void forEachBorderPixel(IntRect const& area, IntRect const& inner, int threads, F const& pixel)
    {
        bool const empty = inner.IsEmpty();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = area.top; y < area.bottom; ++y)
        {
            if (empty || y < inner.top || y >= inner.bottom)
            {
                for (int x = area.left; x < area.right; ++x)
                    pixel(x, y);
                continue;
            }
            for (int x = area.left; x < std::min(inner.left, area.right); ++x)
                pixel(x, y);
            for (int x = std::max(inner.right, area.left); x < area.right; ++x)
                pixel(x, y);
        }
    }

    // f(sample) with a value of the sample type of that many bytes (8-bit,
    // 16-bit or float); false for other sizes.
    template <typename F>
    static bool bySampleType(int bytes, F const& f)
    {
        switch (bytes)
        {
        case 1:
            return f(uint8_t());
        case 2:
            return f(uint16_t());
        case 4:
            return f(float());
        default:
            return false;
        }
    }

    // Mask samples as weights in 0..1 of the mask's maximum, optionally inverted.
    class MaskScale
    {
    public:
        MaskScale(int maxValue, bool invert) : m_maximum(float(maxValue > 0 ? maxValue : 1)), m_invert(invert) {}
        template <typename M>
        float operator()(M sample) const
        {
            float const m = float(sample) / m_maximum;
            return m_invert ? 1.0f - m : m;
        }

    private:
        float m_maximum;
        bool m_invert;
    };
};
