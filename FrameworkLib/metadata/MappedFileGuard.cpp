/*
 * Keeps the process alive when a mapped file shrinks and a read past its new end raises SIGBUS.
 * watch() enters a mapping's address range in a fixed table; the signal handler looks the faulting
 * address up there, puts a page of zeros under it and marks the slot, which wasCut() and release()
 * report. Claims and releases take a lock, but the handler takes none and relies on the atomics
 * and the order in which they are written.
 */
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
std::once_flag g_installed;

void onBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot& slot : g_slots) {
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= slot.end.load(std::memory_order_acquire))
            continue;
        const uintptr_t pageSize = uintptr_t(::sysconf(_SC_PAGESIZE));
        // The page size is a power of two, so the mask rounds down to the page start: with
        // 4096-byte pages, 0x12345 becomes 0x12000.
        void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
        // MAP_FIXED replaces just this page. Returning then repeats the faulting read, which now
        // finds zeros; a later page faults and is replaced in its own turn.
        if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.cut.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not ours: hand it to the handler before us, or end as without us.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        // SIG_DFL and SIG_IGN are not callable. For both, the default action is restored below,
        // and the repeated access then ends the process.
        g_previous.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}

void install()
{
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    // SA_NODEFER leaves SIGBUS unblocked even if an earlier handler jumps out instead of
    // returning.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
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
        // The old mark is cleared before begin publishes the slot, or a new mapping could inherit
        // it.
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
    // Read before the slot is freed, since the next watch() clears it.
    const bool cut = g_slots[slot].cut.load(std::memory_order_acquire);
    g_slots[slot].begin.store(0, std::memory_order_release);
    g_slots[slot].end.store(0, std::memory_order_release);
    return cut;
}
