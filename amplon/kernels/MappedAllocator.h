#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace amplon {

// An allocator for the mesh's large tables: blocks of a megabyte and more
// are mapped from the system and unmapped when freed, so that their pages
// go back at once. From the allocator's heaps they would stay with the
// thread's arena after the mesh is gone (its threshold for mapping rises
// with every large block freed), and a render's peak would hold the
// meshes of several strips that are long finished.
template <typename T>
class MappedAllocator
{
public:
    using value_type = T;
    static constexpr size_t kMappedBytes = size_t(1) << 20;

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
        void* const p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        size_t const bytes = n * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(p);
        else
            munmap(p, bytes);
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
