#pragma once

#include "DCPResponder.h"
#include "ParameterControlPanel.h"
#include "StatefulDoubleVector2.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPair>
#include <QPointer>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class AutoManager;
class AutoPopover;
class BFRollUpControl;
class DCPPreset;
class DCPPresetManager;
class DngCameraProfile;
class HoverMenu;
class MediaItemsModel;
class ParameterControlSignaller;
class Picklist;
class QAction;
class QActionGroup;
class QGridLayout;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class SliderControl;
class ToolButtonControl;

// The first adjustment panel of the editing window: colour or black and
// white, the camera profile, white balance (relative sliders, or kelvin and
// tint with presets for raw images), exposure and the tone sliders of every
// process-engine generation (only those of the current image's generation
// show), clarity, vibrance and saturation; an Auto button in the header.
// Every slider reaches the edit through the window; the panel adds the
// engine swap, the kelvin display, keyboard stepping and the profile
// bookkeeping.
class BasicPanel : public ParameterControlPanel, public DCPResponder
{
    Q_OBJECT

public:
    BasicPanel(EditWindowServices* window, MediaItemsModel* itemsModel, AutoManager* autoManager,
               QWidget* parent = nullptr);
    ~BasicPanel() override;

    // The commands the panel registers with the shortcut manager, known
    // before any panel is made.
    static QStringList commandIdentifiers();
    // Its object name, which its toggle command is named after.
    static QString objectNameOfPanel();

    // 100 gives the ranges the panel is built with.
    void setSliderRange(int range);

    // --- DCPResponder ---
    QString currentDcpFilename() override { return pendingProfileFile_; }
    QString currentCameraModel() override { return pendingProfileCamera_; }
    void onPresetSaved(DCPPreset* preset) override;
    void applyDcpPreset(DCPPreset* preset) override;

    // For the tests and the window.
    BFRollUpControl* rollUp() const { return rollUp_; }
    SliderControl* sliderForKey(int key) const;
    SliderControl* kelvinTemperatureSlider() const { return kelvinTemperatureSlider_; }
    SliderControl* kelvinTintSlider() const { return kelvinTintSlider_; }
    bool isKelvinMode() const { return kelvinMode_; }
    int processEngineVersion() const { return processEngineVersion_; }
    HoverMenu* whiteBalancePresetMenu() const { return wbPresetMenu_; }
    QToolButton* whiteBalanceMenuButton() const { return wbMenuButton_; }
    QToolButton* whiteBalanceButton() const { return whiteBalanceButton_; }
    QGridLayout* whiteBalanceGrid() const { return wbGrid_; }
    Picklist* profilePicklist() const { return profilePicklist_; }
    QMenu* profileMenu() const;
    QToolButton* missingProfileButton() const { return missingProfileButton_; }
    QLabel* incompatibleProfileLabel() const { return incompatibleProfileLabel_; }
    QToolButton* clearProfileButton() const { return clearProfileButton_; }
    QToolButton* browseProfilesButton() const { return browseProfilesButton_; }
    QAction* standardProfileAction() const { return standardProfileAction_; }
    QToolButton* autoButton() const { return autoButton_; }
    QToolButton* autoSettingsButton() const { return autoSettingsButton_; }
    ToolButtonControl* filterModeControl() const { return filterModeControl_; }
    QList<QUuid> recentProfiles(const QString& cameraModel) const { return recentProfiles_.value(cameraModel); }
    int focusedKey() const { return focusedKey_; }
    SliderControl* focusedSlider();
    // The shortcut actions of a slider set ("exposure": D and F), by suffix.
    QAction* shortcutAction(const QString& identifier) const;
    // The file chooser of the profile import and restore (title, folder,
    // filter); a test gives its own.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    // The chooser of several files at once (the import where the window
    // reviews several); a test gives its own.
    using FilesChooser = std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)>;
    void setFilesChooser(FilesChooser chooser) { filesChooser_ = std::move(chooser); }
    // The dialog that names an imported profile: name, category and
    // description in, false when cancelled; a test gives its own.
    using ProfileNamer = std::function<bool(QWidget*, QString&, QString&, QString&)>;
    void setProfileNamer(ProfileNamer namer) { profileNamer_ = std::move(namer); }
    // Milliseconds the Auto options stay closed after the popover (500).
    void setAutoPopoverGuard(int milliseconds) { autoPopoverGuardMs_ = milliseconds; }
    // The popover of the Auto options; a test gives one that closes at once.
    using AutoPopoverRunner = std::function<void(BasicPanel*, bool raw)>;
    void setAutoPopoverRunner(AutoPopoverRunner runner) { autoPopoverRunner_ = std::move(runner); }

public slots:
    void beginWhiteBalancePicker();
    void onExpandedChanged(bool expanded);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onModelAboutToBeReset();
    void onDCPAboutToShow();
    void onDCPAboutToHide() {}
    void onDCPActionHovered(QAction* action);
    void onDCPHoveringChanged(bool hovering);
    void onDCPActionTriggered(QAction* action);
    void onKelvinSliderChanged(int key, QVariant value);
    void onKelvinSliderReset();
    void onKelvinAddUndoStep();
    void onWBPresetMenuAboutToShow();
    void onWBPresetMenuAboutToHide() {}
    void onWBPresetMenuActionHovered(QAction* action);
    void onWBPresetMenuHoveringChanged(bool hovering);
    void onWBPresetMenuActionTriggered(QAction* action);
    void onProcessEngineVersionSignalled();
    void toggleFilterMode();
    void focusNextSlider();
    void focusPreviousSlider();
    void increaseFocusedSlider();
    void decreaseFocusedSlider();
    void largeIncreaseFocusedSlider();
    void largeDecreaseFocusedSlider();
    void smallIncreaseFocusedSlider();
    void smallDecreaseFocusedSlider();
    void onDcpValueSignalled(int key, QVariant value);
    void importDCP(bool singleSelect);
    void restoreDCP();
    // The camera-profile browser over the current image; a profile chosen
    // there is applied, the selected one deleted there is reset, and its
    // Import runs the import and opens the browser again.
    void browseDCPs();
    void onAutoClicked();
    void onWhiteBalancePickerSelectionChanged(bool accepting);
    void onWhiteBalancePickerFinished(bool accepted);
    void onWhiteBalanceDelayTimerFired();

private:
    SliderControl* addSlider(SliderControl* slider, bool shared, double small, double normal, double large,
                             int altKey);
    void buildWhiteBalance(int labelWidth);
    void buildProfileRows();
    void buildAutoBlock();
    struct SliderGroupRow;
    struct CommandRow;
    static const SliderGroupRow* sliderGroupRows(int& count);
    static const CommandRow* commandRows(int& count);
    void buildShortcuts();
    void registerSliderShortcuts(const QList<SliderControl*>& sliders, const QString& name, int downKey,
                                 int upKey);
    void highlightFocusedSlider();
    void clearFocusHighlight();
    void announceFocusedSlider();
    void showEngineVersion(int version);

    QModelIndex currentIndex() const;
    bool isRawIndex(const QModelIndex& index) const;
    StatefulDoubleVector2 asShotWhitePoint(const QModelIndex& index) const;
    void setKelvinMode(bool on);
    void updateKelvinControls(const QModelIndex& index);
    // Shows the item's white balance in kelvin from its as-shot white.
    void showItemKelvinValues(const QModelIndex& index, const StatefulDoubleVector2& white);
    // Finds the item's as-shot white without waiting for the camera
    // profiles, and shows it if the item is still current.
    void findAsShotWhitePoint(const QModelIndex& index);
    void showKelvinValues(const StatefulDoubleVector2& white, double temperature, double tint);
    // A kelvin change of the selection; relative: temperature and tint are
    // the relative sliders' values, taken from the current's as-shot white.
    struct KelvinChange
    {
        bool relative = false;
        bool setTemperature = false;
        bool setTint = false;
        double temperature = 0.0;
        double tint = 0.0;
        std::function<void()> after;
    };
    void applyKelvinWhiteBalance(bool setTemperature, bool setTint, double temperature, double tint);
    // Makes the change once the as-shot whites of the current and the
    // selected images come, at once when they are known; a change asked for
    // meanwhile joins the waiting one.
    void changeKelvin(KelvinChange change);
    void applyKelvinChange(const KelvinChange& change, const QList<QPersistentModelIndex>& targets,
                           const std::vector<StatefulDoubleVector2>& whites);
    // Runs step after the waiting kelvin change, at once without one.
    void afterKelvinChange(std::function<void()> step);
    void dropKelvinChange();
    void addKelvinUndoStep(bool isTemperature, int now);
    void queueWhiteBalance(double temperature, double tint);
    void beginPreviewOnce();
    void endPreview();
    void acceptPreview();

    QString cameraModel(const QModelIndex& index);
    void updateCameraProfileDisplay();
    void addRecentDcp(const QString& cameraModel, const QUuid& uuid);
    bool importDcpFile(const QString& path, const QString& name, const QString& category,
                       const QString& description, const QString& cameraModel);
    void loadRecentProfiles();
    void saveRecentProfiles() const;
    QString chooseFile(const QString& title);
    QStringList chooseFiles(const QString& title, bool several);
    void importSeveralDCPs(const QStringList& paths, const QString& imageCamera, bool dng);
    // A chosen file read as a camera profile; false, after saying so, when
    // it is none.
    bool chooseProfile(const QString& title, QString& path, DngCameraProfile& profile);
    void resetProfile();

    MediaItemsModel* itemsModel_;
    AutoManager* autoManager_;
    bool kelvinMode_ = false;
    double kelvinTemperature_ = 5000.0;
    double kelvinTint_ = 0.0;
    bool updatingFromItem_ = false;
    bool previewing_ = false;
    // The eyedropper: the sliders when it started, whether the last sample
    // was too bright, and the changes waiting for the delay timer.
    double pickerStartTemperature_ = 0.0;
    double pickerStartTint_ = 0.0;
    bool pickerClipped_ = false;
    bool pickerRetry_ = false;
    QTimer* wbDelayTimer_ = nullptr;
    QList<QPair<int, QVariant>> pendingWhiteBalance_;
    std::unique_ptr<KelvinChange> kelvinChange_;
    ParameterControlSignaller* tempTintSignaller_ = nullptr;
    ParameterControlSignaller* engineVersionSignaller_ = nullptr;
    BFRollUpControl* rollUp_ = nullptr;
    ToolButtonControl* filterModeControl_ = nullptr;
    SliderControl* temperatureSlider_ = nullptr;
    SliderControl* tintSlider_ = nullptr;
    SliderControl* kelvinTemperatureSlider_ = nullptr;
    SliderControl* kelvinTintSlider_ = nullptr;
    SliderControl* exposureSlider_ = nullptr;
    SliderControl* contrastSlider_ = nullptr;
    SliderControl* highlightsSlider1_ = nullptr;
    SliderControl* highlightsSlider2_ = nullptr;
    SliderControl* highlightsSlider3_ = nullptr;
    SliderControl* shadowsSlider1_ = nullptr;
    SliderControl* shadowsSlider2_ = nullptr;
    SliderControl* shadowsSlider3_ = nullptr;
    SliderControl* whitesSlider_ = nullptr;
    SliderControl* whitesSlider3_ = nullptr;
    SliderControl* blacksSlider_ = nullptr;
    SliderControl* blacksSlider3_ = nullptr;
    SliderControl* dynamicContrastSlider_ = nullptr;
    SliderControl* hazeSlider_ = nullptr;
    SliderControl* claritySlider_ = nullptr;
    SliderControl* vibranceSlider_ = nullptr;
    SliderControl* saturationSlider_ = nullptr;
    int processEngineVersion_ = 4;
    int focusedKey_ = -1;
    QTimer* focusHighlightTimer_ = nullptr;
    HoverMenu* wbPresetMenu_ = nullptr;
    QActionGroup* wbPresetGroup_ = nullptr;
    QAction* triggeredWbPreset_ = nullptr;
    QGridLayout* wbGrid_ = nullptr;
    QToolButton* whiteBalanceButton_ = nullptr;
    QToolButton* wbMenuButton_ = nullptr;
    QLabel* profileLabel_ = nullptr;
    Picklist* profilePicklist_ = nullptr;
    ParameterControlSignaller* profileSignaller_ = nullptr;
    QToolButton* missingProfileButton_ = nullptr;
    QLabel* incompatibleProfileLabel_ = nullptr;
    QToolButton* clearProfileButton_ = nullptr;
    QToolButton* browseProfilesButton_ = nullptr;
    QActionGroup* profileActionGroup_ = nullptr;
    QAction* importProfileAction_ = nullptr;
    QAction* triggeredProfileAction_ = nullptr;
    // The window's presets may go before the panel does.
    QPointer<DCPPresetManager> dcpPresetManager_;
    QUuid standardProfileId_;
    QAction* standardProfileAction_ = nullptr;
    QHash<QString, QList<QUuid> > recentProfiles_;
    // The camera names the camera profiles give, by make and model; empty
    // while asked or when they know none.
    QHash<QString, QString> profileCameraNames_;
    QString pendingProfileFile_;
    QString pendingProfileCamera_;
    bool selectImportedProfile_ = false;
    QToolButton* autoButton_ = nullptr;
    QToolButton* autoSettingsButton_ = nullptr;
    bool autoPopoverOpen_ = false;
    int autoPopoverGuardMs_ = 500;
    AutoPopoverRunner autoPopoverRunner_;
    QHash<QString, QAction*> shortcutActions_;
    FileChooser fileChooser_;
    FilesChooser filesChooser_;
    ProfileNamer profileNamer_;
};
