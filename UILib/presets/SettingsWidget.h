#pragma once

#include "SearchLineEdit.h"

#include "ExpandCollapseToolButton.h"
#include "MediaItem.h"
#include "SettingsView.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

class EditWindowServices;
class PresetsContainerWidget;
class QAction;
class QLineEdit;
class QToolButton;
class PresetStyleRotator;
class SettingsManager;
class SettingsScene;

// The preset browser panel: the scene of the settings library's presets in
// a view that follows the panel's width. Hovering previews are ended when
// the pointer leaves the view.
class SettingsWidget : public QWidget
{
    Q_OBJECT

public:
    // Hands the scene to the library, which fills it.
    SettingsWidget(SettingsManager* library, EditWindowServices* window, QWidget* parent = nullptr);
    ~SettingsWidget() override;

    SettingsScene* scene() const { return scene_; }
    SettingsView* view() const { return view_; }
    SearchLineEdit* searchField() const { return search_; }
    PresetStyleRotator* styleRotator() const { return rotator_; }
    // The filter tabs: All, Color, B&W, Favorite, User and Recent.
    QList<QToolButton*> tabButtons() const { return tabs_; }
    // The buttons the side panel shows in its header: expand or collapse
    // all, delete the selected preset, save a new one.
    QWidget* toolbarWidget() const { return toolbar_; }
    ExpandCollapseToolButton* expandCollapseButton() const { return expandCollapse_; }
    QAction* searchAction() const { return searchAction_; }
    // The library's preset of that category and name becomes the current
    // one and is applied; none found clears the selection.
    void selectSetting(const QString& category, const QString& name, bool userSetting);
    // The preset of that key becomes the selected, highlighted one; it is
    // applied too unless noApply.
    void selectSetting(const QString& key, bool noApply, bool layerHandled, bool userSelected);
    // Reads "Show setting on preview" again; also done whenever the panel shows.
    void readHoverPreviewSetting();
    // Launched on its own: no Recent tab.
    void setStandalone(bool standalone);

    // The window's commands on the browser.
    void clearSelection();
    void selectNextSetting();
    void selectPreviousSetting();
    void auditionNextSetting(const QString& settingId);
    void auditionPreviousSetting(const QString& settingId);
    void endHoverPreview();
    void setMediaItem(const MediaItemPtr& item);
    void refreshThumbnails();
    // Back to the All tab, whatever the tab before.
    void showAllPresets();

public slots:
    // For callers outside the program's own code (scripts, hosts): the same
    // lookup as selectSetting, from their 8-bit (local encoding) or wide
    // texts. A null pointer is an empty text.
    void SelectASettingChar(const char* catName, const char* settingName, bool userSetting);
    void SelectASettingWCharT(const wchar_t* catName, const wchar_t* settingName, bool userSetting);
    // The factory preset Jaws of the category Cinema.
    void SelectASettingCinemaJaws();

signals:
    void AddUndoStep(QVariant description, bool force);
    // The window goes back to neutral settings.
    void LoadNeutralSetting();
    // The side panel holding the browser opens.
    void requestDockOpen();
    // A rectangle of this widget the side panel holding it should scroll
    // into view.
    void requestScrollIntoView(QRect rect, int margin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTabButtons();
    void updateExpandCollapseButton();
    // The panel's minimum width, and the search field's width, follow the
    // narrowest width of the container's layout: its tabs as they stand.
    void holdNarrowestWidth();
    // The thumbnails are rendered for the screen the panel is on.
    void takeScreenProfile();

    SettingsManager* library_;
    QList<QToolButton*> tabs_;
    // Only when a host runs the program.
    QToolButton* recentTab_ = nullptr;
    QWidget* toolbar_ = nullptr;
    ExpandCollapseToolButton* expandCollapse_ = nullptr;
    QAction* searchAction_ = nullptr;
    QPointer<QWindow> window_;
    SettingsScene* scene_;
    SettingsView* view_;
    PresetsContainerWidget* container_ = nullptr;
    SearchLineEdit* search_;
    PresetStyleRotator* rotator_;
};
