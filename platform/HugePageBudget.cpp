/*
 * Hands out whole huge pages from one shared count. take() rereads the count from the file once it
 * is too old and subtracts each grant under the mutex.
 */
#include "HugePageBudget.h"

#include "FreeHugePages.h"

#include <algorithm>
#include <utility>

HugePageBudget::HugePageBudget(std::string buddyInfoPath, std::chrono::steady_clock::duration readEvery)
    : m_path(std::move(buddyInfoPath))
    , m_readEvery(readEvery)
{
}

HugePageBudget& HugePageBudget::machine()
{
    // Never destroyed: pool threads may still allocate while the process exits.
    static HugePageBudget* budget = new HugePageBudget("/proc/buddyinfo", kReadEvery);
    return *budget;
}

uint64_t HugePageBudget::take(uint64_t wanted)
{
    constexpr uint64_t kHugePage = FreeHugePages::kHugePageBytes;
    std::chrono::steady_clock::time_point const now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Taken before the lock, now can precede m_readAt; the negative difference counts as fresh.
    if (!m_readAt || now - *m_readAt >= m_readEvery)
    {
        m_left = FreeHugePages::bytesInFile(m_path.c_str());
        m_readAt = now;
    }
    if (!m_left)
        return wanted / kHugePage * kHugePage;
    // Wanting 5 MiB with 9 MiB left grants 4 MiB and leaves 5 MiB.
    uint64_t const granted = std::min(wanted, *m_left) / kHugePage * kHugePage;
    *m_left -= granted;
    return granted;
}
