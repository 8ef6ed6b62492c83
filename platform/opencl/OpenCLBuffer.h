#pragma once

#include "GPBuffer.h"

#include <CL/cl.h>

#include <memory>

// Device memory of an OpenCL device. Kind 2 uses the host memory in place
// (CL_MEM_USE_HOST_PTR) and keeps its owner alive until the device has let go
// of the memory object; kind 3 is host-accessible memory (CL_MEM_ALLOC_HOST_PTR);
// kind 4 plain device memory; kind 5 a work-group local size, no memory object.
class OpenCLBuffer : public GPBuffer
{
public:
    OpenCLBuffer(int kind, int access, uint64_t size, cl_mem memory, cl_command_queue queue);
    ~OpenCLBuffer() override;

    bool isValid() const override { return memory != nullptr; }

    cl_mem memory = nullptr;
    cl_command_queue queue = nullptr;
    void* mappedAddress = nullptr;
    int mapMode = 0;
};
