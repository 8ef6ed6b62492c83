#pragma once

#include "CameraProfileDatabase.h"
#include "ParameterControl.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

class MediaItemsModel;
class NoiseReductionParameters;
class NoiseReductionPresetManager;
class PanelPresetMenu;
class PartialPreset;
class Picklist;
class PicklistWidget;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTimer;

// Noise reduction by the camera's noise profile (camera, luminance, colour,
// smoothing, hot pixels, fine texture) or by hand (four sliders). The
// control keeps no values: each change of its keys reloads the current
// image's whole noise-reduction state, which decides the mode and what is
// shown and enabled. Carries the gear menu of noise-reduction presets.
class NoiseReductionParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit NoiseReductionParameterControl(QWidget* parent = nullptr);
    ~NoiseReductionParameterControl() override;

    QVector<int> GetParameterKeys() const override;
    // presetEditor: the window's preset editor, which asks for new presets.
    void setPresetContext(MediaItemsModel* model, QObject* presetEditor, NoiseReductionPresetManager* manager);
    // Follows the panel's expansion; becoming active reloads at once.
    void setActive(bool active);
    bool isActive() const { return active_; }
    int syncCount() const { return syncs_; }

    PicklistWidget* modePicklist() const { return mode_; }
    Picklist* cameraPicklist() const { return camera_; }
    QMenu* cameraMenu() const { return cameraMenu_; }
    QWidget* cameraRow() const { return cameraRow_; }
    QLabel* unavailableWarning() const { return unavailable_; }
    QLabel* isoWarning() const { return iso_; }
    QWidget* hotPixelsHeader() const { return hotPixels_; }
    QWidget* fineTextureHeader() const { return fineTexture_; }
    ParameterControl* sliderForKey(int key) const { return controls_.value(key); }
    PanelPresetMenu* presetMenu() const { return presets_; }

public slots:
    void SetValueWithKey(int key, QVariant value) override;

signals:
    void AddUndoStep(QVariant description);

protected slots:
    void sync();
    void actionTriggered(QAction* action);

private:
    // Reads the profiles' cameras off the interface thread once they have
    // loaded; the menu fills when they come, shown or not.
    void buildCameraMenu();
    void fillCameraMenu(const CameraProfileDatabase::CamerasByMake& cameras);
    // The checked camera's name as the caption, or "None".
    void showCamera();
    bool acceptsPreset(PartialPreset* preset);
    QModelIndex currentIndex() const;

    NoiseReductionParameters* parameters_;
    QPointer<MediaItemsModel> model_;
    PanelPresetMenu* presets_;
    QLabel* modeLabel_;
    PicklistWidget* mode_;
    QLabel* unavailable_;
    QLabel* iso_;
    QWidget* cameraRow_;
    Picklist* camera_;
    QMenu* cameraMenu_;
    QActionGroup* cameraActions_;
    // The latest read asked for: an older one arriving later is dropped.
    int cameraReads_ = 0;
    bool camerasListed_ = false;
    QWidget* hotPixels_ = nullptr;
    QWidget* fineTexture_ = nullptr;
    QHash<int, ParameterControl*> controls_;
    bool active_ = false;
    QTimer* syncTimer_;
    int syncs_ = 0;
};
