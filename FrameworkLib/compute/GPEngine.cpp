/*
 * Connects device back ends and detection dialogs, which register themselves as functions, with
 * the code that needs a device. The first instance() call builds the engine and runs the installed
 * OpenCL maker once; from then on allDevices() reads the filled slots. Found devices are not
 * offered to kernels by themselves: nextDevice() draws only from a separate list that
 * enableDevice() and disableDevice() maintain under a mutex. The detection calls hand this engine
 * to the installed detector and give an empty or null result when there is none.
 */
#include "GPEngine.h"

#include "AlgorithmSwitchboard.h"
#include "CPUEngine.h"
#include "GPDevice.h"
#include "InstalledAccessor.h"
#include "LogToConsole.h"

#include <QApplication>
#include <QMutexLocker>
#include <QSysInfo>

#include <atomic>
#include <mutex>
#include <new>

// Stands outside any namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void registerKernelResources()
{
    Q_INIT_RESOURCE(kernels);
}

namespace
{

// One counter serves all engines in the process. It is unsigned, so passing its maximum wraps to 0
// and the modulo in nextDevice() stays in range.
std::atomic<uint32_t>& choiceCounter()
{
    static std::atomic<uint32_t> counter{0};
    return counter;
}

// Function-local statics: installs run while static objects are made.
InstalledAccessor<GPEngine::SubEngineMaker>& installedMaker(GPEngine::Slot slot)
{
    // One accessor per Slot value; the array length must follow the enum.
    static InstalledAccessor<GPEngine::SubEngineMaker> makers[4];
    return makers[slot];
}

InstalledAccessor<GPEngine::Detector>& installedDetector()
{
    static InstalledAccessor<GPEngine::Detector> detector;
    return detector;
}

InstalledAccessor<GPEngine::BackgroundDetector>& installedBackgroundDetector()
{
    static InstalledAccessor<GPEngine::BackgroundDetector> detector;
    return detector;
}

// Qt releases differ in which of the two names they report for macOS.
bool isMacOS(QString const& productType)
{
    return productType == QLatin1String("macos") || productType == QLatin1String("osx");
}

}  // namespace

GPEngine::GPEngine()
{
    registerKernelResources();
}

GPEngine::~GPEngine() = default;

GPEngine* GPEngine::instance()
{
    // Never destroyed: at exit the OpenCL runtime may already have shut down
    // by the time static objects go, and releasing its devices then can crash.
    static GPEngine* const engine = new GPEngine;
    static std::once_flag once;
    // Initialising is separate from construction, and callers that arrive meanwhile wait here
    // until the slots are filled. If initialise() throws, call_once does not count the attempt and
    // the next caller tries again.
    std::call_once(once, [] { engine->initialise(); });
    return engine;
}

void GPEngine::initialise()
{
    // Sub-engines do not call instance(): their constructors only use the
    // static acceptance test.
    initialised_ = true;
    // Only running out of memory is absorbed: slots not yet filled stay empty, and allDevices()
    // passes over them. Other exceptions reach the caller of instance().
    try
    {
        slots_[CPUSlot] = std::make_shared<CPUEngine>();
        if (const SubEngineMaker openCL = installedMaker(OpenCLSlot).get())
            slots_[OpenCLSlot] = openCL();
        else
            LogToConsole(QStringLiteral("GPEngine: this program has no OpenCL devices; kernels run on the CPU"));
    }
    catch (std::bad_alloc const&)
    {
    }
}

QList<std::shared_ptr<GPDevice>> GPEngine::devices()
{
    return allDevices();
}

QList<std::shared_ptr<GPDevice>> GPEngine::allDevices()
{
    QList<std::shared_ptr<GPDevice>> list;
    // OpenCL devices come before Metal devices in the list; an empty slot adds nothing.
    for (Slot slot : {OpenCLSlot, MetalSlot})
        if (slots_[slot])
            list += slots_[slot]->allDevices();
    return list;
}

// Successive calls continue where the last one stopped: with three enabled devices, counter values
// 3, 4 and 5 give indexes 0, 1 and 2. A refused device uses up a value too, and after as many
// draws as there are devices the search gives up. With no enabled device the loop does not run,
// which also keeps the modulo from dividing by zero.
std::shared_ptr<GPDevice> GPEngine::nextDevice(int algorithm)
{
    QMutexLocker lock(&mutex_);
    int const n = enabled_.size();
    for (int attempt = 0; attempt < n; ++attempt)
    {
        uint32_t const value = choiceCounter().fetch_add(1);
        std::shared_ptr<GPDevice> device = enabled_.at(int(value % uint32_t(enabled_.size())));
        // Algorithm 9 is exempt from the per-device switch, but still has to pass supported()
        // below.
        if (algorithm != 9 && !AlgorithmSwitchboard::instance().isEnabled(algorithm, device))
            continue;
        if (!AlgorithmSwitchboard::supported(algorithm, device))
            continue;
        return device;
    }
    return nullptr;
}

void GPEngine::enableDevice(std::shared_ptr<GPDevice> device)
{
    if (!device)
        return;
    // Makes sure the persistent id exists before the device is listed. It may read and write the
    // settings, so it runs before the mutex is taken.
    device->id();
    QMutexLocker lock(&mutex_);
    device->enabled = true;
    // Removing first keeps the device in the list once, however often it is enabled; enabling it
    // again moves it to the end of the rotation.
    enabled_.removeAll(device);
    enabled_.append(device);
}

void GPEngine::disableDevice(std::shared_ptr<GPDevice> device)
{
    if (!device)
        return;
    device->id();
    QMutexLocker lock(&mutex_);
    device->enabled = false;
    enabled_.removeAll(device);
}

bool GPEngine::isDeviceEnabled(std::shared_ptr<GPDevice> device)
{
    // Reads the atomic flag alone, so no engine and no lock are needed. enableDevice() and
    // disableDevice() change flag and list together.
    return device && device->enabled;
}

QList<std::shared_ptr<GPDevice>> GPEngine::enabledDevices()
{
    QMutexLocker lock(&mutex_);
    // The caller gets its own list, which later enabling or disabling does not change.
    return enabled_;
}

bool GPEngine::isDeviceUsable(std::shared_ptr<GPDevice> device)
{
    return isDeviceUsableOn(device, QSysInfo::productType(), QSysInfo::productVersion());
}

// The system is passed in rather than queried, so the answer depends only on the arguments and the
// device's record.
bool GPEngine::isDeviceUsableOn(std::shared_ptr<GPDevice> const& device, QString const& productType,
                                QString const& productVersion)
{
    if (!device)
        return false;
    std::shared_ptr<GPDeviceInfo> info = device->capabilities();
    // The minimums are 32 KiB of work-group memory and 1 GiB of vRAM; a device with exactly these
    // amounts passes. A device without a capability record is refused.
    if (!info || info->localMemorySize < 0x8000 || info->vRAM < 0x40000000)
        return false;
    QString const family = info->family.toLower();
    if (family.contains(QLatin1String("opencl 1.0")) || family.contains(QLatin1String("opencl 1.1")))
        return false;
    // The 10.13 refusal is one of macOS releases, not of other systems' versions.
    if (isMacOS(productType) && productVersion == QLatin1String("10.13"))
        return false;
    return true;
}

QJsonObject GPEngine::autoDetect(QString& report)
{
    // The detection is a dialog: without a widget application (tests,
    // command-line runs) there is nothing to show it in.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        LogToConsole(QStringLiteral("GPU detection skipped: the program runs without a user interface"));
        return QJsonObject();
    }
    // Here and in the exits above, an empty object is returned and report is left as the caller
    // passed it.
    const Detector detector = installedDetector().get();
    if (!detector)
    {
        LogToConsole(QStringLiteral("GPU detection skipped: this program has no detection dialog"));
        return QJsonObject();
    }
    return detector(this, report);
}

QObject* GPEngine::startBackgroundDetection(DetectionDone done)
{
    // qobject_cast gives null for a null instance too, so a call before the application object
    // exists also ends here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        LogToConsole(QStringLiteral("GPU detection skipped: the program runs without a user interface"));
        return nullptr;
    }
    const BackgroundDetector detector = installedBackgroundDetector().get();
    if (!detector)
    {
        LogToConsole(QStringLiteral("GPU detection skipped: this program has no background detection"));
        return nullptr;
    }
    return detector(this, std::move(done));
}

void GPEngine::installSubEngine(Slot slot, SubEngineMaker maker)
{
    // The accessor receives a function that returns the maker, so installing builds no engine;
    // that happens when initialise() calls the maker. A maker installed after that is not picked
    // up, as initialise() has already run.
    installedMaker(slot).install([maker] { return maker; });
}

void GPEngine::installDetector(Detector detector)
{
    installedDetector().install([detector] { return detector; });
}

void GPEngine::installBackgroundDetector(BackgroundDetector detector)
{
    installedBackgroundDetector().install([detector] { return detector; });
}

QString GPEngine::deviceTypeName(std::shared_ptr<GPDevice> device)
{
    // A null device gives an empty string, the same answer as an unknown type code.
    return device ? deviceTypeName(device->deviceType()) : QString();
}

QString GPEngine::deviceTypeName(int type)
{
    switch (type)
    {
    case 0:
        return QStringLiteral("CPUx64");
    case 1:
        return QStringLiteral("OpenCL");
    case 2:
        return QStringLiteral("Metal");
    case 3:
        return QStringLiteral("Cuda");
    default:
        return QString();
    }
}

QString GPEngine::dataTypeName(int type)
{
    static char const* const names[] = {"Byte", "UnsignedByte", "UnsignedShort", "Short", "float", "Int", "UnsignedInt"};
    // The bound must match the table length. Type 7 is the first outside it and gives "NoName for
    // DataType 7".
    if (type >= 0 && type < 7)
        return QString::fromLatin1(names[type]);
    return QStringLiteral("NoName for DataType %1").arg(type);
}

QString GPEngine::dataLayoutName(int layout)
{
    static char const* const names[] = {"RGB planar",       "RGB Interleaved", "RGBA planar",
                                        "RGBA Interleaved", "SingleChannel",   "JustChanels"};
    if (layout >= 0 && layout < 6)
        return QString::fromLatin1(names[layout]);
    return QStringLiteral("NoName for DataLayout %1").arg(layout);
}
