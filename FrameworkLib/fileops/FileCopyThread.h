#pragma once

#include "FileWriteCommand.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

class FileWriterThread;

// Reads one file once, in large blocks, while its writer thread writes every
// block into all destinations; eight reusable blocks let reading and writing
// overlap. Serves one request at a time from another thread.
class FileCopyThread : public QThread
{
    Q_OBJECT

public:
    explicit FileCopyThread(QObject* parent = nullptr);
    ~FileCopyThread() override;

    // Blocks until the copy is done; QFileDevice::NoError when every
    // destination holds the whole file, else the first error (and then no
    // destination after the failing one was replaced).
    int copyFile(const QFileInfo& source, const QStringList& destinations);
    // Blocks until the writer has stopped; run() returns after it.
    void stop();

    // Bytes per block for a file system block size: doubled up to 256 KiB,
    // at most 1 MiB.
    static int blockSizeFor(int fileSystemBlockSize);

protected:
    void run() override;

private:
    enum RequestKind { NoRequest = 0, CopyRequest = 1, StopRequest = 2 };

    int request(int kind, const QFileInfo& source, const QStringList& destinations);
    int copyToDestinations(const QFileInfo& source, const QStringList& destinations);
    void prepareBuffers(int fileHandle);
    void stopWriter();
    void send(const FileWriteCommand& command);
    // Takes the commands the writer is done with, giving their blocks back;
    // answers the first error among them. sawEnd: a Commit or Discard came back.
    int takeProcessed(bool wait, bool* sawEnd = nullptr);

    QMutex requestMutex_;
    QWaitCondition requestReady_;
    QWaitCondition requestDone_;
    int requestKind_ = NoRequest;
    bool requestServed_ = false;
    QFileInfo requestSource_;
    QStringList requestDestinations_;
    int result_ = 0;

    QList<FileWriteCommand> commands_;
    QList<FileWriteCommand> processed_;
    QMutex queueMutex_;
    QWaitCondition commandsReady_;
    QWaitCondition processedReady_;

    int blockSize_ = -1;
    QByteArray buffer_;
    QList<char*> freeBlocks_;
    FileWriterThread* writer_;
};
