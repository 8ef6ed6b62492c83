/*
 * Links the actions of the named sets to the shortcut manager. Triggering an action applies its
 * set, while the two save slots go the other way and fill a set through storeShortcuts.
 */
#include "ShortcutsPresetManager.h"

#include "ShortcutManager.h"
#include "ShortcutsPreset.h"

#include <QAction>
#include <QActionGroup>

ShortcutsPresetManager::ShortcutsPresetManager(ShortcutManager *shortcutManager, QObject *parent)
    : PresetManager(QStringLiteral("ShortcutsPreset"), 1, [] { return new ShortcutsPreset; }, parent),
      m_shortcutManager(shortcutManager)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &ShortcutsPresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &ShortcutsPresetManager::saveExisting);
}

void ShortcutsPresetManager::applyPreset(QAction *action)
{
    // A null action, or one whose data holds no shortcut set, ends as a null pointer here and
    // changes nothing.
    if (auto *preset = qobject_cast<ShortcutsPreset *>(action ? action->data().value<Preset *>() : nullptr))
        m_shortcutManager->applyPreset(preset);
}

void ShortcutsPresetManager::saveExisting()
{
    auto *preset = qobject_cast<ShortcutsPreset *>(selectedPreset());
    if (!preset)
        return;
    m_shortcutManager->storeShortcuts(preset);
    save();
}

void ShortcutsPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                                     const QString &description)
{
    // The request names the store it is meant for; one for another store is ignored.
    if (identifier != this->name())
        return;
    beginUpdate();
    // The cast relies on the factory given in the constructor, which makes ShortcutsPreset
    // objects.
    auto *preset = static_cast<ShortcutsPreset *>(createPreset(true));
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    m_shortcutManager->storeShortcuts(preset);
    endUpdate();
    // Comes last because applying the set needs its keys filled in.
    preset->action()->trigger();
}
