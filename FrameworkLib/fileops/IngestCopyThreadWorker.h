#pragma once

#include "FileCopyEntry.h"
#include "FileOp.h"
#include "Scanner.h"

#include <QElapsedTimer>
#include <QPair>
#include <QSet>

#include <atomic>
#include <memory>

class FileCopyThread;
struct FileBatch;

// Copies the photos of one card copy into their destination folder, and a
// second copy into the backup folder when one is set; collects the raw
// copies to convert to DNG, deletes from the card only files whose copy was
// verified, asks for the card to be ejected and has the batch write its
// ingest records. Messages to the user travel as fatalError texts.
class IngestCopyThreadWorker : public FileOp
{
    Q_OBJECT

public:
    IngestCopyThreadWorker(const FileCopyList& jobs, const QString& backupFolder, std::shared_ptr<FileBatch> batch,
                           WatcherPtr watcher);
    ~IngestCopyThreadWorker() override;

    bool showsProgressNotification() const override { return false; }
    bool mayEjectDevices() const override { return true; }

    // How long the copy waits for the metadata writer's next sidecar.
    static constexpr int kSidecarWaitLimitMs = 60000;
    // How often it looks for them meanwhile.
    static constexpr int kSidecarPollMs = 10;

    // m:ss.zzz of a run's length, for the debug status line.
    static QString elapsedText(qint64 milliseconds);

signals:
    void convertToDng(QStringList filePaths);

public slots:
    void NoMetadataForFile(QString image_file);
    // The metadata writer has ended: no further sidecar will come, so the
    // copies still waiting for theirs are announced at once. Any thread.
    void metadataWriterFinished() { writerFinished_ = true; }

protected:
    void execute() override;

private:
    bool copyOne(const QFileInfo& source, const QStringList& destinations);
    void announcePendingFiles();
    // Removes from the card, file by file, the originals whose copy holds the
    // same bytes, also when the copy loop stopped early; a cancelled run
    // removes nothing.
    void deleteOriginals();
    // True when the file may not be deleted; the first reason is kept.
    static bool refusedDeletion(const QFileInfo& file, QString& firstReason);
    // Whether the copy of source at copyPath (its main copy) matches it.
    bool hasMatchingCopy(const QFileInfo& source, const QString& copyPath) const;
    bool waitsForSidecar(const QFileInfo& copy) const;

    QElapsedTimer elapsed_;
    FileCopyThread* copyThread_ = nullptr;
    FileCopyList jobs_;
    QList<QPair<QFileInfo, QFileInfo>> failedCopies_;
    QList<QFileInfo> pendingFiles_;
    QList<QFileInfo> noMetadataFiles_;
    // Card files whose main copy holds the same bytes.
    QSet<QString> verifiedSources_;
    std::shared_ptr<FileBatch> batch_;
    QString backupFolder_;
    Scanner scanner_;
    std::atomic<bool> writerFinished_{false};
};
