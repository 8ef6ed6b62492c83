#pragma once

#include "GPBuffer.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"

#include <CL/cl.h>

#include <memory>
#include <vector>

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

// Puts a device on the engine's list of enabled devices for one scope. Taking
// it off again also clears the device's own enabled flag, which every launch
// checks, so the flag is set back: the tests that follow in the same process
// still run their explicit launches on it.
class EnabledDevice
{
public:
    explicit EnabledDevice(std::shared_ptr<GPDevice> device) : device_(std::move(device))
    {
        GPEngine::instance()->enableDevice(device_);
    }
    ~EnabledDevice()
    {
        GPEngine::instance()->disableDevice(device_);
        device_->enabled = true;
    }
    EnabledDevice(EnabledDevice const&) = delete;
    EnabledDevice& operator=(EnabledDevice const&) = delete;

private:
    std::shared_ptr<GPDevice> device_;
};

// What a layout-probe kernel (kernel(__global int* out, uint bytes)) writes
// in one launch: count integers, -1 where nothing came back.
inline std::vector<int> probeDeviceLayout(std::shared_ptr<GPDevice> device, QString const& file, QString const& kernel,
                                          int count)
{
    std::vector<int> seen(size_t(count), -1);
    GPBufferPtr out = device ? device->createBuffer(1, uint64_t(count) * sizeof(int), 3, nullptr) : nullptr;
    if (!out)
        return seen;
    GPOperation op(file, kernel, 1, 2);
    op.setExplicitSizes(1, 1, 1, 1);
    QList<QVariant> arguments{QVariant::fromValue(out)};
    if (op.run(device, arguments, 0, nullptr, nullptr))
        device->readBuffer(out, seen.data(), seen.size() * sizeof(int));
    return seen;
}
