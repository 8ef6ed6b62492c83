/*
 * Sets up the store with a factory for its presets and passes on keyword-set names.
 */
#include "MetadataExportPresetManager.h"

#include "KeywordManager.h"
#include "MetadataExportPreset.h"

MetadataExportPresetManager::MetadataExportPresetManager(WatermarkPresetManager *watermarkPresetManager,
                                                         QObject *parent)
    : EditorPresetManager(QStringLiteral("MetadataExportPreset"), [] { return new MetadataExportPreset; },
                          &MetadataExportPreset::staticMetaObject, parent),
      m_watermarkPresetManager(watermarkPresetManager)
{
}

// Asks the keyword manager on each call and caches nothing, so it has to outlive its use here.
QSet<QString> MetadataExportPresetManager::keywordSetNames() const
{
    return m_keywordManager ? m_keywordManager->keywordSetNames() : QSet<QString>();
}
