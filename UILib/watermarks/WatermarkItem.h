#pragma once

#include "WatermarkItemSettings.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <functional>

class ClickableLabel;
class ClickableWidget;
class IntSliderControl;
class PicklistWidget;
class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;
class WatermarkPresetManager;

// The editor of one watermark item: a collapsible row with the item's type
// and its text, image or metadata field, and below it the format, font,
// style, colour, size, opacity, shadow and Move/Rotate controls. It keeps no
// copy of the item: it shows what its host fills in and reports each edit
// by the user as a signal; filling it never signals.
class WatermarkItem : public QWidget
{
    Q_OBJECT

public:
    // Asks for a colour starting from `initial`; invalid when cancelled.
    using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

    explicit WatermarkItem(WatermarkPresetManager* manager, QWidget* parent = nullptr);

    void setSettings(const WatermarkItemSettings& settings);
    void focusText();
    // Unchecks Move/Rotate without asking the host.
    void endPositionRotation();
    // Shows an image file name (empty: none) without signalling.
    void setImage(const QString& image);
    bool isPositionRotationActive() const;

    // The colour dialog (the standard one unless replaced); returns the
    // previous chooser.
    static ColorChooser setColorChooser(ColorChooser chooser);
    // Where the date and time format help is.
    static QString dateTimeFormatHelpAddress();

signals:
    void moveUpRequested();
    void moveDownRequested();
    void removeRequested();
    void positionRotationRequested(bool start);
    void positionRotationResetRequested();
    void typeChanged(WatermarkType type);
    void textChanged(QString text);
    void fontChanged(QString font);
    void italicsChanged(bool italics);
    void boldChanged(bool bold);
    void colorChanged(QColor color);
    void sizeModeChanged(WatermarkSizeMode sizeMode);
    void sizeChanged(int size);
    void opacityChanged(int opacity);
    void imageChanged(QString image);
    void imageDeleted(QString image);
    void imageRenamed(QString oldName, QString newName);
    void shadowEnableChanged(bool shadowEnable);
    void shadowOffsetXChanged(int shadowOffsetX);
    void shadowOffsetYChanged(int shadowOffsetY);
    void shadowOpacityChanged(int shadowOpacity);
    void shadowBlurChanged(int shadowBlur);
    void metadataTypeChanged(WatermarkMetadataType metadataType);
    void dateTimeFormatChanged(QString dateTimeFormat);
    void customDateTimeFormatChanged(QString customDateTimeFormat);

private slots:
    void onSectionButtonClicked(bool checked);
    void onTypePicklistEdited(int currentIndex);
    void onColorClickableLabelClicked();
    void onSizeModePicklistEdited(int currentIndex);
    void onSizeSliderChanged(int key, QVariant val);
    void onOpacitySliderChanged(int key, QVariant val);
    void onShadowBlurSliderChanged(int key, QVariant val);
    void onShadowOpacitySliderChanged(int key, QVariant val);
    void onShadowOffsetXSliderChanged(int key, QVariant val);
    void onShadowOffsetYSliderChanged(int key, QVariant val);
    void onImageMenuAboutToShow();
    void onImageMenuAboutToHide();
    void onNoImageTriggered();
    void onImagesActionGroupTriggered(QAction* action);
    void onImportImageTriggered();
    void onRenameImageTriggered();
    void onDeleteImageTriggered();
    void onMetadataTypePicklistEdited(int currentIndex);
    void onFormatPicklistEdited(int currentIndex);
    void updateEnable();

private:
    void buildForm();
    void buildHeader(QWidget* controlBar);
    void buildOptions(QWidget* optionsHolder);
    void buildMoveRotate(QWidget* holder);
    void fillPicklists();
    void connectControls();
    void updateVisibility();
    void showColor(const QColor& color);
    QString summaryText() const;
    int currentType() const;

    WatermarkPresetManager* presetManager_;

    QToolButton* sectionButton_;
    QLabel* sectionLabel_;
    PicklistWidget* typePicklist_;
    QWidget* typeSpacer_;
    QWidget* typeControls_;
    QWidget* textControls_;
    QLineEdit* textLineEdit_;
    ClickableWidget* imageControls_;
    QLineEdit* imageLineEditPlaceholder_;
    QLineEdit* imageLineEdit_;
    QToolButton* imageMenuButton_;
    QWidget* metadataControls_;
    PicklistWidget* metadataTypePicklist_;
    QToolButton* moveUpButton_;
    QToolButton* moveDownButton_;
    QToolButton* removeButton_;

    QWidget* controls_;
    QWidget* optionsHolder_;
    QWidget* moveRotateHolder_;
    QLabel* formatLabel_;
    QWidget* formatControls_;
    PicklistWidget* formatPicklist_;
    QLineEdit* customFormatTextEdit_;
    QToolButton* formatHelpButton_;
    QLabel* fontLabel_;
    PicklistWidget* fontPicklist_;
    QLabel* styleLabel_;
    QWidget* styleControls_;
    QCheckBox* italicsCheckBox_;
    QCheckBox* boldCheckBox_;
    QLabel* colorLabel_;
    QWidget* colorControls_;
    QRadioButton* blackRadioButton_;
    QRadioButton* whiteRadioButton_;
    QRadioButton* customRadioButton_;
    ClickableLabel* colorClickableLabel_;
    ClickableLabel* changeClickableLabel_;
    PicklistWidget* sizeModePicklist_;
    QWidget* sizeSpacer_;
    QCheckBox* shadowEnableCheckBox_;
    ClickableLabel* moveRotateLabel_;
    QToolButton* moveRotateButton_;
    ClickableLabel* resetLabel_;

    IntSliderControl* size_;
    IntSliderControl* opacity_;
    IntSliderControl* shadowBlur_;
    IntSliderControl* shadowOpacity_;
    IntSliderControl* shadowOffsetX_;
    IntSliderControl* shadowOffsetY_;

    QMenu* imageMenu_;
    QAction* noneSelectedAction_;
    QActionGroup* imagesActionGroup_;
    QAction* importImageAction_;
    QAction* renameImageAction_;
    QAction* deleteImageAction_;
    QString currentImage_;
    bool fontChosen_ = false;
    QString lastHoveredFont_;
};
