#pragma once

#include "IScannerService.h"

#include <QDateTime>
#include <QStringList>

// A folder-scanning service that ignores every request; tests override the
// requests they follow.
class IdleScannerService : public IScannerService
{
public:
    void onFileAdded(const FilePathString&) override {}
    void onFileChanged(const FilePathString&) override {}
    void onFileDeleted(const FilePathString&) override {}
    void onFileRenamed(const FilePathString&, const FilePathString&) override {}
    void onFileMovedByProgram(const FilePathString&, const FilePathString&) override {}
    void onFolderAdded(const QString&, bool) override {}
    void onFolderDeleted(const QString&) override {}
    void onFolderRenamed(const QString&, const QString&) override {}
    void onSidecarWritten(const QString&, const QDateTime&) override {}
    void onUnknownPathChange(const QString&) override {}
    void bookmarkRemoved(const QString&, const QStringList&) override {}
    void addPath(const QString&) override {}
    FileReconcilerThread* reconciler() const override { return nullptr; }
    void start() override {}
    void startInitialOverdrive() override {}
    void applyPerformanceSettings() override {}
    void stop() override {}
    void shutdown() override {}
    bool isRunning() const override { return false; }
    QString stateText() const override { return QString(); }
    QStringList stateDetails() const override { return {}; }
};
