#pragma once

#include <QObject>

class MediaParams;
class SelectAdjustmentsSettings;

// Which adjustments "Paste Settings from Previous" takes from the image that
// was current before: kept in the shared settings, group
// "PastePreviousManager", loaded at construction and saved at destruction.
class PastePreviousManager : public QObject
{
    Q_OBJECT

public:
    explicit PastePreviousManager(QObject* parent = nullptr);
    ~PastePreviousManager() override;

    // The edit reduced to the choice.
    MediaParams pasteParams(const MediaParams& params) const;
    // Owned by the manager; callers may change it in place.
    SelectAdjustmentsSettings* selectAdjustmentsSettings() const { return settings_; }
    // Every layer adjustment but the crop, no image-wide one.
    void resetToDefaults();

private:
    void loadSettings();
    void saveSettings();

    SelectAdjustmentsSettings* settings_;
};
