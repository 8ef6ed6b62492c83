#pragma once

#include "FileNamingSettings.h"
#include "MetaDataBatchModel.h"

#include <QDialog>

class FileNamingWidget;
class FolderMonitor;
class LvPushButton;
class MetadataWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QMenu;
class QScrollArea;
class QToolButton;

// The options of folder monitoring: select each new image, apply the batch
// metadata, rename by the naming template. Non-modal; its choices are kept
// in the settings group "FolderMonitorDialog" and handed to the monitor as
// they change.
class FolderMonitorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FolderMonitorDialog(FolderMonitor* monitor, QWidget* parent = nullptr);

    QCheckBox* autoSelectBox() const { return autoSelect_; }
    QCheckBox* applyMetadataBox() const { return applyMetadata_; }
    QCheckBox* renameFilesBox() const { return renameFiles_; }
    QLineEdit* keywordsEdit() const;
    QLineEdit* copyrightEdit() const;
    // The batch metadata's fields, keywords first.
    QList<QLineEdit*> metadataEdits() const;
    MetadataWidget* metadataWidget() const { return metadataWidget_; }
    QToolButton* metadataPresetsButton() const { return presetsButton_; }
    QMenu* metadataPresetsMenu() const { return presetsMenu_; }
    QLabel* noticeLabel() const { return notice_; }
    QLabel* exampleLabel() const { return example_; }
    FileNamingWidget* fileNamingWidget() const { return fileNamingWidget_; }
    QWidget* fileNamingHolder() const { return fileNamingHolder_; }
    // The full form, or (unchecked) the compact header row alone.
    QPushButton* monitoringButton() const;
    QPushButton* shortStopButton() const;
    QWidget* optionsHolder() const { return optionsHolder_; }
    QScrollArea* optionsArea() const { return optionsArea_; }
    // The size the full form comes back to; invalid until first made compact.
    QSize fullFormSize() const { return fullSize_; }
    // The template the editor shows and the monitor renames by.
    FileNamingSettings* namingSettings() { return &naming_; }

    void loadSettings();
    void saveSettings() const;

public slots:
    // The gear menu's "Save" of the chosen preset, and its new preset once
    // named: both take the batch's fields as they stand.
    void saveExistingMetadataPreset();
    void saveNewMetadataPreset(const QString& identifier, const QString& name, const QString& category,
                               const QString& description);

protected:
    void hideEvent(QHideEvent* event) override;
    // Dragging anywhere on the dialog moves it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void fillPresetsMenu();
    void applyMetadataPreset(QAction* action);
    void onMonitoringClicked();

private:
    void pushOptions();
    void showMetadata();
    void showShortPath();

    FolderMonitor* monitor_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QCheckBox* autoSelect_ = nullptr;
    QCheckBox* applyMetadata_ = nullptr;
    QCheckBox* renameFiles_ = nullptr;
    MetadataWidget* metadataWidget_ = nullptr;
    MetaDataBatchModel metadata_;
    QMenu* presetsMenu_ = nullptr;
    QToolButton* presetsButton_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* example_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QWidget* fileNamingHolder_ = nullptr;
    QWidget* metadataHolder_ = nullptr;
    FileNamingWidget* fileNamingWidget_ = nullptr;
    FileNamingSettings naming_;
    bool loading_ = false;
    LvPushButton* monitoringButton_ = nullptr;
    QLabel* shortPathLabel_ = nullptr;
    LvPushButton* shortStopButton_ = nullptr;
    QWidget* optionsHolder_ = nullptr;
    QScrollArea* optionsArea_ = nullptr;
    QWidget* buttonHolder_ = nullptr;
    QSize fullSize_ { -1, -1 };
    QPoint dragOffset_;
};
