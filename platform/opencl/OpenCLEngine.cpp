/*
 * Fills the device list once, in the constructor, by passing gates in a fixed order: the scan of
 * loaded libraries, the trial start in a child process, then enumeration in this process. Both
 * gates come before the first OpenCL call made here, because a runtime that fails to start can end
 * the process. An early return leaves the list empty.
 */
#include "OpenCLEngine.h"

#include "LogToConsole.h"
#include "OpenCLDevice.h"
#include "OpenCLStartTrial.h"

#include <CL/cl.h>
#include <link.h>

#include <atomic>
#include <vector>

namespace
{

std::atomic<int>& acceptedDevices()
{
    // One counter for all engines, so a second engine continues the numbering instead of starting
    // again at 1.
    static std::atomic<int> count{0};
    return count;
}

// A non-zero return stops dl_iterate_phdr, so the first match is the one reported.
int findConflict(dl_phdr_info* info, size_t, void* data)
{
    QString const name = QString::fromLocal8Bit(info->dlpi_name ? info->dlpi_name : "");
    // For example, /usr/lib/libLLVM-14.so.1 is tested as libLLVM-14.so.1; an empty name matches
    // nothing.
    QString const file = name.section(QLatin1Char('/'), -1);
    if (file.startsWith(QLatin1String("libHalide.so")) || file.startsWith(QLatin1String("libLLVM-14")))
    {
        *static_cast<QString*>(data) = name;
        return 1;
    }
    return 0;
}

}  // namespace

QString OpenCLEngine::conflictingLibrary()
{
    QString found;
    dl_iterate_phdr(findConflict, &found);
    return found;
}

OpenCLEngine::OpenCLEngine()
{
    QString const conflict = conflictingLibrary();
    if (!conflict.isEmpty())
    {
        LogToConsole(QStringLiteral("No OpenCL device is created: %1 is loaded, whose LLVM clashes with the OpenCL "
                                    "compiler's; kernels run on the CPU")
                         .arg(conflict));
        return;
    }
    // The CPU runtime ends the whole process when its devices' threads cannot
    // be made (under an address-space limit, say): a device that cannot start
    // is left, and kernels run on the CPU.
    QString why;
    if (!OpenCLStartTrial::run(&why))
    {
        LogToConsole(QStringLiteral("No OpenCL device is used: %1; kernels run on the CPU").arg(why));
        return;
    }
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0)
        return;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS)
        return;
    for (cl_platform_id platform : platforms)
    {
        cl_uint deviceCount = 0;
        // A platform that fails or has no devices is skipped, so later platforms are still
        // searched.
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 0, nullptr, &deviceCount) != CL_SUCCESS || deviceCount == 0)
            continue;
        std::vector<cl_device_id> ids(deviceCount);
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, deviceCount, ids.data(), nullptr) != CL_SUCCESS)
            continue;
        for (cl_device_id id : ids)
        {
            OpenCLUtil handles;
            handles.platform = platform;
            handles.device = id;
            auto device = std::make_shared<OpenCLDevice>(handles);
            if (!device->hasQueue() || !GPEngine::isDeviceUsable(device))
                continue;
            // Counted only after acceptance: a rejected device uses up no number.
            device->deviceNumber = ++acceptedDevices();
            devices_.append(device);
        }
    }
}
