// What a user feels of the main window: one slider step written into 500
// selected images (beside writing the value into the same edits by hand),
// the next image pushed into 150 controls (beside setting 150 controls
// directly), and a 24 MP preview converted for a display with an Adobe RGB
// profile (beside a bare Little CMS transform of the same pixels). The
// main-thread steps report their 95th percentile in milliseconds as p95_ms.
#include "BenchHome.h"
#include "ColorManager.h"
#include "DisplayColourService.h"
#include "DisplayProfileSource.h"
#include "EditParameterTable.h"
#include "FilterWindow.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "ParameterControl.h"
#include "ParameterRegistry.h"
#include "SimpleMediaItemsModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <lcms2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Exposure = fourCharCode("CFex");

// The list comes in by value, so sorting it leaves the caller's samples in their order. The index
// is cut down to a whole number: 200 samples give 200 * 0.95 = 190, the 191st smallest, and one
// sample gives 0, that sample itself.
void reportP95(benchmark::State& state, std::vector<double> milliseconds)
{
    // With no samples, size() - 1 would wrap round to the largest size_t and the read would go
    // past the end. The counter is then left out.
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p95_ms"] = milliseconds[std::min(milliseconds.size() - 1, size_t(milliseconds.size() * 0.95))];
}

// A control that only keeps what it is shown.
class BenchControl : public ParameterControl
{
public:
    explicit BenchControl(int key) : key_(key) {}
    QVector<int> GetParameterKeys() const override { return { key_ }; }
    // Keeps the value and emits nothing, so a value the window shows does not come back to it as a
    // user's change.
    void SetValueWithKey(int, QVariant value) override { shown_ = value; }
    // Stands in for the user's hand: it emits the change for this key and leaves shown_ as it was.
    void userChange(const QVariant& value) { emit ValueChanged(key_, value); }

private:
    int key_;
    QVariant shown_;
};

// The number only names the file, so item(7) is /bench/7.jpg. Nothing is written to disk here, and
// the 600 x 400 size is merely declared.
std::shared_ptr<ImageMediaItem> item(int i)
{
    auto out = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(600, 400));
    out->setMediaFile(MediaFile(FilePathString(QStringLiteral("/bench/"), QStringLiteral("%1.jpg").arg(i))));
    out->setFilled(true);
    return out;
}

struct Browser
{
    explicit Browser(int count)
    {
        // Rows the model may already hold go first, so that row i is items[i]. The slider
        // benchmark counts on this when it takes row 499 for the last of its 500 images.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (int i = 0; i < count; ++i) {
            // The list shares each item with the model, so a benchmark can read or edit an item
            // without asking the model for it.
            items << item(i);
            model.appendMediaItem(items.last());
        }
    }
    SimpleMediaItemsModel model;
    MediaList items;
};

// Each step is clocked by hand, since the library reports a mean over the iterations and the 95th
// percentile needs every single time.
void BM_SliderStepOver500Selected(benchmark::State& state)
{
    Browser browser(500);
    // Declared after the browser, the window is destroyed before the model it was given.
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&browser.model);
    BenchControl slider(Exposure);
    window.registerParameterControl(&slider, true);
    // NoUpdate sets the current image and leaves the selection alone; the next call then selects
    // without moving the current image. Both ends of its range count, so rows 0 to 499 are 500
    // images.
    browser.model.selectionModel()->setCurrentIndex(browser.model.index(0, 0), QItemSelectionModel::NoUpdate);
    browser.model.selectionModel()->select(QItemSelection(browser.model.index(0, 0), browser.model.index(499, 0)),
                                           QItemSelectionModel::ClearAndSelect);
    std::vector<double> steps;
    double value = 0.0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // The value grows at every step, so no step writes the value the images already have.
        value += 0.01;
        clock.start();
        slider.userChange(value);
        steps.push_back(clock.nsecsElapsed() / 1e6);
    }
    // A check that the work was done: had the change reached only the current image, row 0, the
    // last one would lack the final value and the run would be marked as failed.
    if (std::dynamic_pointer_cast<ImageMediaItem>(browser.items.last())->params().value(Exposure) != QVariant(value))
        state.SkipWithError("the last selected image did not follow");
    reportP95(state, steps);
}
BENCHMARK(BM_SliderStepOver500Selected)->Unit(benchmark::kMillisecond)->Iterations(200);

// No window, control or selection takes part: each image's parameters are copied out, changed and
// set back within the timed step.
void BM_HandWrittenEditsOf500_Reference(benchmark::State& state)
{
    Browser browser(500);
    std::vector<double> steps;
    double value = 0.0;
    QElapsedTimer clock;
    for (auto _ : state) {
        value += 0.01;
        clock.start();
        for (const MediaItemPtr& each : browser.items) {
            // The static cast holds because Browser fills the list with ImageMediaItem objects
            // alone.
            auto image = std::static_pointer_cast<ImageMediaItem>(each);
            MediaParams edit = image->params();
            edit.setValue(Exposure, value);
            image->setParams(edit);
        }
        steps.push_back(clock.nsecsElapsed() / 1e6);
    }
    reportP95(state, steps);
}
BENCHMARK(BM_HandWrittenEditsOf500_Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

// 150 controls, one registered key each.
QVector<int> controlKeys()
{
    QVector<int> keys;
    for (int key : ParameterRegistry::instance().parameterIds()) {
        // A registry with fewer suitable keys gives a shorter list, so the window benchmark
        // reports how many controls it really had.
        if (keys.size() == 150)
            break;
        // Keys passed over here do not count towards the 150.
        if (!MediaParams::isGlobalKey(key) && !MediaParams::isDisplayKey(key))
            keys << key;
    }
    return keys;
}

void BM_NextImageInto150Controls(benchmark::State& state)
{
    Browser browser(2);
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&browser.model);
    std::vector<std::unique_ptr<BenchControl>> controls;
    for (int key : controlKeys()) {
        // The window is given a raw pointer. Held through unique_ptr, a control keeps its address
        // while the vector grows.
        controls.push_back(std::make_unique<BenchControl>(key));
        window.registerParameterControl(controls.back().get(), true);
    }
    std::vector<double> steps;
    int row = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // Goes 1, 0, 1, 0 and so on. Setting the same current index twice would signal no change,
        // and the step would measure nothing.
        row = 1 - row;
        clock.start();
        browser.model.selectionModel()->setCurrentIndex(browser.model.index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
        steps.push_back(clock.nsecsElapsed() / 1e6);
    }
    state.counters["controls"] = double(controls.size());
    reportP95(state, steps);
}
BENCHMARK(BM_NextImageInto150Controls)->Unit(benchmark::kMillisecond)->Iterations(200);

// The looking up of each default value in the registry is inside the timed part. Controls and keys
// share one order, so index i means the same key in both.
void BM_150ControlsSetDirectly_Reference(benchmark::State& state)
{
    std::vector<std::unique_ptr<BenchControl>> controls;
    const QVector<int> keys = controlKeys();
    for (int key : keys)
        controls.push_back(std::make_unique<BenchControl>(key));
    std::vector<double> steps;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        for (size_t i = 0; i < controls.size(); ++i)
            controls[i]->SetValueWithKey(keys[int(i)], ParameterRegistry::instance().defaultValue(keys[int(i)]));
        steps.push_back(clock.nsecsElapsed() / 1e6);
    }
    reportP95(state, steps);
}
BENCHMARK(BM_150ControlsSetDirectly_Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

// Every event of the process passes the window's filter: the common path,
// an event no rule wants, beside a filter that looks at nothing.
class Passer : public QObject
{
public:
    // False lets the event go on to its target.
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

void BM_EventFilterCommonPath(benchmark::State& state)
{
    FilterWindow window(nullptr, nullptr);
    QObject target;
    QEvent event(QEvent::UpdateRequest);
    // The filter is called directly, without Qt's event delivery around it. The call through
    // QObject still reaches the window's own override, and DoNotOptimize keeps the compiler from
    // dropping the result.
    for (auto _ : state)
        benchmark::DoNotOptimize(static_cast<QObject&>(window).eventFilter(&target, &event));
}
// No iteration count is set, so the library picks one large enough to time so short a call.
BENCHMARK(BM_EventFilterCommonPath);

void BM_EmptyEventFilter_Reference(benchmark::State& state)
{
    Passer passer;
    QObject target;
    QEvent event(QEvent::UpdateRequest);
    for (auto _ : state)
        benchmark::DoNotOptimize(passer.eventFilter(&target, &event));
}
BENCHMARK(BM_EmptyEventFilter_Reference);

struct AdobeDisplay : DisplayProfileSource
{
    // The screen and the number are ignored: every display gets the same profile.
    QByteArray profileFor(const QScreen*, int) const override
    {
        const auto data = ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
        // This constructor copies the bytes, so the result stays good after `data` is gone.
        return QByteArray(reinterpret_cast<const char*>(data->data()), int(data->size()));
    }
    QString name() const override { return QStringLiteral("bench"); }
};

QImage preview24MP()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The row's address is asked for anew each time, so the loop does not depend on how rows
        // are laid out in memory.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The colours run through 0 to 255 and start again: x = 300, y = 10 gives red 44, green 10
        // and blue 54.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x + y) & 255);
    }
    return image;
}

void BM_Preview24MPForAnAdobeRgbDisplay(benchmark::State& state)
{
    std::vector<std::unique_ptr<DisplayProfileSource>> sources;
    sources.push_back(std::make_unique<AdobeDisplay>());
    // The service takes over the sources.
    DisplayColourService service(std::move(sources));
    // Done once ahead of the loop, so only the conversion is timed.
    service.updateForFrame(QRect(0, 0, 100, 100));
    const QImage preview = preview24MP();
    for (auto _ : state)
        benchmark::DoNotOptimize(service.convertedForDisplay(preview));
}
BENCHMARK(BM_Preview24MPForAnAdobeRgbDisplay)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareLittleCmsTransform24MP_Reference(benchmark::State& state)
{
    const auto adobe = ColorManager::profileToIccData(ColorManager::createAdobeRGBProfile());
    cmsHPROFILE source = cmsCreate_sRGBProfile();
    cmsHPROFILE destination = cmsOpenProfileFromMem(adobe->data(), cmsUInt32Number(adobe->size()));
    // Format_RGB32 lies in memory as blue, green, red and a filler byte on a little-endian
    // machine, hence BGRA on both sides.
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_8, destination, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    const QImage preview = preview24MP();
    // Made once, so its allocation is not in the timed loop.
    QImage out(preview.size(), QImage::Format_RGB32);
    // One call takes the image as a single run of 24,000,000 pixels. That works because rows of
    // 4-byte pixels have no padding: 6000 pixels are exactly 24,000 bytes.
    for (auto _ : state)
        cmsDoTransform(transform, preview.constBits(), out.bits(), cmsUInt32Number(preview.width() * preview.height()));
    // Little CMS handles are plain C handles and have to be released by hand.
    cmsDeleteTransform(transform);
    cmsCloseProfile(destination);
    cmsCloseProfile(source);
}
BENCHMARK(BM_BareLittleCmsTransform24MP_Reference)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it.
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    // Has to come before the benchmarks run, since controlKeys() and the default values are read
    // from the registry.
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
