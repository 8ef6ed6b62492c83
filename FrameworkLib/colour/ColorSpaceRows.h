#pragma once

#include "BFImageBuffer.h"
#include "Computational.h"
#include "PoolWorkerThread.h"

#include <cstdint>

// Row helpers shared by the conversion engine's image operations.
namespace ColorSpaceRows {

constexpr int kMinimumParallelPixels = 25000;

// Interleaved samples (the engine's kernels need one sample between channels).
inline bool isInterleaved(const BFImageBuffer& buffer)
{
    return buffer.data && !buffer.IsPlanar() && buffer.channelStep == 1;
}

inline bool isFloatImage(const BFImageBuffer& buffer)
{
    return buffer.bytesPerSample == 4 && isInterleaved(buffer);
}

// First sample of pixel (x, y), counted from the buffer's data in samples.
template <typename T>
T* pixelAt(const BFImageBuffer& buffer, int x, int y)
{
    return TypedSample<T>(buffer, x, y, 0);
}

// Runs body(y) for every row of area. Threads take rows in small chunks as
// they come free, so a thread the machine holds back does not hold up the
// image; every row is still written by exactly one thread.
template <typename Body>
void forRows(Computational& owner, const IntRect& area, int requested, Body body)
{
    if (area.IsEmpty())
        return;
    const int threads = PoolWorkerThread::loopThreads(owner.threadsForArea(area, requested, kMinimumParallelPixels));
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4)
    for (int y = area.top; y < area.bottom; ++y)
        body(y);
}

// Runs run(source run, destination run, width, source step, destination
// step) over each row the two float buffers share, then copies the opacity
// when asked.
template <typename Engine, typename Run>
bool floatRows(Engine& engine, const BFImageBuffer& s, BFImageBuffer& d, bool copyOpacity, Run run)
{
    const IntRect area = d.area.Intersection(s.area);
    forRows(engine, area, 8, [&](int y) {
        run(pixelAt<float>(s, area.left, y), pixelAt<float>(d, area.left, y), area.Width(), int(s.pixelStep),
            int(d.pixelStep));
    });
    return copyOpacity ? engine.copy_opacity(s, d) : true;
}

// The three colour samples of each pixel of a float run through fn, each
// pixel read whole before it is written (in place is fine).
template <typename Fn>
void mapSamples(const float* in, float* out, int count, int inStep, int outStep, Fn fn)
{
    for (int k = 0; k < count; ++k) {
        const float* s = in + int64_t(k) * inStep;
        float* d = out + int64_t(k) * outStep;
        const float a = fn(s[0]), b = fn(s[1]), c = fn(s[2]);
        d[0] = a;
        d[1] = b;
        d[2] = c;
    }
}

inline float maximumOf(const BFImageBuffer& buffer)
{
    if (buffer.maxValue > 0)
        return float(buffer.maxValue);
    return float(GetDefaultMaxChannelValue(buffer.bytesPerSample));
}

} // namespace ColorSpaceRows
