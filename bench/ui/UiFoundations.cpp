// What a user feels of the interface's foundations: one slider step from
// the wheel or a key to its ValueChanged (beside a plain QSlider step), the
// frames of a panel expanding in a group of 20 panels and of a dock sliding
// out with them (beside repainting the still window), and opening a message
// box and a popover (beside a plain dialog). Each reports its 95th
// percentile in milliseconds as p95_ms.
#include "BenchHome.h"
#include "Percentile95.h"
#include "ControlPanel.h"
#include "CustomSlider.h"
#include "Dock.h"
#include "DockMaster.h"
#include "IntSliderControl.h"
#include "LvMessageBox.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "Popover.h"
#include "StyleManager.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// Times single interface steps inside google-benchmark loops: each pass clocks one step, adds the
// milliseconds to a vector, and reportP95 turns that vector into the figure once the loop ends.
// The slider measures share a hovered control and the panel measures a populated window, while the
// dock, dialog and popover measures build their own. Animations are started, paused and then moved
// by hand, so the number of frames doesn't depend on how fast the machine paints. Modal windows
// are timed and closed by a zero timer queued before the blocking call.
constexpr int kPanels = 20;
// Animation time between two drawn frames, not a wait: a 200 ms animation gives 12 frames, at 16,
// 32 and so on up to 192.
constexpr int kFrameMs = 16;

ControlPanel* stubPanel(const QString& name, bool expanded, QWidget* parent)
{
    auto* panel = new ControlPanel(name, name, parent, expanded);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    for (int row = 0; row < 6; ++row)
        layout->addWidget(new QLabel(QStringLiteral("%1 row %2").arg(name).arg(row)));
    panel->setContentWidget(content);
    return panel;
}

// A slider control rested on and highlighted, in a shown window.
struct HoveredSlider
{
    // The order matters: the control is shown and its events handled before the hover is imitated,
    // and the delay is set to zero before the two event rounds that let the hover take effect.
    HoveredSlider()
    {
        control = new IntSliderControl(0, QStringLiteral("Exposure"), QString(), -1000000, 1000000, -1);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        window.show();
        QCoreApplication::processEvents();
        control->slider()->setAttribute(Qt::WA_UnderMouse);
        // Looked up by name at run time, so renaming "entered" in the slider would still compile
        // but leave the control without its hover.
        QMetaObject::invokeMethod(control->slider(), "entered");
        control->setHoverDelay(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Connected last, so that no change made during set-up is counted. The lambda holds
        // `this`, so the struct has to stay where it was built.
        QObject::connect(control, &ParameterControl::ValueChanged, [this] { ++changes; });
    }
    QWidget window;
    // Owned by `window`, which becomes its parent through the layout.
    IntSliderControl* control = nullptr;
    int changes = 0;
};

void BM_SliderWheelStep(benchmark::State& state)
{
    HoveredSlider slider;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const int before = slider.changes;
        // An angle delta of 120 is one notch of an ordinary wheel.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent straight to the control, so neither the real pointer's position nor the focus
        // matters.
        QCoreApplication::sendEvent(slider.control, &wheel);
        // The change may come from a later event-loop turn, so the clock runs until the counter
        // moves. Every step must therefore emit ValueChanged for the loop to end.
        while (slider.changes == before)
            QCoreApplication::processEvents();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
// With no fixed iteration count the library chooses how often to repeat. The unit applies to its
// own time columns; p95_ms stays in milliseconds.
BENCHMARK(BM_SliderWheelStep)->Unit(benchmark::kMicrosecond);

void BM_SliderKeyStep(benchmark::State& state)
{
    HoveredSlider slider;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // sendEvent returns once the handler has run, so the sample holds that work and no
        // event-loop turn.
        QCoreApplication::sendEvent(slider.control, &key);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_SliderKeyStep)->Unit(benchmark::kMicrosecond);

void BM_PlainSliderStep_Reference(benchmark::State& state)
{
    QSlider slider(Qt::Horizontal);
    // Starting from 0 in single steps of 1, the slider can take a million steps before it reaches
    // its maximum, where valueChanged would stop.
    slider.setRange(-1000000, 1000000);
    int changes = 0;
    QObject::connect(&slider, &QSlider::valueChanged, [&changes] { ++changes; });
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        slider.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        times.push_back(elapsedMs(clock));
    }
    benchmark::DoNotOptimize(changes);
    reportP95(state, times);
}
BENCHMARK(BM_PlainSliderStep_Reference)->Unit(benchmark::kMicrosecond);

// A group of 20 panels in a window, half of them expanded.
struct PanelWindow
{
    PanelWindow()
    {
        group = new PanelGroup(QStringLiteral("Bench"), QStringLiteral("Bench"), false, &window);
        for (int index = 0; index < kPanels; ++index) {
            // Even numbers start expanded, so panel 1, the one animated later, starts collapsed.
            panels.append(stubPanel(QStringLiteral("P%1").arg(index), index % 2 == 0, group->contentsWidget()));
            group->addPanel(panels.last());
        }
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(group);
        window.resize(300, 900);
        window.show();
        QCoreApplication::processEvents();
        // Made after the window is shown and its events handled, so the image has the window's
        // final size.
        frame = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
    }

    // Steps the animation by one frame's time and paints the window.
    double drawFrame(QAbstractAnimation* animation, int time)
    {
        QElapsedTimer clock;
        clock.start();
        // Sets the animated value, whose layout requests are posted; processEvents delivers them,
        // so that render paints the new geometry rather than the previous one.
        animation->setCurrentTime(time);
        QCoreApplication::processEvents();
        window.render(&frame);
        return elapsedMs(clock);
    }

    QWidget window;
    PanelGroup* group = nullptr;
    QList<ControlPanel*> panels;
    QImage frame;
};

void BM_PanelExpandFrame(benchmark::State& state)
{
    PanelWindow window;
    std::vector<double> times;
    ControlPanel* panel = window.panels.at(1);
    for (auto _ : state) {
        // Flips the state on each pass: from collapsed, 20 iterations make 10 expansions and 10
        // collapses.
        panel->setExpanded(!panel->expanded(), true);
        QPropertyAnimation* animation = panel->animation();
        // Paused so that its own timer can't move it between the hand-set times.
        animation->pause();
        for (int time = kFrameMs; time <= animation->duration(); time += kFrameMs)
            times.push_back(window.drawFrame(animation, time));
        // The loop can stop short of the end, at 192 of 200 ms for instance. Going to the full
        // duration completes the animation before the next pass flips the panel again.
        animation->setCurrentTime(animation->duration());
        QCoreApplication::processEvents();
    }
    reportP95(state, times);
}
BENCHMARK(BM_PanelExpandFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StillPanelsFrame_Reference(benchmark::State& state)
{
    PanelWindow window;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Takes the place of the animation step in drawFrame; the event handling and render that
        // follow are the same, so the two measures can be compared.
        window.window.update();
        QCoreApplication::processEvents();
        window.window.render(&window.frame);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_StillPanelsFrame_Reference)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DockSlideFrame(benchmark::State& state)
{
    QMainWindow window;
    auto* master = new DockMaster(QStringLiteral("Bench"), QStringLiteral("Bench"), &window);
    master->setCenterWidget(new QLabel(QStringLiteral("preview")));
    auto* dock = new PanelDock(QStringLiteral("BenchLeft"), QStringLiteral("Left"), master->dock(DockSide::DockLeft));
    for (int index = 0; index < kPanels; ++index) {
        // Panels 0 to 9 go to the top group and 10 to 19 to the bottom one. With every third
        // expanded, that makes four open above and three below.
        PanelGroup* group = index < kPanels / 2 ? dock->splitter()->topGroup() : dock->splitter()->bottomGroup();
        group->addPanel(stubPanel(QStringLiteral("D%1").arg(index), index % 3 == 0, group->contentsWidget()));
    }
    master->setDockWidget(DockSide::DockLeft, dock);
    master->setDockVisible(DockSide::DockLeft, true);
    window.resize(1200, 800);
    window.show();
    QCoreApplication::processEvents();
    Dock* left = master->dock(DockSide::DockLeft);
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (auto _ : state) {
        if (left->isOpen())
            left->animateClose();
        else
            left->animateOpen();
        QPropertyAnimation* animation = left->animation();
        animation->pause();
        for (int time = kFrameMs; time <= animation->duration(); time += kFrameMs) {
            QElapsedTimer clock;
            clock.start();
            // A backward animation runs from its duration down to 0, so the time is mirrored: at
            // 200 ms, the first frame is set to 184 instead of 16.
            animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward
                                          ? time
                                          : animation->duration() - time);
            QCoreApplication::processEvents();
            window.render(&frame);
            times.push_back(elapsedMs(clock));
        }
        animation->stop();
        // stop() leaves the dock where the last frame put it, perhaps short of its end. Setting
        // the full dimension or 0 gives the next pass a settled start; this relies on isOpen()
        // already telling the new state.
        left->setExtension(left->isOpen() ? left->dimension() : 0);
        QCoreApplication::processEvents();
    }
    reportP95(state, times);
}
BENCHMARK(BM_DockSlideFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// Time from the call to the box being on screen; it is then answered.
void BM_OpenMessageBox(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Queued before the blocking call, so it fires in the box's own event loop. It refers to
        // locals of this pass and so must run before the pass ends.
        QTimer::singleShot(0, [&clock, &times] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Read before the click, so closing the box isn't part of the sample.
            times.push_back(elapsedMs(clock));
            if (box)
                box->button(QMessageBox::No)->click();
        });
        LvMessageBox::question(nullptr, QStringLiteral("Delete Preset"),
                               QStringLiteral("Delete the preset 'Soft': are you sure?"));
    }
    reportP95(state, times);
}
BENCHMARK(BM_OpenMessageBox)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_OpenPlainDialog_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("Delete the preset 'Soft': are you sure?")));
        layout->addWidget(new QPushButton(QStringLiteral("No")));
        // Started after the dialog is built, so the sample covers only exec() up to the timer's
        // turn.
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [&clock, &times, &dialog] {
            times.push_back(elapsedMs(clock));
            dialog.reject();
        });
        dialog.exec();
    }
    reportP95(state, times);
}
BENCHMARK(BM_OpenPlainDialog_Reference)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_OpenPopover(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        Popover popover;
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        for (int row = 0; row < 10; ++row)
            layout->addWidget(new QLabel(QStringLiteral("Panel %1").arg(row)));
        popover.setWidget(content);
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(0, [&clock, &times, &popover] {
            times.push_back(elapsedMs(clock));
            // Has to end exec() below, or the pass would not go on.
            popover.close();
        });
        popover.exec(QRect(200, 200, 20, 20));
    }
    reportP95(state, times);
}
BENCHMARK(BM_OpenPopover)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    // Built before the application and, as the first local, destroyed after it.
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    {
        // The program's style sheet: the frames are painted as the user sees them.
        StyleManager style(home.path());
        // The application keeps its own copy of the style sheet text, so the style manager can go
        // before the benchmarks run.
        application.setStyleSheet(style.styleSheet());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
