#pragma once

#include "PreferencesPane.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>

class CameraPreset;
#include "CameraPresetManager.h"
class CameraPresetWidget;
class CameraProfileManager;
class LensProfileManager;
class QCheckBox;
class QTimer;
class DCPPresetManager;
class LUTPresetManager;
class Preset;
class QLabel;
class QVBoxLayout;
class QWidget;

// The "Camera Presets" page: one rule editor per camera preset, adding and
// removing rules (removal asks first), a warning for rules with the same
// conditions, and validation before the preferences close. Below them the
// user's own lens and camera profile files, each with a box that enables
// it from the next start, and "Restart Now". The rule editors and boxes
// exist only while the page is shown. A page of the preferences dialog.
class CameraPresetsPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    CameraPresetsPreferences(CameraPresetManager* cameraPresets, DCPPresetManager* dcpPresets,
                             LUTPresetManager* lutPresets, QWidget* parent = nullptr);

    // The current image's camera model, serial and lens, offered to new rules.
    void setCurrentImageInfo(const QString& camera, const QString& serial, const QString& lens);
    // False (after the first invalid rule has said why) while a rule is incomplete.
    bool validate() override;
    QList<CameraPresetWidget*> ruleWidgets() const;
    // The profile managers whose user files the page lists; without them
    // the profile sections stay hidden.
    void setProfileManagers(LensProfileManager* lensProfiles, CameraProfileManager* cameraProfiles);
    // How "Restart Now" records the restart, which follows when the
    // preferences close.
    void setRestartRequester(std::function<void()> requester) { restartRequester_ = std::move(requester); }
    // How "Show Folder" shows a folder; the desktop's file manager unless set.
    void setFolderRevealer(std::function<void(const QString&)> revealer) { folderRevealer_ = std::move(revealer); }
    QList<QCheckBox*> lensProfileBoxes() const { return lensBoxes_; }
    QList<QCheckBox*> cameraProfileBoxes() const { return cameraBoxes_; }
    QLabel* conflictLabel() const { return conflictLabel_; }

public slots:
    void addCameraPreset();
    // The manager's own dialog; the rules shown again afterwards.
    void manage();
    void onPresetAdded(int index, Preset* preset);
    void onPresetRemoved(int index, const QUuid& uuid);
    void checkClashingPresets();
    void onLensFilenameClicked();
    void onCameraFilenameClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadCameraPresets();
    void clearCameraPresets();
    CameraPresetWidget* createPresetWidget(CameraPreset* preset, bool prefill);
    void removePreset(CameraPreset* preset);
    struct ProfileSection
    {
        QWidget* holder = nullptr;
        QVBoxLayout* files = nullptr;
        QWidget* restartHolder = nullptr;
    };
    ProfileSection addProfileSection(QVBoxLayout* outer, const QString& prefix, const QString& title);
    // Lists the files once both loads are done; until then it looks again
    // shortly, never waiting on the interface thread.
    void loadProfileFiles();
    void fillProfileFiles(const ProfileSection& section, QList<QCheckBox*>& boxes, const QStringList& files,
                          const QStringList& disabled, void (CameraPresetsPreferences::*clicked)());
    void clearProfileFiles();
    static QStringList uncheckedTexts(const QList<QCheckBox*>& boxes);
    void restartNow();
    void revealFolder(const QString& folder);

    QPointer<CameraPresetManager> cameraPresets_;
    DCPPresetManager* dcpPresets_;
    LUTPresetManager* lutPresets_;
    QVBoxLayout* rulesLayout_;
    QWidget* conflictHolder_;
    QLabel* conflictLabel_;
    QString camera_, serial_, lens_;
    bool populated_ = false;
    QPointer<LensProfileManager> lensProfiles_;
    QPointer<CameraProfileManager> cameraProfiles_;
    ProfileSection lensSection_;
    ProfileSection cameraSection_;
    QList<QCheckBox*> lensBoxes_;
    QList<QCheckBox*> cameraBoxes_;
    QTimer* profileWait_ = nullptr;
    std::function<void()> restartRequester_;
    std::function<void(const QString&)> folderRevealer_;
};
