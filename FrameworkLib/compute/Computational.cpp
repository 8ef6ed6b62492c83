#include "Computational.h"

#include <QThreadPool>

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace
{

long long sizeOf(const IntRect& r)
{
    return r.IsEmpty() ? 0 : (long long)r.Width() * r.Height();
}

// sqrt(source / target) held to at least 1; 1 when either size is not
// positive (an empty target would divide by zero).
float scaleBetween(const IntRect& source, const IntRect& target)
{
    const long long s = sizeOf(source);
    const long long t = sizeOf(target);
    if (s <= 0 || t <= 0)
        return 1.0f;
    return std::max(1.0f, std::sqrt(float(s) / float(t)));
}

}  // namespace

int Computational::processorCount()
{
    // A function-local static is initialised once, under the compiler's guard.
    static const int count = [] {
        int processors = std::max(1, omp_get_num_procs());
        const int poolMaximum = QThreadPool::globalInstance()->maxThreadCount();
        if (poolMaximum > 0)
            processors = std::min(processors, poolMaximum);
        return processors;
    }();
    return count;
}

float Computational::updateScaleFactor()
{
    if (sizeOf(sourceArea) <= 0)
        return 1.0f;
    scaleFactor = scaleBetween(sourceArea, targetArea);
    return scaleFactor;
}

IntRect Computational::setMargin(int m)
{
    m_margin = std::max(m, 0);
    marginArea = processingArea.Expanded(m_margin).Intersection(sourceRegion);
    if (marginArea.IsEmpty())
        marginArea = IntRect();
    return marginArea;
}

bool Computational::setComputationAreas(const IntRect& source, const IntRect& region, const IntRect& target,
                                        const IntRect& processing, int m)
{
    sourceArea = source;
    sourceRegion = region;
    targetArea = target;
    processingArea = processing;
    if (!processing.EnclosedBy(target) || !region.EnclosedBy(source))
        return false;
    setMargin(m);
    if (sizeOf(sourceArea) > 0)
        scaleFactor = scaleBetween(sourceArea, targetArea);
    return true;
}

bool Computational::setSourceAreas(const IntRect& source, const IntRect& region)
{
    if (source.IsEmpty() || region.IsEmpty())
        return false;
    sourceArea = source;
    sourceRegion = region;
    scaleFactor = sourceScaleFactor = scaleBetween(source, region);
    return true;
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
        threads = std::max(1, std::min(request, limit));
    }
    m_lastThreads.store(threads, std::memory_order_relaxed);
    return threads;
}

int Computational::threadsForArea(const IntRect& area, int requested, int minimumPixels)
{
    return threadsForPixels(int(std::min<long long>(sizeOf(area), 0x7fffffff)), requested, minimumPixels);
}
