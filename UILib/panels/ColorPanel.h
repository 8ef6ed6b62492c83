#pragma once

#include "ParameterControlPanel.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>

class BFRollUpControl;
class ColorEditorDialog;
class ColorEditorWidget;
class PickDrag;
class PreviewHuePicker;
class IntSliderControl;
class ParameterControl;
class PicklistWidget;
class PresetGroupbox;
class QCheckBox;
class QFrame;
class QGroupBox;
class QToolButton;
class StandardGroupBox;

// The "Color" panel: a simulated colour filter with cooling and warming, the
// black-and-white conversion's colour sensitivities, and hue, saturation and
// luminance per colour band plus saturation per tone range. The band sliders
// exist twice, grouped by adjustment ("HSL") and by band ("Color"); either
// grouping has a compact form where switchers pick the one adjustment or
// band shown. Black-and-white mode shows the sensitivities instead.
class ColorPanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    enum ColorBand { Red = 0, Orange, Yellow, Green, Cyan, Blue, Purple, Magenta };
    enum ColorAdjustment { Hue = 0, Saturation = 1, Luminance = 2, Sensitivity = 3 };
    enum ToneRange { Master = 0, Shadows, Midtones, Highlights };

    // filterColor ("CFfc") and colorConverter ("BWcc") come from the
    // editing window, which owns their classes; either may be null. The
    // panel places and registers them. showMaster: the tone sliders start
    // with the master saturation (a developer setting).
    ColorPanel(EditWindowServices* window, ParameterControl* filterColor, ParameterControl* colorConverter,
               bool showMaster, QWidget* parent = nullptr);
    ~ColorPanel() override;

    // The preview's eyedropper for the targeted adjustment; without one the
    // picker buttons stay disabled.
    void setHuePicker(PreviewHuePicker* picker);
    PickDrag* pickDrag() const { return pickDrag_; }
    QToolButton* pickerButton(int adjustment) const { return pickerButtons_.value(adjustment); }
    QToolButton* hslCompactPickerButton() const { return hslCompactPicker_; }
    QToolButton* sensitivityPickerButton() const { return sensitivityPicker_; }

    // The value of "FiMO": "e4bw" is black and white, any other colour.
    void setFilterMode(int mode);
    int filterMode() const { return filterMode_; }

    // The colour editor button's icon: a colour wheel with three quarters
    // veiled, 26 points across at the ratio.
    static QPixmap wheelIcon(qreal ratio);
    static QString colorName(int band, bool capitalised, bool plural, bool translated);
    static QString adjustmentName(int adjustment, bool translated);
    static QString toneRangeName(int range, bool translated);
    static QString colorSliderToolTip(int adjustment, int band);
    static QString toneSaturationToolTip(int range);
    static int parameterKey(int adjustment, int band);
    static int toneKey(int range);

    BFRollUpControl* rollUp() const { return rollUp_; }
    IntSliderControl* hslSlider(int adjustment, int band) const { return hslSliders_.value(adjustment).value(band); }
    IntSliderControl* colorSlider(int band, int adjustment) const
    {
        return colorSliders_.value(band).value(adjustment);
    }
    IntSliderControl* toneSlider(int range) const { return toneSliders_.value(range); }
    IntSliderControl* coolWarmSlider() const { return coolWarm_; }
    PicklistWidget* groupByPicklist() const { return groupBy_; }
    QCheckBox* compactCheckBox() const { return compact_; }
    StandardGroupBox* adjustmentGroup(int adjustment) const { return adjustmentGroups_.value(adjustment); }
    StandardGroupBox* colorGroup(int band) const { return colorGroups_.value(band); }
    StandardGroupBox* toneSaturationGroup() const { return toneSaturationGroup_; }
    PresetGroupbox* colorSensitivityGroup() const { return sensitivityGroup_; }
    PresetGroupbox* detailedAdjustmentsGroup() const { return detailedGroup_; }
    QToolButton* hslSwitcher(int adjustment) const { return hslSwitchers_.value(adjustment); }
    QToolButton* colorSwitcher(int band) const { return colorSwitchers_.value(band); }
    QWidget* hslCompactWidget() const { return hslCompact_; }
    QWidget* saturationCompactWidget() const { return saturationCompact_; }
    QWidget* colorCompactWidget() const { return colorCompact_; }
    QWidget* aceWidget() const { return aceWidget_; }
    ColorEditorWidget* colorEditor() const { return colorEditor_; }
    ColorEditorDialog* colorEditorDialog() const;
    QToolButton* acePopoutButton() const { return acePopout_; }

signals:
    void addColorConstraint(QString colorEditJson);

public slots:
    // Opens the panel and the editor window with the edit added.
    void addColorEdit(const QString& colorEditJson);
    void updateLayouts();
    void updateVisibility();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onColorEditorClicked(bool checked);
    void onExpandedChanged(bool expanded);
    void onPickerClicked();
    void onPickerFinished(bool accepted);
    void onHslCompactSwitcherClicked();
    void onColorCompactSwitcherClicked();

private:
    StandardGroupBox* addSection(const QString& title);
    IntSliderControl* makeBandSlider(int adjustment, int band, const QString& label, int labelWidth,
                                     StandardGroupBox* section);
    IntSliderControl* makeToneSlider(int range, int labelWidth, StandardGroupBox* section);
    void putInSection(QWidget* widget, StandardGroupBox* section);
    QToolButton* makePickerButton(QWidget* parent, int adjustment);
    void positionPickerButtons();
    void startPicker(QToolButton* button, bool hint);
    // The slider a drag moves for a band: the adjustment's band slider or
    // the converter's channel of the band.
    IntSliderControl* dragSlider(int adjustment, int band) const;
    static void putInArea(QWidget* widget, QWidget* area);
    bool byColor() const;
    bool isCompact() const;
    int selectedAdjustment() const;
    int selectedBand() const;

    BFRollUpControl* rollUp_ = nullptr;
    PresetGroupbox* filterGroup_ = nullptr;
    PresetGroupbox* sensitivityGroup_ = nullptr;
    PresetGroupbox* detailedGroup_ = nullptr;
    IntSliderControl* coolWarm_ = nullptr;
    StandardGroupBox* toneSaturationGroup_ = nullptr;
    QFrame* divider_ = nullptr;
    QWidget* groupByWidget_ = nullptr;
    PicklistWidget* groupBy_ = nullptr;
    QCheckBox* compact_ = nullptr;
    QWidget* hslCompact_ = nullptr;
    QWidget* saturationSpacer_ = nullptr;
    QWidget* saturationCompact_ = nullptr;
    QWidget* colorCompact_ = nullptr;
    QToolButton* hslCompactPicker_ = nullptr;
    QWidget* aceWidget_ = nullptr;
    QToolButton* acePopout_ = nullptr;
    // Owned by the panel; parentless while its window is closed.
    ColorEditorWidget* colorEditor_ = nullptr;
    QPointer<ColorEditorDialog> colorEditorDialog_;
    QList<int> adjustments_;
    QList<int> colorBands_;
    QList<int> toneRanges_;
    QHash<int, QToolButton*> hslSwitchers_;
    QHash<int, QToolButton*> colorSwitchers_;
    QHash<int, QHash<int, IntSliderControl*>> hslSliders_;
    QHash<int, IntSliderControl*> toneSliders_;
    QHash<int, QHash<int, IntSliderControl*>> colorSliders_;
    QHash<int, StandardGroupBox*> adjustmentGroups_;
    QHash<int, StandardGroupBox*> colorGroups_;
    QHash<int, QToolButton*> pickerButtons_;
    QToolButton* sensitivityPicker_ = nullptr;
    // The converter's eight channel sliders, by channel; empty without one.
    QHash<int, IntSliderControl*> converterSliders_;
    PreviewHuePicker* huePicker_ = nullptr;
    PickDrag* pickDrag_ = nullptr;
    QToolButton* activePicker_ = nullptr;
    int activeAdjustment_ = 0;
    int filterMode_;
};
