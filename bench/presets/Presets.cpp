// Presets users feel: the settings library's start with 1,000 presets (from
// its manifest, and by a full scan of the folders as the reference), building
// a preset menu of 1,000 presets (beside adding as many plain actions), and
// one store write of 1,000 presets (beside writing the same bytes with a
// plain file).
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "MediaParams.h"
#include "Preset.h"
#include "PresetManager.h"
#include "SettingsManager.h"
#include "SettingsSceneInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Sizes both fixtures: the preset files that Library writes and the presets that presetManager()
// creates, so all the timings here are for the same count.
const int kPresets = 1000;

// Stands in for the browser's scene so that a SettingsManager can have a browser attached without
// widgets. It keeps only the keys, in the order they were added; the other notifications are
// dropped, and selection and shown item always read as empty.
class ListScene : public SettingsSceneInterface
{
public:
    QStringList keys;
    void clearSettings() override { keys.clear(); }
    void addSetting(const QString &key, const QString &, bool, bool, const QString &, const QString &) override
    {
        keys.append(key);
    }
    void setSettingFlags(const QString &, bool, bool, int, bool) override {}
    void setSettingData(const QString &, const QString &, const QVariant &) override {}
    void removeSetting(const QString &key, bool) override { keys.removeAll(key); }
    void refresh(bool) override {}
    void restoreExpandedCategories() override {}
    void revealSetting(const QString &) override {}
    QStringList settingKeys() const override { return keys; }
    QString selectedKey() const override { return QString(); }
    void clearSelection() override {}
    void selectSetting(const QString &, bool) override {}
    const MediaParams *shownItemParams() const override { return nullptr; }
};

class ValuePreset : public Preset
{
public:
    double value = 0.5;
    // A missing or non-numeric "value" reads as 0.0, not as the 0.5 a new preset starts with.
    void readData(const QJsonObject &data) override { value = data.value("value").toDouble(); }
    void writeData(QJsonObject &data) const override { data.insert("value", value); }
};

class ValuePresetManager : public PresetManager
{
public:
    ValuePresetManager() : PresetManager("BenchPreset", 1, [] { return new ValuePreset; }) {}
};

// Owns the folder tree on disk; the temporary directory is removed when this object is destroyed,
// so both paths are good only as long as it lives.
struct Library
{
    QTemporaryDir root;
    QString factory;
    QString user;

    Library()
    {
        factory = root.path() + "/factory";
        user = root.path() + "/user";
        for (int i = 0; i < kPresets; ++i) {
            // Every fourth preset goes to the user folder: 250 user and 750 factory files. Preset
            // 8 becomes user/Set 8/p8.r1o, preset 7 factory/Set 7/p7.r1o. As 20 is a multiple of
            // 4, a set never spans both folders, and each of the 20 holds 50 files.
            const bool isUser = i % 4 == 0;
            const QString folder = (isUser ? user : factory) + QStringLiteral("/Set %1").arg(i % 20);
            QDir().mkpath(folder);
            MediaParams edit;
            edit.setValue(MediaParams::stringToKey("Expo"), 0.01 * i);
            edit.setSettingInfo(QStringLiteral("Preset %1").arg(i), QStringLiteral("Category %1").arg(i % 20),
                                QStringLiteral("A description of preset number %1, long enough to wrap once.").arg(i));
            edit.saveToFile(folder + QStringLiteral("/p%1.r1o").arg(i), "Lumivane");
        }
        // A first start writes the manifest once a browser is attached.
        ListScene scene;
        // Declared after the scene, so it is destroyed first and the scene pointer it was given
        // stays valid for its whole life.
        SettingsManager library(factory, user);
        library.setBrowser(&scene);
    }
};

Library &library()
{
    // Built on the first call and then shared. The benchmarks call this before their loops, so
    // writing the files is not timed.
    static Library instance;
    return instance;
}

void BM_LibraryStartFromManifest(benchmark::State &state)
{
    Library &folders = library();
    for (auto _ : state) {
        SettingsManager manager(folders.factory, folders.user);
        // Waiting inside the loop makes each iteration pay for the verification too, as well as
        // for the manager's destruction at the end of the body.
        manager.waitForVerification();
        benchmark::DoNotOptimize(manager.keys().size());
    }
}
BENCHMARK(BM_LibraryStartFromManifest)->Unit(benchmark::kMillisecond);

void BM_LibraryStartByFullScan_Reference(benchmark::State &state)
{
    Library &folders = library();
    const QString manifest = folders.user + "/manifest.xml";
    const QString aside = folders.user + "/manifest.aside";
    // With the manifest out of the way, each start has to read the folders. No browser is attached
    // in the loop, so the manifest is not written anew between iterations.
    QFile::rename(manifest, aside);
    for (auto _ : state) {
        SettingsManager manager(folders.factory, folders.user);
        benchmark::DoNotOptimize(manager.keys().size());
    }
    // The benchmark library may call this function several times while it settles on an iteration
    // count, and other benchmarks share the folders, so each call has to put the manifest back.
    // QFile::rename does not overwrite, so the name must still be free.
    QFile::rename(aside, manifest);
}
BENCHMARK(BM_LibraryStartByFullScan_Reference)->Unit(benchmark::kMillisecond);

// The folder counts only on the first call; later calls return the same manager whatever they
// pass. It is never deleted, so references to it hold until the process ends.
ValuePresetManager &presetManager(const QString &folder)
{
    static ValuePresetManager *manager = nullptr;
    if (!manager) {
        manager = new ValuePresetManager;
        manager->load(true, folder, QString());
        // Brackets the 1,000 creations and their setters as one update; each beginUpdate needs its
        // endUpdate.
        manager->beginUpdate();
        for (int i = 0; i < kPresets; ++i) {
            Preset *preset = manager->createPreset(true);
            preset->setPresetName(QStringLiteral("Preset %1").arg(i));
            preset->setPresetCategory(QStringLiteral("Category %1").arg(i % 20));
            preset->setPresetDescription(QStringLiteral("Description %1").arg(i));
        }
        manager->endUpdate();
    }
    return *manager;
}

void BM_PresetMenu(benchmark::State &state)
{
    ValuePresetManager &manager = presetManager(library().root.path());
    for (auto _ : state) {
        // The menu is built and destroyed within the iteration, so both are timed. The reference
        // below does the same, which keeps the two comparable.
        QMenu menu;
        manager.addActionsTo(menu);
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_PresetMenu)->Unit(benchmark::kMillisecond);

void BM_PlainMenu_Reference(benchmark::State &state)
{
    ValuePresetManager &manager = presetManager(library().root.path());
    for (auto _ : state) {
        QMenu menu;
        for (Preset *preset : manager.presets())
            menu.addAction(preset->presetName());
        benchmark::DoNotOptimize(menu.actions().size());
    }
}
BENCHMARK(BM_PlainMenu_Reference)->Unit(benchmark::kMillisecond);

void BM_StoreWrite(benchmark::State &state)
{
    ValuePresetManager &manager = presetManager(library().root.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.save());
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMillisecond);

// The part of a store write that is the document itself.
void BM_StoreDocument(benchmark::State &state)
{
    ValuePresetManager &manager = presetManager(library().root.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.serialize());
}
BENCHMARK(BM_StoreDocument)->Unit(benchmark::kMillisecond);

void BM_PlainFileWrite_Reference(benchmark::State &state)
{
    ValuePresetManager &manager = presetManager(library().root.path());
    // Serialized once before the loop, so the iterations time only the opening, writing and
    // closing of the file.
    const QByteArray bytes = manager.serialize();
    const QString path = library().root.path() + "/plain.presets";
    for (auto _ : state) {
        // The destructor closes the file at the end of each iteration, so flushing the buffered
        // bytes is part of the time. Truncating keeps the file at one copy of the data.
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        benchmark::DoNotOptimize(file.write(bytes));
    }
}
BENCHMARK(BM_PlainFileWrite_Reference)->Unit(benchmark::kMillisecond);

} // namespace

// The order matters: the menus need a QApplication, and the edit parameters are registered before
// the first benchmark builds its fixture, which saves edits to files.
int main(int argc, char **argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
