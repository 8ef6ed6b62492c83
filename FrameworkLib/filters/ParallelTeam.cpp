/*
 * Splits a requested thread count among the counted teams alive at construction; teams already
 * running keep their size.
 */
#include "ParallelTeam.h"

#include <omp.h>

#include <algorithm>

std::atomic<int> ParallelTeam::s_running{0};

ParallelTeam::ParallelTeam(int requested)
{
    if (requested <= 1 || omp_in_parallel())
        return;
    m_counted = true;
    int const teams = s_running.fetch_add(1, std::memory_order_relaxed) + 1;
    // The divisor includes this team: 16 threads requested beside two others gives 16 / 3 = 5.
    m_size = std::max(1, requested / teams);
}

ParallelTeam::~ParallelTeam()
{
    if (m_counted)
        s_running.fetch_sub(1, std::memory_order_relaxed);
}

void ParallelTeam::releaseIdleThreads()
{
    if (omp_in_parallel())
        return;
    omp_pause_resource(omp_pause_soft, omp_get_initial_device());
}
