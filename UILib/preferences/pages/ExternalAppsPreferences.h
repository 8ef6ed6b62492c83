#pragma once

#include "PreferencesPane.h"

class CustomLineEdit;
class ExternalEditorModel;
class FileNamingPresetManager;
class FileNamingSettings;
class FileNamingWidget;
class FileTypePresetManager;
class FileTypeWidget;
class PicklistWidget;
class QLineEdit;
class QListWidget;
class QToolButton;

// The "External Editors" page: the applications images are handed to, each
// with the file settings and naming template of the copies made for it,
// and the favourite one. It edits the window's editor model in place, row
// by row, and has it save itself whenever the page hides.
class ExternalAppsPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    ExternalAppsPreferences(ExternalEditorModel* model, FileTypePresetManager* fileTypePresets,
                            FileNamingPresetManager* fileNamingPresets, QWidget* parent = nullptr);
    ~ExternalAppsPreferences() override;

    // False (after saying why) while the shown naming template is unusable.
    bool validate() override;

    QListWidget* editorsListbox() const { return editorsListbox_; }
    CustomLineEdit* editorNameField() const { return editorNameField_; }
    QLineEdit* editorPathField() const { return editorPathField_; }
    PicklistWidget* openPicklist() const { return openPicklist_; }
    PicklistWidget* favoritePicklist() const { return favoritePicklist_; }
    QToolButton* addEditorButton() const { return addEditorButton_; }
    QToolButton* removeEditorButton() const { return removeEditorButton_; }
    QToolButton* browseFilesButton() const { return browseFilesButton_; }
    FileTypeWidget* fileTypeWidget() const { return fileTypeWidget_; }
    FileNamingWidget* fileNamingWidget() const { return fileNamingWidget_; }
    FileNamingSettings* workingNaming() const { return fileNamingSettings_; }

public slots:
    void OnAddEditor();
    void OnRemoveEditor();
    void OnBrowseFiles();
    void onFileDataChanged();
    void OnEditorSelectionChanged();
    void on_editorNameField_textChanged(const QString& text);
    void on_editorPathField_textChanged(const QString& text);
    void on_editorNameField_lostFocus();
    void onOpenPicklistEdited(int currentIndex);
    void onFavoriteCurrentIndexChanged(int currentIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setEditorControlsEnabled(bool enabled);
    void rebuildFavorites();
    void updateExample();
    bool namingIsValid();
    void takeRow(int row);

    ExternalEditorModel* model_;
    FileTypePresetManager* fileTypePresets_;
    FileNamingPresetManager* fileNamingPresets_;
    FileNamingSettings* fileNamingSettings_;
    bool loading_ = false;
    int previousRow_ = -1;
    QToolButton* removeEditorButton_;
    QToolButton* addEditorButton_;
    QListWidget* editorsListbox_;
    CustomLineEdit* editorNameField_;
    QLineEdit* editorPathField_;
    QToolButton* browseFilesButton_;
    PicklistWidget* openPicklist_;
    PicklistWidget* favoritePicklist_;
    FileTypeWidget* fileTypeWidget_;
    FileNamingWidget* fileNamingWidget_;
};
