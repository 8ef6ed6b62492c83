#pragma once

#include "AbstractFolderScanner.h"

#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <QWaitCondition>

// Tells the folder tree which sub-folders a folder has, without touching the
// catalog. Folders are queued with a depth (how many further levels to
// queue); the thread lists the folder queued last first, leaves out folders
// not worth showing (Lightroom previews, the program's own folders without
// images), reports the names and queues the sub-folders while the depth
// allows. A folder that cannot be listed is dropped.
class FolderScannerThread : public AbstractFolderScanner
{
    Q_OBJECT

public:
    explicit FolderScannerThread(QObject* parent = nullptr);
    ~FolderScannerThread() override;

    void scanFolder(const QString& folder, int depth) override;
    void scanFolders(const QStringList& folders, int depth);
    void stop() override;

    // After this long the destructor logs that it is still waiting for a
    // listing in progress.
    static constexpr int kStopWaitMs = 30000;

protected:
    void run() override;

private:
    void queueLocked(const QString& folder, int depth);
    void list(const QString& folder, int depth);

    QMutex mutex_;
    QWaitCondition wake_;
    // Served from the end: the entry added last is listed first.
    QVector<QPair<QString, int>> queue_;
    bool stopped_ = false;
};
