#pragma once

#include "GPUtil.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <memory>
#include <vector>

class GPDevice;

// The caller's packed argument record of one launch.
struct GPArgumentBlock
{
    void* address = nullptr;
    size_t size = 0;
};

// One kernel function of one kernel source, launched on a device with a list
// of arguments whose last entry is the output. Host images and colour tables
// in the list become device objects; the result is copied back into a host
// image given as the last argument.
class GPOperation
{
public:
    // Work-group shapes: 0 automatic, 1 row, 2 square, 3 column.
    GPOperation(QString kernelFile, QString kernelName, int dimensionFlags, int workGroupShape);
    virtual ~GPOperation();

    virtual QString kernelFileName() const { return kernelFile_; }
    virtual QString kernelName() const { return kernelName_; }
    virtual int dimensionFlags() const { return dimensionFlags_; }
    virtual size_t argumentSize() const;
    virtual void* argumentData() const;
    virtual bool getLocalWorkDimensionsAndNumberOfGroups(GPDevice* device, QList<QVariant> const& arguments,
                                                         int& dimensions, std::vector<unsigned long>& localSize,
                                                         std::vector<unsigned long>& numberOfGroups);
    // With deviceArguments the converted list is handed back and nothing is
    // copied to the host.
    virtual bool run(std::shared_ptr<GPDevice>& device, QList<QVariant>& arguments, int memoryKind,
                     QList<QVariant>* deviceArguments, GPArgumentBlock* block);
    virtual void releaseDevice(std::shared_ptr<GPDevice> device);
    virtual void setWorkGroupShape(int shape) { workGroupShape_ = shape; }

    bool buildForDevice(std::shared_ptr<GPDevice> device);
    void setKernelForDevice(std::shared_ptr<GPDevice> device, std::shared_ptr<GPUtil> kernel);
    std::shared_ptr<GPUtil> kernelForDevice(GPDevice* device) const;
    void automaticLocalSize(GPDevice* device, size_t& x, size_t& y) const;
    static bool fixedLocalWorkSizes(int x, int y, QList<QVariant> const& arguments, int& dimensions,
                                    std::vector<unsigned long>& localSize, std::vector<unsigned long>& numberOfGroups);

    // Explicit work sizes for the next launch; cleared by clearExplicitSizes.
    void setExplicitSizes(unsigned long localX, unsigned long localY, unsigned long globalX, unsigned long globalY);
    void clearExplicitSizes() { explicitSizes_ = false; }
    bool hasExplicitSizes() const { return explicitSizes_; }

private:
    struct DeviceKernel
    {
        std::weak_ptr<GPDevice> device;
        std::shared_ptr<GPUtil> kernel;
    };
    void dropKernelsOfFreedDevices();

    // Keyed by the device's serial: a device freed and another made at its
    // address must not find the first one's kernel.
    QMap<uint64_t, DeviceKernel> kernels_;
    int workGroupShape_ = 0;
    QString kernelName_;
    QString kernelFile_;
    int dimensionFlags_ = 0;
    GPArgumentBlock* block_ = nullptr;
    bool explicitSizes_ = false;
    unsigned long localX_ = 0;
    unsigned long localY_ = 0;
    unsigned long globalX_ = 0;
    unsigned long globalY_ = 0;
};
