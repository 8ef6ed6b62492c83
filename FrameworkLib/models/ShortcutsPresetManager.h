#pragma once

#include "PresetManager.h"

class ShortcutManager;

// The store "ShortcutsPreset" of named shortcut sets, applied and filled
// through the shortcut manager it serves.
class ShortcutsPresetManager : public PresetManager
{
    Q_OBJECT

public:
    ShortcutsPresetManager(ShortcutManager *shortcutManager, QObject *parent = nullptr);

public slots:
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);
    void saveExisting();

private:
    ShortcutManager *m_shortcutManager;
};
