#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class ElidedLabel;
class LvPushButton;
class PresetManager;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

// The row a dialog puts above settings of one preset family: which preset
// of the manager is selected, a gear menu of its presets and preset
// commands, and "Save as...", "Save Changes" and "Rename...". It edits no
// preset itself: its buttons raise the manager's requests, which the
// preset editor and the row's owner answer.
class PresetControls : public QWidget
{
    Q_OBJECT

public:
    explicit PresetControls(QWidget* parent = nullptr);

    // Once: a second manager is ignored until clearPresetManager.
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
    QMenu* presetMenu() const { return presetMenu_; }

public slots:
    void saveChangesClicked();
    void onPresetMenuAboutToShow();
    void onPresetMenuAboutToHide();
    void updatePresetControls();

private:
    QMenu* presetMenu_;
    QPointer<PresetManager> manager_;
    QTimer* savedTimer_;
    QToolButton* presetButton_;
    ElidedLabel* nameLabel_;
    LvPushButton* saveAsButton_;
    LvPushButton* saveChangesButton_;
    LvPushButton* renameButton_;
    QLabel* changesSavedLabel_;
    QList<QMetaObject::Connection> connections_;
};
