#pragma once

#include <QFile>
#include <QFileInfoList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

// Tells when drives are mounted or unmounted. The kernel flags the process's
// mount table as changed; the helper then compares the mounted roots with the
// previous list and, when nothing differs yet, looks once more after a delay.
class DiskArrivalHelper : public QObject
{
    Q_OBJECT

public:
    explicit DiskArrivalHelper(QObject* parent = nullptr);
    ~DiskArrivalHelper() override;

    // Compares the mounted roots with the last list and signals the change.
    // Answers whether something changed.
    bool checkDrives();

    static QStringList mountedRoots();

signals:
    void DrivesAdded(const QFileInfoList& newDrives);
    void DrivesRemoved(const QFileInfoList& goneDrives);

private:
    void onMountTableChanged();

    QFile mountTable_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer retryTimer_;
    QStringList roots_;
};
