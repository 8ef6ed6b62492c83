// Shortcut sets: the user's set as stored in the settings (any bytes a
// damaged or hand-edited settings file holds) and named sets imported into
// the "ShortcutsPreset" store, applied to registered actions, written back
// and read again.
#include "FuzzSupport.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "ShortcutsPresetManager.h"

#include <QAction>
#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QApplication>();
    FuzzSupport::withoutLeakChecks([] {
        ShortcutManager* manager = ShortcutManager::instance();
        manager->addAction(QStringLiteral("testAction"), QStringLiteral("Test Action"),
                           QKeySequence(Qt::CTRL | Qt::Key_L));
        manager->addAction(QStringLiteral("testAction2"), QStringLiteral("Test Action 2"),
                           QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence(Qt::Key_F2)});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    ShortcutManager* manager = ShortcutManager::instance();
    if (manager->readShortcuts(bytes)) {
        const QByteArray written = manager->writeShortcuts();
        manager->readShortcuts(written);
        manager->conflictingActions();
    }
    ShortcutsPresetManager store(manager);
    if (store.importPresets(bytes)) {
        for (Preset* preset : store.presets())
            manager->applyPreset(qobject_cast<ShortcutsPreset*>(preset));
        store.deserialize(store.serialize(), QByteArray());
    }
    manager->reset();
    return 0;
}
