// The centre grid while a photographer flings through a big folder: the
// frame time of a scroll step with 300 cells in view over 10,000 items
// (goal: 95th percentile at most 16 ms), beside a plain graphics view that
// scrolls 300 rectangles; and a model reset of 10,000 items, which reuses
// the thumbnail models by id, beside creating the models afresh.
#include "GuiBenchMain.h"
#include "FrameTimes.h"
#include "PeakMemory.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollBar>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Items = 10000;
// 20 columns of 100 px and 15 rows: 300 cells on screen.
const QSize ViewSize(2000, 1500);
constexpr int Columns = 20;


void fill(SimpleMediaItemsModel& model)
{
    for (int i = 0; i < Items; ++i) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
        item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/photos/"), QStringLiteral("IMG_%1.JPG").arg(i))));
        item->setFilled(true);
        model.appendMediaItem(item);
    }
}

// Scrolls one row a frame to the end and back, painting each frame.
void scrollFrames(QGraphicsView& view, benchmark::State& state)
{
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : state) {
        for (int value = 0; value <= bar->maximum(); value += 101) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(value);
            view.viewport()->repaint();
            frames.push_back(elapsedMs(timer));
        }
    }
    state.counters["frames"] = double(frames.size());
    reportP95(state, frames);
}

void BM_ReferencePlainViewScroll300Rects(benchmark::State& state)
{
    QGraphicsScene scene;
    for (int i = 0; i < Items; ++i)
        scene.addRect(QRectF((i % Columns) * 101, (i / Columns) * 101, 100, 100), QPen(Qt::NoPen), QBrush(Qt::darkGray));
    QGraphicsView view(&scene);
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(ViewSize);
    view.show();
    scrollFrames(view, state);
}
BENCHMARK(BM_ReferencePlainViewScroll300Rects)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GridScroll10kWith300Cells(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    fill(model);
    ThumbnailControlState controls(QStringLiteral("BenchGrid"), true);
    const double before = residentMemoryMB();
    ThumbnailGroupView view;
    view.createGroup(true);
    view.setControlState(&controls);
    view.setModel(&model);
    view.setNumColumns(Columns);
    view.resize(ViewSize);
    view.show();
    view.ready();
    QApplication::processEvents();
    // The grid's own memory for 10,000 items: thumbnail models, cells, scene.
    state.counters["grid_resident_MB"] = residentMemoryMB() - before;
    scrollFrames(view, state);
    state.counters["revealed"] = double(view.revealedThumbnails().size());
}
BENCHMARK(BM_GridScroll10kWith300Cells)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReferenceCreateTenThousandThumbnailModels(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    fill(model);
    for (auto _ : state) {
        std::vector<std::unique_ptr<ThumbnailModel>> models;
        models.reserve(Items);
        for (int i = 0; i < Items; ++i)
            models.push_back(std::make_unique<ThumbnailModel>(&model, QPersistentModelIndex(model.indexForFlatRow(i)),
                                                              nullptr, nullptr));
        benchmark::DoNotOptimize(models.data());
    }
}
BENCHMARK(BM_ReferenceCreateTenThousandThumbnailModels)->Unit(benchmark::kMillisecond);

// A re-sort announced as a reset: the grid unbinds and rebinds its pooled models.
void BM_GridResetOf10kReusingItsModels(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    fill(model);
    ThumbnailGroupView view;
    view.createGroup(true);
    view.setModel(&model);
    view.resize(ViewSize);
    for (auto _ : state) {
        QMetaObject::invokeMethod(&view, "onModelAboutToBeReset");
        QMetaObject::invokeMethod(&view, "onModelReset");
    }
    state.counters["thumbnails"] = double(view.numThumbnails());
}
BENCHMARK(BM_GridResetOf10kReusingItsModels)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
