#pragma once

#include "MaskDisplaySettings.h"

#include <QWidget>

class ActionCheckBox;
class IntSliderControl;
class OptionsPopoverButton;
class PicklistWidget;
class QAction;
class QLabel;
class QToolButton;

// The settings button that opens how a mask is shown over the preview:
// colour or black and white, its hue or grey, opacity and display mode.
// The mask flavour (overlay false) serves the brush and holds "Show Mask";
// the overlay flavour serves the colour editor's overlay. The options live
// in the shared settings; optionsChanged() asks the window to show them.
class MaskTools : public QWidget
{
    Q_OBJECT

public:
    MaskTools(bool overlay, QWidget* parent = nullptr);
    ~MaskTools() override;

    const MaskDisplaySettings& settings() const { return options; }
    QToolButton* settingsButton() const;
    // The options' widget, lent to the popover while it is open.
    QWidget* content() const { return contentWidget; }
    PicklistWidget* colorOptionPicklist() const { return colorOption; }
    PicklistWidget* modePicklist() const { return modes; }
    IntSliderControl* hueSlider() const { return hue; }
    IntSliderControl* greyscaleSlider() const { return greyscale; }
    IntSliderControl* hueOpacitySlider() const { return hueOpacity; }
    IntSliderControl* greyscaleOpacitySlider() const { return greyscaleOpacity; }
    ActionCheckBox* showMaskCheckBox() const { return showMask; }
    // The brush control's own "Show Mask", which it makes after these tools:
    // the box shows none until then, never another window's.
    void setShowMaskAction(QAction* action);
    // Brings the content up to date with the stored options, as opening does.
    void loadOptions();

signals:
    void closePopover();
    void optionsChanged();

public slots:
    void showPopover();
    void onColorOptionEdited(int currentIndex);
    void onHueValueChanged(int key, QVariant value);
    void onGreyscaleValueChanged(int key, QVariant value);
    void onHueOpacityValueChanged(int key, QVariant value);
    void onGreyscaleOpacityValueChanged(int key, QVariant value);
    void onMaskModeEdited(int currentIndex);
    void onAddUndoStep();
    void updateForMaskMode();

private:
    void refreshThumbnail();
    void showSliderPair(bool greyscalePair);
    void store(void (MaskDisplaySettings::*setter)(float) const, const QVariant& value, double full);

    MaskDisplaySettings options;
    bool overlayFlavour;
    OptionsPopoverButton* button = nullptr;
    QWidget* contentWidget = nullptr;
    PicklistWidget* colorOption = nullptr;
    PicklistWidget* modes = nullptr;
    ActionCheckBox* showMask = nullptr;
    IntSliderControl* hue = nullptr;
    IntSliderControl* greyscale = nullptr;
    IntSliderControl* hueOpacity = nullptr;
    IntSliderControl* greyscaleOpacity = nullptr;
};
