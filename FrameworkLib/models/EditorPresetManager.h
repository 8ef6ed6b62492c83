#pragma once

#include "PresetManager.h"

class PresetValuesEditor;

// A manager whose presets are edited in one attached editor at a time:
// choosing a preset shows it there, saving stores the editor's values.
// While no editor is attached the three slots do nothing.
class EditorPresetManager : public PresetManager
{
    Q_OBJECT

public:
    EditorPresetManager(const QString &name, PresetFactory factory, const QMetaObject *presetClass,
                        QObject *parent);

    PresetValuesEditor *editor() const { return m_editor; }
    void setEditor(PresetValuesEditor *editor) { m_editor = editor; }

public slots:
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);
    void saveExisting();

private:
    // The preset when it is of this family.
    Preset *ofFamily(Preset *preset) const;

    const QMetaObject *m_presetClass;
    PresetValuesEditor *m_editor = nullptr;
};
