#include "ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>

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
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min(jobs.size(), cores) - (jobs.empty() ? 0 : 1);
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
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}
