// What a user feels of the further edit panels: building the histogram,
// history, sharpening and noise-reduction panels, and apart the colour, LUT,
// lens-correction and defringe panels (beside building 20 plain
// labelled QSliders), and the time from choosing a cached 24 MP JPEG to its
// histogram painted, through the real media cache and render manager
// (beside reading the same JPEG scaled to 300 x 200 with QImageReader and
// counting its bins), and a targeted-adjustment drag's move (beside setting
// two plain sliders). Each reports its 95th percentile in milliseconds as
// p95_ms.
#include "BenchHome.h"
#include "BFRollUpMonitor.h"
#include "ColorPanel.h"
#include "DefringePanel.h"
#include "LUTPanel.h"
#include "LensCorrectionPanel.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HistogramPanel.h"
#include "HistogramRenderer.h"
#include "HistogramWidget.h"
#include "HistoryPanel.h"
#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "MediaCache.h"
#include "NoEditWindow.h"
#include "NoiseReductionPanel.h"
#include "Percentile95.h"
#include "PickDrag.h"
#include "PlainSliders.h"
#include "RenderManager.h"
#include "SharpeningPanel.h"
#include "SimpleMediaItemsModel.h"
#include "StyleManager.h"
#include "TargetedAdjustment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Only the four constructors fall between the clock's start and elapsedMs, so p95_ms leaves out
// the monitor, the window and the teardown. The library's own time column covers the whole loop
// body.
void BM_BuildEditPanels(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        BFRollUpMonitor::create(nullptr);
        NoEditWindow window;
        QElapsedTimer clock;
        clock.start();
        auto histogram = std::make_unique<HistogramPanel>(&window, nullptr);
        auto history = std::make_unique<HistoryPanel>();
        auto sharpening = std::make_unique<SharpeningPanel>(&window);
        auto noise = std::make_unique<NoiseReductionPanel>(&window);
        times.push_back(elapsedMs(clock));
        // Torn down in reverse order of building and by hand, so that the panels are gone before
        // the monitor is destroyed and before the window leaves scope.
        noise.reset();
        sharpening.reset();
        history.reset();
        histogram.reset();
        BFRollUpMonitor::destroy();
    }
    reportP95(state, times);
}
// A fixed iteration count stops the library from choosing its own, so the percentile is taken over
// 30 samples in each run.
BENCHMARK(BM_BuildEditPanels)->Unit(benchmark::kMillisecond)->Iterations(30);

// Measured like the four panels above, with a fresh monitor and window for each round, so neither
// figure gains from what an earlier round left in them.
void BM_BuildColorLutLensDefringePanels(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        BFRollUpMonitor::create(nullptr);
        NoEditWindow window;
        QElapsedTimer clock;
        clock.start();
        auto color = std::make_unique<ColorPanel>(&window, nullptr, nullptr, false);
        auto lut = std::make_unique<LUTPanel>(&window, nullptr, nullptr);
        auto lens = std::make_unique<LensCorrectionPanel>(&window, nullptr);
        auto defringe = std::make_unique<DefringePanel>(&window);
        times.push_back(elapsedMs(clock));
        defringe.reset();
        lens.reset();
        lut.reset();
        color.reset();
        BFRollUpMonitor::destroy();
    }
    reportP95(state, times);
}
BENCHMARK(BM_BuildColorLutLensDefringePanels)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BuildPlainSliders_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The panel lives until the end of the loop body, after its time is stored, so deleting
        // the sliders is not in the figure.
        auto panel = buildPlainSliders(20);
        benchmark::DoNotOptimize(panel.get());
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_BuildPlainSliders_Reference)->Unit(benchmark::kMillisecond)->Iterations(30);

// Two 6000 x 4000 JPEGs made by ImageMagick, current in turn.
struct TwoJpegs
{
    // Fills the model with two items whose files lie in the temporary folder. Two are needed
    // because selecting the row that is already current changes nothing; switching between them
    // makes each selection a real change.
    TwoJpegs()
    {
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("big%1.jpg").arg(i);
            const QString path = folder.path() + QLatin1Char('/') + name;
            // Blocks until convert has ended. Its exit code is not looked at; whether the file
            // exists decides, which also covers a convert that could not be started.
            QProcess::execute(QStringLiteral("convert"),
                              { QStringLiteral("-size"), QStringLiteral("6000x4000"),
                                i ? QStringLiteral("gradient:navy-orange") : QStringLiteral("plasma:fractal"),
                                QStringLiteral("-quality"), QStringLiteral("90"), path });
            // Once false it stays false, so one absent file out of two is enough for the
            // benchmarks to skip.
            ready = ready && QFile::exists(path);
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
            item->setMasterId(item->id());
            MediaFile file(FilePathString(folder.path() + QLatin1Char('/'), name));
            file.setFileType(3);
            file.setValidity(0);
            item->setMediaFile(file);
            item->setFolder(folder.path() + QLatin1Char('/'));
            item->setFileName(name);
            item->setFilled(true);
            model.appendMediaItem(item);
        }
    }

    // Declared before the model, hence destroyed after it: the files stay on disk as long as the
    // items that name them.
    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    bool ready = true;
};

// Runs the event loop on the calling thread until done() holds, and returns false once limitMs has
// passed. The condition is tested first, so one that already holds returns true without handling
// an event. The limit is looked at only between rounds, so a slow event handler can overrun it.
bool waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void BM_HistogramOfCachedJpeg(benchmark::State& state)
{
    TwoJpegs images;
    if (!images.ready) {
        state.SkipWithError("ImageMagick's convert made no JPEG");
        return;
    }
    MediaCache::Options options;
    options.devicePixelRatio = 1.0;
    MediaCache cache(options);
    // Set before the render manager exists, so the factory is in place ahead of the first
    // selection.
    cache.setReaderFactory([](const QString& path) { return ImageIO2::create(path); });
    {
        RenderManager manager(&images.model, &cache);
        HistogramRenderer renderer(&manager, nullptr, &cache);
        NoEditWindow window;
        HistogramPanel panel(&window, &renderer);
        panel.setExpanded(true);
        panel.setModel(&images.model);
        panel.resize(300, 160);
        panel.show();
        HistogramWidget* widget = panel.histogramWidget();
        int answers = 0;
        // Counts answers instead of setting a flag: each wait compares with the count noted before
        // its own selection, so nothing has to be reset between rounds.
        QObject::connect(&renderer, &HistogramRenderer::histogramRendered, [&answers] { ++answers; });
        QItemSelectionModel* selection = images.model.selectionModel();
        // Both measured once, so that their rasters are cached.
        for (int row : { 0, 1, 0, 1 }) {
            // The first visit to each row may have to decode the full JPEG, hence a limit of 60 s
            // against 10 s in the timed loop.
            const int before = answers;
            selection->setCurrentIndex(images.model.index(row, 0), QItemSelectionModel::ClearAndSelect);
            waitUntil([&] { return answers > before && panel.pendingRenderId() == -1; }, 60000);
        }
        std::vector<double> times;
        // The warm-up ends on row 1, so starting at row 0 makes the first timed selection a change
        // too.
        int row = 0;
        for (auto _ : state) {
            // Noted before the selection, so that an answer arriving while setCurrentIndex still
            // runs is counted.
            const int before = answers;
            QElapsedTimer clock;
            clock.start();
            selection->setCurrentIndex(images.model.index(row, 0), QItemSelectionModel::ClearAndSelect);
            if (!waitUntil([&] { return answers > before && widget->hasData(); }, 10000)) {
                // SkipWithError does not end a range-based loop by itself; the break has to
                // follow.
                state.SkipWithError("no histogram within 10 s");
                break;
            }
            // repaint() paints before it returns, where update() would only queue the painting and
            // leave it out of the time.
            widget->repaint();
            times.push_back(elapsedMs(clock));
            row = 1 - row;
        }
        reportP95(state, times);
    }
    // Called after the inner block has closed, when the panel, the renderer and the manager that
    // were given this cache are already destroyed.
    cache.shutdown();
}
BENCHMARK(BM_HistogramOfCachedJpeg)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_ScaledJpegReadAndCount_Reference(benchmark::State& state)
{
    TwoJpegs images;
    if (!images.ready) {
        state.SkipWithError("ImageMagick's convert made no JPEG");
        return;
    }
    const QString path = images.folder.path() + QStringLiteral("/big0.jpg");
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QImageReader reader(path);
        // Must be set before read(), so that the reader can scale while it decodes. 6000 x 4000 to
        // 300 x 200 is 1/20 on both axes, so the proportions hold.
        reader.setScaledSize(QSize(300, 200));
        // RGB32 stores each pixel as one QRgb, which the cast of the scan line below relies on.
        const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
        // Red takes bins 0 to 255, green 256 to 511 and blue 512 to 767. A pixel of 10, 20, 30
        // raises bins 10, 276 and 542.
        std::vector<qint64> bins(3 * 256, 0);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                ++bins[qRed(line[x])];
                ++bins[256 + qGreen(line[x])];
                ++bins[512 + qBlue(line[x])];
            }
        }
        benchmark::DoNotOptimize(bins.data());
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_ScaledJpegReadAndCount_Reference)->Unit(benchmark::kMillisecond)->Iterations(20);

// A targeted-adjustment drag at 60 Hz: each pointer move that reaches the
// program moves two weighted colour bands, each a real slider control that
// shows and reports its value (beside setting two plain QSliders).
void BM_TargetedDragMove(benchmark::State& state)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* orange = new IntSliderControl(fourCharCode("CHSo"), QStringLiteral("Orange"), QString(), -100, 100, -1);
    auto* red = new IntSliderControl(fourCharCode("CHSr"), QStringLiteral("Red"), QString(), -100, 100, -1);
    // The layout is already installed on the panel, so adding a slider makes the panel its parent,
    // which deletes it.
    layout->addWidget(orange);
    layout->addWidget(red);
    panel.show();
    QCoreApplication::processEvents();
    PickDrag drag;
    const QPoint start = panel.mapToGlobal(QPoint(50, 50));
    // Both bands start at 0 within -100 to 100. The callback sends Orange to its own slider and
    // any other band to the red one, so a third band would need its own case here.
    drag.begin(start, TargetedAdjustment::bandWeights(20, TargetedAdjustment::Hue),
               { { TargetedAdjustment::Orange, 0 }, { TargetedAdjustment::Red, 0 } }, -100, 100,
               [orange, red](int band, int value) {
                   (band == TargetedAdjustment::Orange ? orange : red)->setValueQuietly(value);
               });
    std::vector<double> times;
    int dy = 0;
    for (auto _ : state) {
        // Runs 3, 6 and so on up to 120 at the 40th move, then jumps to -120 and climbs again, so
        // no two moves in a row share a position.
        dy = dy >= 120 ? -120 : dy + 3;
        // As in a real drag, a move names no button of its own and carries the held left button in
        // the button state. The global position is the start shifted by dy, matching the local
        // one. Built before the clock starts.
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 50 + dy), QPointF(50, 50 + dy), QPointF(start + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(&panel, &move);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
    // Ends the drag while the sliders its callback points to still exist.
    drag.cancel();
}
BENCHMARK(BM_TargetedDragMove)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SetTwoPlainSliders_Reference(benchmark::State& state)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    auto* first = new QSlider(Qt::Horizontal);
    auto* second = new QSlider(Qt::Horizontal);
    first->setRange(-100, 100);
    second->setRange(-100, 100);
    layout->addWidget(first);
    layout->addWidget(second);
    panel.show();
    QCoreApplication::processEvents();
    std::vector<double> times;
    int value = 0;
    for (auto _ : state) {
        // Counts 1 to 100, then wraps to -100. The second slider gets half, rounded toward zero:
        // 1, 2, 3 give 0, 1, 1, so it moves on about every other step, and a QSlider given its
        // present value does next to nothing.
        value = value >= 100 ? -100 : value + 1;
        QElapsedTimer clock;
        clock.start();
        first->setValue(value);
        second->setValue(value / 2);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_SetTwoPlainSliders_Reference)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    // The panels look their colours up in the style while they are built.
    StyleManager style(home.path());
    // The style manager is a local of main, so it outlives every benchmark run below.
    application.setStyleSheet(style.styleSheet());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
