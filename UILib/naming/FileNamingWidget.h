#pragma once

#include <QWidget>

#include <memory>

class FileNamingConfigurator;
class FileNamingPresetManager;
class FileNamingSettings;
class ImageMediaItem;
class QAction;
class PicklistWidget;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;

// Edits one file-naming template in place: its components (in the template
// list with its component editor), the extension style and what happens
// when a name is taken, with the name the template gives a sample item. The gear button offers the presets of
// the naming preset manager. The widget holds no naming data of its own.
class FileNamingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FileNamingWidget(QWidget* parent = nullptr);
    ~FileNamingWidget() override;

    // Null detaches.
    void setFileNamingSettings(FileNamingSettings* settings);
    FileNamingSettings* fileNamingSettings() const { return settings_; }
    // Shows the gear button; the manager edits the settings attached after.
    void setPresetManager(FileNamingPresetManager* manager);
    FileNamingPresetManager* presetManager() const { return presetManager_; }
    void setExampleMediaItem(const ImageMediaItem& item);
    const ImageMediaItem& exampleMediaItem() const { return *example_; }
    // The name the example's rules start from, where the file written is not
    // the example's own (an export to another file type); empty for its own.
    void setExampleFileName(const QString& name);
    void setConflictOptionsVisible(bool visible);
    // For hosts that cannot ask for texts when they run.
    void disablePrompt();
    // Whether the template can be used; the settings warn over the parent.
    bool validate(const QString& prefix, QWidget* parent);

public slots:
    void updateExample();
    void onUpperCaseExtensionsChanged(bool upperCaseExtensions);
    void onLongExtensionsChanged(bool longExtensions);
    void onFileNamingConflictOptionChanged(int fileNamingConflictOption);
    void onAboutToBeReset();
    void onReset();
    void onFileNamingMenuAboutToShow();
    void onFileNamingMenuAboutToHide();
    // For a host's own add menu: appends the default component of the type
    // held in the action's data.
    void onAddComponentTriggered(QAction* action);
    void onUpperCaseExtensionsCheckBoxClicked(bool checked);
    void onLongExtensionsPicklistEdited(int index);
    void onConflictOptionsPicklistEdited(int index);

private:
    void connectSettings();

    FileNamingSettings* settings_ = nullptr;
    FileNamingPresetManager* presetManager_ = nullptr;
    std::shared_ptr<ImageMediaItem> example_;
    QString exampleFileName_;
    QMenu* presetMenu_;
    QToolButton* fileNamingPresetButton_;
    QLabel* exampleLabel_;
    FileNamingConfigurator* fileNamingConfigurator_;
    QCheckBox* upperCaseCheckBox_;
    PicklistWidget* longExtensionsPicklist_;
    QWidget* conflictOptionHolder_;
    PicklistWidget* conflictOptionsPicklist_;
};
