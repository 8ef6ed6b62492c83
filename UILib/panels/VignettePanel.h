#pragma once

#include "ParameterControlPanel.h"

#include <QUuid>

#include <memory>

class BFRollUpControl;
class PresetGroupbox;
class QGraphicsPixmapItem;
class SliderControl;
class VignetteCenterControl;

// The creative vignette: amount, size, roundness, softness, distortion and
// lump size under a preset picker, the centre with its picking button and a
// random seed, in a roll-up with an on/off toggle. J and K step the amount.
class VignettePanel : public ParameterControlPanel
{
    Q_OBJECT

public:
    explicit VignettePanel(EditWindowServices* window, QWidget* parent = nullptr);
    ~VignettePanel() override;

    // The commands the panel registers with the shortcut manager, known
    // before any panel is made.
    static QStringList commandIdentifiers();

    BFRollUpControl* rollUp() const { return rollUp_; }
    VignetteCenterControl* centerControl() const { return center_; }
    PresetGroupbox* presetGroupbox() const { return presets_; }
    SliderControl* amountSlider() const { return amount_; }
    QGraphicsPixmapItem* centerMarker() const { return marker_.get(); }
    bool isMarkerShown() const { return markerShown_; }

    void placeCenterMarker();
    void showCenterMarker();
    void hideCenterMarker();
    void cancelCenterPicking();

signals:
    void pickingCenterChanged(bool pickingCenter);

public slots:
    void itemInvalidated(QUuid uuid);

private slots:
    void onExpandedChanged(bool expanded);

private:
    BFRollUpControl* rollUp_ = nullptr;
    PresetGroupbox* presets_ = nullptr;
    VignetteCenterControl* center_ = nullptr;
    SliderControl* amount_ = nullptr;
    bool markerShown_ = false;
    std::unique_ptr<QGraphicsPixmapItem> marker_;
};
