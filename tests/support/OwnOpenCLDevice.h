#pragma once

#include "OpenCLDevice.h"
#include "OpenCLUtil.h"

#include <CL/cl.h>

#include <memory>

// A device of a test's own OpenCLDevice subclass on the machine's first
// OpenCL device, outside the engine's list; null without a device or queue.
template <typename Device>
std::shared_ptr<Device> ownOpenCLDevice()
{
    cl_platform_id platform = nullptr;
    cl_device_id id = nullptr;
    if (clGetPlatformIDs(1, &platform, nullptr) != CL_SUCCESS
        || clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &id, nullptr) != CL_SUCCESS)
        return nullptr;
    OpenCLUtil handles;
    handles.platform = platform;
    handles.device = id;
    auto device = std::make_shared<Device>(handles);
    return device->hasQueue() ? device : nullptr;
}
