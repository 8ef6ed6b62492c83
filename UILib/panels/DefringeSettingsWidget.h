#pragma once

#include <QIcon>

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class ClickableColorWidget;
class DefringeColorPresetManager;
class DoubleSliderControl;
class PreviewHuePicker;
class QCheckBox;
class QLabel;
class QToolButton;

// One fringe colour of the defringe control: a standard colour switched on
// by its name, or a custom colour picked from the preview (Shift keeps
// picking and averages the hues). The row edits nothing itself: it says
// what the user did and the control hands it its new state.
class DefringeSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    // huePicker: the preview's eyedropper; null leaves the picker disabled.
    explicit DefringeSettingsWidget(PreviewHuePicker* huePicker, QWidget* parent = nullptr);

    void setStandard(bool standard, const QString& name, int standardIndex);
    bool isStandard() const { return standard_; }
    void setActive(bool active);
    void setEntryIndex(int index);
    int entryIndex() const { return entryIndex_; }
    void setHue(double hue);
    double hue() const { return hue_; }
    void setHueShift(double hueShift);
    void setHueRange(double hueRange);

    // The saved hues of the popover; without them its button is disabled.
    void setColorPresets(DefringeColorPresetManager* presets);
    // The popover's content: "Hue presets:" and rows of five cells, the
    // saved hues then the save button. Made afresh for each opening.
    QWidget* savedHuesContent();
    bool isPopoverOpen() const { return popoverOpen_; }
    // Deletes the saved hue, when it is still there.
    void removeSavedHue(const QUuid& id);

    // The circular mean of hue fractions (0..1), in degrees 0..360.
    static double averageHue(const QList<double>& fractions);
    // A button picture in its three states, from the resources.
    static QIcon stateIcon(const QString& normal, const QString& active, const QString& disabled);

    ClickableColorWidget* colorWidget() const { return color_; }
    QCheckBox* nameCheckBox() const { return name_; }
    QCheckBox* customCheckBox() const { return custom_; }
    QToolButton* pickerButton() const { return picker_; }
    QToolButton* removeButton() const { return remove_; }
    QToolButton* builtInsButton() const { return builtIns_; }
    DoubleSliderControl* hueShiftSlider() const { return hueShift_; }
    DoubleSliderControl* hueRangeSlider() const { return hueRange_; }

signals:
    void remove();
    void add(double hue, double hueShift, double hueRange, bool isStandard);
    void hueSelected(double hue, double hueShift, double hueRange);
    void previewHueShift(double hueShift);
    void commitHueShift();
    void previewHueRange(double hueRange);
    void commitHueRange();
    void isActiveChanged(bool isActive);
    void hueSaved();
    void hueRemoved();
    void closePopover();

public slots:
    void showPopover();
    void addHue();

private slots:
    void onColorWidgetClicked();
    void onNameCheckBoxClicked();
    void onCustomCheckBoxClicked();
    void onPickerClicked();
    void onPickerFinished(bool accepted);
    void cellSelected();
    void onCustomContextMenuRequested(const QPoint& pos);

private:
    void updateVisibility();
    void updateColorWidget();

    QPointer<PreviewHuePicker> huePicker_;
    ClickableColorWidget* color_;
    QCheckBox* name_;
    QCheckBox* custom_;
    QToolButton* picker_;
    QToolButton* remove_;
    QToolButton* builtIns_;
    QPointer<DefringeColorPresetManager> colorPresets_;
    bool popoverOpen_ = false;
    QLabel* hueShiftLabel_;
    QLabel* hueRangeLabel_;
    DoubleSliderControl* hueShift_;
    DoubleSliderControl* hueRange_;
    int entryIndex_ = -1;
    bool standard_ = true;
    bool active_ = true;
    double hue_ = -1;
    int standardIndex_ = -1;
    QList<double> pickedHues_;
};
