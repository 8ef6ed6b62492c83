#pragma once

#include "ImageMediaItem.h"

#include <QDialog>
#include <QUuid>

class LookBrowserForm;
class LUTGraphicsView;
class PresetManager;

// "Browse LUTs": the LUT presets as a grid under their categories, narrowed
// by text, with the grid's edit and delete actions. Accepted after Apply,
// Rejected after Close or Import (importRequested tells which). The caller
// applies the current LUT or runs the import.
class LUTBrowser : public QDialog
{
    Q_OBJECT

public:
    LUTBrowser(const ImageMediaItem& image, PresetManager* presetManager, QWidget* parent = nullptr);
    ~LUTBrowser() override;

    // Null when no LUT (or a category) is current.
    QUuid currentPresetId() const;
    bool importRequested() const;
    LUTGraphicsView* view() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ImageMediaItem image_;
    PresetManager* presetManager_;
    LUTGraphicsView* view_;
    LookBrowserForm* form_;
};
