#include "FileManager.h"

#include "ImageIOWriteThreadWorker.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

struct WatcherSource
{
    QMutex mutex;
    std::function<FileOp::WatcherPtr()> provider;
};

WatcherSource& watcherSource()
{
    static WatcherSource source;
    return source;
}

} // namespace

int FileManager::kindOf(const QObject* operation)
{
    if (qobject_cast<const ImageIOWriteThreadWorker*>(operation))
        return FileOpImageIOWrite;
    return FileOpUnknown;
}

FileOp::WatcherPtr FileManager::currentWatcher()
{
    WatcherSource& source = watcherSource();
    QMutexLocker locker(&source.mutex);
    return source.provider ? source.provider() : FileOp::WatcherPtr();
}

void FileManager::setWatcherProvider(std::function<FileOp::WatcherPtr()> provider)
{
    WatcherSource& source = watcherSource();
    QMutexLocker locker(&source.mutex);
    source.provider = std::move(provider);
}

void FileManager::startDetached(FileOp* operation)
{
    QThread* thread = operation->operationThread();
    QObject::connect(thread, &QThread::finished, operation, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    operation->start();
}

ImageIOWriteThreadWorker* FileManager::createImageWriter(const QString& readPath, const QString& writePath,
                                                         const ImageSaveOptions& options,
                                                         std::shared_ptr<BFImageBuffer> image, MediaItemPtr item)
{
    return new ImageIOWriteThreadWorker(readPath, writePath, options, std::move(image), std::move(item),
                                        currentWatcher());
}
