/*
 * Moves values between presets and the attached editor in answer to signals: a triggered preset
 * action loads that preset into the editor, and a save request writes the editor into the selected
 * preset. Both check the preset's class first.
 */
#include "EditorPresetManager.h"

#include "Preset.h"
#include "PresetValuesEditor.h"

#include <QAction>
#include <QActionGroup>

EditorPresetManager::EditorPresetManager(const QString &name, PresetFactory factory,
                                         const QMetaObject *presetClass, QObject *parent)
    : PresetManager(name, 1, std::move(factory), parent), m_presetClass(presetClass)
{
    connect(actionGroup(), &QActionGroup::triggered, this, &EditorPresetManager::applyPreset);
    connect(this, &PresetManager::saveExistingRequested, this, &EditorPresetManager::saveExisting);
}

Preset *EditorPresetManager::ofFamily(Preset *preset) const
{
    // The cast gives null for a preset of an unrelated class, while a derived class passes.
    return preset && m_presetClass->cast(preset) ? preset : nullptr;
}

void EditorPresetManager::saveNew(const QString &identifier, const QString &name, const QString &category,
                                  const QString &description)
{
    // The identifier has to be this store's name, so a request meant for another manager is
    // ignored.
    if (identifier != this->name() || !m_editor)
        return;
    beginUpdate();
    Preset *preset = createPreset(true);
    preset->setPresetName(name);
    preset->setPresetCategory(category);
    preset->setPresetDescription(description);
    m_editor->saveToPreset(preset);
    endUpdate();
    // Triggered only after the values are stored, since a trigger that reaches applyPreset loads
    // the preset into the editor and would overwrite them.
    preset->action()->activate(QAction::Trigger);
}

void EditorPresetManager::applyPreset(QAction *action)
{
    Preset *preset = ofFamily(action ? action->data().value<Preset *>() : nullptr);
    if (preset && m_editor)
        m_editor->loadFromPreset(preset);
}

void EditorPresetManager::saveExisting()
{
    Preset *preset = ofFamily(selectedPreset());
    if (!preset || !m_editor)
        return;
    beginUpdate();
    m_editor->saveToPreset(preset);
    endUpdate();
}
