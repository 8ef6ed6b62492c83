/*
 * Runs the writer's side of a copy: it takes batches of commands from one queue, carries them out
 * and returns them with their errors through another. A copy is one or more Open steps, one for
 * each destination, then its Write steps and a Commit or Discard that ends it. The first failure
 * deletes the temporary files and is kept in error_, which later steps of the same copy report
 * until its end clears it. The queues are shared under the mutex, while the file lists and the
 * error are used by the running thread without it.
 */
#include "FileWriterThread.h"

#include "PlatformHelpers.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <QWaitCondition>

#include <cstdio>
#include <unistd.h>

FileWriterThread::FileWriterThread(QObject* parent)
    : QThread(parent)
{
}

// Deletes what an unfinished copy left. The thread must have ended by now, as a QThread may not be
// destroyed while it runs.
FileWriterThread::~FileWriterThread()
{
    dropTemporaryFiles();
}

// The pointers are borrowed. They must be set before the thread starts, because run() returns at
// once without queues or mutex, and must stay valid until it ends.
void FileWriterThread::setQueues(QList<FileWriteCommand>* commands, QList<FileWriteCommand>* processed,
                                 QMutex* mutex, QWaitCondition* commandsReady, QWaitCondition* processedReady)
{
    commands_ = commands;
    processed_ = processed;
    mutex_ = mutex;
    commandsReady_ = commandsReady;
    processedReady_ = processedReady;
}

void FileWriterThread::run()
{
    if (!commands_ || !processed_ || !mutex_)
        return;
    while (!stopped_) {
        QList<FileWriteCommand> taken;
        {
            QMutexLocker locker(mutex_);
            // Checked again after each wake-up, since a wait may end without a command having
            // come. The wait releases the mutex, so the other side can append meanwhile.
            while (commands_->isEmpty())
                commandsReady_->wait(mutex_);
            // Taking the whole batch at once lets the slow disk work run without the mutex. The
            // blocks themselves are not copied, so their memory must stay unchanged until the
            // command comes back.
            taken.swap(*commands_);
            processedReady_->wakeAll();
        }
        for (FileWriteCommand& command : taken)
            execute(command);
        QMutexLocker locker(mutex_);
        // The batch comes back in order and as a whole, including Stop and any command behind it,
        // which execute() leaves as it was.
        processed_->append(taken);
        processedReady_->wakeAll();
    }
}

// Turns a missing error code into WriteError, because error_ at 0 means that the copy is still
// good.
void FileWriterThread::fail(FileWriteCommand& command, int error)
{
    command.error = error == QFileDevice::NoError ? int(QFileDevice::WriteError) : error;
    error_ = command.error;
    dropTemporaryFiles();
}

// Deleting a QTemporaryFile also removes it from disk unless its automatic removal was switched
// off. Both lists are cleared together because an index must mean the same copy in each.
void FileWriterThread::dropTemporaryFiles()
{
    qDeleteAll(files_);
    files_.clear();
    destinations_.clear();
}

void FileWriterThread::execute(FileWriteCommand& command)
{
    if (stopped_)
        return;
    switch (command.type) {
    case FileWriteCommand::Open: {
        if (error_) {
            command.error = error_;
            return;
        }
        const QFileInfo destination(command.path);
        // Made in the destination's own folder, so that the later rename stays within one file
        // system.
        auto* file = new QTemporaryFile(destination.absolutePath() + QStringLiteral("/ingest_temp.XXXXXX"));
        if (!file->open()) {
            // Read before the delete, since the code lives in the file object.
            const int error = file->error();
            delete file;
            fail(command, error);
            return;
        }
        destinations_.append(destination);
        files_.append(file);
        return;
    }
    case FileWriteCommand::Write:
        if (error_) {
            command.error = error_;
            return;
        }
        for (QTemporaryFile* file : qAsConst(files_)) {
            if (file->write(command.data, command.length) != command.length) {
                fail(command, file->error());
                return;
            }
        }
        return;
    case FileWriteCommand::Commit:
        if (!error_) {
            // Every temporary is flushed before the first rename, so a disk error found here
            // leaves all destinations as they were.
            for (QTemporaryFile* file : qAsConst(files_)) {
                // On disk before it takes the destination's name.
                if (!file->flush() || ::fsync(file->handle()) != 0) {
                    fail(command, QFileDevice::WriteError);
                    break;
                }
                file->close();
            }
        }
        if (!error_) {
            for (int i = 0; i < files_.size(); ++i) {
                const QString target = destinations_.at(i).absoluteFilePath();
                if (Util::pathExists(target) && !moveToTrash(QFileInfo(target))) {
                    fail(command, QFileDevice::RemoveError);
                    break;
                }
                if (::rename(QFile::encodeName(files_.at(i)->fileName()).constData(),
                             QFile::encodeName(target).constData()) != 0) {
                    // fail() empties both lists, so the loop has to end here.
                    fail(command, QFileDevice::RenameError);
                    break;
                }
                // The temporary name no longer exists, so deleting the object must not try to
                // remove it.
                files_.at(i)->setAutoRemove(false);
            }
        } else {
            command.error = error_;
        }
        dropTemporaryFiles();
        // The outcome is already in the command; clearing it here lets the next copy start fresh.
        error_ = 0;
        return;
    case FileWriteCommand::Discard:
        // The source could not be read to its end: nothing of it is kept.
        dropTemporaryFiles();
        error_ = 0;
        return;
    case FileWriteCommand::Stop:
        stopped_ = true;
        dropTemporaryFiles();
        return;
    }
}
