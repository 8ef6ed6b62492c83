#pragma once

#include <QWidget>

class IntSliderControl;
class OptionsPopoverButton;
class PicklistWidget;
class PolygonPreviewControl;
class QCheckBox;
class QToolButton;

// The settings button of the Selection sub-panel: how the polygon control
// draws the selection (colour or grey, opacity, interior outline). The
// values live in the control; nothing here enters the undo history.
class PolygonTools : public QWidget
{
    Q_OBJECT

public:
    PolygonTools(PolygonPreviewControl* control, QWidget* parent = nullptr);
    ~PolygonTools() override;

    QToolButton* settingsButton() const;
    QWidget* content() const { return contentWidget; }
    PicklistWidget* colorOptionPicklist() const { return colorOption; }
    IntSliderControl* hueSlider() const { return hue; }
    IntSliderControl* greyscaleSlider() const { return greyscale; }
    IntSliderControl* opacitySlider() const { return opacity; }
    QCheckBox* interiorOutlineCheckBox() const { return interior; }
    // Shows the control's values, as opening does.
    void loadOptions();

signals:
    void closePopover();
    void popupInProgressChanged(bool popupInProgress);

public slots:
    void showPopover();
    void onColorOptionEdited(int currentIndex);
    void onHueValueChanged(int key, QVariant value);
    void onGreyscaleValueChanged(int key, QVariant value);
    void onOpacityValueChanged(int key, QVariant value);

private:
    void showPair(bool greyscalePair);

    PolygonPreviewControl* control;
    OptionsPopoverButton* button = nullptr;
    QWidget* contentWidget = nullptr;
    PicklistWidget* colorOption = nullptr;
    IntSliderControl* hue = nullptr;
    IntSliderControl* greyscale = nullptr;
    IntSliderControl* opacity = nullptr;
    QCheckBox* interior = nullptr;
};
