#include "ExivFaultingMap.h"

// Exiv2 0.27 hands images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> writesFaulting{0};

} // namespace

ExivWritesFault::ExivWritesFault()
{
    ++writesFaulting;
}

ExivWritesFault::~ExivWritesFault()
{
    --writesFaulting;
}

// The test program's definition comes before the library's for every caller;
// the library's own is reached through the next definition of the name.
Exiv2::byte* Exiv2::FileIo::mmap(bool isWriteable)
{
    using Real = Exiv2::byte* (*)(Exiv2::FileIo*, bool);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "_ZN5Exiv26FileIo4mmapEb"));
    if (!real)
        std::abort();
    const bool faults = path().find(kExivFaultMarker) != std::string::npos
        || (isWriteable && writesFaulting > 0);
    if (!faults)
        return real(this, isWriteable);
    // Never unmapped: the fault ends the work before Exiv2 could let it go.
    void* page = ::mmap(nullptr, size_t(size() > 0 ? size() : 1), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : static_cast<Exiv2::byte*>(page);
}
