#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AlgorithmSwitchboard;
class GPDevice;
class GPEngine;

// Decides, and remembers across runs, which compute devices are enabled and
// which algorithms each may run; runs the GPU detection at the first enabled
// start and whenever the devices change. Main thread only.
//
// Settings group "GPUManager": per device id "enabled" and one key per
// algorithm number; "GPUAutoDetect6", "disableAutoDetect" and "analytics".
class GPUManager : public QObject
{
    Q_OBJECT

public:
    // When the first start's detection runs: inside the constructor, or
    // only when detectIfDue is called (a window that must not open the
    // detection dialog while it is being built).
    enum Detection { DetectAtOnce, DetectWhenAsked };

    explicit GPUManager(bool managerEnabled, QObject* parent = nullptr);
    GPUManager(bool managerEnabled, Detection detection, QObject* parent = nullptr);
    // As above over a given engine (tests hand in an engine of fake devices).
    GPUManager(GPEngine* engine, bool managerEnabled, QObject* parent = nullptr);
    GPUManager(GPEngine* engine, bool managerEnabled, Detection detection, QObject* parent = nullptr);
    ~GPUManager() override;

    bool managerEnabled() const { return managerEnabled_; }
    void setManagerEnabled(bool enabled);

    int deviceCount() const { return devices_.size(); }
    QString deviceId(int index) const;
    QString deviceName(int index) const;
    bool isDeviceEnabled(QString const& deviceId) const;
    void setDeviceEnabled(QString const& deviceId, bool enabled);

    int algorithmCount() const { return algorithms_.size(); }
    int algorithmId(int index) const { return algorithms_.at(index); }
    QString algorithmName(int index) const;
    bool isAlgorithmEnabled(QString const& deviceId, int algorithmId) const;
    bool isAlgorithmSupported(QString const& deviceId, int algorithmId) const;
    void setAlgorithmEnabled(QString const& deviceId, int algorithmId, bool enabled);

    // Runs the detection now; report receives its text.
    void autoDetect(QString& report);
    // The same, and headline receives the verdict: the devices now in use,
    // or that none is.
    void autoDetect(QString& headline, QString& report);
    QString usageHeadline() const;
    // Detection runs again at the next start.
    void resetAutoDetect();
    // Enabled, detection not switched off and not yet done for these devices.
    bool isDetectionDue() const;
    // Runs the detection when it is due and says so with detectionFinished.
    void detectIfDue();
    // Starts the detection when it is due, in the background: no dialog,
    // the window stays in use, and detectionFinished comes when it ends.
    // True while that run is under way; false when none was due or running,
    // or when the program has no background detection (then the detection
    // is recorded as done at once, with an empty record, and
    // detectionFinished has come already).
    bool startDetectionIfDue();
    bool isDetecting() const { return !detection_.isNull(); }

    static QString analyticsText(QObject const* manager);
    static QString systemDiagnostics();
    // "%1 - %2 - %3 GB RAM": hardware model, processor brand, memory in GiB.
    static QString hardwareDescription();

signals:
    bool managerEnabledChanged(bool managerEnabled);
    void deviceEnabledChanged(QString deviceId, bool enabled);
    void algorithmEnabledChanged(QString deviceId, int algorithmId, bool enabled);
    void detectionFinished(QString report);

private:
    // A detection's bracket: the states it starts from, the devices off
    // and every available algorithm allowed; then its record stored and the
    // changes it made told. restoreStates puts back a cancelled run's start.
    void beginDetection();
    void finishDetection(QJsonObject record);
    void restoreStates();
    void loadSettings();
    void saveSettings();
    std::shared_ptr<GPDevice> deviceWithId(QString const& deviceId) const;
    static QString idOf(std::shared_ptr<GPDevice> const& device);

    GPEngine* engine_;
    QList<std::shared_ptr<GPDevice>> devices_;
    AlgorithmSwitchboard* switchboard_;
    QList<int> algorithms_;
    bool managerEnabled_;
    QHash<QString, bool> rememberedStates_;

    struct DeviceState
    {
        bool enabled;
        QHash<int, bool> algorithms;
    };
    QList<DeviceState> before_;
    // The background run, deleted (cancelled) with the manager.
    QPointer<QObject> detection_;
};
