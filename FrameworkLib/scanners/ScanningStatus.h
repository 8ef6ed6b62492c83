#pragma once

#include "VirtualPath.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

class DBStatus;
class VirtualPathsPool;

// Tells the user interface whether the program is in its virgin scan: the
// phase after a start in which the catalog had to create its extra database,
// while the folders are read into the fresh catalog. It begins when the
// catalog is ready and reports its extra database created in this run, and
// ends once no new virtual paths (folders, keywords, collections) have
// arrived for the quiet time. It comes at most once in a run.
class ScanningStatus : public QObject
{
    Q_OBJECT

public:
    // Follows the catalog manager's status, when there is a catalog.
    explicit ScanningStatus(QObject* parent = nullptr);
    // Follows the given status object (none: the flag stays off).
    ScanningStatus(DBStatus* status, QObject* parent);

    bool virginScan() const { return virginScan_; }
    void setTimeout(int seconds);
    int quietTime() const { return quietTimer_.interval(); }
    VirtualPathsPool* pathsPool() const { return pathsPool_; }

signals:
    void virginScanChanged(bool virginScan);

private slots:
    void updateDBStatus();
    void onVirtualPathsAdded(QUuid requestId, VirtualPathList vps);
    void onVPSPopulatingTimeout();

private:
    void setVirginScan(bool value);

    bool virginScan_ = false;
    bool ended_ = false;
    QPointer<DBStatus> status_;
    VirtualPathsPool* pathsPool_ = nullptr;
    QTimer quietTimer_;
};
