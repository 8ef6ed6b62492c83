#pragma once

#include "FileOp.h"
#include "FileOpKind.h"
#include "ImageSaveOptions.h"
#include "MediaItem.h"

#include <functional>
#include <memory>

class BFImageBuffer;
class ImageIOWriteThreadWorker;

// Starts file operations and makes their workers. Without a main window no
// manager object exists, and operations are started detached: they delete
// themselves and their thread when the thread ends.
class FileManager
{
public:
    // The kind bit of a worker object; FileOpUnknown for null or other classes.
    static int kindOf(const QObject* operation);

    // The main window's file-system watcher; empty without a main window.
    static FileOp::WatcherPtr currentWatcher();
    // The main window installs how its watcher is found (empty: none).
    static void setWatcherProvider(std::function<FileOp::WatcherPtr()> provider);

    // Starts an operation without a manager; operation and thread are
    // deleted later once the thread has finished.
    static void startDetached(FileOp* operation);

    static ImageIOWriteThreadWorker* createImageWriter(const QString& readPath, const QString& writePath,
                                                       const ImageSaveOptions& options,
                                                       std::shared_ptr<BFImageBuffer> image, MediaItemPtr item);
};
