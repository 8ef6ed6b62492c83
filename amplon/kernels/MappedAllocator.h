#pragma once

#include <cstddef>
#include <new>

#include "RecycledMappings.h"

namespace amplon {

// An allocator for the mesh's large tables: blocks of 64 KB and more are
// mapped apart from the allocator's heaps, where they would stay with
// the thread's arena after the mesh is gone (its threshold for mapping rises
// with every large block freed) and a render's peak would hold the meshes
// of several strips that are long finished. Freed, they are kept for the
// next tile's mesh up to a bound (RecycledMappings), whose pages are then
// written without a fault.
template <typename T>
class MappedAllocator
{
public:
    using value_type = T;
    static constexpr size_t kMappedBytes = size_t(64) << 10;

    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(MappedAllocator<U> const&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        size_t const bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(RecycledMappings::Take(bytes));
    }

    void deallocate(T* p, size_t n) noexcept
    {
        size_t const bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(p);
        else
            RecycledMappings::Give(p, bytes);
    }

    template <typename U>
    bool operator==(MappedAllocator<U> const&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!=(MappedAllocator<U> const&) const noexcept
    {
        return false;
    }
};

} // namespace amplon
