// What a photographer feels of the real main window, in-process with the
// real catalog, folder scanner and media cache, each beside a reference of
// the same run:
// - start to a drawn window, cold (a new home, no catalog) and warm (the
//   second start on that home), beside an empty QMainWindow shown (as the
//   process's first window and again once Qt is warm);
// - a 1,000-image folder: from its adding, and from a start that brings it
//   back, to the first thumbnail and to every visible thumbnail detailed,
//   beside QImageReader decoding the visible count of the same files at the
//   cell's size on one thread;
// - slider to updated preview at fit on a 24 MP JPEG and a 24 MP DNG over 50
//   moves, beside the preview's own request sent straight to the media cache;
// - scrolling a 10,000-item grid a row a frame (the step, its events and
//   the paint), beside a plain QListView of 10,000 items scrolled the same
//   way; resident memory after browsing the grid, and its peak while the
//   items arrive, while the first screen fills and while scrolling.
// Goals: window under 1 s warm, first thumbnails under 1 s, slider p95 under
// 150 ms at fit, frames under 16 ms, memory after browsing under 1.5 GB at
// the default budget.
// Run by hand (scripts/bench WorkingDay), under xvfb-run -a or offscreen:
// each group of benchmarks in a process of its own unless a
// --benchmark_filter names some; LV_BENCH_KEEP=1 keeps the homes and files
// it made.
#include "BaseGraphicsApplication.h"
#include "BasicPanel.h"
#include "CatalogWindowSession.h"
#include "CustomSlider.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HeapSettings.h"
#include "ImageMediaItem.h"
#include "LiveItemCount.h"
#include "LumivaneWindow.h"
#include "../../tests/support/GpuDetectionOff.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "PeakMemory.h"
#include "PreviewItem.h"
#include "RasterBlockPool.h"
#include "RawTestFiles.h"
#include "RequestClient.h"
#include "ResidentMemory.h"
#include "Scanner.h"
#include "SharedSettings.h"
#include "SliderControl.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderCache.h"
#include "ThumbnailRenderer.h"
#include "XMPLibInitContainer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

constexpr int Exposure = fourCharCode("CFex");
const QSize WindowSize(1400, 900);

// The application object: the real base class, with none of the parts a
// launch would supply (host adapter, profile managers).
class BenchApplication : public BaseGraphicsApplication
{
public:
    BenchApplication(int& argc, char** argv) : BaseGraphicsApplication(argc, argv)
    {
        // As in the program: closing the main window does not end the run.
        setQuitOnLastWindowClosed(false);
    }
    IHostAdapter* hostAdapter() const override { return nullptr; }
    CameraProfileManager* cameraProfileManager() const override { return nullptr; }
    LensProfileManager* lensProfileManager() const override { return nullptr; }
    QAction* backgroundActivityAction() const override { return nullptr; }
    QString init2TestRecord() const override { return record_; }
    void setInit2TestRecord(const QString& record) override { record_ = record; }

private:
    QString record_;
};

bool keepFiles()
{
    return qEnvironmentVariableIntValue("LV_BENCH_KEEP") != 0;
}

// A folder under the system's temporary folder, removed at the end unless
// LV_BENCH_KEEP is set.
std::unique_ptr<QTemporaryDir> scratch(const char* what)
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lv-day-%1-XXXXXX").arg(what));
    dir->setAutoRemove(!keepFiles());
    return dir;
}

// A home folder of the run's own: HOME points at it, the XDG folders are
// derived from it and the settings live in it. Entering another home before
// a start gives that start a new catalog and new settings.
class Home
{
public:
    Home() : dir_(scratch("home")) {}
    bool isValid() const { return dir_->isValid(); }
    QString path() const { return dir_->path(); }
    void enter() const
    {
        qputenv("HOME", path().toLocal8Bit());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        const QString runtime = path() + QStringLiteral("/.run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
        QCoreApplication::setApplicationName(QStringLiteral("lumivanex7"));
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
        // Its test renders would run beside the day's first renders.
        GpuDetectionOff::here();
        // The settings file is named once the application exists.
        if (QCoreApplication::instance())
            SharedSettings::updateFilePath();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs the event loop until done() holds; false after limitMs.
bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

double msOf(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Spread
{
    double p50 = 0, p95 = 0, max = 0;
};

Spread spread(std::vector<double> ms)
{
    Spread s;
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    s.p50 = ms[ms.size() / 2];
    s.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    s.max = ms.back();
    return s;
}

void reportSpread(benchmark::State& state, const char* name, const std::vector<double>& ms)
{
    const Spread s = spread(ms);
    state.counters[std::string(name) + "p50_ms"] = s.p50;
    state.counters[std::string(name) + "p95_ms"] = s.p95;
    state.counters[std::string(name) + "max_ms"] = s.max;
}

// Notes the first paint of any widget of a window once armed.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(std::function<bool(QWidget*)> ofWindow) : ofWindow_(std::move(ofWindow))
    {
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    void arm(const QElapsedTimer* clock)
    {
        clock_ = clock;
        paintedMs_ = -1;
    }
    bool painted() const { return paintedMs_ >= 0; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && clock_ && paintedMs_ < 0 && watched->isWidgetType()) {
            QWidget* widget = static_cast<QWidget*>(watched);
            if (ofWindow_(widget->window()))
                paintedMs_ = msOf(*clock_);
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> ofWindow_;
    const QElapsedTimer* clock_ = nullptr;
    double paintedMs_ = -1;
};

// The real window as the program opens it, timed to its first paint.
class WindowRun
{
public:
    // Milliseconds from the session's start to the window's first paint, or -1.
    double start()
    {
        // A window's close stops the process-wide media cache for good, as
        // the process ends after it; this start stands for a new process.
        MediaCache::instance()->resume();
        FirstPaint paint([](QWidget* window) { return qobject_cast<LumivaneWindow*>(window) != nullptr; });
        QElapsedTimer clock;
        clock.start();
        paint.arm(&clock);
        LumivaneWindow* window = session_.start("7.0.bench", [](const QString& title, const QString& text) {
            qWarning("%s: %s", qPrintable(title), qPrintable(text));
        });
        if (!window)
            return -1;
        window->resize(WindowSize);
        // Drawn: the event-loop turn that painted it has ended.
        if (!pumpUntil([&] { return paint.painted(); }, 60000))
            return -1;
        return msOf(clock);
    }

    void end() { session_.end(); }

    LumivaneWindow* window() const { return session_.window(); }
    MediaItemsModel* model() const { return window()->mediaItemsModel(); }
    int filledItems() const { return session_.filledItems(); }

    bool waitForFilled(int count, int limitMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (filledItems() < count) {
            if (clock.elapsed() > limitMs)
                return false;
            pumpUntil([] { return false; }, 100);
        }
        return true;
    }

private:
    CatalogWindowSession session_;
};

// ---- Start to a drawn window

double emptyMainWindowShown()
{
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Lumivane")));
    FirstPaint paint([&](QWidget* w) { return w == &window; });
    QElapsedTimer clock;
    clock.start();
    paint.arm(&clock);
    window.resize(WindowSize);
    window.show();
    return pumpUntil([&] { return paint.painted(); }, 30000) ? msOf(clock) : -1;
}

void BM_EmptyMainWindowFirstInProcess_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = emptyMainWindowShown();
        state.SetIterationTime(ms / 1000.0);
        state.counters["drawn_ms"] = ms;
    }
}
BENCHMARK(BM_EmptyMainWindowFirstInProcess_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WindowStartColdThenWarm(benchmark::State& state)
{
    std::vector<double> cold, warm;
    for (auto _ : state) {
        Home home;
        home.enter();
        for (std::vector<double>* runs : {&cold, &warm}) {
            WindowRun run;
            const double ms = run.start();
            if (ms < 0) {
                state.SkipWithError("the window was not drawn");
                return;
            }
            runs->push_back(ms);
            // The first scan of a fresh catalog settles before the quit.
            pumpUntil([] { return false; }, 1000);
        }
        state.SetIterationTime(warm.back() / 1000.0);
    }
    state.counters["cold_first_ms"] = cold.front();
    reportSpread(state, "cold_", cold);
    reportSpread(state, "warm_", warm);
}
BENCHMARK(BM_WindowStartColdThenWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EmptyMainWindowWarm_Reference(benchmark::State& state)
{
    std::vector<double> runs;
    for (auto _ : state) {
        runs.push_back(emptyMainWindowShown());
        state.SetIterationTime(runs.back() / 1000.0);
    }
    reportSpread(state, "", runs);
}
BENCHMARK(BM_EmptyMainWindowWarm_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- A 1,000-image folder

constexpr int FolderPhotos = 1000;

// JPEGs of a day's shots: ten plasma pictures made by ImageMagick, copied
// round to count files named prefix and a number; false when one could not
// be made.
struct ShotFolder
{
    std::unique_ptr<QTemporaryDir> dir;
    bool ok = false;
    int count = 0;
    // With embedPreview each file carries a 160 x 120 Exif thumbnail, as a
    // camera's do.
    ShotFolder(const char* what, const QString& prefix, int count, const QString& size, const QString& plasma,
               bool embedPreview = false)
        : dir(scratch(what)), count(count)
    {
        auto name = [&](int n) { return dir->filePath(prefix + QStringLiteral("%1.JPG").arg(n, 5, 10, QLatin1Char('0'))); };
        const int pictures = 10;
        const QString thumb = dir->filePath(QStringLiteral("thumb.jpg"));
        for (int n = 0; n < pictures; ++n) {
            ok = QProcess::execute("convert", {"-seed", QString::number(n + 1), "-size", size, plasma, "-quality", "88",
                                               name(n)}) == 0;
            if (ok && embedPreview)
                ok = QProcess::execute("convert", {name(n), "-thumbnail", "160x120", thumb}) == 0
                     && QProcess::execute("exiftool", {"-q", "-overwrite_original", "-ThumbnailImage<=" + thumb, name(n)}) == 0
                     && QFile::remove(thumb);
            if (!ok)
                return;
        }
        for (int i = pictures; ok && i < count; ++i)
            ok = QFile::copy(name(i % pictures), name(i));
    }
    QString path() const { return dir->path(); }
};

// False, the benchmark skipped, when the folder could not be made.
bool madeOrSkipped(const ShotFolder& folder, benchmark::State& state)
{
    if (!folder.ok)
        state.SkipWithError("ImageMagick's convert could not make the folder");
    return folder.ok;
}

// Small JPEGs, as a card of a day's shots.
struct ThousandFolder : ShotFolder
{
    ThousandFolder() : ShotFolder("thousand", QStringLiteral("IMG_"), FolderPhotos, "1200x800", "plasma:#405a80-#c8a060") {}
};

ThousandFolder& thousand()
{
    static ThousandFolder folder;
    return folder;
}

// Large JPEGs with their camera thumbnails: the grid can show those before
// it has decoded a single image.
struct PreviewFolder : ShotFolder
{
    PreviewFolder() : ShotFolder("previews", QStringLiteral("DSC_"), 200, "3000x2000", "plasma:#603a40-#a0c860", true) {}
};

PreviewFolder& previews()
{
    static PreviewFolder folder;
    return folder;
}

struct ThumbnailTimes
{
    double firstItem = -1; // the first item in the window's model
    double revealed = -1; // the first cell on screen, its thumbnail asked for
    double first = -1; // the first cell shows a picture: a render or the file's embedded preview
    double firstRender = -1; // the first cell shows a render of its item
    double allShown = -1; // every cell on screen shows a picture
    double detailed = -1;
    int visible = 0;
    QSize cell;
};

// From clock's start: the first thumbnail shown in the grid, and every
// revealed thumbnail rendered from the image itself (not its embedded data).
// With LV_BENCH_GRABS set, the window is saved as grabName beside the program
// when every visible cell first shows a picture.
ThumbnailTimes waitForThumbnails(LumivaneWindow* window, const QElapsedTimer& clock, int limitMs,
                                 const QString& grabName = QString())
{
    ThumbnailTimes t;
    pumpUntil(
        [&] {
            ThumbnailGroupView* grid = window->gridView();
            if (!grid)
                return false;
            if (t.firstItem < 0 && window->mediaItemsModel()->mediaItemCount() > 0)
                t.firstItem = msOf(clock);
            const QSet<ThumbnailModel*> shown = grid->revealedThumbnails();
            if (!shown.isEmpty() && t.revealed < 0)
                t.revealed = msOf(clock);
            bool all = !shown.isEmpty();
            bool everyShown = !shown.isEmpty();
            for (ThumbnailModel* thumbnail : shown) {
                const bool picture = thumbnail->hasRenderedImage() || thumbnail->isShowingEmbeddedPreview();
                if (picture && t.first < 0) {
                    t.first = msOf(clock);
                    t.cell = thumbnail->imageArea().size();
                }
                if (thumbnail->hasRenderedImage() && t.firstRender < 0)
                    t.firstRender = msOf(clock);
                everyShown = everyShown && picture;
                all = all && thumbnail->hasRenderedImage() && !thumbnail->isFromThumbnailData();
            }
            if (everyShown && t.allShown < 0) {
                t.allShown = msOf(clock);
                if (!grabName.isEmpty() && qEnvironmentVariableIsSet("LV_BENCH_GRABS"))
                    window->grab().save(QCoreApplication::applicationDirPath() + "/" + grabName + ".png");
            }
            if (all && t.first >= 0) {
                t.detailed = msOf(clock);
                t.visible = shown.size();
            }
            return t.detailed >= 0;
        },
        limitMs);
    return t;
}

int visibleInLastRun = 24;
QSize cellInLastRun(190, 127);

// A folder added to the window, then brought back by the next start.
void folderThumbnails(benchmark::State& state, const ShotFolder& folder)
{
    if (!madeOrSkipped(folder, state))
        return;
    for (auto _ : state) {
        Home home;
        home.enter();
        ThumbnailTimes added, restarted;
        {
            WindowRun run;
            if (run.start() < 0) {
                state.SkipWithError("the window was not drawn");
                return;
            }
            QElapsedTimer clock;
            clock.start();
            if (!run.window()->importFiles({folder.path()})) {
                state.SkipWithError("the folder was not imported");
                return;
            }
            added = waitForThumbnails(run.window(), clock, 180000,
                                      QStringLiteral("WorkingDay-first-visit-%1").arg(folder.count));
            // Said at once: a first visit whose items never all arrive still has its figures.
            fprintf(stderr, "%s: first visit: first %.0f ms, all shown %.0f ms, detailed %.0f ms, items %d of %d\n",
                    folder.count == FolderPhotos ? "thousand" : "previews", added.first, added.allShown, added.detailed, run.filledItems(), folder.count);
            if (!run.waitForFilled(folder.count, 300000)) {
                state.SkipWithError("the folder's items did not all arrive");
                return;
            }
            state.counters["all_items_ms"] = msOf(clock);
            pumpUntil([] { return Scanner::stateText() == QLatin1String("Idle"); }, 120000);
            state.counters["scan_idle_ms"] = msOf(clock);
        }
        {
            // The next start brings the folder back.
            WindowRun run;
            QElapsedTimer clock;
            clock.start();
            const double drawn = run.start();
            if (drawn < 0) {
                state.SkipWithError("the second start was not drawn");
                return;
            }
            state.counters["restart_drawn_ms"] = drawn;
            restarted = waitForThumbnails(run.window(), clock, 120000);
        }
        state.SetIterationTime(added.first / 1000.0);
        state.counters["added_first_item_ms"] = added.firstItem;
        state.counters["added_revealed_ms"] = added.revealed;
        state.counters["added_first_ms"] = added.first;
        state.counters["added_first_render_ms"] = added.firstRender;
        state.counters["added_all_shown_ms"] = added.allShown;
        state.counters["added_detailed_ms"] = added.detailed;
        state.counters["restart_first_ms"] = restarted.first;
        state.counters["restart_all_shown_ms"] = restarted.allShown;
        state.counters["restart_detailed_ms"] = restarted.detailed;
        state.counters["visible"] = added.visible;
        // The decoding reference reads the small-JPEG folder's visible files.
        if (added.visible > 0 && &folder == &thousand()) {
            visibleInLastRun = added.visible;
            cellInLastRun = added.cell;
        }
    }
}
void BM_ThousandFolderThumbnails(benchmark::State& state)
{
    folderThumbnails(state, thousand());
}
BENCHMARK(BM_ThousandFolderThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EmbeddedPreviewFolderThumbnails(benchmark::State& state)
{
    folderThumbnails(state, previews());
}
BENCHMARK(BM_EmbeddedPreviewFolderThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecodeVisibleCountWithQImageReader_Reference(benchmark::State& state)
{
    if (!madeOrSkipped(thousand(), state))
        return;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Files the earlier runs did not read, as far as the page cache goes.
        for (int i = 0; i < visibleInLastRun; ++i) {
            QImageReader reader(QDir(thousand().path())
                                    .filePath(QStringLiteral("IMG_%1.JPG").arg(500 + i, 5, 10, QLatin1Char('0'))));
            reader.setScaledSize(cellInLastRun);
            benchmark::DoNotOptimize(reader.read());
        }
        state.SetIterationTime(msOf(clock) / 1000.0);
    }
    state.counters["files"] = visibleInLastRun;
}
BENCHMARK(BM_DecodeVisibleCountWithQImageReader_Reference)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- Slider to preview

constexpr int Moves = 50;

// A 24 MP JPEG (ImageMagick) and DNG (mosaiced as the raw tests write one),
// shown in the window at fit.
struct LargeFolder
{
    std::unique_ptr<QTemporaryDir> dir = scratch("large");
    QString error;
    LargeFolder()
    {
        if (QProcess::execute("convert", {"-size", "6000x4000", "gradient:#303030-#707070", "-quality", "92",
                                          dir->filePath("photo.jpg")}) != 0) {
            error = QStringLiteral("ImageMagick's convert could not write the JPEG");
            return;
        }
        RawTestFiles::RawFileSpec raw;
        raw.width = 6000;
        raw.height = 4000;
        raw.make = "Daycam";
        raw.model = "D-1";
        raw.sample = [](int x, int y, int) { return uint16_t(150 + (x * 7 + y * 3) % 500); };
        if (!RawTestFiles::writeRawFile(dir->filePath("sensor.dng"), raw))
            error = QStringLiteral("the DNG could not be written");
    }
};

LargeFolder& large()
{
    static LargeFolder folder;
    return folder;
}

// One session over the large folder for the slider benchmarks.
struct SliderSession
{
    Home home;
    WindowRun run;
    QString error;
    SliderSession()
    {
        home.enter();
        if (run.start() < 0) {
            error = QStringLiteral("the window was not drawn");
            return;
        }
        if (!run.window()->importFiles({large().dir->path()}))
            error = QStringLiteral("the large folder was not imported");
        else if (!run.waitForFilled(2, 120000))
            error = QStringLiteral("%1 of the 2 large files in the grid, %2 filled")
                        .arg(run.model()->mediaItemCount())
                        .arg(run.filledItems());
    }
    MainScene* scene() const { return run.window()->previewArea()->mainView()->scene(); }

    // The named file shown fitted, rendered, with nothing running.
    std::shared_ptr<ImageMediaItem> show(const QString& name)
    {
        MediaItemsModel* model = run.model();
        for (int position = 0; position < model->mediaItemCount(); ++position) {
            const QModelIndex index = model->indexForFlatRow(position);
            const MediaItemPtr item = model->mediaItem(index);
            if (!item || item->filePath().fileName() != name)
                continue;
            model->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            run.window()->activatePreview();
            run.window()->ZoomFit(false);
            auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
            const bool shown = pumpUntil(
                [&] {
                    PreviewItem* preview = scene()->previewItem();
                    return scene()->mediaItem() == image && preview && !preview->backgroundFittedPixmap().isNull()
                           && !MediaCache::instance()->isBusy();
                },
                120000);
            return shown ? image : nullptr;
        }
        return nullptr;
    }
};

SliderSession*& sliderSession()
{
    static SliderSession* session = nullptr;
    return session;
}

SliderSession* openSliderSession(benchmark::State& state)
{
    if (!large().error.isEmpty()) {
        state.SkipWithError(large().error.toStdString().c_str());
        return nullptr;
    }
    if (!sliderSession())
        sliderSession() = new SliderSession;
    if (!sliderSession()->error.isEmpty()) {
        state.SkipWithError(sliderSession()->error.toStdString().c_str());
        return nullptr;
    }
    return sliderSession();
}

const char* largeName(benchmark::State& state)
{
    return state.range(0) == 0 ? "photo.jpg" : "sensor.dng";
}

// Distinct positions about the middle, swinging wider each move, so that no
// render is one seen before.
int movePosition(const QSlider* slider, int move)
{
    const int middle = (slider->minimum() + slider->maximum()) / 2;
    const int step = std::max(1, (slider->maximum() - slider->minimum()) / 200);
    return middle + (move % 2 ? -1 : 1) * (move / 2 + 1) * step;
}

// The state's image shown fitted in the slider session; null, the
// benchmark skipped, when it is not.
std::shared_ptr<ImageMediaItem> fittedImage(benchmark::State& state, SliderSession*& session)
{
    session = openSliderSession(state);
    if (!session)
        return nullptr;
    std::shared_ptr<ImageMediaItem> item = session->show(QString::fromLatin1(largeName(state)));
    if (!item)
        state.SkipWithError("the image was not shown fitted");
    return item;
}

void BM_SliderToFittedPreview(benchmark::State& state)
{
    SliderSession* session = nullptr;
    const std::shared_ptr<ImageMediaItem> item = fittedImage(state, session);
    if (!item)
        return;
    BasicPanel* basic = session->run.window()->basicPanel();
    SliderControl* control = basic ? basic->sliderForKey(Exposure) : nullptr;
    if (!control) {
        state.SkipWithError("the window has no exposure slider");
        return;
    }
    basic->setExpanded(true, false);
    QSlider* slider = control->slider();
    QSignalSpy pixmaps(session->scene(), &MainScene::mainPixmapChanged);
    std::vector<double> shown, settled;
    int move = 0;
    for (auto _ : state) {
        pixmaps.clear();
        const QVariant before = item->params().value(Exposure);
        QElapsedTimer clock;
        clock.start();
        slider->setValue(movePosition(slider, move++));
        if (item->params().value(Exposure) == before) {
            state.SkipWithError("the slider did not reach the edit");
            return;
        }
        if (!pumpUntil([&] { return pixmaps.count() > 0; }, 30000)) {
            state.SkipWithError("no new preview");
            return;
        }
        shown.push_back(msOf(clock));
        state.SetIterationTime(shown.back() / 1000.0);
        pumpUntil([] { return !MediaCache::instance()->isBusy(); }, 30000);
        settled.push_back(msOf(clock));
    }
    reportSpread(state, "", shown);
    reportSpread(state, "settled_", settled);
    state.counters["preview_px"] = session->scene()->previewItem()->backgroundFittedPixmap().width();
}
BENCHMARK(BM_SliderToFittedPreview)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dng")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Moves);

// The reference: the preview's own request, straight to the media cache.
void BM_FittedRenderDirect_Reference(benchmark::State& state)
{
    SliderSession* session = nullptr;
    const std::shared_ptr<ImageMediaItem> item = fittedImage(state, session);
    if (!item)
        return;
    struct Client : RequestClient
    {
        int results = 0;
        void requestFinished(const QVariant&, const QVariant&, const QVariant&) override { ++results; }
    } client;
    MediaCache* cache = MediaCache::instance();
    client.attachServer(cache);
    const MediaCacheRequest asked = session->scene()->previewItem()->backgroundRequest();
    std::vector<double> ms;
    int move = 0;
    for (auto _ : state) {
        auto copy = std::static_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(item));
        MediaParams edit = copy->params();
        edit.setValue(Exposure, (move % 2 ? -1 : 1) * (move / 2 + 1) * 0.02);
        copy->setParams(edit);
        MediaCacheRequest request = asked;
        const int before = client.results;
        QElapsedTimer clock;
        clock.start();
        cache->submitRequest(copy, DisplayParams(), request, &client, QVariant(1000 + move++), nullptr);
        if (!pumpUntil([&] { return client.results > before; }, 30000)) {
            state.SkipWithError("no result");
            return;
        }
        ms.push_back(msOf(clock));
        state.SetIterationTime(ms.back() / 1000.0);
    }
    reportSpread(state, "", ms);
}
BENCHMARK(BM_FittedRenderDirect_Reference)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("dng")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Moves);

// Ends the slider session's window: one window at a time.
void endSliderSession()
{
    delete sliderSession();
    sliderSession() = nullptr;
}

void BM_EndSliderSession(benchmark::State& state)
{
    for (auto _ : state)
        endSliderSession();
}
BENCHMARK(BM_EndSliderSession)->Iterations(1);

// ---- Scrolling 10,000 items

constexpr int GridItems = 10000;

// Tiny JPEGs, as a catalog's years of shots.
struct TenThousandFolder : ShotFolder
{
    TenThousandFolder() : ShotFolder("tenthousand", QStringLiteral("DSC_"), GridItems, "320x213", "plasma:#506070-#d0b080") {}
};

// One row a frame to the end and back up: the step, the events it brings
// (arriving thumbnails among them) and the paint, timed together.
std::vector<double> scrollFrames(QAbstractScrollArea& view, int rowStep)
{
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    auto frame = [&](int value) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(value);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        frames.push_back(msOf(clock));
    };
    for (int value = 0; value <= bar->maximum(); value += rowStep)
        frame(value);
    for (int value = bar->maximum(); value >= 0; value -= rowStep)
        frame(value);
    return frames;
}

// What the lanes count against the budget beside what their entries add up
// to when walked, at one moment: the two differ only when the count drifts.
void reportLaneTotals(benchmark::State& state, const std::string& prefix)
{
    constexpr double MB = 1048576.0;
    MediaCache* cache = MediaCache::instance();
    double counted = 0;
    double walked = 0;
    for (ImageCacheLane* lane : {&cache->sourceLane(), &cache->renderedLane(), &cache->activeItemLane()}) {
        counted += double(lane->totalSize());
        for (const CacheEntryRecord& record : lane->records())
            walked += double(record.size);
    }
    state.counters[prefix + "counted_MB"] = counted / MB;
    state.counters[prefix + "walked_MB"] = walked / MB;
}

// Where the resident memory is: what the caches count of their own, what
// the allocator holds in use and unused, the anonymous pages, and what a
// trim of the allocator gives back.
void reportMemoryHolders(benchmark::State& state, FilterWindow* window)
{
    constexpr double MB = 1048576.0;
    MediaCache* cache = MediaCache::instance();
    state.counters["held_source_MB"] = double(cache->sourceLane().totalSize()) / MB;
    state.counters["held_rendered_MB"] = double(cache->renderedLane().totalSize()) / MB;
    state.counters["held_active_MB"] = double(cache->activeItemLane().totalSize()) / MB;
    double thumbnails = 0;
    for (ThumbnailRenderer* renderer : window->findChildren<ThumbnailRenderer*>())
        if (ThumbnailRenderCache* pixmaps = renderer->renderCache())
            thumbnails += double(pixmaps->size()) * 4;
    state.counters["held_thumbnail_pixmaps_MB"] = thumbnails / MB;
    state.counters["held_items_counted_MB"] = double(LiveItemCount::heldBytes()) / MB;
    state.counters["raster_pool_kept_MB"] = double(RasterBlockPool::instance().keptBytes()) / MB;
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_in_use_MB"] = double(heap.uordblks + heap.hblkhd) / MB;
    // Free blocks whether resident or not: pages an earlier trim gave back
    // stay in the heaps' free lists. What is resident of them is what the
    // trim below gives (rss_after_trim_MB).
    state.counters["heap_free_MB"] = double(heap.fordblks) / MB;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (rollup.open(QIODevice::ReadOnly))
        for (const QByteArray& line : rollup.readAll().split('\n'))
            if (line.startsWith("Anonymous:"))
                state.counters["anonymous_MB"] = line.mid(10).trimmed().split(' ').first().toDouble() / 1024.0;
    QElapsedTimer clock;
    clock.start();
    malloc_trim(0);
    state.counters["trim_ms"] = msOf(clock);
    state.counters["rss_after_trim_MB"] = residentMemoryMB();
}

// Samples, on a thread of its own every few milliseconds, what the media
// cache counts against its budget (the lanes and the thumbnails' pixmaps)
// and the anonymous resident memory: their highest values show whether the
// budget holds between two prunes and what the process holds beside it (at
// the highest anonymous memory: the allocator's free memory).
class HeldSampler
{
public:
    HeldSampler() : thread_([this] { run(); }) {}
    ~HeldSampler()
    {
        stop_ = true;
        thread_.join();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        maxCounted_ = maxAnonymous_ = countedAtMaxAnonymous_ = 0;
        heapFreeAtMaxAnonymous_ = heapInUseAtMaxAnonymous_ = maxHeapFree_ = 0;
    }
    void report(benchmark::State& state, const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state.counters[prefix + "max_counted_MB"] = maxCounted_;
        state.counters[prefix + "max_anonymous_MB"] = maxAnonymous_;
        state.counters[prefix + "counted_at_max_anonymous_MB"] = countedAtMaxAnonymous_;
        state.counters[prefix + "heap_free_at_max_anonymous_MB"] = heapFreeAtMaxAnonymous_;
        state.counters[prefix + "heap_in_use_at_max_anonymous_MB"] = heapInUseAtMaxAnonymous_;
        state.counters[prefix + "max_heap_free_MB"] = maxHeapFree_;
    }

private:
    void run()
    {
        constexpr double MB = 1048576.0;
        MediaCache* cache = MediaCache::instance();
        int samples = 0;
        double heapFree = 0, heapInUse = 0;
        while (!stop_) {
            const double counted = double(cache->sourceLane().totalSize() + cache->renderedLane().totalSize()
                                          + cache->activeItemLane().totalSize() + cache->thumbnailPixmapBytes())
                / MB;
            const double anonymous = anonymousMemoryMB();
            // The allocator's walk over its heaps takes their locks: every
            // eighth sample only.
            if (++samples % 8 == 0) {
                const struct mallinfo2 heap = mallinfo2();
                // Resident or not (see reportMemoryHolders).
                heapFree = double(heap.fordblks) / MB;
                heapInUse = double(heap.uordblks + heap.hblkhd) / MB;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                maxCounted_ = std::max(maxCounted_, counted);
                maxHeapFree_ = std::max(maxHeapFree_, heapFree);
                if (anonymous > maxAnonymous_) {
                    maxAnonymous_ = anonymous;
                    countedAtMaxAnonymous_ = counted;
                    heapFreeAtMaxAnonymous_ = heapFree;
                    heapInUseAtMaxAnonymous_ = heapInUse;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    double maxCounted_ = 0, maxAnonymous_ = 0, countedAtMaxAnonymous_ = 0;
    double heapFreeAtMaxAnonymous_ = 0, heapInUseAtMaxAnonymous_ = 0, maxHeapFree_ = 0;
    std::thread thread_;
};

void BM_ScrollTenThousandGrid(benchmark::State& state)
{
    endSliderSession();
    TenThousandFolder folder;
    if (!madeOrSkipped(folder, state))
        return;
    for (auto _ : state) {
        Home home;
        home.enter();
        // 0: the default budget of the media cache's memory; else the "Ram
        // Cache Size" a user set, in MB. 128 MB shows what the program holds
        // beside its caches: the difference to a larger budget is what the
        // budget costs.
        if (state.range(0) > 0)
            QSettings().setValue(QLatin1String(SettingsKey::RamCacheSize), int(state.range(0)));
        MediaCache::instance()->updateRamCacheSize();
        state.counters["ram_cache_budget_MB"] = double(MediaCache::instance()->ramCacheBytes()) / 1048576.0;
        state.counters["rss_before_window_MB"] = residentMemoryMB();
        resetPeakMemory();
        HeldSampler held;
        WindowRun run;
        if (run.start() < 0) {
            state.SkipWithError("the window was not drawn");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        if (!run.window()->importFiles({folder.dir->path()}) || !run.waitForFilled(GridItems, 900000)) {
            state.SkipWithError("the 10,000 items did not all arrive");
            return;
        }
        state.counters["all_items_ms"] = msOf(clock);
        // The peak of each stage on its own: the highest is the run's.
        double peak = peakMemoryMB();
        state.counters["peak_import_MB"] = peak;
        held.report(state, "import_");
        held.reset();
        resetPeakMemory();
        ThumbnailGroupView* grid = run.window()->gridView();
        if (!grid || run.window()->centralPage() != FilterWindow::GridPage) {
            state.SkipWithError("the window does not show its grid");
            return;
        }
        // From the import's start, as the items' arrival.
        const ThumbnailTimes times = waitForThumbnails(run.window(), clock, 60000);
        state.counters["first_thumbnail_ms"] = times.first;
        state.counters["all_shown_ms"] = times.allShown;
        state.counters["all_detailed_ms"] = times.detailed;
        state.counters["peak_first_screen_MB"] = peakMemoryMB();
        peak = std::max(peak, peakMemoryMB());
        resetPeakMemory();
        ThumbnailGraphicsWidget* cell = grid->cellAt(0);
        const int rowStep = cell ? std::max(1, int(cell->sceneBoundingRect().height())) : 100;
        const std::vector<double> frames = scrollFrames(*grid, rowStep);
        state.SetIterationTime(spread(frames).p95 / 1000.0);
        reportSpread(state, "frame_", frames);
        state.counters["frames"] = double(frames.size());
        state.counters["columns"] = grid->numColumns();
        state.counters["rss_after_browsing_MB"] = residentMemoryMB();
        state.counters["peak_scroll_MB"] = peakMemoryMB();
        // What the heaps hold free but resident once browsing ends: a trim
        // gives it back (the cache trims too, a little later).
        const double untrimmed = anonymousMemoryMB();
        malloc_trim(0);
        state.counters["trim_after_browsing_gave_MB"] = untrimmed - anonymousMemoryMB();
        held.report(state, "first_screen_and_scroll_");
        state.counters["peak_since_window_MB"] = std::max(peak, peakMemoryMB());
        state.counters["ram_cache_fill"] = double(MediaCache::instance()->fillRatio());
        reportLaneTotals(state, "browsed_");
        // What stays once the user has stopped: the last thumbnails come in
        // and the workers fall idle.
        QElapsedTimer settling;
        settling.start();
        qint64 lastBusy = 0;
        pumpUntil([&] {
            if (MediaCache::instance()->isBusy())
                lastBusy = settling.elapsed();
            return false;
        }, 3000);
        state.counters["settle_busy_ms"] = double(lastBusy);
        state.counters["rss_settled_MB"] = residentMemoryMB();
        reportLaneTotals(state, "settled_");
        reportMemoryHolders(state, run.window());
    }
}
BENCHMARK(BM_ScrollTenThousandGrid)->Arg(128)->Arg(1024)->Arg(0)->ArgName("ram_cache_MB")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScrollTenThousandListView_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = residentMemoryMB();
        QStandardItemModel model;
        QPixmap icon(160, 107);
        icon.fill(Qt::darkGray);
        for (int i = 0; i < GridItems; ++i)
            model.appendRow(new QStandardItem(QIcon(icon), QStringLiteral("DSC_%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setIconSize(icon.size());
        view.setGridSize(QSize(200, 180));
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(WindowSize);
        view.show();
        pumpUntil([] { return false; }, 500);
        const std::vector<double> frames = scrollFrames(view, 180);
        state.SetIterationTime(spread(frames).p95 / 1000.0);
        reportSpread(state, "frame_", frames);
        state.counters["frames"] = double(frames.size());
        state.counters["rss_growth_MB"] = residentMemoryMB() - before;
    }
}
BENCHMARK(BM_ScrollTenThousandListView_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The program discards Qt's messages; the run keeps the warnings and drops
// the renders' chatter.
QtMessageHandler qtHandler = nullptr;
void quietInfo(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtInfoMsg && type != QtDebugMsg)
        qtHandler(type, context, message);
}

// Each group of benchmarks runs in a process of its own, as a start of the
// program does: a window's end stops process-wide services (media cache,
// scanner) for good, since the program ends after it, and each budget's
// memory figures start from a fresh process.
const char* const Groups[] = {
    "^BM_EmptyMainWindowFirst|^BM_WindowStart|^BM_EmptyMainWindowWarm",
    "^BM_ThousandFolder|^BM_DecodeVisible",
    "^BM_EmbeddedPreviewFolder",
    "^BM_SliderTo|^BM_FittedRender|^BM_EndSlider",
    "^BM_ScrollTenThousandGrid/ram_cache_MB:128/",
    "^BM_ScrollTenThousandGrid/ram_cache_MB:1024/",
    "^BM_ScrollTenThousandGrid/ram_cache_MB:0/",
    "^BM_ScrollTenThousandListView",
};

bool namesItsBenchmarks(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--benchmark_filter"))
            return true;
    return false;
}

// Runs every group in a child process with the other arguments given; the
// first failing child's exit code, else 0.
int runGroups(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList passed;
    for (int i = 1; i < argc; ++i)
        passed << QString::fromLocal8Bit(argv[i]);
    int result = 0;
    for (const char* group : Groups) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList(passed) << QStringLiteral("--benchmark_filter=%1").arg(QLatin1String(group)));
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "WorkingDay: the group %s ended with %d\n", group, child.exitCode());
            if (result == 0)
                result = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (!namesItsBenchmarks(argc, argv))
        return runGroups(argc, argv);
    // The allocator set up as the program's start does.
    HeapSettings::applyAtStart();
    qtHandler = qInstallMessageHandler(quietInfo);
    Home first;
    first.enter();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication application(argc, argv);
    first.enter();
    // As the program does before it reads or writes any metadata.
    XMPLibInitContainer xmp;
    registerEditParameters();
    MediaItem::registerMetaType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
