// What a user feels of the thumbnail controls and the preview's layouts:
// building the thumbnail menu of one of 1,000 selected images (beside a
// plain menu of as many entries), and switching the preview from Single to
// Six views (beside laying out six plain widgets). Each reports its 95th
// percentile in milliseconds as p95_ms.
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"
#include "MainWidget.h"
#include "Percentile95.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlMaster.h"

#include <QApplication>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The number is padded to four digits, so i = 7 gives IMG_0007.JPG and the names sort in the same
// order as the numbers.
std::shared_ptr<ImageMediaItem> jpegItem(int i)
{
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
    item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/bench/"), QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')))));
    item->setFilled(true);
    return item;
}

// Built on the first call, which has to come after the QApplication exists, and shared by later
// calls, so the cost of a thousand appends stays out of the timings. The model is never deleted,
// so no destructor runs for it after the application is gone.
SimpleMediaItemsModel& thousandSelected()
{
    static SimpleMediaItemsModel* model = [] {
        auto* made = new SimpleMediaItemsModel;
        for (int i = 0; i < 1000; ++i)
            made->appendMediaItem(jpegItem(i));
        // Lets events queued while the rows were appended run before the selection is made, not
        // inside the first timed menu.
        for (int turn = 0; turn < 20; ++turn)
            QApplication::processEvents();
        QItemSelection all(made->index(0, 0), made->index(999, 0));
        made->selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current index to row 500 and keeps all 1,000 rows selected;
        // ClearAndSelect here would leave just that row.
        made->selectionModel()->setCurrentIndex(made->index(500, 0), QItemSelectionModel::NoUpdate);
        return made;
    }();
    return *model;
}

void BM_ThumbnailMenuOfAThousandSelected(benchmark::State& state)
{
    SimpleMediaItemsModel& model = thousandSelected();
    ThumbnailControlMaster master(QStringLiteral("Bench"), nullptr);
    master.setModel(&model);
    int entries = 0;
    // Assigns rather than adds, so the counter reports the size of the last menu inspected, not a
    // sum over the iterations.
    master.setMenuInspector([&](QMenu* menu) { entries = menu->actions().size(); });
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Row 500 is the current index and part of the selection.
        master.showContextMenu(nullptr, QPoint(10, 10), model.index(500, 0), nullptr, nullptr, nullptr, QString());
        times.push_back(elapsedMs(clock));
    }
    state.counters["entries"] = entries;
    reportP95(state, times);
}
BENCHMARK(BM_ThumbnailMenuOfAThousandSelected)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PlainMenu_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QMenu menu;
        for (int i = 0; i < 30; ++i)
            menu.addAction(QStringLiteral("Entry %1").arg(i));
        // The sample is taken before the menu goes out of scope, so p95_ms covers building the
        // entries but not destroying them. The menu is never shown.
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_PlainMenu_Reference)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PreviewSingleToSix(benchmark::State& state)
{
    MainWidget area;
    area.resize(1600, 1000);
    area.show();
    std::vector<double> times;
    for (auto _ : state) {
        // Going back to Single happens before the clock starts, so p95_ms holds just the switch to
        // Six, while the library's own time per iteration includes both.
        area.setLayout(MainWidget::Single);
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        area.setLayout(MainWidget::Six);
        // Inside the timed span, so that layout and paint events posted by the switch count too.
        QApplication::processEvents();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_PreviewSingleToSix)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SixPlainWidgets_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QWidget holder;
        holder.resize(1600, 1000);
        auto* grid = new QGridLayout(&holder);
        // Two rows of three: i = 4 lands in row 1, column 1. The holder owns the cells and the
        // grid, and deletes them at the end of the iteration, after the sample is taken.
        for (int i = 0; i < 6; ++i)
            grid->addWidget(new QWidget(&holder), i / 3, i % 3);
        holder.show();
        QApplication::processEvents();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_SixPlainWidgets_Reference)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it.
    BenchHome home;
    // Has to precede the QApplication, which picks its platform plugin when constructed. A value
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
