#pragma once

#include "PreferencesPane.h"

class FilterSortSettings;
class LvPushButton;
class PanelMaster;
class PicklistWidget;
class TaggingThumbnailPreferences;

// The "Controls" page: what the thumbnail grid and the filmstrip draw on
// their thumbnails, one box each, over the browser's control states, and
// where the panel groups put their scroll bars. Every change is made at
// once in the states and the panel registry, which keep it.
class TaggingPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    // panels: null leaves the scroll bar row out.
    explicit TaggingPreferences(FilterSortSettings* settings, PanelMaster* panels = nullptr,
                                QWidget* parent = nullptr);

    TaggingThumbnailPreferences* gridPreferences() const { return grid_; }
    TaggingThumbnailPreferences* filmstripPreferences() const { return filmstrip_; }
    LvPushButton* factoryDefaultsButton() const { return factoryDefaultsButton_; }
    PicklistWidget* scrollbarPositionPicklist() const { return scrollbarPositionPicklist_; }

public slots:
    // The shown controls and the scroll bar position go back to the
    // defaults; sizes and wraparound stay.
    void restoreDefaults();

protected:
    void showEvent(QShowEvent* event) override;

private:
    FilterSortSettings* settings_;
    PanelMaster* panels_;
    PicklistWidget* scrollbarPositionPicklist_ = nullptr;
    TaggingThumbnailPreferences* grid_;
    TaggingThumbnailPreferences* filmstrip_;
    LvPushButton* factoryDefaultsButton_;
};
