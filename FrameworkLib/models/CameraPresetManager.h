#pragma once

#include "CameraPreset.h"
#include "PresetManager.h"

#include <QHash>

class PartialPreset;

// The store "CameraPreset" of camera rules, and the registry of the partial
// preset managers whose presets a rule may apply.
class CameraPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit CameraPresetManager(QObject *parent = nullptr);

    const QList<CameraPreset::PartialPresetType> &partialPresetTypes() const { return m_partialPresetTypes; }
    void registerPartialPresetManagers(PresetManager *lens, PresetManager *defringe, PresetManager *sharpening,
                                       PresetManager *noiseReduction);
    static QString partialPresetTypeName(int type);
    QString partialPresetDisplayName(int type, const QString &id) const;
    PartialPreset *partialPreset(int type, const QString &id) const;
    void addPartialPresetMenus(QMenu *menu, QHash<int, QActionGroup *> &groups) const;

    // Every camera preset in matching order. Presets that compare equal keep
    // their store order, so the same rule wins on every run.
    QList<CameraPreset *> sortedPresets() const;
    // The first rule the image meets, hidden factory rules left out; null
    // when none does.
    CameraPreset *findMatchingPreset(const QString &camera, const QString &serial, const QString &lens,
                                     int iso) const;
    // The names of presets whose conditions another preset repeats.
    void duplicatePresetNames(QSet<QString> &names) const;

private:
    QList<CameraPreset::PartialPresetType> m_partialPresetTypes;
    QHash<int, PresetManager *> m_partialPresetManagers;
};
