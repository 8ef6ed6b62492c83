/*
 * Supplies the base class with a factory and class check for destination presets, and offers the
 * attached settings as the editor only while there are some.
 */
#include "DestinationPresetManager.h"

DestinationPresetManager::DestinationPresetManager(SequenceGenerator *sequenceGenerator,
                                                   ExternalEditorModel *externalEditorModel, QObject *parent)
    : EditorPresetManager(QStringLiteral("DestinationPreset"),
                          [sequenceGenerator] { return new DestinationPreset(sequenceGenerator); },
                          &DestinationPreset::staticMetaObject, parent),
      m_sequenceGenerator(sequenceGenerator), m_externalEditorModel(externalEditorModel)
{
}

void DestinationPresetManager::setDestinationSettings(DestinationSettings *settings)
{
    m_attached.setSettings(settings);
    // Null settings must become a null editor, because that is what the base's slots test before
    // they act.
    setEditor(settings ? &m_attached : nullptr);
}
