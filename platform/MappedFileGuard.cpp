#include "MappedFileGuard.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Slot
{
    // begin is 0 while the slot is free; end is set before begin, so the
    // handler never sees a half-made range.
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

Slot g_slots[MappedFileGuard::kSlots];
std::mutex g_claimLock;
struct sigaction g_previous;
uintptr_t g_pageSize = 4096;
std::once_flag g_installed;

// Puts zeros in place of the rest of a guarded mapping from the faulting page
// on: every page after it lies past the file's new end too. The zeros are
// writable, as a private mapping with bytes written over it must be: a write
// past the end would otherwise fault again, and end the process.
bool zeroRestOfMapping(uintptr_t address)
{
    for (Slot& slot : g_slots) {
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        const uintptr_t page = address & ~(g_pageSize - 1);
        const size_t length = size_t(end - page);
        if (::mmap(reinterpret_cast<void*>(page), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            == MAP_FAILED)
            return false;
        slot.cut.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void onBusError(int signal, siginfo_t* info, void* context)
{
    // Only a fault on a page past a file's end is ours to mend.
    if (info && info->si_code == BUS_ADRERR && zeroRestOfMapping(reinterpret_cast<uintptr_t>(info->si_addr)))
        return;
    // Not ours: hand it to the handler before us, or end as without us.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    // A fault comes back by itself once the handler returns; a sent signal
    // would be lost.
    if (!info || info->si_code <= 0)
        ::raise(SIGBUS);
}

void install()
{
    g_pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
    ::sigaction(SIGBUS, nullptr, &g_previous);
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

} // namespace

int MappedFileGuard::watch(const void* begin, size_t size)
{
    if (!begin || size == 0)
        return -1;
    std::call_once(g_installed, install);
    std::lock_guard<std::mutex> lock(g_claimLock);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.begin.load(std::memory_order_relaxed) != 0)
            continue;
        const uintptr_t from = reinterpret_cast<uintptr_t>(begin);
        slot.cut.store(false, std::memory_order_relaxed);
        slot.end.store(from + size, std::memory_order_release);
        slot.begin.store(from, std::memory_order_release);
        return i;
    }
    return -1;
}

bool MappedFileGuard::wasCut(int slot)
{
    return slot >= 0 && slot < kSlots && g_slots[slot].cut.load(std::memory_order_acquire);
}

bool MappedFileGuard::release(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return false;
    std::lock_guard<std::mutex> lock(g_claimLock);
    const bool cut = g_slots[slot].cut.load(std::memory_order_acquire);
    g_slots[slot].begin.store(0, std::memory_order_release);
    g_slots[slot].end.store(0, std::memory_order_release);
    return cut;
}
