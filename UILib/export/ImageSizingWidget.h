#pragma once

#include "PresetValuesEditor.h"

#include <QWidget>

struct ImageSaveOptions;
class ImageSizingPreset;
class ImageSizingPresetManager;
class PicklistWidget;
class QCheckBox;
class QDoubleValidator;
class QIntValidator;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class ResolutionWidget;

// The pixel size of exported images: whether and how they are resized,
// the size in pixels, inches or centimetres (with an aspect link), and the
// resolution. Hosts show a record with setSettings and read the getters back
// on every dataChanged; the size unit and the link are set beforehand.
class ImageSizingWidget : public QWidget, public PresetValuesEditor
{
    Q_OBJECT

public:
    // The largest side a resize may ask for, in pixels.
    static constexpr int kMaximumPixels = 65535;

    explicit ImageSizingWidget(QWidget* parent = nullptr);
    ~ImageSizingWidget() override;

    void setPresetManager(ImageSizingPresetManager* manager);
    ImageSizingPresetManager* presetManager() const { return presetManager_; }
    void setSettings(const ImageSaveOptions& options);
    void applyPreset(const ImageSizingPreset& preset);
    void loadFromPreset(Preset* preset) override;
    void saveToPreset(Preset* preset) override;
    // Warns over this widget and focuses the box when a shown size is no
    // size of 1 to kMaximumPixels pixels.
    bool validate();

    void setSizeUnit(int unit);
    // Linked without reference sides takes them from the current size.
    void setLinked(bool linked);
    bool isResizeEnabled() const;
    int resizeType() const;
    int resizeWidth() const { return width_; }
    int resizeHeight() const { return height_; }
    bool isLinked() const { return linked_; }
    int linkedWidth() const { return linkedWidth_; }
    int linkedHeight() const { return linkedHeight_; }
    int sizeUnit() const { return sizeUnit_; }
    bool matchOrientation() const;
    double megapixels() const;
    // Clamped to 1..100; an empty box is 1.
    int percentage() const;
    int resolution() const;
    int resolutionUnit() const;

    // The pixels a typed size stands for in the current units (0 for text
    // that is no number); computed in double precision, never beyond the int
    // range.
    int parseSize(const QString& text) const;
    // The text of a pixel size in the current units ("2.54", "3", "640").
    QString formatSize(int pixels) const;

    QLineEdit* widthLineEdit() const { return widthLineEdit_; }
    QLineEdit* heightLineEdit() const { return heightLineEdit_; }

signals:
    void dataChanged();

private slots:
    void onEnableResizeChanged();
    void onResizeTypeChanged();
    void onWidthEdited(const QString& text);
    void onHeightEdited(const QString& text);
    void onLinkClicked(bool linked);
    void onSizeUnitEdited();

private:
    void updateResizePage();
    void enableResizeControls();
    void focusSizeEntry();
    void applyUnitValidators();
    // Factor from the size unit to inches or centimetres of the resolution.
    double unitFactor() const;

    ImageSizingPresetManager* presetManager_ = nullptr;
    QMenu* presetMenu_;
    QToolButton* presetButton_;
    QCheckBox* resizeEnableCheckBox_;
    PicklistWidget* resizeTypePicklist_;
    QStackedWidget* resizeStack_;
    QLabel* widthLabel_;
    QLineEdit* widthLineEdit_;
    QToolButton* linkButton_;
    QLabel* heightLabel_;
    QLineEdit* heightLineEdit_;
    PicklistWidget* sizeUnitPicklist_;
    QCheckBox* matchOrientationCheckBox_;
    QLineEdit* megapixelsLineEdit_;
    QLabel* megapixelsLabel_;
    QLineEdit* percentageLineEdit_;
    QLabel* percentageLabel_;
    QLabel* enlargeMessageLabel_;
    ResolutionWidget* resolutionWidget_;
    QIntValidator* pixelValidator_;
    QIntValidator* percentageValidator_;
    QDoubleValidator* decimalValidator_;
    int sizeUnit_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool linked_ = false;
    int linkedWidth_ = -1;
    int linkedHeight_ = -1;
    bool loading_ = false;
};
