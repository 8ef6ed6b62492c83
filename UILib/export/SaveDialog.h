#pragma once

#include "ImageSaveOptions.h"
#include "MediaList.h"

#include <QDialog>
#include <QHash>

class CollapsableSection;
class DestinationPresetManager;
class DestinationWidget;
class FileNamingPresetManager;
class FileNamingWidget;
class FileTypePresetManager;
class FileTypeWidget;
class ImageSizingPresetManager;
class ImageSizingWidget;
class MetadataExportPresetManager;
class MetadataExportWidget;
class QLabel;
class QPushButton;
class WatermarkPresetManager;

// The "Export to Folder" dialog: the output options of one export run, in
// five sections (destination, file naming, file settings, metadata, image
// sizing). It opens with the options of the last export (values from the
// editable stores pass the presets' range rules first) and stores them
// again when the user exports. Each section shows a one-line summary of its
// options and edits them in place.
class SaveDialog : public QDialog
{
    Q_OBJECT

public:
    SaveDialog(QWidget* parent, const MediaList& items, DestinationPresetManager* destinationPresets,
               FileTypePresetManager* fileTypePresets, MetadataExportPresetManager* metadataPresets,
               WatermarkPresetManager* watermarkPresets, ImageSizingPresetManager* sizingPresets,
               FileNamingPresetManager* fileNamingPresets);
    ~SaveDialog() override;

    // Valid while the dialog lives; read after it was accepted.
    const ImageSaveOptions& saveOptions() const { return m_saveOptions; }
    // The summary shown for a section ("Destination", "File Naming", "File
    // Settings", "Metadata", "Image Sizing").
    QString summary(const QString& identity) const;

public slots:
    void OnSaveClicked(bool checked = false);
    void OnCancelClicked(bool checked = false);
    // Runs the watermark editor over the items, starting from the record's
    // watermark; the record takes what the editor selected.
    void onEditWatermarksRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A collapsible section holding the editor, folded as the last dialog
    // left it; its summary shows while it is folded.
    void addSection(const QString& identity, const QString& title, QWidget* editor);
    void restoreSettings();
    void saveSettings();
    // Reads the three record-showing sections back into the record.
    void readSections();
    void updateSummaries();
    QString fileSettingsSummary() const;
    QString metadataSummary() const;
    QString imageSizingSummary() const;
    // The first item under the name an export of it gets (its own type, or
    // TIFF for a raw original).
    std::shared_ptr<ImageMediaItem> sampleItem() const;

    ImageSaveOptions m_saveOptions;
    MediaList m_items;
    WatermarkPresetManager* m_watermarkPresetManager;
    QHash<QString, CollapsableSection*> m_sections;
    QWidget* m_sectionsWidget = nullptr;
    DestinationWidget* m_destinationWidget = nullptr;
    FileNamingWidget* m_fileNamingWidget = nullptr;
    FileTypeWidget* m_fileTypeWidget = nullptr;
    MetadataExportWidget* m_metadataWidget = nullptr;
    ImageSizingWidget* m_imageSizingWidget = nullptr;
    int m_sizeUnit = 0;
    bool m_linked = false;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
