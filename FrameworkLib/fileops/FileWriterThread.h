#pragma once

#include "FileWriteCommand.h"

#include <QFileInfo>
#include <QList>
#include <QThread>

class QMutex;
class QTemporaryFile;
class QWaitCondition;

// Writes the blocks of one copy into a temporary file beside every
// destination and, once the whole file has arrived, flushes them and moves
// each onto its destination (an existing file there goes to the trash).
// Fed by its FileCopyThread through two command queues.
class FileWriterThread : public QThread
{
    Q_OBJECT

public:
    explicit FileWriterThread(QObject* parent = nullptr);
    ~FileWriterThread() override;

    void setQueues(QList<FileWriteCommand>* commands, QList<FileWriteCommand>* processed, QMutex* mutex,
                   QWaitCondition* commandsReady, QWaitCondition* processedReady);

protected:
    void run() override;

private:
    void execute(FileWriteCommand& command);
    void fail(FileWriteCommand& command, int error);
    void dropTemporaryFiles();

    QList<FileWriteCommand>* commands_ = nullptr;
    QList<FileWriteCommand>* processed_ = nullptr;
    QMutex* mutex_ = nullptr;
    QWaitCondition* commandsReady_ = nullptr;
    QWaitCondition* processedReady_ = nullptr;
    QList<QFileInfo> destinations_;
    QList<QTemporaryFile*> files_;
    int error_ = 0;
    bool stopped_ = false;
};
