#pragma once

#include "Preset.h"

#include <QSet>
#include <QUuid>

// The metadata section of the export settings: which metadata an exported
// file keeps (0 all, 2 copyright only, 3 none, 4 copyright and contact info
// only), whether location information and keywords are removed, the keyword
// sets the removal is limited to (empty: all keywords) and the watermark
// preset drawn over the image (null: none).
class MetadataExportPreset : public Preset
{
    Q_OBJECT

public:
    explicit MetadataExportPreset(QObject *parent = nullptr);

    int includeMetadata() const { return m_includeMetadata; }
    bool removeLocationInfo() const { return m_removeLocationInfo; }
    bool removeKeywords() const { return m_removeKeywords; }
    const QSet<QString> &removeKeywordSet() const { return m_removeKeywordSet; }
    QUuid watermarkPreset() const { return m_watermarkPreset; }
    // Any code is stored; reading repairs unused ones.
    void setIncludeMetadata(int value);
    void setRemoveLocationInfo(bool value);
    void setRemoveKeywords(bool value);
    void setRemoveKeywordSet(const QSet<QString> &value);
    void setWatermarkPreset(const QUuid &value);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    template <typename T> void assign(T &field, const T &value);

    int m_includeMetadata = 0;
    bool m_removeLocationInfo = true;
    bool m_removeKeywords = false;
    QSet<QString> m_removeKeywordSet;
    QUuid m_watermarkPreset;
};
