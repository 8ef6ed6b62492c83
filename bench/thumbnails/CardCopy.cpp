// The copy-from-card review: time to the first screen of thumbnails for a
// card of 2,000 files (goal under 2 s), and the precopier's throughput.
//
// Thumbnails: a 1280 x 800 grid of 4 columns over the real file items model
// of 2,000 JPEGs (640 x 480) in four folders. The render server decodes each
// request from the file at the size asked, one at a time in the event loop,
// as a one-thread media cache would. Reference, same run: the same first
// screen's files decoded at that size in a plain loop.
//
// Fling: the same grid scrolled 40 pixels a frame through the whole card,
// each frame a reveal pass and a repaint; renders are left pending, as while
// a real fling outruns the cache. Counter p95_ms. Reference, same run: a
// plain graphics view of 2,000 pixmap items scrolled the same way.
//
// Precopier: 24 files of 8 MiB from one folder into another on the work
// disk, copied back to back (no pause between files). Reference, same run:
// cp of the same files.
#include "FileControlFrame.h"
#include "FileGraphicsView.h"
#include "FileGraphicsWidget.h"
#include "FileItemsModel.h"
#include "FilePrecopier.h"
#include "ImageMediaItem.h"
#include "MediaCacheRequest.h"
#include "RequestClient.h"
#include "RequestServer.h"
#include "StyleManager.h"
#include "BenchHome.h"
#include "FrameTimes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QScrollBar>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Must divide evenly by kFolders. Each folder gets 2000 / 4 = 500 files, and the benchmarks wait
// until the model counts kFiles; with 2001 only 2000 files would be made and that wait would never
// end.
constexpr int kFiles = 2000;
constexpr int kFolders = 4;
constexpr int kCopyFiles = 24;
// Keep this a multiple of the 1 MiB block in copySources(), which writes whole blocks: 8 MiB takes
// eight writes, while 8.5 MiB would come out as 9 and no longer match the bytes reported.
constexpr qint64 kCopyBytes = 8LL << 20;

QTemporaryDir& cardDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-card-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        QImage image(640, 480, QImage::Format_RGB32);
        for (int f = 0; f < kFolders; ++f) {
            const QString folder = dir.path() + QStringLiteral("/DCIM/%1BENCH").arg(100 + f);
            QDir().mkpath(folder);
            for (int i = 0; i < kFiles / kFolders; ++i) {
                // The modulo keeps the hue in the valid range 0 to 359, and neighbouring files get
                // different colours: the first file of the second folder has (500 + 0) % 360 =
                // 140.
                image.fill(QColor::fromHsv((f * 500 + i) % 360, 150, 200));
                image.save(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), "JPEG", 85);
            }
        }
    }
    return dir;
}

// Repeats the folder names that cardDir() makes, in the same order, so the two patterns must
// change together. Calling cardDir() also creates the files on first use.
QStringList cardFolders()
{
    QStringList folders;
    for (int f = 0; f < kFolders; ++f)
        folders << cardDir().path() + QStringLiteral("/DCIM/%1BENCH").arg(100 + f);
    return folders;
}

// Fits the picture inside the given size and keeps its shape: 640 x 480 into 310 x 290 gives 310 x
// 232. The reader's size() takes the dimensions without decoding the picture, and the scaled size
// has to be set before read() so that the reader delivers the small image itself.
QImage decodeAt(const QString& path, const QSize& size)
{
    QImageReader reader(path);
    QSize scaled = reader.size();
    scaled.scale(size, Qt::KeepAspectRatio);
    reader.setScaledSize(scaled);
    return reader.read();
}

// Decodes every request from its file, one per event-loop turn.
class DecodingServer : public RequestServer
{
public:
    bool submitRequest(const std::shared_ptr<ImageMediaItem>& item, const DisplayParams&, MediaCacheRequest& request,
                       RequestClient* client, const QVariant& identifier,
                       std::shared_ptr<ProgressAbortDelegate>) override
    {
        // Path and size are copied out because the answer comes after this call has returned, when
        // the caller's request may no longer exist.
        const QString path = item->filePath();
        const QSize size = request.targetSize;
        // With this as the context object, a timer still waiting when the server is destroyed
        // never fires.
        QTimer::singleShot(0, this, [this, client, identifier, path, size] {
            // The client is a bare pointer, so it is checked before use. A cancelled identifier is
            // skipped before the costly decode.
            if (!hasClient(client) || cancelled_.contains(identifier.toInt()))
                return;
            client->requestFinished(QVariant(decodeAt(path, size)), identifier, QVariant());
            ++answered;
        });
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant& identifier) override { cancelled_.insert(identifier.toInt()); }
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}
    int answered = 0;

private:
    // Identifiers are kept as ints, for all clients together, and stay here for the life of the
    // server. Each round makes its own server, so none carry over to the next.
    QSet<int> cancelled_;
};

bool firstScreenShown(const FileGraphicsWidget& grid)
{
    // Before the grid has laid out its cells there is nothing to check, and an empty list must not
    // count as a finished screen.
    if (grid.fileFrames().isEmpty())
        return false;
    for (const auto* cell : grid.fileFrames())
        if (cell->modelIndex().data(FileGraphicsWidget::ThumbnailSizeRole).toSize().width() <= 0)
            return false;
    return true;
}

void BM_FirstScreenOfThumbnails2000Files(benchmark::State& state)
{
    cardDir();
    int cells = 0;
    for (auto _ : state) {
        FileItemsModel items;
        for (const QString& folder : cardFolders())
            items.addFolder(folder);
        // The model fills while events are processed. Waiting here keeps the folder scan out of
        // the measured time.
        while (items.numToCopy() < kFiles)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The server is declared after the model and before the view, so the view is destroyed
        // first, while both things it points to still exist.
        DecodingServer server;
        FileGraphicsView view(nullptr, &server);
        view.resize(1280 + FileGraphicsView::kScrollBarReserve, 800);
        view.show();
        QElapsedTimer timer;
        // Started after show(), so creating the empty window is not counted; the time runs from
        // setting the model to the last visible thumbnail.
        timer.start();
        view.setModel(&items);
        view.updateRevealedRect(false);
        // The server's timers fire only inside processEvents(), so this loop drives the decoding
        // as well as watching for its end.
        while (!firstScreenShown(*view.gridWidget()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // UseManualTime() makes the library take this value, in seconds, instead of timing the
        // whole loop body with its setup.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        cells = view.gridWidget()->fileFrames().size();
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_FirstScreenOfThumbnails2000Files)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FirstScreenDecodes_Reference(benchmark::State& state)
{
    // The same first screen: 4 columns of 320 x 320 cells on 800 pixels is
    // the first folder's first three rows, 12 files at 310 x 290.
    QStringList files;
    const QString folder = cardFolders().first();
    for (int i = 0; i < 12; ++i)
        files << folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
    for (auto _ : state) {
        for (const QString& file : files) {
            // This separate reader fetches only the size; decodeAt() then opens the file again
            // with a reader of its own.
            QImageReader header(file);
            benchmark::DoNotOptimize(header.size());
            benchmark::DoNotOptimize(decodeAt(file, QSize(310, 290)));
        }
    }
}
BENCHMARK(BM_FirstScreenDecodes_Reference)->Iterations(3)->Unit(benchmark::kMillisecond);

// Answers nothing: every render stays pending.
class SilentServer : public RequestServer
{
public:
    bool submitRequest(const std::shared_ptr<ImageMediaItem>&, const DisplayParams&, MediaCacheRequest&,
                       RequestClient*, const QVariant&, std::shared_ptr<ProgressAbortDelegate>) override
    {
        // Accepted but never answered, so the fling measures scrolling and painting without any
        // decoding.
        return true;
    }
    void clientDestroyed(RequestClient*) override {}
    void cancelRequests(RequestClient*) override {}
    void removeQueuedRequests(RequestClient*) override {}
    void cancelRequest(RequestClient*, const QVariant&) override {}
    void cancelRequestsExcept(RequestClient*, const QList<QVariant>&) override {}
    bool isRequestPending(RequestClient*, const QVariant&) override { return false; }
    void prioritizeRequest(RequestClient*, const QVariant&) override {}
};

template <typename Step>
std::vector<double> flingFrames(QGraphicsView& view, Step afterScroll)
{
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    // Steps from 0 while the value is within the range: a maximum of 100 gives 0, 40 and 80, three
    // frames. The maximum is read anew each time, so a range that changes during the fling is
    // followed.
    for (int value = 0; value <= bar->maximum(); value += 40) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(value);
        afterScroll();
        // repaint() paints at once. update() would only schedule the painting, which would then
        // fall into processEvents() below, after the frame's time has been taken.
        view.viewport()->repaint();
        frames.push_back(elapsedMs(clock));
        QCoreApplication::processEvents();
    }
    return frames;
}

void BM_GridFling2000Files(benchmark::State& state)
{
    cardDir();
    FileItemsModel items;
    for (const QString& folder : cardFolders())
        items.addFolder(folder);
    while (items.numToCopy() < kFiles)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> frames;
    for (auto _ : state) {
        SilentServer server;
        FileGraphicsView view(nullptr, &server);
        view.resize(1280 + FileGraphicsView::kScrollBarReserve, 800);
        // Eight columns in 1280 pixels are 160 each, the same spacing as the items of the plain
        // view.
        view.setColumns(8);
        view.setModel(&items);
        view.show();
        view.updateRevealedRect(false);
        const std::vector<double> run = flingFrames(view, [&view] { view.gridWidget()->updateRevealedItems(); });
        // Frames of all rounds are pooled, so the percentile is taken over single frames and not
        // over rounds.
        frames.insert(frames.end(), run.begin(), run.end());
    }
    reportP95(state, frames);
    state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_GridFling2000Files)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainViewFling2000Items_Reference(benchmark::State& state)
{
    std::vector<double> frames;
    QPixmap picture(150, 112);
    picture.fill(Qt::darkCyan);
    for (auto _ : state) {
        QGraphicsScene scene;
        // Rows of eight: item 10 lies at (320, 160). The 250 rows are about 40,000 pixels high,
        // which gives some 980 frames. The scene owns the items and deletes them.
        for (int i = 0; i < kFiles; ++i)
            scene.addPixmap(picture)->setPos((i % 8) * 160, (i / 8) * 160);
        QGraphicsView view(&scene);
        view.resize(1302, 800);
        view.show();
        const std::vector<double> run = flingFrames(view, [] {});
        frames.insert(frames.end(), run.begin(), run.end());
    }
    reportP95(state, frames);
}
BENCHMARK(BM_PlainViewFling2000Items_Reference)->Iterations(1)->Unit(benchmark::kMillisecond);

QTemporaryDir& copySources()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-copy-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        QByteArray block(1 << 20, 'x');
        for (int i = 0; i < kCopyFiles; ++i) {
            QFile file(dir.filePath(QStringLiteral("RAW_%1.CR2").arg(i)));
            file.open(QIODevice::WriteOnly);
            for (qint64 written = 0; written < kCopyBytes; written += block.size()) {
                // The file's number at the start of every block makes the 24 files differ in
                // content.
                block[0] = char(i);
                file.write(block);
            }
        }
    }
    return dir;
}

QStringList copySourceFiles()
{
    QStringList files;
    for (int i = 0; i < kCopyFiles; ++i)
        files << copySources().filePath(QStringLiteral("RAW_%1.CR2").arg(i));
    return files;
}

void BM_PrecopierThroughput(benchmark::State& state)
{
    const QStringList files = copySourceFiles();
    for (auto _ : state) {
        // A fresh, empty folder per round, so no file is there already. Declared before the
        // precopier, it is removed only after the precopier is gone.
        QTemporaryDir destination(QDir::tempPath() + QStringLiteral("/bench-dest-XXXXXX"));
        FilePrecopier precopier;
        precopier.setPauseInterval(0);
        QElapsedTimer timer;
        timer.start();
        precopier.setActive(true);
        precopier.setDestination(destination.path());
        precopier.setFiles(files);
        // Both conditions are needed: all sources must be listed as copied, and no copy may still
        // be running. The copying is given its event loop here.
        while (precopier.precopiedSources().size() < files.size() || precopier.isCopying())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        // Taken before the precopier is switched off and cleared, so the cleanup is not counted.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        precopier.setActive(false);
        precopier.clear();
    }
    // iterations() is a 64-bit count, so the product is computed in 64 bits from the left; one
    // round is 24 x 8 MiB = 192 MiB.
    state.SetBytesProcessed(state.iterations() * kCopyFiles * kCopyBytes);
}
BENCHMARK(BM_PrecopierThroughput)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Cp_Reference(benchmark::State& state)
{
    const QStringList files = copySourceFiles();
    for (auto _ : state) {
        QTemporaryDir destination(QDir::tempPath() + QStringLiteral("/bench-dest-XXXXXX"));
        QElapsedTimer timer;
        timer.start();
        // One cp per file, as the precopier copies file by file.
        for (const QString& file : files)
            QProcess::execute(QStringLiteral("cp"), {file, destination.path()});
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * kCopyFiles * kCopyBytes);
}
BENCHMARK(BM_Cp_Reference)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when constructed. A
    // value already set is kept, so the benchmarks can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the application and settled after it; being declared first, it is also
    // destroyed last.
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    initStyleManager(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Called explicitly while the application still exists, since the QApplication goes only when
    // main returns.
    destroyStyleManager();
    return 0;
}
