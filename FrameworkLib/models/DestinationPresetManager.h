#pragma once

#include "AttachedSettingsEditor.h"
#include "DestinationPreset.h"
#include "EditorPresetManager.h"

class ExternalEditorModel;
class SequenceGenerator;

// The store "DestinationPreset". It edits the destination settings attached
// by the destination editor: choosing a preset copies it into them, saving
// copies them into a preset. It also hands out the shared sequence
// generator and the external editors for settings made elsewhere.
class DestinationPresetManager : public EditorPresetManager
{
    Q_OBJECT

public:
    DestinationPresetManager(SequenceGenerator *sequenceGenerator, ExternalEditorModel *externalEditorModel,
                             QObject *parent = nullptr);

    SequenceGenerator *sequenceGenerator() const { return m_sequenceGenerator; }
    ExternalEditorModel *externalEditorModel() const { return m_externalEditorModel; }
    // Null detaches.
    void setDestinationSettings(DestinationSettings *settings);
    DestinationSettings *destinationSettings() const { return m_attached.settings(); }

private:
    SequenceGenerator *m_sequenceGenerator;
    ExternalEditorModel *m_externalEditorModel;
    AttachedSettingsEditor<DestinationPreset, DestinationSettings> m_attached;
};
