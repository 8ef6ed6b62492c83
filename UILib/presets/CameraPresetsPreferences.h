#pragma once

#include "PreferencesPane.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class CameraPreset;
#include "CameraPresetManager.h"
class CameraPresetWidget;
class DCPPresetManager;
class LUTPresetManager;
class Preset;
class QLabel;
class QVBoxLayout;
class QWidget;

// The "Camera Presets" page: one rule editor per camera preset, adding and
// removing rules (removal asks first), a warning for rules with the same
// conditions, and validation before the preferences close. The rule editors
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
    QLabel* conflictLabel() const { return conflictLabel_; }

public slots:
    void addCameraPreset();
    // The manager's own dialog; the rules shown again afterwards.
    void manage();
    void onPresetAdded(int index, Preset* preset);
    void onPresetRemoved(int index, const QUuid& uuid);
    void checkClashingPresets();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadCameraPresets();
    void clearCameraPresets();
    CameraPresetWidget* createPresetWidget(CameraPreset* preset, bool prefill);
    void confirmRemoval(CameraPreset* preset);

    QPointer<CameraPresetManager> cameraPresets_;
    DCPPresetManager* dcpPresets_;
    LUTPresetManager* lutPresets_;
    QVBoxLayout* rulesLayout_;
    QWidget* conflictHolder_;
    QLabel* conflictLabel_;
    QString camera_, serial_, lens_;
    bool populated_ = false;
};
