#pragma once

#include "GPDevice.h"

// The host processor in the device interface. Kernels are never compiled for
// it: every resource and launch operation fails, and its texts are fixed.
class CPUDevice : public GPDevice
{
public:
    GPBufferPtr createBuffer(int, uint64_t, int, void*) override { return nullptr; }
    bool writeBuffer(GPBufferPtr, void const*, uint64_t, uint64_t) override { return false; }
    void* mapBuffer(GPBufferPtr, int) override { return nullptr; }
    bool unmapBuffer(GPBufferPtr) override { return false; }
    GPImagePtr createImageFor(int, BFImageBufferPtr, int) override { return nullptr; }
    GPImagePtr createImage(int, imgDesc const&) override { return nullptr; }
    bool writeImage(GPImagePtr, BFImageBufferPtr) override { return false; }
    BFImageBufferPtr mapImage(GPImagePtr, int) override { return nullptr; }
    bool unmapImage(GPImagePtr) override { return false; }
    GPTablePtr createTable(int, std::shared_ptr<ColorTable>) override { return nullptr; }
    int tableStatus() override { return 0; }
    std::shared_ptr<ColorTable> mapTable(GPTablePtr, int) override { return nullptr; }
    bool unmapTable(GPTablePtr) override { return false; }

    // The processor brand text; empty when it cannot be read.
    QString deviceName() override;
    QString deviceInfo() override { return QStringLiteral("No Extra CPU Info"); }
    QString detailedDeviceInfo() override { return QStringLiteral("No Detailed CPU Info"); }
    int deviceType() override { return 0; }
    bool isGPU() override { return false; }
    QString compilerOptions() override { return QStringLiteral("GPGPU_COMPILING_FOR_CPU"); }

    bool runOperation(std::shared_ptr<GPOperation>, QList<QVariant> const&) override { return false; }
    bool isReady() override { return true; }
    bool releaseKernel(std::shared_ptr<GPUtil>) override { return false; }
    std::shared_ptr<GPUtil> buildKernel(GPOperation*) override { return nullptr; }
    QList<std::shared_ptr<GPUtil>> buildProgram(QList<GPOperation*> const&) override { return {}; }
    bool enqueueKernel(GPOperation*, QList<QVariant> const&) override { return false; }
    std::shared_ptr<void> nativeHandle() override { return nullptr; }
};
