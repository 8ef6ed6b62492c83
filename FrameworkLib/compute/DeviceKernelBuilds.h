#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class GPDevice;
class GPOperation;

// The devices one algorithm has tried to build its kernels on, by serial,
// with each answer, and the mutex held while they are built.
struct DeviceKernelBuilds
{
    std::mutex mutex;
    std::map<uint64_t, bool> built;
};

// Under the record's mutex, builds the operations, which share one kernel
// source, in one program build on every device of the compute engine the
// record does not hold yet, and records each device's answer: each device
// is tried once. Kernels an operation already holds for a device stay as
// they are. `owner` names the algorithm in the log line of a failed build.
void buildOnEveryDevice(DeviceKernelBuilds& record, std::vector<std::shared_ptr<GPOperation>> const& operations,
                        char const* owner);

// Whether the record holds a successful build on the device (false for none).
bool kernelsBuiltOn(DeviceKernelBuilds& record, GPDevice const* device);
