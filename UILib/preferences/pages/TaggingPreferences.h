#pragma once

#include "PreferencesPane.h"

class FilterSortSettings;
class LvPushButton;
class TaggingThumbnailPreferences;

// The "Controls" page: what the thumbnail grid and the filmstrip draw on
// their thumbnails, one box each, over the browser's control states. Every
// change is made at once in the states, which keep it.
class TaggingPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit TaggingPreferences(FilterSortSettings* settings, QWidget* parent = nullptr);

    TaggingThumbnailPreferences* gridPreferences() const { return grid_; }
    TaggingThumbnailPreferences* filmstripPreferences() const { return filmstrip_; }
    LvPushButton* factoryDefaultsButton() const { return factoryDefaultsButton_; }

public slots:
    // The shown controls go back to the defaults; sizes and wraparound stay.
    void restoreDefaults();

private:
    FilterSortSettings* settings_;
    TaggingThumbnailPreferences* grid_;
    TaggingThumbnailPreferences* filmstrip_;
    LvPushButton* factoryDefaultsButton_;
};
