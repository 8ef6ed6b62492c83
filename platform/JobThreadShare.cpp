/*
 * Keeps a per-thread share that nested objects set and restore in reverse order.
 */
#include "JobThreadShare.h"

namespace {

thread_local int share = 0;

} // namespace

JobThreadShare::JobThreadShare(int threads)
    : previous_(share)
{
    share = std::max(1, threads);
}

JobThreadShare::~JobThreadShare()
{
    share = previous_;
}

int JobThreadShare::current()
{
    return share;
}
