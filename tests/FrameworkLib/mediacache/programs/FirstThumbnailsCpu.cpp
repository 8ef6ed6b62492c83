// A fresh process as the program's first grid thumbnails meet it.
// "thumbnails A B": starts the process-wide media cache, waits until its
// first-render warm-up has ended, then has the cache render a grid thumbnail
// of file A and, once that is back, of file B; prints the processor time of
// the whole process each took, in milliseconds: "A-ms B-ms".
// "quit": lets the application go at once, its warm-up under way, and prints
// "under way" or "ended" (how the warm-up stood at that moment) just before
// main returns.
#include "BFImageBufferMetaType.h"
#include "DisplayParams.h"
#include "FileTypes.h"
#include "FirstRenderWarmUp.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <ctime>

namespace {

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

class Client : public RequestClient
{
public:
    void requestFinished(const QVariant& result, const QVariant&, const QVariant&) override
    {
        done = true;
        rendered = bool(result.value<BFImageBufferPtr>());
    }
    bool done = false;
    bool rendered = false;
};

// The processor time of one thumbnail, or a negative value when it failed.
double thumbnailCpuMs(MediaCache& cache, Client& client, const QString& path)
{
    const QFileInfo file(path);
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), fileTypeForPath(path), 1, QSize(600, 400));
    item->setFolder(file.absolutePath());
    item->setFileName(file.fileName());
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::BatchThumbnail;
    request.targetSize = QSize(190, 127);
    client.done = false;
    const double start = processCpuMs();
    if (!cache.submitRequest(item, DisplayParams(), request, &client, 1, nullptr))
        return -1;
    QDeadlineTimer deadline(60000);
    while (!client.done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    const double spent = processCpuMs() - start;
    return client.done && client.rendered ? spent : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    auto* app = new QCoreApplication(argc, argv);
    const QStringList arguments = app->arguments();
    MediaCache* cache = MediaCache::instance();
    if (arguments.value(1) == QLatin1String("quit")) {
        const bool ended = FirstRenderWarmUp::waitForEnd(0);
        delete app;
        std::printf(ended ? "ended\n" : "under way\n");
        std::fflush(stdout);
        return 0;
    }
    if (arguments.value(1) != QLatin1String("thumbnails") || arguments.size() != 4) {
        std::fprintf(stderr, "usage: thumbnails FILE FILE | quit\n");
        return 2;
    }
    if (!FirstRenderWarmUp::waitForEnd(60000)) {
        std::fprintf(stderr, "the warm-up did not render\n");
        return 3;
    }
    double first = -1;
    double second = -1;
    {
        Client client;
        client.attachServer(cache);
        first = thumbnailCpuMs(*cache, client, arguments.at(2));
        second = thumbnailCpuMs(*cache, client, arguments.at(3));
    }
    if (first < 0 || second < 0) {
        std::fprintf(stderr, "a thumbnail did not render\n");
        return 4;
    }
    std::printf("%.1f %.1f\n", first, second);
    std::fflush(stdout);
    delete app;
    return 0;
}
