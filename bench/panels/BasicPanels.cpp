// What a user feels of the basic panel: building it (21 sliders and about
// 100 shortcut actions; beside building 21 plain labelled QSliders), pushing
// one image's edit into it (beside setting 21 plain QSliders), and the
// roll-up monitor's refresh of 20 panels' reset buttons for the current
// image (beside copying that image's edit alone), and a 200 px hue wheel
// repainted during a drag (beside repainting it unchanged). Each reports its
// 95th percentile in milliseconds as p95_ms.
#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "BasicPanel.h"
#include "BenchHome.h"
#include "Percentile95.h"
#include "PlainSliders.h"
#include "EditParameterTable.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "IntSliderControl.h"
#include "MediaItemPropertyID.h"
#include "ParameterRegistry.h"
#include "QuadWheel.h"
#include "SimpleMediaItemsModel.h"
#include "StyleManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The window as a panel sees it: it keeps the registered controls, and a
// push is what the window does for a new current image: every key of the
// edit into every control registered for it, signals blocked.
class PushingWindow : public EditWindowServices
{
public:
    void registerParameterControl(ParameterControl* control, bool) override
    {
        for (int key : control->GetParameterKeys())
            controls.insert(key, control);
    }
    void beginParameterPreview() override {}
    void endParameterPreview() override {}
    void acceptParameterPreview() override {}
    MediaParams currentParameters() const override { return MediaParams(); }
    void showUIActionNotification(const QString&, int) override {}

    void push(const MediaParams& edit)
    {
        const ParameterRegistry& registry = ParameterRegistry::instance();
        for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
            const QVariant stored = edit.value(it.key());
            const QSignalBlocker blocker(it.value());
            it.value()->SetValueWithKey(it.key(), stored.isValid() ? stored : registry.defaultValue(it.key()));
        }
    }

    QMultiHash<int, ParameterControl*> controls;
};

// A raw image with an edit of the panel's keys, current in its model.
struct RawImage
{
    RawImage()
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        item->setFileName(QStringLiteral("IMG_0001.CR2"));
        edit.setValue(fourCharCode("DPve"), 3);
        edit.setValue(fourCharCode("CFex"), 0.35);
        edit.setValue(fourCharCode("CFte"), 12.5);
        edit.setValue(fourCharCode("20hi"), -40.0);
        edit.setValue(fourCharCode("CFvb"), 15);
        item->setParams(edit);
        StatefulDoubleVector2 white { 0.3457, 0.3585, 1 };
        item->setProperty(MPR_WhitePoint, white.toVariant());
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }

    SimpleMediaItemsModel model;
    MediaParams edit;
};

void BM_BuildBasicPanel(benchmark::State& state)
{
    RawImage image;
    std::vector<double> times;
    for (auto _ : state) {
        BFRollUpMonitor::create(nullptr);
        PushingWindow window;
        QElapsedTimer clock;
        clock.start();
        auto panel = std::make_unique<BasicPanel>(&window, &image.model, nullptr, nullptr);
        times.push_back(elapsedMs(clock));
        panel.reset();
        BFRollUpMonitor::destroy();
    }
    reportP95(state, times);
}
BENCHMARK(BM_BuildBasicPanel)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_BuildPlainSliders_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto panel = buildPlainSliders(21);
        benchmark::DoNotOptimize(panel.get());
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_BuildPlainSliders_Reference)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PushEditIntoBasicPanel(benchmark::State& state)
{
    RawImage image;
    BFRollUpMonitor::create(nullptr);
    PushingWindow window;
    {
        BasicPanel panel(&window, &image.model, nullptr, nullptr);
        panel.show();
        QCoreApplication::processEvents();
        std::vector<double> times;
        MediaParams other = image.edit;
        for (auto _ : state) {
            // Alternate two edits so that every push changes what is shown.
            other.setValue(fourCharCode("CFex"), -other.value(fourCharCode("CFex")).toDouble());
            QElapsedTimer clock;
            clock.start();
            window.push(other);
            times.push_back(elapsedMs(clock));
        }
        reportP95(state, times);
    }
    BFRollUpMonitor::destroy();
}
BENCHMARK(BM_PushEditIntoBasicPanel)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_SetPlainSliders_Reference(benchmark::State& state)
{
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    std::vector<QSlider*> sliders;
    for (int row = 0; row < 21; ++row) {
        sliders.push_back(new QSlider(Qt::Horizontal));
        sliders.back()->setRange(-100, 100);
        layout->addWidget(sliders.back());
    }
    panel.show();
    QCoreApplication::processEvents();
    std::vector<double> times;
    int sign = 1;
    for (auto _ : state) {
        sign = -sign;
        QElapsedTimer clock;
        clock.start();
        for (QSlider* slider : sliders)
            slider->setValue(sign * 35);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_SetPlainSliders_Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

// 20 roll-ups of 10 sliders each, as many as the editing window has panels.
void BM_RollUpMonitorRefresh(benchmark::State& state)
{
    RawImage image;
    BFRollUpMonitor* monitor = BFRollUpMonitor::create(nullptr);
    monitor->setModel(&image.model);
    std::vector<std::unique_ptr<BFRollUpControl> > rollUps;
    const QList<int> keys = ParameterRegistry::instance().parameterIds();
    for (int panel = 0; panel < 20; ++panel) {
        rollUps.push_back(std::make_unique<BFRollUpControl>(QStringLiteral("Panel"), QStringLiteral("Panel"), nullptr,
                                                            RollUpOptions()));
        for (int slider = 0; slider < 10; ++slider)
            rollUps.back()->addWidget(new IntSliderControl(keys.value((panel * 10 + slider) % keys.size()),
                                                           QString(), QString(), -100, 100, -1));
    }
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        monitor->updateResetButtons();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
    rollUps.clear();
    BFRollUpMonitor::destroy();
}
BENCHMARK(BM_RollUpMonitorRefresh)->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_CopyCurrentEdit_Reference(benchmark::State& state)
{
    RawImage image;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MediaParams copy = image.model.index(0, 0).data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        copy.removeDefaultValues();
        benchmark::DoNotOptimize(copy);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_CopyCurrentEdit_Reference)->Unit(benchmark::kMillisecond)->Iterations(500);

// A 200 px hue wheel repainted as a drag moves its left handle: the overlay
// is drawn again for every new value (beside repainting it unchanged).
void repaintWheel(benchmark::State& state, bool moving)
{
    QWidget window;
    auto* wheel = new QuadWheel(&window);
    wheel->setPeriod(360);
    wheel->setBackgroundMode(1);
    wheel->resize(201, 201);
    window.resize(210, 210);
    window.show();
    for (QuadValues::Handle handle : { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right,
                                       QuadValues::RightFeather })
        wheel->setValue(handle, 40.0 * handle);
    wheel->grab();
    std::vector<double> times;
    double left = 80;
    for (auto _ : state) {
        if (moving)
            wheel->setValue(QuadValues::Left, left = left >= 110 ? 80 : left + 0.5);
        QElapsedTimer clock;
        clock.start();
        // Rendered at once: a grab paints the widget, caches and all.
        benchmark::DoNotOptimize(wheel->grab());
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}

void BM_QuadWheelDragRepaint(benchmark::State& state)
{
    repaintWheel(state, true);
}
BENCHMARK(BM_QuadWheelDragRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_QuadWheelStillRepaint_Reference(benchmark::State& state)
{
    repaintWheel(state, false);
}
BENCHMARK(BM_QuadWheelStillRepaint_Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    {
        StyleManager style(home.path());
        application.setStyleSheet(style.styleSheet());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
