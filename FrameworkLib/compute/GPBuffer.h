#pragma once

#include <QMetaType>

#include <cstdint>
#include <memory>

// Device memory of one of the memory kinds: 2 wraps host memory, 3 shared
// between host and device, 4 device only, 5 work-group local (a size only).
class GPBuffer
{
public:
    GPBuffer(int kind_, int access_, uint64_t size_) : kind(kind_), access(access_), size(size_), capacity(size_) {}
    virtual ~GPBuffer() = default;

    // Whether the buffer owns device memory.
    virtual bool isValid() const = 0;

    int kind = 0;
    int access = 0;         // stored only
    uint64_t size = 0;      // bytes in use
    uint64_t capacity = 0;  // bytes allocated
};

using GPBufferPtr = std::shared_ptr<GPBuffer>;
Q_DECLARE_METATYPE(GPBufferPtr)
