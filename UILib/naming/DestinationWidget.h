#pragma once

#include <QWidget>

#include <memory>

class DestinationPresetManager;
class DestinationSettings;
class ImageMediaItem;
class Picklist;
class PicklistWidget;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class SubdirectoryWidget;

// Edits one destination in place: the original's folder, a standard
// folder, a chosen folder or one asked for later, the subfolders made below
// it, what happens after the run, and, when copying from a card, backup
// copies and DNG conversion. The gear button offers the destination
// presets. The widget holds no destination data of its own.
class DestinationWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DestinationWidget(QWidget* parent = nullptr);
    ~DestinationWidget() override;

    // Also builds the After Completion menu with the manager's external
    // editors; call it once, before setDestinationSettings.
    void setPresetManager(DestinationPresetManager* manager);
    DestinationPresetManager* presetManager() const { return presetManager_; }
    // Null detaches.
    void setDestinationSettings(DestinationSettings* settings);
    DestinationSettings* destinationSettings() const { return settings_; }
    void setExampleMediaItem(const ImageMediaItem& item);
    const ImageMediaItem& exampleMediaItem() const;
    // The subfolders the settings make for the sample item, joined by "/".
    QString exampleSubdirectoryPath() const;

    // The copy-from-card layout: no same-folder choice, backups and DNG.
    void setCopyMode(bool copyMode);
    bool copyMode() const { return copyMode_; }
    void setConvertToDngEnabled(bool enabled);
    void setDNGConverterFound(bool found);
    // The after-completion choice is also checked by validate when shown.
    void setCompletionActionVisible(bool visible);
    bool isCompletionActionVisible() const { return completionActionVisible_; }
    void setPromptVisible(bool visible);
    bool isPromptVisible() const { return promptVisible_; }

    // Whether a run may start with this destination; warns over the parent.
    bool validate(const QString& prefix, QWidget* parent);

signals:
    void configureDNGConverter();

public slots:
    void updateDNGConverterMessage();

private:
    void onButtonGroupToggled();
    void onBrowseClicked();
    void onBackupButtonClicked();
    void onCompletionAppButtonClicked();
    void onCompletionActionTriggered(QAction* action);
    void onExternalEditorsActionTriggered(QAction* action);
    void onReset();
    void onBaseLocationChanged();
    void onDestinationPathChanged();
    void onCompletionActionChanged();
    void onCompletionAppChanged();
    void onCompletionURLChanged();
    void connectSettings();
    void buildCompletionMenu();
    QString startFolder(const QString& preferred) const;

    DestinationSettings* settings_ = nullptr;
    DestinationPresetManager* presetManager_ = nullptr;
    bool copyMode_ = false;
    bool dngConverterFound_ = true;
    bool completionActionVisible_ = true;
    bool promptVisible_ = true;
    bool updating_ = false;

    QButtonGroup* buttonGroup_;
    QWidget* sameFolderWidget_;
    QRadioButton* sameFolderRadioButton_;
    QToolButton* destinationPresetButton_;
    QMenu* presetMenu_;
    QRadioButton* standardLocationRadioButton_;
    PicklistWidget* standardLocationPicklist_;
    QRadioButton* newFolderRadioButton_;
    QPushButton* browseButton_;
    QLineEdit* folderLineEdit_;
    QWidget* askLaterWidget_;
    QRadioButton* askLaterRadioButton_;
    SubdirectoryWidget* subdirectoryWidget_;
    QWidget* completionActionWidget_;
    Picklist* completionActionPicklist_;
    QActionGroup* completionActions_;
    QActionGroup* externalEditorActions_;
    QStackedWidget* completionActionStack_;
    QLineEdit* completionAppLineEdit_;
    QToolButton* completionAppButton_;
    QLineEdit* completionURLLineEdit_;
    QWidget* backupWidget_;
    QCheckBox* backupCheckBox_;
    QWidget* backupFolderWidget_;
    QLineEdit* backupLineEdit_;
    QToolButton* backupButton_;
    QWidget* convertToDngWidget_;
    QCheckBox* convertToDngCheckBox_;
    QToolButton* dngConverterWarningWidget_;
};
