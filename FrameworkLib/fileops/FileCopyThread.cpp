#include "FileCopyThread.h"

#include "FileWriterThread.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

constexpr int kBlockCount = 8;

FileWriteCommand makeCommand(int type)
{
    FileWriteCommand c;
    c.type = type;
    return c;
}

} // namespace

FileCopyThread::FileCopyThread(QObject* parent)
    : QThread(parent)
    , writer_(new FileWriterThread(this))
{
    writer_->setQueues(&commands_, &processed_, &queueMutex_, &commandsReady_, &processedReady_);
    writer_->start(QThread::InheritPriority);
}

FileCopyThread::~FileCopyThread()
{
    // A writer still waiting for commands is told to stop.
    if (writer_->isRunning()) {
        send(makeCommand(FileWriteCommand::Stop));
        writer_->wait();
    }
}

int FileCopyThread::blockSizeFor(int fileSystemBlockSize)
{
    int size = fileSystemBlockSize > 0 ? fileSystemBlockSize : 4096;
    while (size < 262144)
        size *= 2;
    return qMin(size, 1048576);
}

int FileCopyThread::copyFile(const QFileInfo& source, const QStringList& destinations)
{
    return request(CopyRequest, source, destinations);
}

void FileCopyThread::stop()
{
    request(StopRequest, QFileInfo(), QStringList());
}

int FileCopyThread::request(int kind, const QFileInfo& source, const QStringList& destinations)
{
    QMutexLocker locker(&requestMutex_);
    // One request at a time: wait until the previous one was served and its
    // caller took the result.
    while (requestKind_ != NoRequest || requestServed_)
        requestDone_.wait(&requestMutex_);
    requestKind_ = kind;
    requestServed_ = false;
    requestSource_ = source;
    requestDestinations_ = destinations;
    requestReady_.wakeAll();
    while (!requestServed_)
        requestDone_.wait(&requestMutex_);
    const int result = result_;
    result_ = 0;
    requestServed_ = false;
    requestDone_.wakeAll();
    return result;
}

void FileCopyThread::run()
{
    for (bool last = false; !last;) {
        QFileInfo source;
        QStringList destinations;
        int kind;
        {
            QMutexLocker locker(&requestMutex_);
            while (requestKind_ == NoRequest || requestServed_)
                requestReady_.wait(&requestMutex_);
            kind = requestKind_;
            source = requestSource_;
            destinations = requestDestinations_;
        }
        int result = 0;
        if (kind == CopyRequest) {
            result = copyToDestinations(source, destinations);
        } else {
            stopWriter();
            last = true;
        }
        QMutexLocker locker(&requestMutex_);
        requestKind_ = NoRequest;
        requestServed_ = true;
        requestSource_ = QFileInfo();
        requestDestinations_.clear();
        result_ = result;
        requestDone_.wakeAll();
    }
}

void FileCopyThread::send(const FileWriteCommand& command)
{
    QMutexLocker locker(&queueMutex_);
    commands_.append(command);
    commandsReady_.wakeAll();
}

int FileCopyThread::takeProcessed(bool wait, bool* sawEnd)
{
    QList<FileWriteCommand> taken;
    {
        QMutexLocker locker(&queueMutex_);
        while (wait && processed_.isEmpty())
            processedReady_.wait(&queueMutex_);
        taken.swap(processed_);
    }
    int error = 0;
    for (const FileWriteCommand& command : qAsConst(taken)) {
        if (command.type == FileWriteCommand::Write)
            freeBlocks_.append(const_cast<char*>(command.data));
        if ((command.type == FileWriteCommand::Commit || command.type == FileWriteCommand::Discard) && sawEnd)
            *sawEnd = true;
        if (!error && command.error)
            error = command.error;
    }
    return error;
}

void FileCopyThread::stopWriter()
{
    send(makeCommand(FileWriteCommand::Stop));
    for (bool stopped = false; !stopped;) {
        QList<FileWriteCommand> taken;
        {
            QMutexLocker locker(&queueMutex_);
            while (processed_.isEmpty())
                processedReady_.wait(&queueMutex_);
            taken.swap(processed_);
        }
        for (const FileWriteCommand& command : qAsConst(taken)) {
            if (command.type == FileWriteCommand::Write)
                freeBlocks_.append(const_cast<char*>(command.data));
            stopped = stopped || command.type == FileWriteCommand::Stop;
        }
    }
    writer_->wait();
}

void FileCopyThread::prepareBuffers(int fileHandle)
{
    struct stat status;
    const int fileSystemBlock = ::fstat(fileHandle, &status) == 0 ? int(status.st_blksize) : 0;
    const int size = blockSizeFor(fileSystemBlock);
    if (size == blockSize_)
        return;
    blockSize_ = size;
    buffer_ = QByteArray(kBlockCount * size, '\0');
    freeBlocks_.clear();
    for (int i = 0; i < kBlockCount; ++i)
        freeBlocks_.append(buffer_.data() + i * size);
}

int FileCopyThread::copyToDestinations(const QFileInfo& source, const QStringList& destinations)
{
    QFile file(source.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return file.error() == QFileDevice::NoError ? int(QFileDevice::OpenError) : int(file.error());
    {
        QMutexLocker locker(&queueMutex_);
        for (const QString& destination : destinations) {
            FileWriteCommand open = makeCommand(FileWriteCommand::Open);
            open.path = destination;
            commands_.append(open);
        }
        commandsReady_.wakeAll();
    }
    prepareBuffers(file.handle());

    int error = 0;
    bool readFailed = false;
    while (!file.atEnd() && !error) {
        {
            QMutexLocker locker(&queueMutex_);
            if (freeBlocks_.isEmpty() && processed_.isEmpty())
                processedReady_.wait(&queueMutex_);
        }
        error = takeProcessed(false);
        if (error || freeBlocks_.isEmpty())
            continue;
        char* block = freeBlocks_.takeFirst();
        const qint64 read = file.read(block, blockSize_);
        if (read <= 0) {
            freeBlocks_.append(block);
            readFailed = read < 0 || !file.atEnd();
            break;
        }
        FileWriteCommand write = makeCommand(FileWriteCommand::Write);
        write.data = block;
        write.length = int(read);
        send(write);
    }
    if (!readFailed && file.error() != QFileDevice::NoError)
        readFailed = true;
    file.close();

    // A copy that could not read its whole source is thrown away.
    send(makeCommand(readFailed ? FileWriteCommand::Discard : FileWriteCommand::Commit));
    int result = error;
    for (bool done = false; !done;) {
        const int processedError = takeProcessed(true, &done);
        if (!result && processedError)
            result = processedError;
    }
    return readFailed && !result ? int(QFileDevice::ReadError) : result;
}
