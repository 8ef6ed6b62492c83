#pragma once

#include "MediaItem.h"
#include "PreferencesPane.h"

#include <QList>
#include <QUuid>

#include <memory>

class DestinationSettings;
class DestinationWidget;
class ExportPresetManager;
class FileNamingSettings;
class FileNamingWidget;
class FileTypeWidget;
class ImageSizingWidget;
class MetadataExportWidget;
class PicklistWidget;
class PresetControls;
class QAction;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The "Export" page of the preferences: the part presets that export
// profiles are made of, edited in the export sections with a preset menu of
// the chosen part type, and the profiles, one row each in the user's order
// while the page is shown. A profile with a blank name keeps the dialog open.
class ExportPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    ExportPreferences(const QList<MediaItemPtr>& items, ExportPresetManager* manager, QAction* quickExportAction,
                      QWidget* parent = nullptr);
    ~ExportPreferences() override;

    bool validate() override;
    PresetControls* presetControls() const { return m_presetControls; }

public slots:
    void addExportSpec();
    void onManage();
    void onPresetOrderChanged(const QList<QUuid>& presetOrder);
    void onPresetTypePicklistEdited();
    void onEditWatermarksRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void selectDefaultPreset(int partType);
    int rowCount() const;

    QList<MediaItemPtr> m_items;
    ExportPresetManager* m_manager;
    std::unique_ptr<DestinationSettings> m_destination;
    std::unique_ptr<FileNamingSettings> m_naming;
    PicklistWidget* m_presetTypePicklist;
    QWidget* m_stackHolder;
    QStackedWidget* m_presetStack;
    PresetControls* m_presetControls;
    DestinationWidget* m_destinationWidget;
    FileNamingWidget* m_fileNamingWidget;
    FileTypeWidget* m_fileTypeWidget;
    MetadataExportWidget* m_metadataExportWidget;
    ImageSizingWidget* m_imageSizingWidget;
    QVBoxLayout* m_exportSpecLayout;
};
