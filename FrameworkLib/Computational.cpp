/*
 * Chooses how many threads a pixel loop gets. An area is reduced to a pixel count, and that count,
 * the request and the object's limit are weighed against a processor count shared by the process.
 */
#include "Computational.h"

#include "IntRect.h"

#include <QThreadPool>

#include <omp.h>

#include <algorithm>

int Computational::processorCount()
{
    // Evaluated at the first call, so later changes to the pool's maximum have no effect. With 16
    // processors and a pool of 8 the answer stays 8.
    static const int count = [] {
        int processors = std::max(1, omp_get_num_procs());
        const int poolMaximum = QThreadPool::globalInstance()->maxThreadCount();
        if (poolMaximum > 0)
            processors = std::min(processors, poolMaximum);
        return processors;
    }();
    return count;
}

int Computational::threadsForPixels(int pixels, int requested, int minimumPixels)
{
    m_requested.store(requested, std::memory_order_relaxed);
    int threads = 1;
    int limit = m_threadLimit.load(std::memory_order_relaxed);
    if (requested != 1 && pixels >= minimumPixels && limit != 1) {
        const int processors = processorCount();
        const int request = (requested >= 1 && requested < processors) ? requested : processors;
        if (limit <= 0)
            limit = processors;
        // With 8 processors, a request of 0 and a limit of 4 give 4; a request of 12 without a
        // limit gives 8.
        threads = std::max(1, std::min(request, limit));
    }
    m_lastThreads.store(threads, std::memory_order_relaxed);
    return threads;
}

int Computational::threadsForArea(const IntRect& area, int requested, int minimumPixels)
{
    // Widened before multiplying: 50000 x 50000 is 2.5 billion pixels, beyond int, and is held to
    // 0x7fffffff below.
    const long long pixels = area.IsEmpty() ? 0 : (long long)area.Width() * area.Height();
    return threadsForPixels(int(std::min<long long>(pixels, 0x7fffffff)), requested, minimumPixels);
}
