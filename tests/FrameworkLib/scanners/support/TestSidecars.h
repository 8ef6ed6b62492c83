/*
 * Lets tests run a SidecarWriter against real files without composing real sidecars. An item from
 * itemIn() is turned by itself() into the entry the writer passes on, the function from
 * TestSidecars writes beside that item's path, and readAll() on sidecarOf() shows what landed
 * there. The flags and the counter are atomic and the two semaphores carry the hand-over, so a
 * test can steer a write running on another thread.
 */
#pragma once

#include "MediaItem.h"
#include "SidecarWriter.h"

#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

inline MediaItemPtr itemIn(const QString& folder, const QString& name)
{
    auto item = std::make_shared<MediaItem>(QUuid::createUuid(), MediaItem::ImageItem);
    item->mediaFile().setPath(FilePathString(folder, name));
    return item;
}

inline QString sidecarOf(const VirtualMediaItem& entry)
{
    return entry.item()->mediaFile().path().toString() + QStringLiteral(".xmp");
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stands in for the sidecar composition: writes the item's id into a
// temporary file beside the image and renames it over "<image>.xmp" through
// the writer's commit. Counts the writes; can hold a write before its commit
// and can be told to fail.
struct TestSidecars
{
    std::atomic<int> writes{0};
    std::atomic<bool> fail{false};
    std::atomic<bool> holdBeforeCommit{false};
    QSemaphore held;
    QSemaphore release;

    SidecarWriter::WriteFunction function()
    {
        // The lambda keeps a bare this, so the struct must outlive the writer that holds the
        // function.
        return [this](const VirtualMediaItem& entry, const SidecarWriter::Commit& commit,
                      const std::shared_ptr<Brackenfold::FileSystemWatcher>&) {
            EXPECT_TRUE(entry.item()->isDetachedCopy());
            ++writes;
            if (fail)
                return SidecarWriter::Failed;
            const QString target = sidecarOf(entry);
            const QString temp = target + QStringLiteral(".tmp");
            QFile f(temp);
            if (!f.open(QIODevice::WriteOnly) || f.write(entry.item()->id().toByteArray()) < 0)
                return SidecarWriter::Failed;
            f.close();
            if (holdBeforeCommit) {
                // Tells the test that the temporary file is complete, then blocks; the test must
                // release once for each held write or the writing thread stays here.
                held.release();
                release.acquire();
            }
            // The rename happens inside the commit, so the target changes only if the writer runs
            // the callback.
            const bool done = commit([&] { return std::rename(temp.toLocal8Bit().constData(),
                                                              target.toLocal8Bit().constData()) == 0; });
            if (!done)
                QFile::remove(temp);
            return done ? SidecarWriter::Written : SidecarWriter::Failed;
        };
    }
};

inline SidecarWriter::Resolver itself()
{
    return [](const MediaItemPtr& item, bool*) { return VirtualMediaItem(MediaList{item}); };
}

