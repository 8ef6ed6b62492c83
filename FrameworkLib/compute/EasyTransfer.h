#pragma once

#include "BFImageBufferMetaType.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>
#include <vector>

// The mutex of the operation caches of every EasyTransfer instantiation.
std::mutex& easyTransferCacheMutex();

// A kernel launch with one packed argument record T per thread. Subclasses set
// the names and numbers in their constructors; every object of one T with the
// same names shares one cached GPOperation for the rest of the process.
template <typename T>
class EasyTransfer
{
public:
    EasyTransfer() = default;
    EasyTransfer(QString kernelFile, QString kernelName, int algorithm = 9, int workDimensions = 1, int shape = 2)
        : algorithm_(algorithm),
          kernelFile_(std::move(kernelFile)),
          kernelName_(std::move(kernelName)),
          workDimensions_(workDimensions),
          workGroupShape_(shape)
    {
    }
    virtual ~EasyTransfer() = default;

    virtual bool checkImages(BFImageBufferPtr, BFImageBufferPtr, std::shared_ptr<GPDevice>) { return true; }
    virtual bool isSupported(QList<QVariant> const&, std::shared_ptr<GPDevice>) { return true; }
    virtual IntRect globalArea(IntRect area) { return area; }
    virtual int workDimensions() const { return workDimensions_; }
    virtual size_t argumentSize() const { return sizeof(T); }
    virtual void* argumentData() const { return &record(); }

    // The calling thread's record.
    static T& record()
    {
        static thread_local T value{};
        return value;
    }

    // sizes: {local x, local y, global x, global y}, {local x, local y} (the
    // output's area as global size) or {} (the operation's own choice).
    bool runWithArguments(QList<QVariant> const& arguments, bool rebuild, std::vector<unsigned long> const& sizes,
                          std::shared_ptr<GPDevice>& device, QList<QVariant>* deviceArguments = nullptr)
    {
        std::lock_guard<std::mutex> lock(runMutex());
        std::shared_ptr<GPOperation> op = prepare(rebuild, device);
        if (!op || !isSupported(arguments, device))
            return false;
        GPArgumentBlock block{argumentData(), argumentSize()};
        if (sizes.size() == 4)
            op->setExplicitSizes(sizes[0], sizes[1], sizes[2], sizes[3]);
        else if (sizes.size() == 2)
            op->setExplicitSizes(sizes[0], sizes[1], 0, 0);
        else if (!sizes.empty())
            return false;
        QList<QVariant> list = arguments;
        bool const ok = op->run(device, list, 0, deviceArguments, &block);
        // A failed launch must not leave its sizes to the next caller.
        op->clearExplicitSizes();
        return ok;
    }

    bool runOnImages(BFImageBufferPtr input, BFImageBufferPtr output, bool rebuild, std::shared_ptr<GPDevice>& device)
    {
        std::lock_guard<std::mutex> lock(runMutex());
        std::shared_ptr<GPOperation> op = prepare(rebuild, device);
        if (!op || !checkImages(input, output, device))
            return false;
        GPArgumentBlock block{argumentData(), argumentSize()};
        QList<QVariant> list{QVariant::fromValue(input), QVariant::fromValue(output)};
        return op->run(device, list, 0, nullptr, &block);
    }

    uint64_t kernelThreadLimit(std::shared_ptr<GPDevice> device)
    {
        std::shared_ptr<GPOperation> op = operation(operationKey());
        if (!op || !device || !op->buildForDevice(device))
            return 0;
        std::shared_ptr<GPUtil> kernel = op->kernelForDevice(device.get());
        return kernel ? kernel->threadLimit : 0;
    }

    QString operationKey() const
    {
        return kernelFile_ + kernelName_ + QString::number(workDimensions()) + QString::number(workGroupShape_);
    }

    std::shared_ptr<GPOperation> operation(QString const& key)
    {
        std::lock_guard<std::mutex> lock(easyTransferCacheMutex());
        static QMap<QString, std::shared_ptr<GPOperation>> cache;
        auto it = cache.find(key);
        if (it != cache.end())
            return it.value();
        auto op = std::make_shared<GPOperation>(kernelFile_, kernelName_, workDimensions(), workGroupShape_);
        cache.insert(key, op);
        return op;
    }

    int algorithm() const { return algorithm_; }
    // Set by the pass that is about to launch; false after construction.
    void setLaunchFlag(bool on) { launchFlag_ = on; }
    bool launchFlag() const { return launchFlag_; }

protected:
    int algorithm_ = 9;
    QString kernelFile_;
    QString kernelName_;
    int workDimensions_ = 1;
    int workGroupShape_ = 2;
    bool launchFlag_ = false;

private:
    static std::mutex& runMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::shared_ptr<GPOperation> prepare(bool rebuild, std::shared_ptr<GPDevice>& device)
    {
        if (!device)
            device = GPEngine::instance()->nextDevice(algorithm_);
        if (!device)
            return nullptr;
        std::shared_ptr<GPOperation> op = operation(operationKey());
        if (op && rebuild)
            op->releaseDevice(device);
        return op;
    }
};
