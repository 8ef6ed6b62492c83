#pragma once

#include "MediaParams.h"
#include "ParameterControl.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

class DisclosureLayout;
class EditWindowServices;
class ParameterBatch;
class PresetComboBox;
class PresetGroupboxDialogs;
class QGroupBox;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The partial presets of one section of an adjustment panel: a "Preset: "
// row with a combo box over the menu of the set's factory and user ".r1o"
// files and a manage button, above the section's controls. The box owns one
// key whose value names the preset in force ("Factory: *Neutral", "User:
// My Presets__Warm"); a preset changed by the user shows with a "*".
class PresetGroupbox : public ParameterControl
{
    Q_OBJECT

public:
    // The value behind a group box's key.
    class PresetEntry
    {
    public:
        enum Kind { Factory = 0, User = 1, Custom_Factory = 2, Custom = 3 };

        // The custom state.
        PresetEntry();
        // The entry of a listed preset file (its base name, unescaped).
        PresetEntry(int kind, const QString& set, const QString& fileBaseName);

        QString toString() const;
        void fromString(const QString& set, const QString& text);
        void assign(int kind, const QString& set, const QString& displayName, const QString& category,
                    const QString& fileBaseName);
        // Display name, category and description from the preset file; the
        // display name stays the translated "Custom" when it does not read.
        void loadDisplayInfo();
        QString filePath() const;
        // The file is one of the user's own presets (read only as such).
        bool isUserFile() const { return kind == User || kind == Custom; }
        bool isCustom();
        QString comboText();

        int kind = Custom;
        int previousKind = Custom;
        QString displayName;
        QString category;
        QString description;
        QString previousDisplayName;
        QString name;
        QString set;
    };

    // key: the box's own parameter; disclosureKey is kept for the layout.
    // window: the editing window (the installed one when null).
    PresetGroupbox(int key, int disclosureKey, EditWindowServices* window, const QString& title,
                   const QString& toolTip, const QString& set, bool addDisclosure, bool hoverPreview,
                   bool revealable, QWidget* parent = nullptr);
    ~PresetGroupbox() override;

    QVector<int> GetParameterKeys() const override;
    void ResetToDefaults() override;

    // Into the disclosure part when asked, then connected.
    void addControl(QWidget* control, bool alwaysVisible, bool addToDisclosure);
    // The control's changes mark the preset changed; the box's value reaches it.
    void connectControl(QObject* control);
    void setLabelVisible(bool visible);
    // The divider the panel placed above the box; shown and hidden with it.
    void setDivider(QWidget* divider);
    void setKeyExclusion(bool exclude, const QList<int>& keys);
    // The keys a preset of this box applies.
    QList<int> controlledKeys() const;
    // The live box of the set, or null.
    static PresetGroupbox* find(const QString& set);
    // Lists the set's presets again, read on the pool; until then the box
    // is disabled and a value given waits (isScanning).
    void InitMenus();
    // The user categories that have a submenu, in menu order.
    QStringList userCategories() const;

    QList<ParameterControl*> controls() const;
    QGroupBox* groupBox() const { return titleBox_; }
    QWidget* disclosureWidget() const { return column_; }
    bool isModified() { return entry_.isCustom(); }
    bool isScanning() const { return scanId_ != -1; }
    const PresetEntry& currentEntry() const { return entry_; }
    QString set() const { return set_; }
    QMenu* presetsMenu() const { return presetsMenu_; }
    QMenu* manageMenu() const { return manageMenu_; }
    PresetComboBox* comboBox() const { return combo_; }
    QToolButton* manageButton() const { return manageButton_; }

signals:
    void ParameterValueChanged(int key, QVariant value);
    void AddUndoStep(QVariant description);
    void PresetFinishedLoading(int key, bool user_setting);
    void ComboBoxExpanded(QStringList names);
    void copyParametersToUI();

public slots:
    void HoverThisSetting(QString preset_name);
    void menu_hover(QAction* action);
    void SetValueWithKey(int in_key, QVariant val) override;
    virtual void ParameterControlChanged(int in_key, QVariant val);

protected slots:
    void FactoryPresetSelected();
    void UserPresetSelected();
    void PresetSelected(QAction* item);
    void SavePresetSelected();
    void DeletePresetSelected();
    void RenamePresetSelected();
    void SaveParameters();
    void RestoreParameters();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    using PresetFiles = QMap<QString, MediaParams>;

    EditWindowServices* window() const;
    static void loadPresetFolder(const QString& folder, PresetFiles& files, bool own);
    bool addPresetActions(int kind, const PresetFiles& files, QMenu* menu, QMap<QString, QMenu*>& submenus);
    void listPresets(const PresetFiles& factory, const PresetFiles& user);
    void updateMenuState();
    void applyPreset(int kind, const QString& text, bool hoverOnly, bool addUndoStep);
    void applyParameters(const MediaParams& params);
    void rememberPresetValues(const MediaParams& preset, const MediaParams& before);
    bool matchesPresetValues(const MediaParams& current);
    bool windowHoldsSavedState() const;
    QString userPresetPath(const QString& category, const QString& name) const;
    void showWriteFailure(const QString& text);
    // The program's dialogs; null (and logged) when none are installed.
    PresetGroupboxDialogs* installedDialogs(const QString& what) const;

    QPointer<QWidget> divider_;
    int key_;
    bool hoverPreview_;
    DisclosureLayout* disclosureLayout_;
    QWidget* column_;
    PresetEntry entry_;
    QToolButton* manageButton_;
    PresetComboBox* combo_;
    QLabel* label_;
    QString factoryFolder_;
    QString userFolder_;
    QString set_;
    QMenu* presetsMenu_;
    QMenu* manageMenu_;
    EditWindowServices* window_;
    QMap<QString, QMenu*> factorySubmenus_;
    QMap<QString, QMenu*> userSubmenus_;
    bool applying_ = false;
    QList<QPointer<QObject>> controls_;
    QGroupBox* titleBox_ = nullptr;
    QVBoxLayout* contentLayout_;
    int verticalMargin_ = 3;
    QString toolTip_;
    QVBoxLayout* mainLayout_;
    QAction* lastHoveredAction_ = nullptr;
    MediaParams savedParameters_;
    PresetEntry savedEntry_;
    QVariant savedKeyValue_;
    ParameterBatch* batch_;
    bool keyExclusion_ = false;
    QList<int> excludedKeys_;
    bool copyToControls_ = false;
    int scanId_ = -1;
    QVariant pendingValue_;
    bool valuePending_ = false;
    // The values the preset in force set, by key: the entry counts as changed
    // while a controlled value differs from them. Taken when the preset is
    // applied, else read from its file on first use.
    QHash<int, QVariant> presetValues_;
    QString presetValuesFor_;
};
