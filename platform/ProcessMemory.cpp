#include "ProcessMemory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

uint64_t ProcessMemory::anonymousResidentBytes()
{
    // statm: size, resident, shared (file and shared-memory pages), ... in
    // pages. One short read, cheap enough to ask often.
    const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return 0;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof(text) - 1);
    ::close(file);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    unsigned long long size = 0, resident = 0, shared = 0;
    if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3 || shared > resident)
        return 0;
    return (resident - shared) * uint64_t(::sysconf(_SC_PAGESIZE));
}
