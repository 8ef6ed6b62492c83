#pragma once

#include "PreferencesPane.h"

class CustomLineEdit;
class PicklistWidget;
class QLabel;
class QLineEdit;
class QToolButton;
class VideoPlayer;

// The "Video" page: how videos play and the one application that edits
// them. The player keeps every value: the mode reaches it as soon as it is
// picked, the editor's name, path and open mode when the page hides.
class VideoPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit VideoPreferences(VideoPlayer* player, QWidget* parent = nullptr);

    PicklistWidget* modePicklist() const { return modePicklist_; }
    PicklistWidget* openPicklist() const { return openPicklist_; }
    CustomLineEdit* editorNameField() const { return editorNameField_; }
    QLineEdit* editorPathField() const { return editorPathField_; }
    QToolButton* addEditorButton() const { return addEditorButton_; }
    QToolButton* removeEditorButton() const { return removeEditorButton_; }
    QToolButton* browseFilesButton() const { return browseFilesButton_; }
    QLabel* favoriteInfoLabel() const { return favoriteInfoLabel_; }

public slots:
    void onBrowseFiles();
    void onClear();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    VideoPlayer* player_;
    PicklistWidget* modePicklist_;
    QToolButton* removeEditorButton_;
    QToolButton* addEditorButton_;
    CustomLineEdit* editorNameField_;
    QLineEdit* editorPathField_;
    QToolButton* browseFilesButton_;
    PicklistWidget* openPicklist_;
    QLabel* favoriteInfoLabel_;
};
