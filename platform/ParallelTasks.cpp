#include "ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

namespace {

// Helper threads of every run in the process, so that runs started inside
// jobs of another run (or by several threads at once) stay within the cores.
std::atomic<size_t> g_helpersInFlight{0};

size_t claimHelpers(size_t wanted, size_t cores)
{
    size_t inFlight = g_helpersInFlight.load();
    for (;;) {
        const size_t room = inFlight < cores ? cores - inFlight : 0;
        const size_t take = std::min(wanted, room);
        if (take == 0 || g_helpersInFlight.compare_exchange_weak(inFlight, inFlight + take))
            return take;
    }
}

} // namespace

void ParallelTasks::add(std::function<void()> job)
{
    jobs_.push_back(std::move(job));
}

void ParallelTasks::run()
{
    std::vector<std::function<void()>> jobs;
    jobs.swap(jobs_);
    std::vector<std::exception_ptr> errors(jobs.size());
    std::atomic<size_t> next{0};
    auto work = [&jobs, &errors, &next] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            try {
                jobs[i]();
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    // The calling thread always works; helpers come only while the process
    // has fewer helpers than cores besides its callers.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = jobs.empty() ? 0 : std::min(jobs.size(), cores) - 1;
    const size_t helpers = claimHelpers(wanted, cores - 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    // Jobs a thread could not be had for are done by the threads there are.
    try {
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    g_helpersInFlight -= helpers;
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
