#pragma once

#include "BFImageBuffer.h"
#include "GPBuffer.h"
#include "GPDeviceInfo.h"
#include "GPImage.h"
#include "GPTable.h"
#include "GPUtil.h"
#include "IntRect.h"
#include "SharedDefinitions.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class ColorTable;
class GPOperation;

// A compute device: memory, built programs and launches. Kernel operations use
// nothing but these operations. Failures are false, null or empty results.
//
// Memory kinds: 2 host memory used in place, 3 shared between host and device,
// 4 device only, 5 work-group local. Map modes: 1 read-write, 2 write, 3 read.
class GPDevice
{
public:
    GPDevice();
    virtual ~GPDevice();
    GPDevice(GPDevice const&) = delete;
    GPDevice& operator=(GPDevice const&) = delete;

    // ---- Memory
    virtual GPBufferPtr createBuffer(int access, uint64_t size, int kind, void* hostMemory) = 0;
    virtual bool writeBuffer(GPBufferPtr buffer, void const* source, uint64_t length, uint64_t offset) = 0;
    virtual bool readBuffer(GPBufferPtr buffer, void* destination, uint64_t length);
    virtual void* mapBuffer(GPBufferPtr buffer, int mode) = 0;
    virtual bool unmapBuffer(GPBufferPtr buffer) = 0;
    virtual GPImagePtr createImageFor(int access, BFImageBufferPtr host, int kind) = 0;
    virtual GPImagePtr createImage(int access, imgDesc const& desc) = 0;
    virtual bool writeImage(GPImagePtr image, BFImageBufferPtr host);
    virtual bool copyImage(BFImageBufferPtr host, GPImagePtr image, IntRect const& area);
    virtual GPImagePtr uploadImage(BFImageBufferPtr host, int kind);
    virtual BFImageBufferPtr mapImage(GPImagePtr image, int mode) = 0;
    virtual bool unmapImage(GPImagePtr image) = 0;
    virtual GPTablePtr createTable(int access, std::shared_ptr<ColorTable> table) = 0;
    virtual int tableStatus() = 0;
    virtual GPTablePtr uploadTable(std::shared_ptr<ColorTable> table, int unused);
    virtual std::shared_ptr<ColorTable> mapTable(GPTablePtr table, int mode) = 0;
    virtual bool unmapTable(GPTablePtr table) = 0;

    // ---- Description
    virtual QString deviceName();
    virtual QString deviceInfo();
    virtual QString deviceIdentifier();
    virtual QString detailedDeviceInfo();
    virtual int deviceType() = 0;
    virtual std::shared_ptr<GPDeviceInfo> capabilities();
    virtual bool isGPU() = 0;
    virtual int vendor();
    virtual QString vendorName();
    virtual QString compilerOptions() = 0;

    // ---- Programs and launches
    virtual bool buildOperation(std::shared_ptr<GPDevice> self, GPOperation* operation);
    virtual bool buildOperations(std::shared_ptr<GPDevice> self, QList<GPOperation*> operations);
    // Waits until every command queued on the device has finished.
    virtual bool finish() { return true; }
    virtual QList<QVariant> uploadArguments(QList<QVariant> const& arguments, bool uploadInputs);
    virtual bool runOperation(std::shared_ptr<GPOperation> operation, QList<QVariant> const& arguments) = 0;
    virtual int defaultBufferKind();
    virtual bool isReady() = 0;
    virtual void startCapture() {}
    virtual void stopCapture() {}
    virtual bool releaseKernel(std::shared_ptr<GPUtil> kernel) = 0;
    virtual std::shared_ptr<GPUtil> buildKernel(GPOperation* operation) = 0;
    virtual QList<std::shared_ptr<GPUtil>> buildProgram(QList<GPOperation*> const& operations) = 0;
    virtual bool enqueueKernel(GPOperation* operation, QList<QVariant> const& arguments) = 0;
    virtual uint32_t identityHash();
    virtual QString identityText();
    virtual std::shared_ptr<void> nativeHandle() = 0;

    // ---- Identity and pool
    // The persistent id, read from or written to the settings on first use.
    QUuid id();
    GPBufferPtr findPooledBuffer(uint64_t size, int kind);
    void addPooledBuffer(GPBufferPtr) {}

    // Vendor codes: 1 unknown, 2 NVidia, 3 Intel, 4 AMD, 5 Apple.
    static int vendorFromText(QString const& lowerText);
    static QString vendorNameOf(int code);

    // Settings key of the id: "GPGPU/Hash-<identity hash>/GUID".
    QString idSettingsKey();

    // Unique for the life of the process, unlike the device's address, which a
    // later device may be given once this one is freed.
    uint64_t serial() const { return serial_; }

    int deviceNumber = 0;
    std::atomic<bool> enabled{true};

protected:
    std::shared_ptr<GPDeviceInfo> capabilities_;

private:
    uint64_t const serial_;
    int vendorCode_ = 0;
    QUuid id_;
    std::mutex idMutex_;
    QMap<quint64, GPBufferPtr> pool_;
    std::mutex poolMutex_;
    int64_t poolRequests_ = 0;
    int64_t poolHits_ = 0;
};

using GPDevicePtr = std::shared_ptr<GPDevice>;
