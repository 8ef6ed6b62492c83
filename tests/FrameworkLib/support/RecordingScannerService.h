#pragma once

#include "IScannerService.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

// Stands in for the folder scanner: records every reconcile request as one
// line ("fileAdded /a/b.jpg", "folderRenamed /a/x /a/y") and announces it
// with `called`, so tests can wait for it.
class RecordingScannerService : public QObject, public IScannerService
{
    Q_OBJECT

public:
    void onFileAdded(const FilePathString& file) override;
    void onFileChanged(const FilePathString& file) override;
    void onFileDeleted(const FilePathString& file) override;
    void onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile) override;
    void onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile) override;
    void onFolderAdded(const QString& folder, bool flag) override;
    void onFolderDeleted(const QString& folder) override;
    void onFolderRenamed(const QString& oldFolder, const QString& newFolder) override;
    void onSidecarWritten(const QString& file, const QDateTime& modified) override;
    void onUnknownPathChange(const QString& path) override;
    void bookmarkRemoved(const QString& folder, const QStringList& otherFolders) override;
    void addPath(const QString& folder) override { record(QStringLiteral("addPath ") + folder); }
    FileReconcilerThread* reconciler() const override { return nullptr; }
    // Scanning as a whole is recorded too ("start", "stop", "shutdown"); the
    // recorder never runs.
    void start() override { record(QStringLiteral("start")); }
    void stop() override { record(QStringLiteral("stop")); }
    void startInitialOverdrive() override { record(QStringLiteral("startInitialOverdrive")); }
    void applyPerformanceSettings() override { record(QStringLiteral("applyPerformanceSettings")); }
    void shutdown() override { record(QStringLiteral("shutdown")); }
    bool isRunning() const override { return false; }
    QString stateText() const override { return QStringLiteral("Stopped"); }
    QStringList stateDetails() const override { return {}; }

    QStringList calls() const;
    bool hasCall(const QString& call) const { return calls().contains(call); }
    void clear();

signals:
    void called(const QString& call);

private:
    void record(const QString& call);

    mutable QMutex mutex_;
    QStringList calls_;
};
