#pragma once

#include <QMetaObject>
#include <QWidget>

#include <vector>

class ElidedLabel;
class LvPushButton;
class PresetManager;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// The row above a group of settings that belong to one preset family: which
// preset is selected, a gear menu of the presets and their commands, and
// "Save as...", "Save Changes" and "Rename...". The buttons only raise the
// manager's requests; whoever owns the family answers them.
class PresetControls : public QWidget
{
    Q_OBJECT

public:
    explicit PresetControls(QWidget* parent = nullptr);
    ~PresetControls() override;

    // Ignored for null or while a manager is attached (clear first to switch).
    void setPresetManager(PresetManager* manager);
    void clearPresetManager();
    PresetManager* presetManager() const { return manager_; }
    void setPresetButtonVisible(bool visible);

    QToolButton* presetButton() const { return presetButton_; }
    ElidedLabel* nameLabel() const { return nameLabel_; }
    LvPushButton* saveAsButton() const { return saveAsButton_; }
    LvPushButton* saveChangesButton() const { return saveChangesButton_; }
    LvPushButton* renameButton() const { return renameButton_; }
    QLabel* changesSavedLabel() const { return changesSavedLabel_; }

public slots:
    void saveChangesClicked();
    void onPresetMenuAboutToShow();
    void onPresetMenuAboutToHide();
    void updatePresetControls();

private:
    QToolButton* presetButton_;
    ElidedLabel* nameLabel_;
    LvPushButton* saveAsButton_;
    LvPushButton* saveChangesButton_;
    LvPushButton* renameButton_;
    QLabel* changesSavedLabel_;
    QMenu* presetMenu_;
    PresetManager* manager_ = nullptr;
    QTimer* savedTimer_;
    std::vector<QMetaObject::Connection> connections_;
};
