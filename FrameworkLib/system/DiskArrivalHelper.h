#pragma once

#include <QFile>
#include <QFileInfoList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>

class QSocketNotifier;

// Tells when volumes are mounted or go away, and ejects cards after a copy.
// The kernel flags the process's mount table as changed; the helper then
// compares the number of mounted volumes with its last list and reports the
// difference, looking once more after a delay when the count has not
// changed yet (a mount still under way). Nothing is reported until the
// helper is armed: a while after its start-up listing, or at the first
// change of the mount table. Main thread only; one per main window.
class DiskArrivalHelper : public QObject
{
    Q_OBJECT

public:
    // The readable roots of the mounted, ready volumes.
    using DriveList = std::function<QFileInfoList()>;
    // Ejects the disk of a volume root; answers success and the medium name.
    using Ejector = std::function<bool(const QString& root, QString& name)>;
    using RemovableTest = std::function<bool(const QString& root)>;

    explicit DiskArrivalHelper(QObject* parent = nullptr);
    // Other sources of the drive list, ejection and removability (tests).
    DiskArrivalHelper(DriveList drives, Ejector ejector, RemovableTest removable, QObject* parent = nullptr);
    ~DiskArrivalHelper() override;

    // The arming delay after the start-up listing and the second look.
    static constexpr int kArmDelayMs = 5000;
    static constexpr int kRetryDelayMs = 5000;
    void setDelays(int armMs, int retryMs);

    static QFileInfoList currentDriveList();

    bool isArmed() const { return armed_; }
    QFileInfoList drives() const { return drives_; }

    // Stops handling the mount table; the owner sets `stopped` with it at
    // shut-down.
    void stopListening();
    // The main window forwards its native events; none concern volumes here.
    bool handleNativeEvent(const QByteArray& eventType, void* message, long* result);

    // What the mount table's change notice runs: it arms the helper and
    // looks at the volumes.
    void mountTableChanged();

    bool stopped = false;

signals:
    void DrivesAdded(const QFileInfoList& new_drives);
    void DrivesRemoved(const QFileInfoList& new_drives);
    void EjectFinished(bool success, QString name);

public slots:
    // Ejects the removable volumes that hold the paths, each volume once.
    void ejectPossibleDevices(QStringList paths);
    void signalEjectFinished(bool success, QString name);

private:
    void init();
    void onMountTableReadable();
    void handleChange(bool retry);

    DriveList driveList_;
    Ejector ejector_;
    RemovableTest removable_;
    int armDelayMs_ = kArmDelayMs;
    int retryDelayMs_ = kRetryDelayMs;
    int computeId_ = -1;
    QSet<int> ejects_;
    bool armed_ = false;
    QFileInfoList drives_;
    std::atomic<bool> listening_{false};
    QFile mountTable_;
    QSocketNotifier* notifier_ = nullptr;
};
