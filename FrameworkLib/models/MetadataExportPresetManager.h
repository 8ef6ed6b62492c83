#pragma once

#include "EditorPresetManager.h"

#include <QSet>

class KeywordManager;
class WatermarkPresetManager;

// The store "MetadataExportPreset", edited in the metadata section of the
// save and export dialogs. It also hands that section the watermark presets
// and the keyword-set names it lists.
class MetadataExportPresetManager : public EditorPresetManager
{
    Q_OBJECT

public:
    explicit MetadataExportPresetManager(WatermarkPresetManager *watermarkPresetManager,
                                         QObject *parent = nullptr);

    void setKeywordManager(KeywordManager *keywordManager) { m_keywordManager = keywordManager; }
    // Null detaches.
    void setMetadataExportWidget(PresetValuesEditor *editor) { setEditor(editor); }
    WatermarkPresetManager *watermarkPresetManager() const { return m_watermarkPresetManager; }
    // Empty until a keyword manager is set.
    QSet<QString> keywordSetNames() const;

private:
    WatermarkPresetManager *m_watermarkPresetManager;
    KeywordManager *m_keywordManager = nullptr;
};
