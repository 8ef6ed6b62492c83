#pragma once

#include "PresetValuesEditor.h"

#include <QWidget>

class DoubleSliderControl;
class FileTypePreset;
class FileTypePresetManager;
struct ImageSaveOptions;
class IntSliderControl;
class PicklistWidget;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class ResolutionWidget;

// The file settings of an export: type, JPEG quality, TIFF compression, bit
// depth, colour space, output sharpening and (for one host) resolution. It
// edits no record of its own: hosts show one with setSettings and read the
// values back on every dataChanged.
class FileTypeWidget : public QWidget, public PresetValuesEditor
{
    Q_OBJECT

public:
    explicit FileTypeWidget(QWidget* parent = nullptr);
    ~FileTypeWidget() override;

    void setPresetManager(FileTypePresetManager* manager);
    FileTypePresetManager* presetManager() const { return presetManager_; }
    void setOutputSharpeningVisible(bool visible);
    void setResolutionVisible(bool visible);

    // Shows the record without a dataChanged per field: one at the end.
    void setSettings(const ImageSaveOptions& options);
    void getSettings(ImageSaveOptions& options) const;
    void applyPreset(const FileTypePreset& preset);
    void loadFromPreset(Preset* preset) override;
    void saveToPreset(Preset* preset) override;

    int fileType() const;
    int jpegQuality() const;
    QString tiffCompression() const;
    int bytesPerChannel() const;
    int colorSpace() const;
    int outputSharpeningAmount() const;
    float outputSharpeningRadius() const;
    int resolution() const;
    int resolutionUnit() const;
    int mediaType() const;

    static QString fileTypeName(int fileType);
    static QString colorSpaceName(int colorSpace);
    // "Medium Glossy", "High 2.00"; empty for amount 0.
    static QString outputSharpeningSummary(int amount, float radius);
    // The media type whose default radius the radius is (3, Custom, for none).
    static int mediaTypeForRadius(float radius);

signals:
    void dataChanged();

private slots:
    void onFileTypeChanged();
    void onMediaTypeEdited();
    void onRadiusChanged();
    void onRadiusReset();
    void onQualityReset();
    void onSharpeningToggled(bool checked);

private:
    void updateFileTypeControls();

    FileTypePresetManager* presetManager_ = nullptr;
    QMenu* presetMenu_;
    QToolButton* presetButton_;
    PicklistWidget* fileTypePicklist_;
    QWidget* jpegWidget_;
    void addQualityEnds();
    IntSliderControl* jpegQuality_;
    QWidget* tiffCompressWidget_;
    PicklistWidget* tiffCompressionPicklist_;
    QWidget* tiffBitDepthWidget_;
    PicklistWidget* bitDepthPicklist_;
    PicklistWidget* colorSpacePicklist_;
    QWidget* outputSharpeningHolder_;
    QCheckBox* sharpeningCheckBox_;
    QList<QWidget*> sharpeningControls_;
    PicklistWidget* amountPicklist_;
    PicklistWidget* mediaTypePicklist_;
    DoubleSliderControl* radiusSlider_;
    ResolutionWidget* resolutionWidget_;
    bool resolutionShown_ = false;
    bool loading_ = false;
};
