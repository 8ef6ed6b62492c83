#pragma once

#include "BrowseGraphicsWidget.h"

// The LUT presets' grid: details are edited in the LUT edit dialog, and
// deleting a user LUT removes its file and its binary companion.
class LUTGraphicsWidget : public BrowseGraphicsWidget
{
    Q_OBJECT

public:
    explicit LUTGraphicsWidget(QGraphicsItem* parent = nullptr);

    // What the grid's context actions run.
    bool editPreset(const Preset* preset, QString& name, QString& category, QString& description) override;
    void removePresetFiles(const Preset* preset) override;

protected:
    BrowseRenderer* createRenderer() override;
};
