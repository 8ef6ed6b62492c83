#pragma once

#include "PreferencesDialog.h"

class QComboBox;

namespace amplon {

// The preferences with the enlargement's own: duplicating the host's
// document first (only a host can, so it is off for files) and whether the
// crop goes over the image's centre of interest or its middle.
class AmplonPreferencesDialog : public PreferencesDialog
{
    Q_OBJECT

public:
    explicit AmplonPreferencesDialog(QWidget* parent);

    QCheckBox* duplicateBox;
    QComboBox* cropModeBox;

protected:
    void SaveExtraSettings(QSettings& settings) override;
    void LoadExtraSettings(QSettings& settings) override;

private:
    // What the boxes showed when loaded.
    bool loadedDuplicate = false;
    int loadedCropMode = 0;
};

} // namespace amplon
