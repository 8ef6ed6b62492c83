#pragma once

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class GPDevice;
class QObject;

// Finds the compute devices once per process, keeps the list of devices the
// user allows and hands a device to each kernel operation that asks for one.
// The process-wide engine lists the devices of its OpenCL and Metal slots; the
// CPU device of the CPU slot is never offered to kernels.
class GPEngine
{
public:
    GPEngine();
    virtual ~GPEngine();
    GPEngine(GPEngine const&) = delete;
    GPEngine& operator=(GPEngine const&) = delete;

    enum Slot { CPUSlot = 0, OpenCLSlot = 1, MetalSlot = 2, CudaSlot = 3 };

    virtual QList<std::shared_ptr<GPDevice>> devices();
    virtual QList<std::shared_ptr<GPDevice>> allDevices();

    // The process-wide engine, initialised once (thread-safe).
    static GPEngine* instance();

    // An enabled device that allows the algorithm, rotating over the enabled
    // devices; empty when none does.
    std::shared_ptr<GPDevice> nextDevice(int algorithm);
    void enableDevice(std::shared_ptr<GPDevice> device);
    void disableDevice(std::shared_ptr<GPDevice> device);
    static bool isDeviceEnabled(std::shared_ptr<GPDevice> device);
    QList<std::shared_ptr<GPDevice>> enabledDevices();

    // The acceptance test of found devices.
    static bool isDeviceUsable(std::shared_ptr<GPDevice> device);
    static bool isDeviceUsableOn(std::shared_ptr<GPDevice> const& device, QString const& productType,
                                 QString const& productVersion);

    // Runs the GPU detection dialog over this engine's devices; the record of
    // an accepted run, else an empty object.
    QJsonObject autoDetect(QString& report);

    // The engines of device kinds built above this library (the OpenCL
    // devices): each installs its maker at start, before the process-wide
    // engine is first asked for. A slot without a maker stays empty.
    using SubEngineMaker = std::function<std::shared_ptr<GPEngine>()>;
    static void installSubEngine(Slot slot, SubEngineMaker maker);

    // The GPU detection dialog, which the user-interface library installs at
    // start; without it autoDetect finds nothing and says so in the log.
    using Detector = std::function<QJsonObject(GPEngine* engine, QString& report)>;
    static void installDetector(Detector detector);

    // The same tests run in the background, without a dialog, while the
    // window stays in use. The detector starts the run and returns it (null
    // when none could start); deleting the run cancels it. done is called
    // once on the main thread when the run ends by itself, with the record
    // of a run that chose (empty when it did not) and the report text.
    using DetectionDone = std::function<void(QJsonObject const& record, QString const& report)>;
    using BackgroundDetector = std::function<QObject*(GPEngine* engine, DetectionDone done)>;
    static void installBackgroundDetector(BackgroundDetector detector);
    // Null, with a log line, without a widget application or a detector.
    QObject* startBackgroundDetection(DetectionDone done);

    static QString deviceTypeName(std::shared_ptr<GPDevice> device);
    static QString deviceTypeName(int type);
    static QString dataTypeName(int type);
    static QString dataLayoutName(int layout);

    std::shared_ptr<GPEngine> subEngine(Slot slot) const { return slots_[slot]; }

private:
    void initialise();

    std::shared_ptr<GPEngine> slots_[4];
    bool initialised_ = false;
    QList<std::shared_ptr<GPDevice>> enabled_;
    QMutex mutex_;
};
