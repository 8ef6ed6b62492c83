#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "CameraPreset.h"
class DCPPresetManager;
class LUTPresetManager;
class Picklist;
class PicklistWidget;
class PresetManager;
class QAction;
class QLineEdit;
class QActionGroup;
class QMenu;
class QToolButton;

// One camera preset rule, edited in place: which images it takes (camera
// model or serial, lens, ISO) and what it applies to them. Every change is
// written into the rule at once; validate tells the first problem.
class CameraPresetWidget : public QWidget
{
    Q_OBJECT

public:
    CameraPresetWidget(DCPPresetManager* dcpManager, LUTPresetManager* lutManager, CameraPreset* preset,
                       QWidget* parent = nullptr);

    // The current image's data; with prefill an empty name and lens of a new
    // rule take them.
    void setCurrentImageInfo(const QString& camera, const QString& serial, const QString& lens, bool prefill);
    // Shows the first problem of the rule and returns false; true when none.
    bool validate();
    void focusName();
    CameraPreset* preset() const { return preset_; }

signals:
    void deleteRequested();

private:
    void showRule();
    void showApplyControls();
    void rebuildPresetsMenu();
    void rebuildPartialPresetsMenu();
    // "Category > Name " of the chosen rendering preset.
    void updateRenderingPresetText();
    // The profile and look choosers list their managers' presets afresh at
    // each opening: for a camera model, only the profiles made for that
    // camera.
    void rebuildProfileMenu();
    void rebuildLookMenu();
    // The chosen profile's or look's name, "Missing" when it is gone.
    void showProfileAndLookCaptions();
    static PicklistWidget* picklist(const char* name, const QList<QPair<QString, int>>& items, QWidget* parent);

    QPointer<CameraPreset> preset_;
    DCPPresetManager* dcpManager_;
    LUTPresetManager* lutManager_;
    PicklistWidget* matchType_;
    QLineEdit* name_;
    PicklistWidget* lensComparison_;
    QLineEdit* lens_;
    PicklistWidget* isoComparison_;
    QLineEdit* iso_;
    QLineEdit* toIso_;
    QWidget* toLabel_;
    PicklistWidget* applyType_;
    QLineEdit* renderingPreset_;
    QToolButton* presetsButton_;
    QWidget* renderingControls_;
    QMenu* presetsMenu_;
    Picklist* dcp_;
    QMenu* dcpMenu_;
    QActionGroup* dcpGroup_;
    QAction* standardAction_;
    Picklist* lut_;
    QMenu* lutMenu_;
    QActionGroup* lutGroup_;
    QAction* noneAction_;
    QLineEdit* partialPreset_;
    QToolButton* partialButton_;
    QWidget* partialControls_;
    QMenu* partialMenu_;
    QHash<int, QActionGroup*> partialGroups_;
    QToolButton* removeButton_;
    QString camera_, serial_, lensName_;
};
