#pragma once

#include "ExportPreset.h"
#include "PresetManager.h"

#include <QHash>
#include <QList>
#include <QUuid>

struct ImageSaveOptions;

// The store "ExportPreset": export profiles, each naming one preset of the
// five part managers registered with it. Besides the store order it keeps
// the user's display order of the profiles, saved with the user store.
class ExportPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit ExportPresetManager(QObject *parent = nullptr);

    void setPartManager(ExportPresetType type, PresetManager *manager);
    PresetManager *partManager(ExportPresetType type) const { return m_partManagers.value(type); }
    // The window's numbering of the managers it hands over: 0 destination,
    // 1 file type, 2 image sizing, 3 metadata export, 4 watermark. The first
    // four are parts of every profile; the watermarks are what the metadata
    // export part names, so they are kept beside the parts and never take a
    // part's place. File naming is given as a part. False for any other index.
    bool setComponentManager(int index, PresetManager *manager);
    PresetManager *watermarkManager() const { return m_watermarkManager; }

    const QList<QUuid> &presetOrder() const { return m_presetOrder; }
    void setPresetOrder(const QList<QUuid> &order);

    // Replaces the factory profile by a user copy in the same place of the
    // order and hides the factory profile; one save.
    ExportPreset *makeUserCopy(ExportPreset *source);
    bool isCopyingPreset() const { return m_copyingPreset; }

    // Whether the profile at the index resolves every part.
    bool isPresetValid(int index) const;
    // Copies the values of the profile's parts into the options, in part
    // order, stopping at the first part that does not resolve.
    void fillExportFileSettings(int index, ImageSaveOptions &options) const;

    bool importPresets(const QByteArray &storeBytes) override;

signals:
    void presetOrderChanged(const QList<QUuid> &presetOrder);

protected:
    void saveExtraFields(QJsonObject &store) const override;
    void loadExtraFields(const QJsonObject &store, bool factory) override;
    void afterLoad() override;

private slots:
    void onPresetAdded(int index, Preset *preset);
    void onPresetRemoved(int index, const QUuid &uuid);
    void onPresetHiddenChanged(int index, Preset *preset, bool hidden);

private:
    ExportPreset *exportPresetAt(int index) const;
    Preset *resolvePart(const ExportPreset *profile, ExportPresetType type) const;
    bool isHiddenFactoryPreset(Preset *preset) const;

    QList<QUuid> m_presetOrder;
    QHash<ExportPresetType, PresetManager *> m_partManagers;
    PresetManager *m_watermarkManager = nullptr;
    bool m_copyingPreset = false;
    bool m_importing = false;
    QList<Preset *> m_importedPresets;
};
