#pragma once

#include "PresetManager.h"

#include <QUuid>

class AspectRatioPreset;

// The store "AspectRatioPreset" of crop ratios, with the ratio the crop tool
// uses by default ("defaultAspectRatio" in the store; the user store's wins).
class AspectRatioPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit AspectRatioPresetManager(QObject *parent = nullptr);

    // The default preset unless it is a hidden factory preset, else the last
    // preset of unset ratio; null when there is neither.
    AspectRatioPreset *defaultAspectRatioPreset() const;
    // A preset of unset ratio clears the default; an unknown uuid does nothing.
    void setDefaultAspectRatio(const QUuid &uuid);
    QUuid defaultAspectRatio() const { return m_defaultAspectRatio; }

protected:
    void saveExtraFields(QJsonObject &store) const override;
    void loadExtraFields(const QJsonObject &store, bool factory) override;

private:
    QUuid m_defaultAspectRatio;
};
