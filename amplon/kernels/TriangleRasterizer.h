#pragma once

#include <cstdint>
#include <type_traits>

#include "Image.h"
#include "ImageSpanSink.h"
#include "IntRect.h"
#include "RasterEdge.h"
#include "SampleTraits.h"

namespace amplon {

// Gouraud fill of one triangle at a time: positions in 20.12 fixed point,
// channel values in the 12-bit working range (integer samples) or as floats.
// A pixel belongs to the triangle when ceil(top) <= row < ceil(bottom) and
// ceil(left x) <= column < ceil(right x), so triangles that share an edge
// never write the same pixel and leave none out between them. At most six
// channels. One rasterizer per render call, reused for every triangle.
template <typename T>
class TriangleRasterizer
{
public:
    static constexpr int kMaxChannels = 6;
    using Value = std::conditional_t<SampleTraits<T>::kInteger, int32_t, float>;

    static int32_t Ceil(int32_t v) { return (v + 4095) >> 12; }
    // n * 4096 / d rounded toward zero, as the integer division gives it, for
    // 32-bit n and d (d not 0). Through doubles, which divide in a fraction
    // of the time: both sides are integers below 2^52, so the rounded
    // quotient never reaches the integer beyond the exact one.
    static int64_t ScaledQuotient(int32_t n, int32_t d) { return int64_t(double(int64_t(n) * 4096) / double(d)); }
    static int32_t Up12(int32_t v) { return (v + 4095) & ~int32_t(4095); }

    // positions: X0, Y0, X1, Y1, X2, Y2; corners: the three corner pixels'
    // first samples. Fills the triangle into sink within clip.
    template <typename Sink>
    void RasterizeTriangle(Sink& sink, int32_t const* positions, T const* const* corners)
    {
        pos = positions;
        corner = corners;
        int32_t const Y[3] = {pos[1], pos[3], pos[5]};
        int top = 0;
        bottom = 0;
        for (int k = 1; k < 3; ++k)
        {
            if (Y[k] < Y[top])
                top = k;
            if (Y[k] > Y[bottom])
                bottom = k;
        }
        if (!(Y[top] < Y[bottom]))
            return;
        if (Ceil(Y[top]) == Ceil(Y[bottom]))
            return;
        // The planes are set up at the first pixel: a thin triangle may
        // cover rows and still no pixel.
        channels = sink.Channels();
        gradientsReady = false;
        row = Ceil(Y[top]);
        RasterEdge left;
        left.direction = -1;
        RasterEdge right;
        right.direction = 1;
        SetupEdge(left, top);
        SetupEdge(right, top);
        while (row < clip.bottom)
        {
            if (row >= clip.top)
                DrawSpan(sink, left, right);
            if (!Advance(left) || !Advance(right))
                return;
            ++row;
        }
    }

    // Per-channel gradients and base values of the current triangle. A
    // triangle whose mapped corners are collinear is filled with corner 0.
    void SetupGradients(int n)
    {
        channels = n;
        gradientsReady = true;
        if (n <= 0)
            return;
        if constexpr (SampleTraits<T>::kInteger)
        {
            int64_t const dX1 = int64_t(pos[2]) - pos[0], dY1 = int64_t(pos[3]) - pos[1];
            int64_t const dX2 = int64_t(pos[4]) - pos[0], dY2 = int64_t(pos[5]) - pos[1];
            int32_t const den = int32_t((dY2 * dX1) >> 12) - int32_t((dX2 * dY1) >> 12);
            for (int c = 0; c < n; ++c)
            {
                int32_t const s0 = SampleTraits<T>::ToWorking(corner[0][c]);
                base[c] = s0;
                if (den == 0)
                {
                    gx[c] = 0;
                    gy[c] = 0;
                    continue;
                }
                int64_t const d1 = SampleTraits<T>::ToWorking(corner[1][c]) - s0;
                int64_t const d2 = SampleTraits<T>::ToWorking(corner[2][c]) - s0;
                int32_t const nx = int32_t((d1 * dY2) >> 12) - int32_t((d2 * dY1) >> 12);
                int32_t const ny = int32_t((d2 * dX1) >> 12) - int32_t((d1 * dX2) >> 12);
                // Scaled by multiplying: a left shift of a negative gradient is undefined.
                gx[c] = int32_t(ScaledQuotient(nx, den));
                gy[c] = int32_t(ScaledQuotient(ny, den));
            }
        }
        else
        {
            float const m = float(pos[2] - pos[0]) / 4096.0f, t = float(pos[3] - pos[1]) / 4096.0f;
            float const o = float(pos[4] - pos[0]) / 4096.0f, l = float(pos[5] - pos[1]) / 4096.0f;
            float const den = m * l - t * o;
            for (int c = 0; c < n; ++c)
            {
                float const s0 = corner[0][c];
                base[c] = s0;
                if (den == 0.0f)
                {
                    gx[c] = 0.0f;
                    gy[c] = 0.0f;
                    continue;
                }
                float const d1 = corner[1][c] - s0;
                float const d2 = corner[2][c] - s0;
                gx[c] = (l * d1 - t * d2) / den;
                gy[c] = (d2 * m - d1 * o) / den;
            }
        }
    }

    // Fills the current row between the two edges.
    template <typename Sink>
    void DrawSpan(Sink& sink, RasterEdge const& left, RasterEdge const& right)
    {
        int32_t const xl = std::max(Ceil(left.x), int32_t(clip.left));
        int32_t const xr = std::min(Ceil(right.x), int32_t(clip.right));
        if (xr <= xl || channels <= 0)
            return;
        if (!gradientsReady)
            SetupGradients(channels);
        Value v[kMaxChannels];
        for (int c = 0; c < channels; ++c)
        {
            if constexpr (SampleTraits<T>::kInteger)
                v[c] = int32_t((int64_t(gx[c]) * (int64_t(xl) * 4096 - pos[0])) >> 12) + base[c] +
                       int32_t((int64_t(gy[c]) * (int64_t(row) * 4096 - pos[1])) >> 12);
            else
                v[c] = base[c] + gx[c] * (float(xl) - float(pos[0]) / 4096.0f) +
                       gy[c] * (float(row) - float(pos[1]) / 4096.0f);
        }
        T* out = sink.SpanStart(xl, row, xr - xl);
        int const count = xr - xl;
        switch (channels)
        {
        case 1: WriteSpan<1>(out, count, v); break;
        case 3: WriteSpan<3>(out, count, v); break;
        case 4: WriteSpan<4>(out, count, v); break;
        default: WriteSpan<0>(out, count, v); break;
        }
    }

    void DrawSpan(Image<T>& output, RasterEdge const& left, RasterEdge const& right)
    {
        ImageSpanSink<T> sink(output);
        DrawSpan(sink, left, right);
    }

    int32_t bottom = 0;
    int32_t row = 0;
    int32_t const* pos = nullptr;
    T const* const* corner = nullptr;
    Value gx[kMaxChannels] = {};
    Value gy[kMaxChannels] = {};
    Value base[kMaxChannels] = {};
    IntRect clip;
    int channels = 0;
    // Whether gx, gy and base are those of the current triangle.
    bool gradientsReady = false;

private:
    static T FromValue(Value v)
    {
        if constexpr (SampleTraits<T>::kInteger)
            return static_cast<T>(SampleTraits<T>::FromWorking(v));
        else
            return v;
    }

    // N channels known at compile time (0: the run-time count).
    template <int N>
    void WriteSpan(T* out, int count, Value* v) const
    {
        int const n = N > 0 ? N : channels;
        Value value[kMaxChannels];
        Value step[kMaxChannels];
        for (int c = 0; c < n; ++c)
        {
            value[c] = v[c];
            step[c] = gx[c];
        }
        for (int i = 0; i < count; ++i, out += n)
            for (int c = 0; c < n; ++c)
            {
                out[c] = FromValue(value[c]);
                value[c] += step[c];
            }
    }

    void SetupEdge(RasterEdge& edge, int a) const
    {
        for (;;)
        {
            if (a == bottom)
            {
                edge.rows = 0;
                edge.end = bottom;
                return;
            }
            int const b = edge.direction < 0 ? (a == 0 ? 2 : a - 1) : (a == 2 ? 0 : a + 1);
            int32_t const Ya = pos[2 * a + 1], Yb = pos[2 * b + 1];
            int32_t const rows = Ceil(Yb) - Ceil(Ya);
            if (rows == 0)
            {
                a = b;
                continue;
            }
            int32_t const Xa = pos[2 * a], Xb = pos[2 * b];
            edge.end = b;
            edge.rows = rows;
            edge.step = int32_t(ScaledQuotient(Xb - Xa, Yb - Ya));
            edge.x = Xa + int32_t((int64_t(edge.step) * (Up12(Ya) - Ya)) >> 12);
            return;
        }
    }

    // Next row of an edge; false when the triangle is finished.
    bool Advance(RasterEdge& edge) const
    {
        if (--edge.rows > 0)
        {
            edge.x += edge.step;
            return true;
        }
        if (edge.end == bottom)
            return false;
        SetupEdge(edge, edge.end);
        return edge.rows > 0;
    }
};

} // namespace amplon
