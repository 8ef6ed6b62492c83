#pragma once

#include "GPDevice.h"
#include "GPEngine.h"

#include <CL/cl.h>

#include <memory>

// True when the machine has an OpenCL platform at all.
inline bool hasOpenCLPlatform()
{
    cl_uint count = 0;
    return clGetPlatformIDs(0, nullptr, &count) == CL_SUCCESS && count > 0;
}

// The first OpenCL device of the process-wide engine.
inline std::shared_ptr<GPDevice> firstOpenCLDevice()
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    return devices.isEmpty() ? nullptr : devices.first();
}

// Skips the test where no OpenCL platform exists; with a platform, a missing
// device is a failure.
#define REQUIRE_OPENCL_DEVICE(device)                                          \
    if (!hasOpenCLPlatform())                                                  \
        GTEST_SKIP() << "no OpenCL platform on this machine";                  \
    std::shared_ptr<GPDevice> device = firstOpenCLDevice();                    \
    ASSERT_NE(device, nullptr) << "an OpenCL platform exists but no device was accepted"
