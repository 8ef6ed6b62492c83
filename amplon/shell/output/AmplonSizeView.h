#pragma once

#include <QIcon>
#include <QStringList>
#include <QVector>

#include "AmplonSizeModel.h"
#include "ParameterControl.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace amplon {

class AmplonComboNoWheel;
class AmplonResizeReportView;
class ComboBox;
class SizeLineEdit;

// The size panel: width, height and resolution fields, the size and
// resolution units, the resolution presets, Swap and Reset, the chain of the
// Resize mode and the resize report below. Every edit goes through the
// model it holds; it writes the parameters that follow by ValueChanged, and
// re-reads the model whenever the image, the setting or the undo state
// changes. A typed size applies at every key; a typed resolution once its
// edit is finished, so that its steps never reach the sizes.
class AmplonSizeView : public ParameterControl
{
    Q_OBJECT

public:
    explicit AmplonSizeView(QWidget* parent = nullptr);
    ~AmplonSizeView() override;

    QVector<int> GetParameterKeys() const override { return parameterKeys; }
    AmplonResizeReportView* ReportView() const { return reportView; }
    AmplonSizeModel& model() { return sizeModel; }

    static QString FormatSize(int unit, double value);
    static QString FormatResolution(double value);

    SizeLineEdit* heightField;
    SizeLineEdit* widthField;
    SizeLineEdit* resolutionField;
    ComboBox* unitCombo;
    ComboBox* resolutionUnitCombo;
    AmplonComboNoWheel* resolutionPresets;
    QPushButton* swapButton;
    QPushButton* resetButton;
    QLabel* chainLabel;
    // Under the fields while the size cannot be made: why (its file cannot
    // hold it, the machine's memory, the host's layer).
    QLabel* refusalNote;

    // Shows why the size is refused; empty: it is not.
    void showRefusal(QString const& why);
    QString refusal() const;

signals:
    void AddUndoStep();
    void PixelWidthChangedInUI(amplon::ImageSize const new_width, amplon::ValueUpdateTrigger::source_type source);
    void PixelHeightChangedInUI(amplon::ImageSize const new_height, amplon::ValueUpdateTrigger::source_type source);
    void ValueChangedWasInconsequential();

public slots:
    void UpdateFromNewFactorySetting();
    void UpdateFromNewUserSetting();
    // Values pushed one by one are not shown: the view re-reads everything.
    void SetValueWithKey(int, QVariant) override {}
    void UpdateForNewImageSelected();
    void UpdateForNewImageLoaded();
    void InitialImageLoaded();
    void UpdateForUndo();
    void UpdateForRedo();
    void UpdateMode(amplon::ImageResizeModes::mode_type new_mode);
    void PresetDidLoad(int key, bool user_setting);
    void Reset();
    void Swap();

private slots:
    void UpdateHeightFromModel(amplon::ImageSize const& new_height, amplon::ValueUpdateTrigger::source_type reason);
    void UpdateWidthFromModel(amplon::ImageSize const& new_width, amplon::ValueUpdateTrigger::source_type reason);
    void UpdateResolutionFromModel();
    void SetHeightFromUI(QString const& new_height);
    void SetWidthFromUI(QString const& new_width);
    void SetUnitsFromUI(int new_index);
    void SetResolutionFromUI(QString const& new_resolution);
    void SetResolutionUnitsFromUI(int new_index);
    void ResolutionPresetChosen(int index);

private:
    // The current image has an area: there is a size to show.
    static bool hasImage();
    // A side's field, empty without an image.
    void showSide(bool heightSide, double valueInUnits);
    // The side's field once edited, when the size held differs from the text.
    void showHeldSide(bool heightSide);
    // Empty fields and report: no image.
    void showNoSize();
    void setSideFromUI(bool heightSide, QString const& text);
    void updateSideFromModel(bool heightSide, ImageSize const& side, ValueUpdateTrigger::source_type reason);
    void UpdateValidators();
    void UpdateChainIcon(ImageResizeModes::mode_type mode);
    void SyncFromParameters(bool modeFromParameters, bool keepResolution);
    void RefreshControls();
    void RefreshSizeFields();
    void StoreOriginalSizeForImage();
    void reportSides(ValueUpdateTrigger::source_type reason);

    QVector<int> parameterKeys;
    QIcon brokenChainIcon;
    QIcon chainIcon;
    AmplonSizeModel sizeModel;
    AmplonResizeReportView* reportView;
    QStringList presetsPerInch;
    QStringList presetsPerCentimetre;
};

} // namespace amplon
