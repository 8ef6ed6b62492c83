#pragma once

#include "BrowseGraphicsWidget.h"

// The camera profiles' grid: details are edited in the preset details
// dialog, and deleting a user profile removes its file.
class DCPGraphicsWidget : public BrowseGraphicsWidget
{
    Q_OBJECT

public:
    explicit DCPGraphicsWidget(QGraphicsItem* parent = nullptr);

    bool editPreset(const Preset* preset, QString& name, QString& category, QString& description) override;
    void removePresetFiles(const Preset* preset) override;

protected:
    BrowseRenderer* createRenderer() override;
};
