// What a user feels of the preferences: opening the window at the
// "Shortcuts" page with 500 registered actions (228 with keys of their own,
// five sharing one) until it is on screen (goal
// under 200 ms, beside opening it with a plain page), one keystroke of
// the shortcut search over 2,000 actions until the tree has its rows (goal
// under 50 ms), and the window's frames while the General page copies a
// 1 GB user folder (goal: a frame every 16 ms, beside the same frames with
// nothing copied). Each reports its 95th percentile in milliseconds as
// p95_ms.
#include "BenchHome.h"
#include "GeneralPreferences.h"
#include "LvMessageBox.h"
#include "Percentile95.h"
#include "Preferences.h"
#include "PreferencesManager.h"
#include "PreferencesPane.h"
#include "ShortcutItemModel.h"
#include "ShortcutItemProxyModel.h"
#include "ShortcutManager.h"
#include "ShortcutsPreferences.h"
#include "StyleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QLabel>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

// A key of its own for each of the first few hundred actions (letters and
// function keys under six modifier sets), none for the rest.
QKeySequence keyFor(int i)
{
    const int modifiers[] = {Qt::CTRL, Qt::CTRL | Qt::SHIFT, Qt::ALT, Qt::CTRL | Qt::ALT, Qt::SHIFT | Qt::ALT,
                             Qt::CTRL | Qt::SHIFT | Qt::ALT};
    const int keys = 26 + 12;
    if (i >= 6 * keys)
        return QKeySequence();
    const int k = i % keys;
    return QKeySequence(modifiers[i / keys] | (k < 26 ? Qt::Key_A + k : Qt::Key_F1 + (k - 26)));
}

// Actions spread over nested categories, as the program registers them, a
// few of them on one key (the conflict report has something to show).
void registerActions(int count)
{
    ShortcutManager* manager = ShortcutManager::instance();
    manager->clear();
    const QStringList top{"Tools", "Navigating", "Organizing", "Creative Editing", "Presets"};
    for (int i = 0; i < count; ++i) {
        const QString identifier = QStringLiteral("benchAction%1").arg(i);
        manager->addAction(identifier, QStringLiteral("Action %1 of group %2").arg(i).arg(i % 37),
                           i % 100 == 99 ? QKeySequence(Qt::CTRL | Qt::Key_A) : keyFor(i));
        manager->setDefaultCategory(identifier, {top.at(i % top.size()), QStringLiteral("Group %1").arg(i % 37)});
    }
}

class PlainPane : public PreferencesPane
{
public:
    PlainPane()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("A plain page")));
    }
};

void openAt(PreferencesManager& manager, std::vector<double>& times)
{
    QElapsedTimer clock;
    clock.start();
    // Queued after the window is shown: its first event-loop turn.
    QObject::connect(&manager, &PreferencesManager::aboutToShow, [&](Preferences* dialog) {
        QTimer::singleShot(0, dialog, [&times, &clock, dialog] {
            times.push_back(elapsedMs(clock));
            dialog->reject();
        });
    });
    manager.showPreferences(QStringLiteral("Shortcuts"));
}

void BM_OpenShortcutsPage500Actions(benchmark::State& state)
{
    registerActions(500);
    std::vector<double> times;
    for (auto _ : state) {
        PreferencesManager manager;
        manager.registerPane("General", "General", 0, [] { return new PlainPane; });
        manager.registerPane("Shortcuts", "Shortcuts", 5,
                             [] { return new ShortcutsPreferences(ShortcutManager::instance()); });
        openAt(manager, times);
    }
    reportP95(state, times);
}
BENCHMARK(BM_OpenShortcutsPage500Actions)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenPlainPage_Reference(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        PreferencesManager manager;
        manager.registerPane("General", "General", 0, [] { return new PlainPane; });
        manager.registerPane("Shortcuts", "Shortcuts", 5, [] { return new PlainPane; });
        openAt(manager, times);
    }
    reportP95(state, times);
}
BENCHMARK(BM_OpenPlainPage_Reference)->Unit(benchmark::kMillisecond)->Iterations(20);

// One search text after another, as typed, each until the shown tree has
// laid out its rows.
void BM_SearchKeystroke2000Actions(benchmark::State& state)
{
    registerActions(2000);
    ShortcutItemModel model(ShortcutManager::instance());
    ShortcutItemProxyModel proxy(&model);
    QTreeView view;
    view.setModel(&proxy);
    view.resize(600, 500);
    view.show();
    view.expandAll();
    QApplication::processEvents();
    const QStringList typed{"g", "gr", "gro", "grou", "group", "group 1", "group 12", "group 1", "group", "gr", ""};
    std::vector<double> times;
    int next = 0;
    for (auto _ : state) {
        const QString text = typed.at(next++ % typed.size());
        QElapsedTimer clock;
        clock.start();
        proxy.setFilter(text);
        view.expandAll();
        view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_SearchKeystroke2000Actions)->Unit(benchmark::kMillisecond)->Iterations(44);

// The gaps between the ticks of a 16 ms timer of the window's thread (its
// frames) while `work` runs there.
std::vector<double> frameGaps(const std::function<void()>& work)
{
    std::vector<double> gaps;
    QElapsedTimer clock;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(16);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        gaps.push_back(elapsedMs(clock));
        clock.restart();
    });
    clock.start();
    frames.start();
    work();
    frames.stop();
    return gaps;
}

// A product folder of 1 GB: 100 presets folders' worth of 10 MB files.
void fillUserFolder(const QString& product)
{
    const QByteArray block(10 * 1024 * 1024, 'p');
    for (int i = 0; i < 100; ++i) {
        const QString folder = product + QStringLiteral("/Textures%1").arg(i % 10);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/texture%1.png").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(block);
    }
}

void BM_FramesWhileCopyingA1GBUserFolder(benchmark::State& state)
{
    QTemporaryDir root;
    const QString oldFolder = root.filePath(QStringLiteral("old"));
    const auto product = [](const QString& folder) {
        return folder + QStringLiteral("/Lumivane Software/Lumivane X7");
    };
    fillUserFolder(product(oldFolder));
    LvMessageBox::setAnswerer([](LvMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QLatin1String("Copy")) {
                button->click();
                return;
            }
        box.done(0);
    });
    std::vector<double> gaps;
    int run = 0;
    for (auto _ : state) {
        QSettings().setValue(QStringLiteral("User Folder"), oldFolder);
        const QString newFolder = root.filePath(QStringLiteral("new%1").arg(run++));
        GeneralPreferences::Launch launch;
        launch.chooseFolder = [newFolder](QWidget*, const QString&, const QString&) { return newFolder; };
        GeneralPreferences page(launch);
        page.show();
        QApplication::processEvents();
        const std::vector<double> copy = frameGaps([&] { page.OnChangeUserFolder(); });
        gaps.insert(gaps.end(), copy.begin(), copy.end());
        state.PauseTiming();
        QDir(newFolder).removeRecursively();
        state.ResumeTiming();
    }
    LvMessageBox::setAnswerer({});
    QSettings().remove(QStringLiteral("User Folder"));
    state.counters["frames"] = double(gaps.size());
    reportP95(state, gaps);
}
BENCHMARK(BM_FramesWhileCopyingA1GBUserFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FramesWithNothingCopied_Reference(benchmark::State& state)
{
    std::vector<double> gaps;
    for (auto _ : state) {
        GeneralPreferences page(GeneralPreferences::Launch{});
        page.show();
        const std::vector<double> idle = frameGaps([] {
            QEventLoop loop;
            QTimer::singleShot(1500, &loop, &QEventLoop::quit);
            loop.exec();
        });
        gaps.insert(gaps.end(), idle.begin(), idle.end());
    }
    state.counters["frames"] = double(gaps.size());
    reportP95(state, gaps);
}
BENCHMARK(BM_FramesWithNothingCopied_Reference)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ShortcutManager::instance()->clear();
    return 0;
}
