#pragma once

#include "PreferencesPane.h"

#include <functional>
#include <vector>

class MediaParams;
class PicklistWidget;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The "General" page: the user folder, the language, the plug-in and
// external-editor options, usage statistics, hover and scroll behaviour and
// the other settings no other page holds. It reads them when shown and
// writes them when hidden; some keys are written every time, the others only
// when changed, each followed by its change signal.
class GeneralPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    // What the page needs of the launch (the application object knows it).
    struct Launch
    {
        int launchMode = 1; // 1 standalone, 2 external editor, 3 plug-in
        bool standalone = true;
        bool outputOnNewLayerAvailable = false;
        QString parentApplicationName;
        bool launchedFromKnownLauncher = false;
        // Asks the application to start again once this run ends.
        std::function<void()> requestRestart;
        // Shows again every tip the user turned off.
        std::function<void()> showAllTips;
        // The brush's policy for showing its pins (0 auto, 1 always, 2
        // active, 3 never), read and set; without them the row is hidden.
        std::function<int()> pinsPolicy;
        std::function<void(int policy)> setPinsPolicy;
        // The folder chooser (the system's by default; a test's answer).
        std::function<QString(QWidget* parent, const QString& title, const QString& start)> chooseFolder;
        // The parameter keys of the panel group's preset box registered
        // under a partial-preset category; false when no box is (the
        // window's panels know them). An imported partial preset gains the
        // defaults of the group's keys it lacks.
        std::function<bool(const QString& category, QList<int>& keys)> presetGroupKeys;
        // Opens an address in the browser; false when it could not (the
        // system's URL handler by default).
        std::function<bool(const QString& address)> openUrl;
        // Where an import's report (HTML) goes; empty: the results dialog,
        // run modally over the page. The first start's import has its
        // page gone before the user reads the report.
        std::function<void(const QString& results)> showImportReport;
    };

    explicit GeneralPreferences(const Launch& launch, QWidget* parent = nullptr);

    QCheckBox* checkBox(const QString& objectName) const;
    PicklistWidget* languagePicklist() const { return languagePicklist_; }
    PicklistWidget* launchModePicklist() const { return launchModePicklist_; }
    PicklistWidget* maxLinesPicklist() const { return maxLinesPicklist_; }
    QSpinBox* maxLinesSpinBox() const { return maxLinesSpinBox_; }
    QSpinBox* pluginEditDelaySecs() const { return pluginEditDelaySecs_; }
    PicklistWidget* showPinsPolicyPicklist() const { return showPinsPolicyPicklist_; }
    QLineEdit* userFolderEdit() const { return userFolderEdit_; }

    // The user folder to store for a chosen folder: a company folder (or a
    // folder below it) stands for the folder that holds it.
    static QString userFolderForChoice(const QString& chosen);
    // The help page on the user folder ("Learn More").
    static QString userFolderHelpAddress();

    // The import of an earlier version's presets, one step per folder: each
    // appends its part of the report to results and says whether it brought
    // anything in. Nothing in the earlier folders is changed.
    bool updateSettingsFolder(const QString& folderName, QString& results);
    bool updatePartialPresetFolder(const QString& category, QString& results);
    static void appendUpdateReport(QString& results, const QString& folderName, const QString& succeeded,
                                   const QString& failed, bool requested);

signals:
    void newUserSettingsAdded();
    void UserFolderPathChanged();
    void showToolTipsChanged();
    void hoverPreviewChanged();
    void hoverSliderToAdjustChanged(bool hoverSliderToAdjust);
    void hoverCornersToNavigateChanged(bool hoverCornersToNavigate);
    void scrollToZoomChanged(bool scrollToZoom);
    void scrollForBrushSizingChanged(bool scrollForBrushSizing);
    void disableGrainChanged();
    void sidecarFlushChanged();
    void outputOnNewLayerChanged();
    void stripVirtualCopiesChanged();
    void historyMaxLinesChanged(int historyMaxLines);
    void pluginEditDelaySecsChanged();

public slots:
    void doUpdate();
    void OnChangeUserFolder();
    void OnResetUserFolder();
    void OnLearnMore();
    void onFactoryDefaults();
    void onRestartRequired();
    // The brush's policy changed elsewhere (its shortcut, say).
    void showShowPinsPolicy(int policy);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One check box and its key: where it lives, its default, whether the
    // box shows the opposite, and what a change emits.
    struct Box
    {
        QCheckBox* box;
        QString key;
        bool defaultValue;
        bool inverted;
        bool boxDefault;
        std::function<void(bool)> changed; // empty: written on every hide
    };
    QCheckBox* addBox(QLayout* layout, const QString& objectName, const QString& text, const QString& toolTip);
    void emitHistory();
    void buildPinsRow(QVBoxLayout* layout);
    void updatePinsToolTip();
    // The row that opens the plug-in edit delay, in an external editor's run.
    void buildNetworkStorageRow(QVBoxLayout* layout);
    // The keys of the category's panel group that the preset lacks, at
    // their defaults, so the preset sets its whole group.
    void completeWithGroupDefaults(const QString& category, MediaParams& params) const;
    void applyUserFolderChange();

    Launch launch_;
    std::vector<Box> boxes_;
    QCheckBox* analytics_ = nullptr;
    QCheckBox* outputOnNewLayer_ = nullptr;
    QCheckBox* autoApplyPrevious_ = nullptr;
    PicklistWidget* languagePicklist_ = nullptr;
    PicklistWidget* launchModePicklist_ = nullptr;
    PicklistWidget* maxLinesPicklist_ = nullptr;
    QSpinBox* maxLinesSpinBox_ = nullptr;
    QSpinBox* pluginEditDelaySecs_ = nullptr;
    QWidget* pluginEditDelayHolder_ = nullptr;
    QWidget* pinsHolder_ = nullptr;
    PicklistWidget* showPinsPolicyPicklist_ = nullptr;
    QToolButton* revealButton_ = nullptr;
    QLineEdit* userFolderEdit_ = nullptr;
};
