#pragma once

#include <cstdint>
#include <string>

// Memory for whole-image rasters of very large images, mapped from a private
// temporary file instead of anonymous memory. A 600-megapixel image holds
// 1.8 GB in one 8-bit copy alone, and a render holds several copies at once:
// in anonymous memory they would all stay resident. Pages of a shared file
// mapping can be dropped from residency at any moment without losing their
// contents (the kernel keeps them in the page cache or writes them to the
// file), so a process holding such rasters stays within a bound of resident
// memory however large its images are (RasterResidencyTrimmer drops them).
//
// Each block is its own file, created unlinked and exclusively (O_TMPFILE, or
// a fresh random name removed at once) with mode 0600 in $TMPDIR, else
// /var/tmp, else /tmp; the file's blocks are reserved before it is mapped, so
// a full disk shows at once and never as a fault on a later write.
//
// Which blocks go to files, once enable() was called: those of kSmallestBytes
// or more that do not fit the budget of anonymous memory beside the large
// blocks already held in it, or that would take more than half of what the
// machine and the process's limits leave at that moment (MemoryHeadroom).
// The budget is half of what was left when enable() was called, as the image
// RAM cache takes a share of the memory: while the renders fit it, their
// buffers stay in ordinary memory, where they cost nothing to write.
class RasterFileMemory
{
public:
    static constexpr uint64_t kSmallestBytes = 64ull << 20;
    // The budget where the system tells nothing of its memory.
    static constexpr uint64_t kUnknownBudgetBytes = 768ull << 20;

    // Turns file-mapped rasters on for this process. Only a run whose memory
    // must stay bounded whatever it reads (the batch) asks for it: in the
    // window the media cache holds many large images at once by design, and
    // mapping them from files would slow every render of a large image.
    static void enable();
    // The budget of anonymous memory now in force.
    static uint64_t anonymousBudgetBytes();
    // The budget for headroom bytes left (UINT64_MAX: unknown).
    static uint64_t budgetFor(uint64_t headroom);
    // Whether a block of size bytes should come from a file now.
    static bool wanted(uint64_t size);
    // Accounts a large anonymous block taken or given back (size >= kSmallestBytes).
    static void noteAnonymous(uint64_t size, bool taken);

    // A page-aligned block of size bytes backed by a new temporary file, or
    // null. Null with failure() empty: no file could be made (no writable
    // temporary folder); the caller may take anonymous memory. Null with
    // failure() set: the file's disk has no room for it (a full disk or a
    // file size limit), which is the caller's failure to report.
    static void* allocate(uint64_t size);
    // Takes back a block of allocate(); false for memory it did not give.
    static bool release(void* memory, uint64_t size);
    // Why the calling thread's last allocate() failed; empty when it did not.
    static std::string failure();

    // Drops every block's pages from the process's resident memory; their
    // contents stay. Safe while other threads read and write the blocks.
    static void dropResidency();
    // The bytes of blocks mapped from files now.
    static uint64_t mappedBytes();

    // The folder the files go into (its choice as described above).
    static std::string folder();
    // Tests only: another budget and smallest size (both 0 sends every
    // block to a file), file mapping on; restorePolicy() brings back the
    // defaults and the process's own choice.
    static void setPolicy(uint64_t smallestBytes, uint64_t anonymousBudgetBytes);
    static void restorePolicy();
};
