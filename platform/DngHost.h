#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The allocator of the DNG layer's tables. Tables are sized from file data,
// so a request above the host's limit fails with a memory error instead of
// exhausting the process.
class DngHost
{
public:
    static constexpr size_t kDefaultMaxBlockBytes = size_t(1) << 30;

    explicit DngHost(size_t maxBlockBytes = kDefaultMaxBlockBytes) : m_maxBlockBytes(maxBlockBytes) {}
    virtual ~DngHost() = default;

    // count zero-initialised entries; throws DngException (memory full) when
    // the block would exceed the limit.
    template <typename T>
    std::vector<T> allocate(size_t count) const
    {
        checkBlock(count, sizeof(T));
        return std::vector<T>(count);
    }

    size_t maxBlockBytes() const { return m_maxBlockBytes; }

private:
    void checkBlock(size_t count, size_t entryBytes) const;

    size_t m_maxBlockBytes;
};
