/*
 * Stands in for a GPU with no memory behind it: the calls that create or map buffers, images and
 * tables return null, and those that write or unmap return false. Kernel building and enqueueing
 * do succeed, so code under test can go from choosing a device to launching without real hardware.
 * One thread limit feeds both the capability record and the kernels built here, while launches
 * counts the enqueue calls.
 */
#pragma once

#include "GPDevice.h"
#include "GPOperation.h"

// A compute device with a name, a capability record and a kernel that builds
// but never launches; enough for the engine's choice and description rules.
class FakeComputeDevice : public GPDevice
{
public:
    // threadLimit is stored twice: in the record as workGroupLimit, and in limit_ for the kernels.
    // A later change through info() alters only the record, so a test can make the two differ.
    explicit FakeComputeDevice(QString name, uint64_t threadLimit = 256) : name_(std::move(name)), limit_(threadLimit)
    {
        capabilities_ = std::make_shared<GPDeviceInfo>();
        capabilities_->localMemorySize = 65536;
        // 2 GiB, 2147483648 bytes; the ull suffix keeps the shift from overflowing a 32-bit int.
        capabilities_->vRAM = 2ull << 30;
        capabilities_->workGroupLimit = threadLimit;
    }

    GPDeviceInfo& info() { return *capabilities_; }
    int launches = 0;

    GPBufferPtr createBuffer(int, uint64_t, int, void*) override { return nullptr; }
    bool writeBuffer(GPBufferPtr, void const*, uint64_t, uint64_t) override { return false; }
    void* mapBuffer(GPBufferPtr, int) override { return nullptr; }
    bool unmapBuffer(GPBufferPtr) override { return false; }
    GPImagePtr createImageFor(int, BFImageBufferPtr, int) override { return nullptr; }
    GPImagePtr createImage(int, imgDesc const&) override { return nullptr; }
    BFImageBufferPtr mapImage(GPImagePtr, int) override { return nullptr; }
    bool unmapImage(GPImagePtr) override { return false; }
    GPTablePtr createTable(int, std::shared_ptr<ColorTable>) override { return nullptr; }
    int tableStatus() override { return 0; }
    std::shared_ptr<ColorTable> mapTable(GPTablePtr, int) override { return nullptr; }
    bool unmapTable(GPTablePtr) override { return false; }
    QString deviceName() override { return name_; }
    QString deviceInfo() override { return QStringLiteral("fake"); }
    int deviceType() override { return 1; }
    bool isGPU() override { return true; }
    QString compilerOptions() override { return QString(); }
    bool runOperation(std::shared_ptr<GPOperation>, QList<QVariant> const&) override { return false; }
    bool isReady() override { return true; }
    bool releaseKernel(std::shared_ptr<GPUtil>) override { return true; }
    std::shared_ptr<GPUtil> buildKernel(GPOperation*) override
    {
        auto kernel = std::make_shared<GPUtil>();
        kernel->threadLimit = limit_;
        return kernel;
    }
    // The result has one kernel per operation, in the same order, and an empty list gives an empty
    // list.
    QList<std::shared_ptr<GPUtil>> buildProgram(QList<GPOperation*> const& operations) override
    {
        QList<std::shared_ptr<GPUtil>> list;
        for (GPOperation* op : operations)
            list.append(buildKernel(op));
        return list;
    }
    bool enqueueKernel(GPOperation*, QList<QVariant> const&) override
    {
        ++launches;
        return true;
    }
    std::shared_ptr<void> nativeHandle() override { return nullptr; }

private:
    QString name_;
    uint64_t limit_;
};
