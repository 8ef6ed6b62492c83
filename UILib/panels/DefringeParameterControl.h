#pragma once

#include "DefringeSettings.h"
#include "ParameterControl.h"

#include <QList>
#include <QPointer>

class DefringeColorPresetManager;
class DefringePresetManager;
class DefringeSettingsWidget;
class DoubleSliderControl;
class EditWindowServices;
class MediaItemsModel;
class PanelPresetMenu;
class PicklistWidget;
class PreviewHuePicker;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The whole defringe setting of a layer, one JSON text under "DFfr": Off/On,
// saturation, size, radial weight and sensitivity, a row per standard
// fringe colour and per custom colour, and the gear menu of defringe
// presets. Every change reports the whole value (empty when it equals the
// defaults); drags report without undo and leave one step at their end.
// Collapsed, the control only remembers the text it was given.
class DefringeParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit DefringeParameterControl(EditWindowServices* window, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override;
    // presetEditor: the window's preset editor, which asks for new presets.
    // colorPresets: the saved hues the custom rows offer.
    void setPresetContext(MediaItemsModel* model, QObject* presetEditor, DefringePresetManager* manager,
                          DefringeColorPresetManager* colorPresets = nullptr);
    // The preview's eyedropper for the custom rows; null leaves them unable to pick.
    void setHuePicker(PreviewHuePicker* picker);
    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }

    const DefringeSettings& workingSettings() const { return working_; }
    PicklistWidget* enabledPicklist() const { return enabled_; }
    DoubleSliderControl* saturationSlider() const { return sliders_[0]; }
    DoubleSliderControl* sizeSlider() const { return sliders_[1]; }
    DoubleSliderControl* radialWeightSlider() const { return sliders_[2]; }
    DoubleSliderControl* sensitivitySlider() const { return sliders_[3]; }
    QLabel* informationLabel() const { return information_; }
    QToolButton* addButton() const { return add_; }
    PanelPresetMenu* presetMenu() const { return presets_; }
    // The rows shown, standard ones first (surplus rows already gone).
    QList<DefringeSettingsWidget*> rows() const;

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    QPointer<DefringeColorPresetManager> colorPresets_;
    void load();
    void updateControls();
    void emitSettings();
    void undo(const QString& change);
    DefringeSettingsWidget* rowOf(QObject* sender) const;
    void connectRow(DefringeSettingsWidget* row);
    void onAddEntry(double hue, double hueShift, double hueRange, bool isStandard);

    EditWindowServices* window_;
    QPointer<PreviewHuePicker> huePicker_;
    bool expanded_ = false;
    DefringeSettings defaults_;
    QString valueText_;
    DefringeSettings working_;
    PicklistWidget* enabled_;
    PanelPresetMenu* presets_;
    DoubleSliderControl* sliders_[4];
    QLabel* information_;
    QVBoxLayout* rowsLayout_;
    QToolButton* add_;
    QList<QPointer<DefringeSettingsWidget>> rows_;
};
