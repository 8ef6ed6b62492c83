#pragma once

#include "ParameterControlPanel.h"

#include <QVector>

class BFRollUpControl;
class CheckboxControl;
class ParameterControlSignaller;
class QCheckBox;
class SliderControl;

// The "Transform" side panel of edits that keep the older transform: seven
// plain parameters (perspective, rotation, aspect, scale, offsets) with an
// on/off toggle, "Constrain Crop" and straightening gridlines. The values
// go through the editing window like any other parameter.
class TransformPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    explicit TransformPanel(EditWindowServices* window, QWidget* parent = nullptr);
    ~TransformPanel() override;

    // The window draws the gridlines while this holds: expanded, and the
    // box checked or a slider Alt-dragged.
    bool gridlinesShown() const;
    bool showGridlines() const { return gridlines; }
    bool isAltDragging() const { return altDragging; }
    BFRollUpControl* rollUp() const { return rollUp_; }
    const QVector<SliderControl*>& sliders() const { return sliders_; }
    SliderControl* scaleSlider() const { return scale_; }
    CheckboxControl* constrainCropControl() const { return constrain_; }
    QCheckBox* gridlinesCheckBox() const { return gridlinesBox_; }

signals:
    // The window repaints its gridlines.
    void gridlinesChanged();

public slots:
    void resetWasPressed();
    void onConstrainCropSignalled();
    void onExpanded(bool expanded);
    void setAltDragging(bool dragging);
    // Gridlines off after a reset; the window repaints.
    void hideGrid();

private:
    BFRollUpControl* rollUp_ = nullptr;
    QVector<SliderControl*> sliders_;
    SliderControl* scale_ = nullptr;
    CheckboxControl* constrain_ = nullptr;
    ParameterControlSignaller* constrainSignaller_ = nullptr;
    ParameterControlSignaller* displayModeSignaller_ = nullptr;
    QCheckBox* gridlinesBox_ = nullptr;
    bool gridlines = false;
    bool altDragging = false;
};
