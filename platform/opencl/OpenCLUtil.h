#pragma once

#include "GPUtil.h"

#include <CL/cl.h>

#include <memory>
#include <mutex>

// OpenCL handles of a device (device role) or of one built kernel (kernel
// role: a copy of the device bundle with the program, the kernel and the
// launch fields filled in). The bundle owns one reference to each handle.
class OpenCLUtil : public GPUtil
{
public:
    OpenCLUtil() = default;
    OpenCLUtil(OpenCLUtil const& other);
    OpenCLUtil& operator=(OpenCLUtil const&) = delete;
    ~OpenCLUtil() override;

    cl_platform_id platform = nullptr;
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    // Setting a kernel's arguments and enqueueing it must not interleave
    // between threads; one lock per kernel.
    std::shared_ptr<std::mutex> launchMutex = std::make_shared<std::mutex>();
};
