// What moving the focus costs with two windows that each have their own
// action of 400 commands: a focus move inside the active window (the common
// case: typing, tabbing through sliders) and a switch of the active window,
// each beside the same move with no commands registered. Each reports its
// 95th percentile in milliseconds as p95_ms.
#include "OffscreenApplication.h"
#include "Percentile95.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kCommands = 400;

// A window with two fields to move the focus between.
struct Window
{
    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(first);
        layout->addWidget(second);
        widget.show();
    }
    QWidget widget;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
};

struct TwoWindows
{
    explicit TwoWindows(bool withCommands)
    {
        ShortcutManager* manager = ShortcutManager::instance();
        manager->clear();
        if (!withCommands)
            return;
        for (int i = 0; i < kCommands; ++i) {
            const QString identifier = QStringLiteral("benchCommand%1").arg(i);
            const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::ALT | (Qt::Key_A + i % 26))};
            for (Window* window : {&one, &two})
                manager->addWindowAction(identifier, identifier, keys, new QAction(identifier, &window->widget));
        }
    }
    ~TwoWindows() { ShortcutManager::instance()->clear(); }
    Window one;
    Window two;
};

void activate(Window& window)
{
    QApplication::setActiveWindow(&window.widget);
    QApplication::processEvents();
}

void focusMoves(benchmark::State& state, bool withCommands)
{
    TwoWindows windows(withCommands);
    activate(windows.two);
    std::vector<double> times;
    bool onFirst = false;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // The focus signal runs its slots before setFocus returns.
        (onFirst ? windows.two.second : windows.two.first)->setFocus();
        times.push_back(elapsedMs(clock));
        onFirst = !onFirst;
    }
    reportP95(state, times);
}

void windowSwitches(benchmark::State& state, bool withCommands)
{
    TwoWindows windows(withCommands);
    std::vector<double> times;
    bool toFirst = true;
    for (auto _ : state) {
        Window& next = toFirst ? windows.one : windows.two;
        QElapsedTimer clock;
        clock.start();
        activate(next);
        times.push_back(elapsedMs(clock));
        toFirst = !toFirst;
    }
    reportP95(state, times);
}

BENCHMARK_CAPTURE(focusMoves, InTheActiveWindow400Commands, true)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_CAPTURE(focusMoves, InTheActiveWindow_Reference, false)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK_CAPTURE(windowSwitches, 400Commands, true)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK_CAPTURE(windowSwitches, _Reference, false)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    offscreenApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ShortcutManager::instance()->clear();
    return 0;
}
