// A fresh process as the program meets one raw photograph: the process-wide
// media cache over the home's disk cache shows the photograph at one to one
// (a full-size preview, which takes its source from the disk cache when a
// run before left it there), then exports it (a final rendering at full
// size), then lets the idle disk caching store the photograph's sources for
// the next run, as the program does while the user does nothing.
// "export ID FILE OUT": ID is the item's uuid (the disk cache's key, the
// same in every run), FILE the raw, OUT where the export's samples go, row
// by row. Prints "from disk" or "decoded": whether the disk held the
// full-size source when the run began.
#include "BFImageBufferMetaType.h"
#include "DiskCache.h"
#include "DisplayParams.h"
#include "EditParameterTable.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUuid>

#include <cstdio>

namespace {

class Client : public RequestClient
{
public:
    void requestFinished(const QVariant& result, const QVariant&, const QVariant&) override
    {
        done = true;
        raster = result.value<BFImageBufferPtr>();
    }
    bool done = false;
    BFImageBufferPtr raster;
};

bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

BFImageBufferPtr render(MediaCache& cache, Client& client, const std::shared_ptr<ImageMediaItem>& item, int kind)
{
    const QSize size = item->imageSize();
    MediaCacheRequest request;
    request.kind = kind;
    request.targetSize = size;
    request.targetArea = IntRect(0, 0, size.width(), size.height());
    request.sourceArea = request.targetArea;
    request.applyCurrentEdit = true;
    request.maxChannelValue = 65535;
    client.done = false;
    client.raster.reset();
    if (!cache.submitRequest(item, DisplayParams(), request, &client, kind, nullptr))
        return {};
    waitUntil([&] { return client.done; }, 120000);
    return client.raster;
}

bool writeSamples(const BFImageBuffer& image, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const qint64 rowBytes = qint64(image.Width()) * image.pixelStride;
    for (int y = 0; y < image.Height(); ++y)
        if (out.write(static_cast<const char*>(image.data) + qint64(y) * image.rowStride, rowBytes) != rowBytes)
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    registerEditParameters();
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5 || arguments.at(1) != QLatin1String("export")) {
        std::fprintf(stderr, "usage: export ID FILE OUT\n");
        return 2;
    }
    const QString path = arguments.at(3);
    const QFileInfo file(path);
    auto item = std::make_shared<ImageMediaItem>(QUuid(arguments.at(2)), fileTypeForPath(path), 1, QSize(768, 512));
    item->setMasterId(item->id());
    item->setFolder(file.absolutePath());
    item->setFileName(file.fileName());
    item->setFilled(true);

    MediaCache* cache = MediaCache::instance();
    DiskCache* disk = MediaCache::connectedDiskCache();
    if (!disk) {
        std::fprintf(stderr, "no disk cache\n");
        return 3;
    }
    const bool fromDisk = disk->isCached(item->id(), QStringLiteral("OneToOne"));
    BFImageBufferPtr exported;
    {
        Client client;
        client.attachServer(cache);
        if (!render(*cache, client, item, MediaCacheRequest::FullResPreview)) {
            std::fprintf(stderr, "the preview did not render\n");
            return 4;
        }
        exported = render(*cache, client, item, MediaCacheRequest::FinalRendering);
    }
    if (!exported || !writeSamples(*exported, arguments.at(4))) {
        std::fprintf(stderr, "the export did not render or was not written\n");
        return 5;
    }
    // The program's idle disk caching, for the next run.
    cache->setDiskPrecacheSource([item] { return QList<std::shared_ptr<ImageMediaItem>>{item}; });
    cache->BatchProcessQueue();
    if (!waitUntil([&] { return disk->isCached(item->id(), QStringLiteral("OneToOne")); }, 60000)) {
        std::fprintf(stderr, "the disk cache did not store the source\n");
        return 6;
    }
    std::printf(fromDisk ? "from disk\n" : "decoded\n");
    std::fflush(stdout);
    return 0;
}
