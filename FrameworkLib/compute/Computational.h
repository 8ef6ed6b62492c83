#pragma once

#include "IntRect.h"

#include <atomic>

// Base of the image computations: the areas a computation reads and writes,
// the margin it needs around its area, the scale between source and target,
// and the thread bookkeeping every parallel row loop asks before it starts.
// The thread counts are written by whichever thread runs a computation, so
// they are relaxed atomics; no result depends on them.
class Computational
{
public:
    Computational() = default;
    virtual ~Computational() = default;

    Computational(const Computational&) = delete;
    Computational& operator=(const Computational&) = delete;

    // sqrt(size of sourceArea / size of targetArea), at least 1, stored in
    // scaleFactor; 1 (nothing stored) without a source or a target.
    virtual float updateScaleFactor();
    virtual int margin() const { return m_margin; }
    // A request of 0 or less asks for every processor.
    virtual void setThreadCount(int n) { m_requested.store(n > 0 ? n : 0, std::memory_order_relaxed); }

    // margin = max(m, 0); marginArea = processingArea grown by it, clipped to
    // sourceRegion. Returns marginArea.
    IntRect setMargin(int m);
    // Stores the four areas; false unless processing lies inside target and
    // region inside source. Then the margin and the scale factor as above.
    bool setComputationAreas(const IntRect& source, const IntRect& region, const IntRect& target,
                             const IntRect& processing, int m);
    // False when either is empty; else both scale factors from source / region.
    bool setSourceAreas(const IntRect& source, const IntRect& region);

    // The thread count for a loop over `pixels` pixels: 1 for a request of 1,
    // below `minimumPixels` or under a limit of 1; otherwise the request held
    // to the processor count (a request outside 1..P-1 becomes P) and to the
    // thread limit (0 or less: P).
    int threadsForPixels(int pixels, int requested, int minimumPixels);
    int threadsForArea(const IntRect& area, int requested, int minimumPixels);

    // 0 or less: every processor.
    virtual void setThreadLimit(int limit) { m_threadLimit.store(limit, std::memory_order_relaxed); }
    int threadLimit() const { return m_threadLimit.load(std::memory_order_relaxed); }
    int lastThreadCount() const { return m_lastThreads.load(std::memory_order_relaxed); }
    int requestedThreads() const { return m_requested.load(std::memory_order_relaxed); }

    // Hands the thread request and limit and the scale factors to a
    // computation that works for this one (a sub-filter); its areas come
    // from its own images.
    void copySettingsTo(Computational& other) const
    {
        other.setThreadCount(requestedThreads());
        other.setThreadLimit(threadLimit());
        other.scaleFactor = scaleFactor;
        other.sourceScaleFactor = sourceScaleFactor;
    }

    // omp_get_num_procs() held to 1 .. the global Qt pool's maximum, once per
    // process (thread-safe).
    static int processorCount();

    // 2: subclasses with a device pass try it first.
    int computeMode = 2;
    // Set by a subclass whose device pass failed and that ran on the processor.
    int deviceFallback = 0;
    float tuningA = 2.0f;
    float tuningB = 2.0f;
    int processorRun = 0;

    IntRect sourceArea;
    IntRect sourceRegion;
    IntRect targetArea;
    IntRect marginArea;
    float scaleFactor = 1.0f;
    float sourceScaleFactor = 1.0f;
    IntRect processingArea;
    IntRect innerArea;
    bool needsBorderPass = false;

protected:
    int m_margin = 0;

private:
    std::atomic<int> m_threadLimit{0};
    std::atomic<int> m_requested{0};
    std::atomic<int> m_lastThreads{0};
};
