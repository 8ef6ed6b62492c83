#pragma once

#include "ParameterControl.h"

#include <QList>
#include <QPair>
#include <QAction>
#include <QPointer>
#include <QVariant>

#include <functional>

class EditWindowServices;
class LayersTableModel;
class PresetGroupbox;

// The layers panel's preset picker for a new layer: choosing a brush-effect
// preset appends a layer whose mask covers the whole image, gives it the
// preset's adjustments (never a mask or a crop) as one edit step, and opens
// the brush tools to shape the mask. The box's values are held back until
// the layer exists, then go out through this control's own signals, which
// the window applies to its current layer: the new one.
class LayerPresetParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    // window: the editing window (the installed one when null).
    explicit LayerPresetParameterControl(EditWindowServices* window = nullptr, QWidget* parent = nullptr);
    ~LayerPresetParameterControl() override;

    QVector<int> GetParameterKeys() const override;
    // Kept from the first call on; later models are ignored.
    void setLayersModel(LayersTableModel* model);
    LayersTableModel* layersModel() const { return m_model; }
    // Lists the presets again (after an import).
    void reloadPresets();
    PresetGroupbox* presetBox() const { return m_box; }
    // The action that opens the brush tools; triggered after a choice when
    // it is unchecked.
    void setBrushPanelAction(QAction* action) { m_brushAction = action; }
    // Puts away the neutral-brush tip when it is on screen.
    void setTipDismisser(std::function<void()> dismiss) { m_dismissTip = std::move(dismiss); }

signals:
    void copyParametersToUI();
    void AddUndoStep(QVariant description);

public slots:
    // The box keeps showing its default whatever the current layer holds.
    void SetValueWithKey(int key, QVariant value) override;

private:
    void applyPreset(const QVariant& description);
    void showDefault();

    LayersTableModel* m_model = nullptr;
    PresetGroupbox* m_box;
    QPointer<QAction> m_brushAction;
    std::function<void()> m_dismissTip;
    // The chosen preset's values, until its layer exists.
    QList<QPair<int, QVariant>> m_pending;
};
