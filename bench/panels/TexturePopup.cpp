// Opening an overlay kind's texture popup over 300 user textures: the first
// opening lays out every thumbnail; the reference reopens a popup already
// laid out. Both report their 95th percentile in milliseconds as p95_ms.
#include "EditBenchMain.h"
#include "FrameTimes.h"
#include "OverlayTextureFiles.h"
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

// The widget the popup opens beside, shown.
struct Anchor : QWidget
{
    Anchor()
    {
        resize(200, 200);
        show();
    }
};

// One opening, in milliseconds; the popup is hidden again.
double timedOpening(TextureSwitchPopup& popup, QWidget& anchor)
{
    QElapsedTimer clock;
    clock.start();
    popup.popupAt(anchor.mapToGlobal(QPoint(0, 0)), anchor.mapToGlobal(QPoint(100, 120)), QString());
    QCoreApplication::processEvents();
    const double ms = elapsedMs(clock);
    popup.hide();
    return ms;
}

void BM_FirstOpeningOf300Textures(benchmark::State& state)
{
    Anchor anchor;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TextureSwitchPopup> popup = loadedPopup(&anchor);
        state.ResumeTiming();
        times.push_back(timedOpening(*popup, anchor));
    }
    reportP95(state, times);
}
BENCHMARK(BM_FirstOpeningOf300Textures)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Reopening_Reference(benchmark::State& state)
{
    Anchor anchor;
    std::unique_ptr<TextureSwitchPopup> popup = loadedPopup(&anchor);
    timedOpening(*popup, anchor);
    std::vector<double> times;
    for (auto _ : state)
        times.push_back(timedOpening(*popup, anchor));
    reportP95(state, times);
}
BENCHMARK(BM_Reopening_Reference)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return runEditBenchmarks(argc, argv, [] {
        for (int i = 0; i < 300; ++i)
            addUserTexture(QStringLiteral("Texture%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Texture %1").arg(i),
                           QStringLiteral("Set %1").arg(i % 12), kTexture, QStringLiteral("DustScratch"));
        return 0;
    });
}
