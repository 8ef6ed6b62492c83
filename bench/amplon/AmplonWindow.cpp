// Amplon 3's window: drawn with 200 of the user's settings (goal: under 1 s
// warm), the next setting loaded from the list (goal: under 50 ms of GUI
// thread), the smart-crop analysis at 1024 pixels of a 24-megapixel image
// (goal: under 20 ms), and the GUI thread's waits while the strip's 50
// thumbnails are made after the window's first paint (goal: p95 at most
// 16 ms). Beside each, in the same
// run, its floor: a plain tree of 200 entries, one read of a settings file,
// the 1024 pixel reduction the analysis reads, and the same 50 reads on the
// pool under a bare event loop.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <QtConcurrent>


#include <memory>
#include <random>

#include "AmplonDialog.h"
#include "GeneralFilter.h"
#include "ImageFocusPoint.h"
#include "ImageMeasure.h"
#include "LowPriorityAbort.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "Percentile95.h"
#include "ScaleBuffer.h"
#include "SettingFiles.h"
#include "SettingsFile.h"
#include "SettingsTreeWidget.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;

namespace {

QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

// 200 settings in 20 categories, each with every stored parameter.
void WriteSettings(GeneralFilter& general)
{
    static bool written = false;
    if (written)
        return;
    written = true;
    QString const folder = general.userSettingsFolder() + "/Amplon";
    QDir().mkpath(folder);
    for (int i = 0; i < 200; ++i)
    {
        FilterParameters p = emptySettingParameters();
        FilterParameters const stored = general.parametersToSave();
        for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
            p.insert(it.key(), it.value());
        p.insert(keys::SharpenAmount, i % 100);
        QString const name = QStringLiteral("Setting %1").arg(i, 3, 10, QLatin1Char('0'));
        QString const category = QStringLiteral("Category %1").arg(i % 20);
        SettingFiles::setSettingTexts(p, name, category, QStringLiteral("A description of setting %1").arg(i));
        SettingsFile::writeSettingsFile(SettingFiles::settingFilePath(category, name, general.userSettingsFolder(), "Amplon"),
                                        p, "Amplon");
    }
}

// The list reads its folder on the pool: its entries come a little later.
bool WaitForEntries(SettingsTreeWidget const* list)
{
    QElapsedTimer clock;
    clock.start();
    while (list->isListing() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    return !list->isListing() && list->topLevelItemCount() > 0;
}

void WindowWith200Settings(benchmark::State& state)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    WriteSettings(*general);
    for (auto _ : state)
    {
        AmplonDialog dialog;
        dialog.prepareToShow();
        dialog.show();
        if (!WaitForEntries(dialog.userSettings))
        {
            state.SkipWithError("the settings list never came");
            break;
        }
        benchmark::DoNotOptimize(dialog.userSettings->topLevelItemCount());
    }
}

void PlainTreeOf200(benchmark::State& state)
{
    for (auto _ : state)
    {
        QTreeWidget tree;
        for (int c = 0; c < 20; ++c)
        {
            auto* parent = new QTreeWidgetItem(QStringList{QStringLiteral("Category %1").arg(c)});
            for (int i = 0; i < 10; ++i)
                parent->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("Setting %1").arg(i)}));
            tree.addTopLevelItem(parent);
        }
        tree.show();
        QApplication::processEvents();
    }
}

void NextSetting(benchmark::State& state)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    WriteSettings(*general);
    AmplonDialog dialog;
    dialog.show();
    SettingsTreeWidget* list = dialog.userSettings;
    if (!WaitForEntries(list))
    {
        state.SkipWithError("the settings list never came");
        return;
    }
    list->setCurrentItem(list->topLevelItem(0)->child(0));
    std::vector<double> times;
    for (auto _ : state)
    {
        QElapsedTimer clock;
        clock.start();
        list->movetoNextSetting();
        QApplication::processEvents();
        times.push_back(elapsedMs(clock));
        if (list->currentItem() == list->topLevelItem(list->topLevelItemCount() - 1)->child(9))
            list->setCurrentItem(list->topLevelItem(0)->child(0));
    }
    reportP95(state, times);
}

void ReadOneSettingsFile(benchmark::State& state)
{
    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
    WriteSettings(*general);
    QString const path = SettingFiles::settingFilePath("Category 0", "Setting 000", general->userSettingsFolder(), "Amplon");
    for (auto _ : state)
    {
        FilterParameters p = emptySettingParameters();
        benchmark::DoNotOptimize(SettingsFile::readSettingsFileParameters(path, p));
    }
}

// 50 photographs of 12 megapixels, one file copied.
QStringList const& FiftyPhotos()
{
    static QStringList const files = [] {
        QStringList paths;
        QImage image(4000, 3000, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
        {
            uchar* p = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x, p += 3)
            {
                p[0] = uchar(x / 16);
                p[1] = uchar(y / 12);
                p[2] = ((x / 100) ^ (y / 100)) & 1 ? 220 : 30;
            }
        }
        QString const first = Home().filePath("photo-00.jpg");
        image.save(first, "JPEG", 90);
        paths.append(first);
        for (int i = 1; i < 50; ++i)
        {
            QString const path = Home().filePath(QStringLiteral("photo-%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            QFile::copy(first, path);
            paths.append(path);
        }
        return paths;
    }();
    return files;
}

// The GUI thread's waits between 1 ms ticks while work runs, as p95 and
// max.
template <typename Busy>
void TickGaps(benchmark::State& state, Busy busy)
{
    std::vector<double> gaps;
    QElapsedTimer clock;
    QTimer ticks;
    double last = 0.0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        double const now = elapsedMs(clock);
        gaps.push_back(now - last);
        last = now;
    });
    clock.start();
    ticks.start(1);
    busy();
    ticks.stop();
    state.counters["max_ms"] = gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end());
    reportP95(state, gaps);
}

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// The window on 50 photographs while their strip thumbnails are made. Its
// first paint (fonts and styles met for the first time) is a cost of any
// window and is given apart, as first_paint_ms; the waits are counted from
// then on.
void StallWhile50ThumbnailsRender(benchmark::State& state)
{
    QStringList const files = FiftyPhotos();
    for (auto _ : state)
    {
        StandaloneHostAdapter adapter;
        std::unique_ptr<GeneralFilter> general(createGeneralFilter(&adapter));
        adapter.addFiles(files);
        AmplonDialog dialog;
        dialog.prepareToShow();
        PaintCount painted;
        dialog.installEventFilter(&painted);
        QElapsedTimer whole;
        whole.start();
        dialog.show();
        while (painted.paints == 0 && whole.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.counters["first_paint_ms"] = double(whole.elapsed());
        // A thumbnail waiting for its image's size leaves the strip's queue
        // until the size comes: every image sized is part of being done.
        auto allSized = [&adapter] {
            for (int id : adapter.imageIDs())
                if (parameterAsInt(adapter.imageParameters(id), keys::OriginalWidth) <= 0)
                    return false;
            return true;
        };
        TickGaps(state, [&] {
            // Done once nothing is pending and the last result had time to
            // come back.
            QElapsedTimer settle;
            while (whole.elapsed() < 120000 && !(settle.isValid() && settle.elapsed() > 300))
            {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (dialog.imageList->pendingCount() > 0 || !allSized())
                    settle.invalidate();
                else if (!settle.isValid())
                    settle.start();
            }
        });
        state.counters["strip_ms"] = double(whole.elapsed());
    }
}

// The reference: the same 50 thumbnails read by the same reader on the pool
// with the GUI thread only ticking.
void StallWhile50PlainReads(benchmark::State& state)
{
    QStringList const files = FiftyPhotos();
    for (auto _ : state)
    {
        QElapsedTimer whole;
        whole.start();
        TickGaps(state, [&] {
            QFuture<void> reads = QtConcurrent::run([files] {
                for (QString const& path : files)
                {
                    QImageReader reader(path);
                    reader.setScaledSize(QSize(160, 120));
                    benchmark::DoNotOptimize(reader.read().width());
                }
            });
            while (!reads.isFinished())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        state.counters["strip_ms"] = double(whole.elapsed());
    }
}

// A 6000 x 4000 photograph-like image: smooth with some detail.
Image<unsigned char> const& Photo()
{
    static Image<unsigned char> const photo = [] {
        Image<unsigned char> image(PixelOrganization(), IntRect(0, 0, 6000, 4000));
        std::mt19937 random(7);
        for (int y = 0; y < 4000; ++y)
        {
            unsigned char* p = image.PixelAt(0, y);
            for (int x = 0; x < 6000; ++x, p += image.pixelStep)
            {
                int const base = ((x / 40) ^ (y / 40)) & 1 ? 200 : 60;
                p[0] = (unsigned char)(base + random() % 20);
                p[1] = (unsigned char)(base / 2 + x % 50);
                p[2] = (unsigned char)(255 - base);
            }
        }
        return image;
    }();
    return photo;
}

Image<unsigned char> Reduced()
{
    Image<unsigned char> out(PixelOrganization(), IntRect(0, 0, 1024, 683));
    ImageResize::ScaleBuffer(out, Photo(), 1, PixelOrganization(), Photo().area, out.area, 1);
    return out;
}

void SmartCropAnalysisAt1024(benchmark::State& state)
{
    Image<unsigned char> const reduced = Reduced();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFocusPoint(reduced));
}

void ReductionTo1024(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Reduced().area);
}

// The 24 MP photograph as a JPEG file, written once.
QString const& PhotoFile()
{
    static QString const path = [] {
        QString const file = Home().filePath("large-24mp.jpg");
        Image<unsigned char> const& photo = Photo();
        QImage picture(photo.area.Width(), photo.area.Height(), QImage::Format_RGB888);
        for (int y = 0; y < picture.height(); ++y)
        {
            unsigned char const* from = photo.PixelAt(0, y);
            unsigned char* to = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x, from += photo.pixelStep)
                std::copy(from, from + 3, to + 3 * x);
        }
        picture.save(file, "JPEG", 90);
        return file;
    }();
    return path;
}

// What the dialog reads of a photograph not shown yet, on the pool: its
// size and its centre of interest at 1024 pixels.
void MeasureUnshownPhotograph(benchmark::State& state)
{
    QString const& file = PhotoFile();
    LowPriorityAbort never;
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageMeasure::Of(file, true, never).size);
}

// Reference: the whole file decoded, as loading it to measure would.
void FullReadOfThePhotograph(benchmark::State& state)
{
    QString const& file = PhotoFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(QImageReader(file).read().size());
}

} // namespace

BENCHMARK(WindowWith200Settings)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PlainTreeOf200)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(NextSetting)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(ReadOneSettingsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SmartCropAnalysisAt1024)->Unit(benchmark::kMillisecond);
BENCHMARK(ReductionTo1024)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StallWhile50ThumbnailsRender)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MeasureUnshownPhotograph)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FullReadOfThePhotograph)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(StallWhile50PlainReads)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("HOME", Home().path().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("AmplonBench");
    QCoreApplication::setApplicationName("amplon3");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
