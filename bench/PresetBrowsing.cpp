// Scrolling through presets: the preset grid over 10,000 presets, one step
// of 40 px per iteration (frames come from the pool; the reference builds
// the same cells as new frames each step), and the preset browser's
// relayout of 2,000 tiles, which every resize and expand animation step
// runs (a frame is 16 ms). Painting is the view's and is left out.
#include "BenchHome.h"
#include "BrowseControlFrame.h"
#include "BrowseControlMaster.h"
#include "BrowseGraphicsWidget.h"
#include "BrowseRenderer.h"
#include "BrushPresetManager.h"
#include "Preset.h"
#include "SettingsScene.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Scrolling is measured without renders: a renderer with no cache answers
// every cell with a failure, off the measured step.
class NoLook : public BrowseRenderer
{
public:
    using BrowseRenderer::BrowseRenderer;

protected:
    void applyPreset(MediaCacheRequest&, const Preset*) override {}
};

class Grid : public BrowseGraphicsWidget
{
protected:
    BrowseRenderer* createRenderer() override { return new NoLook(nullptr, this); }
    bool editPreset(const Preset*, QString&, QString&, QString&) override { return false; }
    void removePresetFiles(const Preset*) override {}
};

struct Presets
{
    QTemporaryDir folder;
    BrushPresetManager manager;
    Presets()
    {
        manager.load(false, folder.path(), QString());
        manager.beginUpdate();
        for (int i = 0; i < 10000; ++i) {
            Preset* preset = manager.createPreset(true);
            preset->setPresetName(QStringLiteral("Preset %1").arg(i, 5, 10, QLatin1Char('0')));
            preset->setPresetCategory(QStringLiteral("Category %1").arg(i % 40));
        }
        manager.endUpdate();
    }
};

Presets& presets()
{
    static Presets instance;
    return instance;
}

void BM_GridScrollStep(benchmark::State& state)
{
    QGraphicsScene scene;
    auto* grid = new Grid;
    scene.addItem(grid);
    QWindow window;
    grid->initialize(nullptr, &presets().manager, &window);
    grid->setViewportSize(QSize(400, 800));
    const qreal height = grid->contentSize().height();
    qreal y = 0;
    for (auto _ : state) {
        y = y + 40 > height - 800 ? 0 : y + 40;
        grid->setRevealedRect(QRectF(0, y, 400, 800), false);
    }
    state.counters["frames_made"] = grid->controlMaster()->createdControlFrames();
}
BENCHMARK(BM_GridScrollStep)->Unit(benchmark::kMicrosecond);

void BM_NewFramesPerStep_Reference(benchmark::State& state)
{
    QGraphicsScene scene;
    auto* parent = new QGraphicsWidget;
    scene.addItem(parent);
    const int cells = (800 / 100 + 1) * 4;
    for (auto _ : state) {
        std::vector<BrowseControlFrame*> frames;
        for (int i = 0; i < cells; ++i) {
            auto* frame = new BrowseControlFrame(parent);
            frame->setText(QStringLiteral("Preset %1").arg(i));
            frame->setGeometry(QRectF((i % 4) * 100, (i / 4) * 100, 100, 100));
            frames.push_back(frame);
        }
        for (BrowseControlFrame* frame : frames)
            delete frame;
    }
}
BENCHMARK(BM_NewFramesPerStep_Reference)->Unit(benchmark::kMicrosecond);

void BM_BrowserRelayout2000(benchmark::State& state)
{
    SettingsScene scene(nullptr, nullptr);
    for (int i = 0; i < 2000; ++i)
        scene.addSetting(QStringLiteral(">/p%1.r1o").arg(i), QStringLiteral("Category %1").arg(i % 25), false, false,
                         QStringLiteral("Preset %1").arg(i), QString());
    int width = 300;
    for (auto _ : state) {
        width = width == 300 ? 301 : 300;
        scene.setViewWidth(width);
    }
}
BENCHMARK(BM_BrowserRelayout2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
