#include "DeviceKernelBuilds.h"

#include "GPDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"

#include <QDebug>

void buildOnEveryDevice(DeviceKernelBuilds& record, std::vector<std::shared_ptr<GPOperation>> const& operations,
                        char const* owner)
{
    std::lock_guard<std::mutex> lock(record.mutex);
    std::map<uint64_t, bool>& built = record.built;
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    for (std::shared_ptr<GPDevice> const& device : devices)
    {
        if (!device || built.count(device->serial()))
            continue;
        QList<GPOperation*> unbuilt;
        for (std::shared_ptr<GPOperation> const& op : operations)
            if (op && !op->kernelForDevice(device.get()))
                unbuilt.append(op.get());
        bool const ok = unbuilt.isEmpty() || device->buildOperations(device, unbuilt);
        if (!ok)
            qWarning().noquote() << QStringLiteral("%1: the kernels do not build on %2")
                                        .arg(QString::fromUtf8(owner), device->deviceName());
        built[device->serial()] = ok;
    }
}

bool kernelsBuiltOn(DeviceKernelBuilds& record, GPDevice const* device)
{
    if (!device)
        return false;
    std::lock_guard<std::mutex> lock(record.mutex);
    auto const found = record.built.find(device->serial());
    return found != record.built.end() && found->second;
}
