// Opening an overlay kind's texture popup over 300 user textures: the first
// opening lays out every thumbnail; the reference reopens a popup already
// laid out. Both report their 95th percentile in milliseconds as p95_ms.
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "FrameTimes.h"
#include "OverlayTextureFiles.h"
#include "StyleManager.h"
#include "TextureSwitchPopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kTexture = fourCharCode("TDLy");

std::unique_ptr<TextureSwitchPopup> loadedPopup(QWidget* parent)
{
    auto popup = std::make_unique<TextureSwitchPopup>(parent, kTexture, QStringLiteral("DustScratch"));
    popup->loadFolder(texturesFolder(), true);
    return popup;
}

void open(TextureSwitchPopup& popup, QWidget& anchor)
{
    popup.popupAt(anchor.mapToGlobal(QPoint(0, 0)), anchor.mapToGlobal(QPoint(100, 120)), QString());
    // Showing the popup posts events; processing them here keeps their work inside the caller's
    // clock.
    QCoreApplication::processEvents();
}

void BM_FirstOpeningOf300Textures(benchmark::State& state)
{
    QWidget anchor;
    anchor.resize(200, 200);
    anchor.show();
    std::vector<double> times;
    for (auto _ : state) {
        // Each iteration needs a new popup, because a reused one would already be laid out.
        // Building it and loading its folder stay outside both timings; hiding and destroying it
        // fall outside the clock behind p95_ms, but inside the benchmark's own time.
        state.PauseTiming();
        std::unique_ptr<TextureSwitchPopup> popup = loadedPopup(&anchor);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        open(*popup, anchor);
        times.push_back(elapsedMs(clock));
        popup->hide();
    }
    reportP95(state, times);
}
BENCHMARK(BM_FirstOpeningOf300Textures)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Reopening_Reference(benchmark::State& state)
{
    QWidget anchor;
    anchor.resize(200, 200);
    anchor.show();
    // Declared after the anchor, the popup is destroyed before the widget it was given as parent.
    std::unique_ptr<TextureSwitchPopup> popup = loadedPopup(&anchor);
    // One opening before the loop takes the first layout out of the timings.
    open(*popup, anchor);
    popup->hide();
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        open(*popup, anchor);
        times.push_back(elapsedMs(clock));
        popup->hide();
    }
    reportP95(state, times);
}
BENCHMARK(BM_Reopening_Reference)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    {
        StyleManager style(home.path());
        application.setStyleSheet(style.styleSheet());
    }
    registerEditParameters();
    // Names run from Texture000 to Texture299, and i % 12 deals them into 12 sets of 25. A texture
    // that can't be added ends the program with code 1, so no timing is reported over a smaller
    // collection.
    for (int i = 0; i < 300; ++i)
        if (!addUserTexture(QStringLiteral("Texture%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("Texture %1").arg(i), QStringLiteral("Set %1").arg(i % 12), kTexture,
                            QStringLiteral("DustScratch")))
            return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
