/*
 * Gives a test its own MediaCache fed by made-up files. makeItem creates an empty file on disk and
 * records under its path how it shall read; the reader factory installed by makeCache looks that
 * record up when the cache asks for a reader. submit passes requests on, and their results collect
 * in the recording client. A test calls makeCache before submitting, then runs waitFor, which
 * keeps the event loop turning so that results can arrive.
 */
#pragma once

#include "BFImageBufferMetaType.h"
#include "MediaCache.h"
#include "MemoryImageIO2.h"
#include "RequestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

// Results a client received, in order.
class RecordingClient : public RequestClient
{
public:
    struct Result {
        QVariant result;
        QVariant identifier;
        QMap<int, QVariant> information;
    };
    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override
    {
        // Information of another type than this map is recorded as an empty map.
        results.append({result, identifier, information.value<QMap<int, QVariant>>()});
    }
    QList<Result> results;
};

// How an in-memory file reads.
struct FileSpec {
    int width = 600;
    int height = 400;
    MemoryImageIO2::Behaviour behaviour = MemoryImageIO2::Succeed;
    // Null when reads shall not block. Copies of the spec share the gate, so opening it once
    // releases all readers held at it.
    std::shared_ptr<MemoryImageIO2::Gate> gate;
};

// A file that reads as width x height.
inline FileSpec sized(int width, int height)
{
    FileSpec spec;
    spec.width = width;
    spec.height = height;
    return spec;
}

// A cache of its own with few workers, fed by in-memory readers: files exist
// (empty) in a temporary folder; their content comes from the reader.
class MediaCacheFixture : public ::testing::Test
{
protected:

    void makeCache(int workers = 2, int renderThreads = 2, int64_t ramBytes = 512LL * 1048576,
                   bool countsProcessMemory = false)
    {
        MediaCache::Options options;
        options.workerCount = workers;
        options.renderThreads = renderThreads;
        options.ramCacheBytes = ramBytes;
        options.devicePixelRatio = 1.0;
        // Off, budgets hold to the byte: the test process's own memory does
        // not count.
        options.countsProcessMemory = countsProcessMemory;
        cache = std::make_unique<MediaCache>(options);
        cache->setReaderFactory([this](const QString& path) -> std::shared_ptr<ImageIO2> {
            // Guards the table against makeItem adding a file meanwhile. A path that was never
            // recorded gets a null reader.
            QMutexLocker locker(&specsMutex);
            if (!specs.contains(path))
                return nullptr;
            const FileSpec spec = specs.value(path);
            return std::make_shared<MemoryImageIO2>(path, spec.width, spec.height, spec.behaviour, spec.gate);
        });
        client.attachServer(cache.get());
    }

    void TearDown() override
    {
        // A test that made no cache has nothing to stop. Members are destroyed in reverse order,
        // the client before the cache, so the cache is shut down here while both still exist.
        if (cache)
            cache->shutdown();
    }

    // The item's size and the reader's come from the same spec. A name used twice leads to one
    // path, where the later spec replaces the earlier one.
    std::shared_ptr<ImageMediaItem> makeItem(const QString& name, FileSpec spec = FileSpec())
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(spec.width, spec.height));
        item->setFolder(folder.path());
        item->setFileName(name);
        QFile file(item->filePath());
        file.open(QIODevice::WriteOnly);
        QMutexLocker locker(&specsMutex);
        specs.insert(item->filePath(), spec);
        return item;
    }

    MediaCacheRequest request(int kind, QSize target = QSize(300, 300))
    {
        MediaCacheRequest r;
        r.kind = kind;
        r.targetSize = target;
        return r;
    }

    bool submit(const std::shared_ptr<ImageMediaItem>& item, MediaCacheRequest r, const QVariant& id,
                RequestClient* to = nullptr)
    {
        return cache->submitRequest(item, DisplayParams(), r, to ? to : &client, id, nullptr);
    }

    // The condition is tested before the deadline, so one that already holds returns true even
    // with a limit of 0.
    static bool waitFor(const std::function<bool()>& condition, int limitMs = 10000)
    {
        QDeadlineTimer deadline(limitMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }

    // An 8-bit RGB raster of one grey.
    static BFImageBufferPtr makeRaster(int width, int height)
    {
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(1000);
        auto raster = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, width, height), 1, false);
        raster->maxValue = 255;
        // Channels are one byte wide, so a plain byte fill sets red, green and blue alike to 90 of
        // 255.
        std::memset(raster->data, 90, raster->bufferSize);
        return raster;
    }

    // The bytes the three memory lanes hold.
    uint64_t held() const
    {
        return cache->renderedLane().totalSize() + cache->sourceLane().totalSize()
            + cache->activeItemLane().totalSize();
    }

    QList<int> queuedKinds() const
    {
        QList<int> kinds;
        for (const MediaCacheJobEntry& entry : cache->queuedEntries())
            kinds.append(entry.request.kind);
        return kinds;
    }

    QTemporaryDir folder;
    // Declared ahead of the cache, so the table and its lock outlive it: the reader factory
    // reaches both through the fixture.
    QMutex specsMutex;
    QHash<QString, FileSpec> specs;
    std::unique_ptr<MediaCache> cache;
    RecordingClient client;
};
