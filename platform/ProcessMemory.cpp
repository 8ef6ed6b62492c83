#include "ProcessMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

struct StatmPages
{
    unsigned long long resident = 0;
    unsigned long long shared = 0;  // file and shared-memory pages
};

// statm: size, resident, shared, ... in pages. One short read, cheap enough
// to ask often. False when the system does not say.
bool readStatm(StatmPages& pages)
{
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof(text) - 1);
    ::close(file);
    if (length <= 0)
        return false;
    text[length] = '\0';
    unsigned long long size = 0;
    return std::sscanf(text, "%llu %llu %llu", &size, &pages.resident, &pages.shared) == 3
        && pages.shared <= pages.resident;
}

}  // namespace

uint64_t ProcessMemory::anonymousResidentBytes()
{
    StatmPages pages;
    if (!readStatm(pages))
        return 0;
    return (pages.resident - pages.shared) * uint64_t(::sysconf(_SC_PAGESIZE));
}

uint64_t ProcessMemory::residentBytes()
{
    StatmPages pages;
    if (!readStatm(pages))
        return 0;
    return pages.resident * uint64_t(::sysconf(_SC_PAGESIZE));
}

uint64_t ProcessMemory::fileResidentBytes()
{
    StatmPages pages;
    if (!readStatm(pages))
        return 0;
    return pages.shared * uint64_t(::sysconf(_SC_PAGESIZE));
}
