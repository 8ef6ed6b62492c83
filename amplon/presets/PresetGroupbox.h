#pragma once

#include <QFutureWatcher>
#include <QGroupBox>
#include <QMap>
#include <QVariant>
#include <QVector>

#include <functional>

#include "FilterParameters.h"
#include "PresetEntry.h"
#include "PresetHeaderCache.h"
#include "PresetListing.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace amplon {

class DisclosureLayout;
class EditSettingsDlg;
class FilterWindow;
class ParameterControl;
class PresetComboBox;

// A preset picker above a group of parameter controls: the picked preset
// file's values go to the controls and the window, and the choice is
// reported as a descriptor under the group's own key. A control change
// marks a factory choice modified; a loaded setting that no longer matches
// the preset makes it custom. The manage menu saves, renames and deletes
// user presets. The folders are listed on the pool, at the start (the box
// disabled until then, a value given meanwhile taken after) and again at
// every rebuild of the menus, which show the last listing meanwhile.
class PresetGroupbox : public QGroupBox
{
    Q_OBJECT

public:
    PresetGroupbox(int groupKey, int disclosureKey, FilterWindow* window, QString const& title,
                   QString const& comboToolTip, QString const& presetFolder, bool addDisclosureLayout,
                   bool offerAutoRotate);
    ~PresetGroupbox() override;

    void AddParameterControl(ParameterControl* control, bool alwaysVisible);
    void SetLabel(QString const& text, QString const& toolTip);
    QString CurrentPresetDescriptor() const { return current.Descriptor(); }
    bool CurrentValuesMatchPreset();
    void LoadPreset(int userSetting, QString const& descriptor);
    // The preset the last load named, whatever the box shows since.
    QString LoadedPresetDescriptor() const { return loadedDescriptor; }
    // The menus from the last listing, and the folders listed again.
    void RebuildPresetMenus();
    // The first listing has come.
    bool isListed() const { return listed; }
    // A listing is running or asked for.
    bool listingPending() const { return listingRunning || listAgain; }

    PresetEntry const& entry() const { return current; }
    QMenu* presetMenu() const { return presets; }
    QMenu* manageMenu() const { return manage; }
    PresetComboBox* comboBox() const { return combo; }
    DisclosureLayout* disclosureLayout() const { return disclosure; }
    PresetHeaderCache const& headerCache() const { return headers; }
    // Runs the properties dialog; true when it was accepted. Tests answer
    // it in place of the user.
    std::function<bool(EditSettingsDlg&)> runDialog;
    // Asks the delete question; true for Yes.
    std::function<bool(QString const& text)> askDelete;

signals:
    void ValueChanged(int key, QVariant value);
    void disclosureClicked(bool open);
    void AddUndoStep();
    void PresetFinishedLoading(int key, bool user_setting);

public slots:
    void VerifyPreset();
    void menu_hover(QAction* action);
    void OpenControlsButtonClicked(bool open_state) { emit disclosureClicked(open_state); }
    virtual void SetValueWithKey(int in_key, QVariant val);
    virtual void ParameterControlChanged(int, QVariant);
    void MakeModeCustom();
    void MakeModeCustomWithName(QString name);
    void MakeModeNotCustom();
    void MakeModeNotCustomWithName(QString name);
    void FactoryPresetSelected();
    void UserPresetSelected();
    void SavePresetSelected();
    void DeletePresetSelected();
    void RenamePresetSelected();

private:
    QVector<int> groupKeys() const;
    bool undoing() const;
    void addPresets(QVector<PresetListing::File> const& files, bool factory);
    void buildMenus();
    void startListing();
    void listingDone();
    // The listed name of a preset file; "Custom" when it is not listed.
    QString listedName(int kind, QString const& presetName) const;
    PresetListing::File const* listedFile(int kind, QString const& presetName) const;
    void setFromDescriptor(QString const& descriptor);
    // The box's own writes, listed at once (the next listing confirms them).
    void listUserFile(QString const& path, QString const& name, QString const& description,
                      FilterParameters const& stored);
    void unlistUserFile(QString const& path);
    QString userPresetPath(QString const& name) const;
    FilterParameters localeTexts(QString const& name, QString const& description, FilterParameters parameters) const;

    int groupKey;
    DisclosureLayout* disclosure;
    PresetEntry current;
    QToolButton* manageButton;
    PresetComboBox* combo;
    QLabel* label;
    QString factoryBase, userBase;
    QString folder;
    QMenu* presets;
    QMenu* manage;
    FilterWindow* owner;
    QMap<QString, QMenu*> categoryMenus;
    bool offerAutoRotate;
    QVector<ParameterControl*> controls;
    int layoutMargin = 5;
    QVBoxLayout* mainLayout;
    QString comboToolTip;
    PresetHeaderCache headers;
    PresetListing listing;
    QFutureWatcher<PresetListing> listingWatcher;
    bool listed = false, listAgain = false;
    // From a listing's start until the box has taken it.
    bool listingRunning = false;
    // Given before the first listing: taken after it.
    QVariant pendingValue;
    QString loadedDescriptor;
    bool valuePending = false, verifyPending = false;
};

} // namespace amplon
