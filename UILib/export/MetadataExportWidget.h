#pragma once

#include "PresetValuesEditor.h"

#include <QRect>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <memory>

class HoverButton;
class ImageMediaItem;
struct ImageSaveOptions;
class MetadataExportPreset;
class MetadataExportPresetManager;
class Picklist;
class PicklistWidget;
class QAction;
class QActionGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QToolButton;
class WatermarkPresetManager;
class WatermarkPreview;

// What metadata exported files keep and which watermark they get: the
// include choice, location and keyword removal (all keywords or those of
// chosen sets) and the watermark preset. It keeps its own copy of the five
// values; hosts load them with setSaveOptions and read them back on every
// dataChanged.
class MetadataExportWidget : public QWidget, public PresetValuesEditor
{
    Q_OBJECT

public:
    explicit MetadataExportWidget(QWidget* parent = nullptr);
    ~MetadataExportWidget() override;

    void setPresetManager(MetadataExportPresetManager* manager);
    MetadataExportPresetManager* presetManager() const { return presetManager_; }
    // The presets the watermark picklist offers; the metadata preset
    // manager's own when none is set.
    void setWatermarkPresetManager(WatermarkPresetManager* manager);
    // Loads the six values without a dataChanged per field.
    void setSaveOptions(const ImageSaveOptions& options);
    void getSaveOptions(ImageSaveOptions& options) const;
    void loadFromPreset(Preset* preset) override;
    void saveToPreset(Preset* preset) override;

    int includeMetadata() const;
    bool removeLocationInfo() const;
    bool removeKeywords() const;
    bool keepCollections() const;
    const QSet<QString>& removeKeywordSets() const { return removeKeywordSets_; }
    QUuid watermarkPreset() const { return watermarkPreset_; }
    void setRemoveKeywordSets(const QSet<QString>& sets);
    // Rebuilds the watermark menu and checks the preset of that id; an id no
    // preset carries keeps the previous choice.
    void setWatermarkPreset(const QUuid& preset);
    // "No Watermark", the presets (the default first, then by category in
    // sub-menus), "Edit Watermarks...".
    void updateWatermarkMenu();
    // The sample the hover preview shows the chosen watermark on; once,
    // after the preset managers.
    void setExampleMediaItem(const ImageMediaItem& item);

    // Where the preview of that size goes beside the button (global
    // rectangles): right of it, centred on its top edge; left of it when that
    // place, moved onto the screen, would cover the button.
    static QPoint previewPosition(const QRect& button, const QSize& preview, const QRect& available);

    HoverButton* previewHoverButton() const { return previewHoverButton_; }
    WatermarkPreview* watermarkPreview() const { return watermarkPreview_.get(); }

    Picklist* watermarkPicklist() const { return watermarkPicklist_; }

signals:
    void dataChanged();
    void editWatermarksRequested();

private slots:
    void onRemoveKeywordsToggled(bool checked);
    void onRemoveKeywordsIndexEdited();
    void onSetsMenuAboutToShow();
    void onWatermarkActionGroupTriggered(QAction* action);
    void onPreviewActivatedChanged(bool activated);

private:
    WatermarkPresetManager* watermarks() const;
    // The menu rebuilt for a new preset manager, the value unchanged.
    void showWatermarkPresets();

    MetadataExportPresetManager* presetManager_ = nullptr;
    WatermarkPresetManager* watermarkPresetManager_ = nullptr;
    QMenu* presetMenu_;
    QToolButton* presetButton_;
    PicklistWidget* metadataPicklist_;
    QCheckBox* locationRemoveCheckBox_;
    QCheckBox* removeKeywordsCheckBox_;
    QCheckBox* keepCollectionsCheckBox_;
    PicklistWidget* removeKeywordsPicklist_;
    QWidget* selectSetsWidget_;
    QWidget* removeKeywordsSpacer_;
    QLineEdit* setsLineEdit_;
    QToolButton* setsMenuButton_;
    QMenu* setsMenu_;
    Picklist* watermarkPicklist_;
    QMenu* watermarkMenu_;
    QActionGroup* watermarkActionGroup_;
    QAction* noWatermarkAction_;
    QAction* editWatermarksAction_;
    HoverButton* previewHoverButton_;
    std::unique_ptr<WatermarkPreview> watermarkPreview_;
    bool hasSample_ = false;
    QSet<QString> removeKeywordSets_;
    QUuid watermarkPreset_;
    bool loading_ = false;
};
