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

// The row a dialog puts above the settings of one preset family: which
// preset of its manager is selected, a gear menu of every preset and the
// manager's commands, and "Save as...", "Save Changes" and "Rename...". The
// buttons only raise the manager's requests; the preset editor and the
// dialog answer them. The row never owns the manager.
class PresetControls : public QWidget
{
    Q_OBJECT

public:
    explicit PresetControls(QWidget* parent = nullptr);
    ~PresetControls() override;

    // Ignored for null or while another manager is attached: the owner
    // clears the row first to switch.
    void setPresetManager(PresetManager* manager);
    void clearPresetManager();
    PresetManager* presetManager() const { return manager_; }
    void setPresetButtonVisible(bool visible);

    QMenu* presetMenu() const { return menu_; }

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
    QLabel* changesSavedLabel_;
    LvPushButton* renameButton_;
    QMenu* menu_;
    QTimer* savedTimer_;
    QPointer<PresetManager> manager_;
    QList<QMetaObject::Connection> connections_;
};
