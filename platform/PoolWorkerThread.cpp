/*
 * Keeps one flag per thread, never cleared here, that cuts loops to one.
 */
#include "PoolWorkerThread.h"

namespace {
thread_local bool marked = false;
}  // namespace

void PoolWorkerThread::markCalling()
{
    marked = true;
}

bool PoolWorkerThread::isCalling()
{
    return marked;
}

int PoolWorkerThread::loopThreads(int threads)
{
    return marked ? 1 : threads;
}
