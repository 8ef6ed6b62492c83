#pragma once

#include "GPDevice.h"
#include "OpenCLUtil.h"

#include <memory>

class OpenCLBuffer;

// A compute device over OpenCL: one context and one in-order command queue.
// Launches are queued without waiting; a read mapping is blocking and so waits
// for every launch queued before it.
class OpenCLDevice : public GPDevice
{
public:
    // handles names the platform and device; the context and queue are made here.
    explicit OpenCLDevice(OpenCLUtil const& handles);
    ~OpenCLDevice() override;

    GPBufferPtr createBuffer(int access, uint64_t size, int kind, void* hostMemory) override;
    bool writeBuffer(GPBufferPtr buffer, void const* source, uint64_t length, uint64_t offset) override;
    void* mapBuffer(GPBufferPtr buffer, int mode) override;
    bool unmapBuffer(GPBufferPtr buffer) override;
    GPImagePtr createImageFor(int access, BFImageBufferPtr host, int kind) override;
    GPImagePtr createImage(int access, imgDesc const& desc) override;
    BFImageBufferPtr mapImage(GPImagePtr image, int mode) override;
    bool unmapImage(GPImagePtr image) override;
    GPTablePtr createTable(int access, std::shared_ptr<ColorTable> table) override;
    int tableStatus() override { return 0; }
    std::shared_ptr<ColorTable> mapTable(GPTablePtr table, int mode) override;
    bool unmapTable(GPTablePtr table) override;

    QString deviceName() override;
    QString deviceInfo() override;
    QString deviceIdentifier() override;
    QString detailedDeviceInfo() override;
    int deviceType() override { return 1; }
    bool isGPU() override;
    QString compilerOptions() override;

    bool runOperation(std::shared_ptr<GPOperation> operation, QList<QVariant> const& arguments) override;
    bool isReady() override { return true; }
    bool releaseKernel(std::shared_ptr<GPUtil> kernel) override;
    std::shared_ptr<GPUtil> buildKernel(GPOperation* operation) override;
    QList<std::shared_ptr<GPUtil>> buildProgram(QList<GPOperation*> const& operations) override;
    bool enqueueKernel(GPOperation* operation, QList<QVariant> const& arguments) override;
    std::shared_ptr<void> nativeHandle() override { return nullptr; }

    // Waits until every queued command has finished.
    bool finish() override;
    bool hasQueue() const { return util_ && util_->queue; }

private:
    GPBufferPtr createBufferKeeping(int access, uint64_t size, int kind, void* hostMemory,
                                    std::shared_ptr<void> keepAlive);
    void* mapStorage(OpenCLBuffer& buffer, int mode);
    void readCapabilities();

    std::shared_ptr<OpenCLUtil> util_;
    QString name_;
    cl_device_type type_ = 0;
};
