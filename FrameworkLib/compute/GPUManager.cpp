/*
 * Applies the stored per-device choices to the compute engine and the algorithm switchboard, and
 * replaces them with the result of a detection. The device and algorithm setters change the state,
 * emit a signal and save at once. While the manager is off, the engine has the devices disabled
 * and their wanted states wait in rememberedStates_. A detection is a bracket: beginDetection
 * notes the states and resets them, the engine does its run, and finishDetection stores the
 * record, signals the differences and saves. Between the two, before_ is matched to devices_ by
 * index.
 */
#include "GPUManager.h"

#include "AlgorithmSwitchboard.h"
#include "CrashHandler.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LogToConsole.h"
#include "NativeSettings.h"
#include "SystemHardware.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

namespace
{

QString const kGroup = QStringLiteral("GPUManager");
QString const kDetected = QStringLiteral("GPUAutoDetect6");

}  // namespace

GPUManager::GPUManager(bool managerEnabled, QObject* parent) : GPUManager(GPEngine::instance(), managerEnabled, parent)
{
}

GPUManager::GPUManager(bool managerEnabled, Detection detection, QObject* parent)
    : GPUManager(GPEngine::instance(), managerEnabled, detection, parent)
{
}

GPUManager::GPUManager(GPEngine* engine, bool managerEnabled, QObject* parent)
    : GPUManager(engine, managerEnabled, DetectAtOnce, parent)
{
}

GPUManager::GPUManager(GPEngine* engine, bool managerEnabled, Detection detection, QObject* parent)
    : QObject(parent),
      engine_(engine),
      devices_(engine->devices()),
      switchboard_(&AlgorithmSwitchboard::instance()),
      algorithms_(AlgorithmSwitchboard::algorithmList()),
      managerEnabled_(managerEnabled)
{
    // analyticsText opens the settings group named after this object, so the name must equal
    // kGroup, where finishDetection stores the record.
    setObjectName(QStringLiteral("GPUManager"));
    // Must come before the test below: it removes the detected mark when the set of devices has
    // changed, which can make a detection due.
    loadSettings();
    if (detection == DetectAtOnce && isDetectionDue())
    {
        QString report;
        autoDetect(report);
    }
}

bool GPUManager::isDetectionDue() const
{
    if (!managerEnabled_)
        return false;
    QSettings settings;
    settings.beginGroup(kGroup);
    return !settings.value(QStringLiteral("disableAutoDetect"), false).toBool() &&
           !settings.value(kDetected, false).toBool();
}

void GPUManager::detectIfDue()
{
    if (!isDetectionDue())
        return;
    QString report;
    autoDetect(report);
    emit detectionFinished(report);
}

GPUManager::~GPUManager()
{
    // A run still under way is cancelled: the devices keep the states they
    // had before it, and the detection stays due.
    if (detection_)
    {
        delete detection_.data();
        // Needed before saveSettings, which would otherwise store the states that beginDetection
        // or the unfinished run left behind.
        restoreStates();
    }
    saveSettings();
}

QString GPUManager::idOf(std::shared_ptr<GPDevice> const& device)
{
    return device->id().toString();
}

std::shared_ptr<GPDevice> GPUManager::deviceWithId(QString const& deviceId) const
{
    for (auto const& device : devices_)
        if (idOf(device) == deviceId)
            return device;
    return nullptr;
}

void GPUManager::loadSettings()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    QStringList const stored = settings.childGroups();
    QSet<QString> const before(stored.begin(), stored.end());
    QSet<QString> present;
    for (auto const& device : devices_)
    {
        QString const id = idOf(device);
        present.insert(id);
        settings.beginGroup(id);
        bool const enabled = settings.value(QStringLiteral("enabled"), false).toBool();
        if (managerEnabled_ && enabled)
            engine_->enableDevice(device);
        else
            engine_->disableDevice(device);
        // With the manager off the engine gets each device disabled; the stored choice is kept
        // here so that saveSettings can write it back unchanged.
        if (!managerEnabled_)
            rememberedStates_.insert(id, enabled);
        // Every state is read before the first is written: the first write
        // replaces the device's default state by an explicit set.
        QList<bool> allowed;
        for (int algorithm : algorithms_)
            allowed.append(
                settings.value(QString::number(algorithm), switchboard_->isEnabled(algorithm, device)).toBool());
        for (int i = 0; i < algorithms_.size(); ++i)
        {
            if (allowed[i])
                switchboard_->enable(algorithms_[i], device);
            else
                switchboard_->disable(algorithms_[i], device);
        }
        settings.endGroup();
    }
    // Stored ids {A, B} against present {A} differ, and so does an empty store against one device;
    // the same ids in another order are equal and keep the mark.
    if (before != present)
        settings.remove(kDetected);
}

void GPUManager::saveSettings()
{
    // Held with the quit's other settings when it is one.
    NativeSettings settings;
    settings.beginGroup(kGroup);
    // Groups of devices no longer present go too, so the next loadSettings compares against the
    // devices of this run. The detected mark and the analytics record are plain keys, not child
    // groups, and survive.
    for (QString const& group : settings.childGroups())
        settings.remove(group);
    for (auto const& device : devices_)
    {
        QString const id = idOf(device);
        settings.beginGroup(id);
        // With the manager off the engine has the devices disabled, so asking it would overwrite
        // the stored choices with false.
        bool const enabled = managerEnabled_ ? GPEngine::isDeviceEnabled(device) : rememberedStates_.value(id, false);
        settings.setValue(QStringLiteral("enabled"), enabled);
        for (int algorithm : algorithms_)
            settings.setValue(QString::number(algorithm), switchboard_->isEnabled(algorithm, device));
        settings.endGroup();
    }
}

void GPUManager::setManagerEnabled(bool enabled)
{
    if (enabled == managerEnabled_)
        return;
    // Set before the loops: setDeviceEnabled picks its branch by this flag and must reach the
    // engine when the remembered states are put back.
    managerEnabled_ = enabled;
    if (!enabled)
    {
        for (auto const& device : devices_)
        {
            // Read before the device is disabled; in the other order each device would be
            // remembered as off.
            rememberedStates_.insert(idOf(device), GPEngine::isDeviceEnabled(device));
            engine_->disableDevice(device);
        }
    }
    else
    {
        // The loop runs over a copy, so a slot of deviceEnabledChanged that leads to a change of
        // rememberedStates_ cannot invalidate the iterators.
        QHash<QString, bool> const remembered = rememberedStates_;
        for (auto it = remembered.begin(); it != remembered.end(); ++it)
            setDeviceEnabled(it.key(), it.value());
        rememberedStates_.clear();
    }
    emit managerEnabledChanged(enabled);
}

QString GPUManager::deviceId(int index) const
{
    return idOf(devices_.at(index));
}

QString GPUManager::deviceName(int index) const
{
    return devices_.at(index)->deviceName();
}

bool GPUManager::isDeviceEnabled(QString const& deviceId) const
{
    if (!managerEnabled_)
        return rememberedStates_.value(deviceId, false);
    return GPEngine::isDeviceEnabled(deviceWithId(deviceId));
}

void GPUManager::setDeviceEnabled(QString const& deviceId, bool enabled)
{
    if (!managerEnabled_)
    {
        auto it = rememberedStates_.find(deviceId);
        if (it == rememberedStates_.end() || it.value() == enabled)
            return;
        // Only the wanted state changes while the manager is off; the engine learns of it when
        // setManagerEnabled(true) replays the remembered states.
        it.value() = enabled;
        emit deviceEnabledChanged(deviceId, enabled);
        saveSettings();
        return;
    }
    for (auto const& device : devices_)
    {
        // Skipping an unchanged state also ends the recursion when a slot of deviceEnabledChanged
        // sets the same value again.
        if (idOf(device) != deviceId || GPEngine::isDeviceEnabled(device) == enabled)
            continue;
        if (enabled)
            engine_->enableDevice(device);
        else
            engine_->disableDevice(device);
        emit deviceEnabledChanged(deviceId, enabled);
        saveSettings();
    }
}

QString GPUManager::algorithmName(int index) const
{
    return AlgorithmSwitchboard::algorithmName(algorithms_.at(index));
}

bool GPUManager::isAlgorithmEnabled(QString const& deviceId, int algorithmId) const
{
    return switchboard_->isEnabled(algorithmId, deviceWithId(deviceId));
}

bool GPUManager::isAlgorithmSupported(QString const& deviceId, int algorithmId) const
{
    return AlgorithmSwitchboard::supported(algorithmId, deviceWithId(deviceId));
}

void GPUManager::setAlgorithmEnabled(QString const& deviceId, int algorithmId, bool enabled)
{
    // Acts on the switchboard whether or not the manager is enabled, since algorithm permissions
    // have no remembered copy.
    for (auto const& device : devices_)
    {
        if (idOf(device) != deviceId || switchboard_->isEnabled(algorithmId, device) == enabled)
            continue;
        if (enabled)
            switchboard_->enable(algorithmId, device);
        else
            switchboard_->disable(algorithmId, device);
        emit algorithmEnabledChanged(deviceId, algorithmId, enabled);
        saveSettings();
    }
}

void GPUManager::autoDetect(QString& report)
{
    beginDetection();
    finishDetection(engine_->autoDetect(report));
}

void GPUManager::autoDetect(QString& headline, QString& report)
{
    autoDetect(report);
    headline = usageHeadline();
}

QString GPUManager::usageHeadline() const
{
    QStringList used;
    for (int index = 0; index < deviceCount(); ++index)
        if (isDeviceEnabled(deviceId(index)))
            used << deviceName(index);
    return used.isEmpty() ? tr("No GPU is used: images are rendered on the processor.")
                          : tr("Using %1.").arg(used.join(QStringLiteral(", ")));
}

bool GPUManager::startDetectionIfDue()
{
    // Also false while an earlier run is still going, which keeps beginDetection from overwriting
    // before_ in the middle of it.
    if (detection_ || !isDetectionDue())
        return false;
    beginDetection();
    // The callback may come after this manager is gone; the QPointer is null by then and the call
    // does nothing.
    QPointer<GPUManager> self(this);
    QObject* run = engine_->startBackgroundDetection([self](QJsonObject const& record, QString const& report) {
        if (!self)
            return;
        // Cleared first, so that slots of the signals sent by finishDetection already see
        // isDetecting() false.
        self->detection_ = nullptr;
        self->finishDetection(record);
        emit self->detectionFinished(report);
    });
    if (!run)
    {
        // No background run exists, but the bracket opened by beginDetection must still be closed:
        // this sets the detected mark, so the same devices do not make a detection due at the next
        // start.
        finishDetection(QJsonObject());
        emit detectionFinished(QString());
        return false;
    }
    detection_ = run;
    return true;
}

void GPUManager::beginDetection()
{
    // Enabling first hands the remembered states back to the engine, so before_ records those
    // choices and not a row of disabled devices.
    if (!managerEnabled_)
        setManagerEnabled(true);
    before_.clear();
    for (auto const& device : devices_)
    {
        DeviceState state{GPEngine::isDeviceEnabled(device), {}};
        for (int algorithm : algorithms_)
            state.algorithms.insert(algorithm, switchboard_->isEnabled(algorithm, device));
        for (int algorithm : algorithms_)
        {
            if (AlgorithmSwitchboard::isAvailable(algorithm, device))
                switchboard_->enable(algorithm, device);
            else
                switchboard_->disable(algorithm, device);
        }
        // One entry per device in the order of devices_, because restoreStates and finishDetection
        // look the states up by index. The enabled flag was taken above, before the device is
        // switched off.
        before_.append(state);
        engine_->disableDevice(device);
    }
}

void GPUManager::restoreStates()
{
    for (int i = 0; i < devices_.size() && i < before_.size(); ++i)
    {
        auto const& device = devices_[i];
        if (before_[i].enabled)
            engine_->enableDevice(device);
        else
            engine_->disableDevice(device);
        for (auto it = before_[i].algorithms.cbegin(); it != before_[i].algorithms.cend(); ++it)
        {
            if (it.value())
                switchboard_->enable(it.key(), device);
            else
                switchboard_->disable(it.key(), device);
        }
    }
    before_.clear();
}

void GPUManager::finishDetection(QJsonObject record)
{
    record.insert(QStringLiteral("succeeded"), true);
    record.insert(QStringLiteral("systemDiagnostics"), systemDiagnostics());
    {
        QSettings settings;
        settings.beginGroup(kGroup);
        // Written directly in kGroup, outside the device groups, so the saveSettings call at the
        // end leaves it in place.
        settings.setValue(kDetected, true);
        settings.setValue(QStringLiteral("analytics"),
                          QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }

    QStringList enabledNames;
    QStringList otherNames;
    for (int i = 0; i < devices_.size() && i < before_.size(); ++i)
    {
        auto const& device = devices_[i];
        QString const id = idOf(device);
        bool const enabled = GPEngine::isDeviceEnabled(device);
        // Compared with the state before the run, not with the disabled state beginDetection set:
        // a device enabled before and after sends no signal, although it was off in between.
        if (enabled != before_[i].enabled)
            emit deviceEnabledChanged(id, enabled);
        (enabled ? enabledNames : otherNames).append(device->deviceName());
        for (int algorithm : algorithms_)
        {
            bool const allowed = switchboard_->isEnabled(algorithm, device);
            if (allowed != before_[i].algorithms.value(algorithm))
                emit algorithmEnabledChanged(id, algorithm, allowed);
        }
    }
    before_.clear();
    // Crash reports of later runs name the devices of this evaluation.
    if (CrashHandler* crashes = CrashHandler::instance())
        crashes->setGPUs(enabledNames, otherNames);
    LogToConsole(QStringLiteral("GPU detection: enabled [%1], others [%2]")
                     .arg(enabledNames.join(QStringLiteral(", ")), otherNames.join(QStringLiteral(", "))));
    saveSettings();
}

void GPUManager::resetAutoDetect()
{
    QSettings settings;
    settings.beginGroup(kGroup);
    // Only the mark goes; the device states and the analytics record stay stored.
    settings.remove(kDetected);
}

QString GPUManager::analyticsText(QObject const* manager)
{
    // No manager gives the same empty string as no stored record, which GPUAnalytics::report takes
    // as nothing to send.
    if (!manager)
        return QString();
    QSettings settings;
    settings.beginGroup(manager->objectName());
    return settings.value(QStringLiteral("analytics")).toString();
}

QString GPUManager::hardwareDescription()
{
    // Both texts are cut to 100 bytes before they are decoded. The shift drops the remainder:
    // 17179869184 bytes give 16, but 16000000000 bytes give 14.
    return QStringLiteral("%1 - %2 - %3 GB RAM")
        .arg(QString::fromUtf8(SystemHardware::hardwareModel().substr(0, 100).c_str()))
        .arg(QString::fromUtf8(SystemHardware::cpuBrand().substr(0, 100).c_str()))
        .arg(SystemHardware::physicalMemory() >> 30);
}

QString GPUManager::systemDiagnostics()
{
    // Linux has no OS version triple of macOS's kind: the product and kernel
    // versions stand in for it.
    return QStringLiteral("OS: %1 %2\nHardware: %3 - %4\nIdeal thread count: %5")
        .arg(QSysInfo::prettyProductName())
        .arg(QSysInfo::productVersion() + QLatin1Char(' ') + QSysInfo::kernelVersion())
        .arg(hardwareDescription())
        .arg(QSysInfo::currentCpuArchitecture())
        .arg(QThread::idealThreadCount());
}
