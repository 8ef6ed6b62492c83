/*
 * Turns a choice in a preset box into a new layer carrying the preset's values, as one undo step.
 * The box's value signals are collected in m_pending instead of being passed on; its AddUndoStep
 * then runs applyPreset, which adds the layer and sends the values out. This relies on the box
 * sending its values first, then AddUndoStep, then PresetFinishedLoading, which empties the
 * collection.
 */
#include "LayerPresetParameterControl.h"

#include "EditParameterKeys.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "ParameterRegistry.h"
#include "PresetGroupbox.h"

#include <QAction>
#include <QHBoxLayout>

namespace {

constexpr int kBrushPreset = fourCharCode("PRbr");

} // namespace

LayerPresetParameterControl::LayerPresetParameterControl(EditWindowServices* window, QWidget* parent)
    : ParameterControl(parent)
    , m_box(new PresetGroupbox(kBrushPreset, fourCharCode("PRds"), window, QString(),
                               tr("Select the preset for a new layer"), QStringLiteral("BrushEffect"), true, false,
                               false, this))
{
    setObjectName(QStringLiteral("layerPresetControl"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_box->setLabelVisible(false);
    connect(m_box, &ParameterControl::ValueChanged, this,
            [this](int key, const QVariant& value) { m_pending.append({ key, value }); });
    connect(m_box, &ParameterControl::ValuesChanged, this,
            [this](const QList<QPair<int, QVariant>>& values) { m_pending.append(values); });
    connect(m_box, &PresetGroupbox::AddUndoStep, this, &LayerPresetParameterControl::applyPreset);
    // A choice ends here, taken or not: what it sent never rides along with
    // the next preset.
    connect(m_box, &PresetGroupbox::PresetFinishedLoading, this, [this] { m_pending.clear(); });
    // A preset never carries a mask or a crop into the new layer.
    m_box->setKeyExclusion(true, { EditKey::BrushStrokes, EditKey::Transform });
    showDefault();
    layout->addWidget(m_box);
    // The window passed in comes first, the installed one is the fallback.
    if (EditWindowServices* services = window ? window : EditWindowServices::installed())
        services->registerParameterControl(this, false);
    else
        LogToConsole(QStringLiteral("LayerPresetParameterControl: no editing window; presets reach no layer"));
}

LayerPresetParameterControl::~LayerPresetParameterControl() = default;

QVector<int> LayerPresetParameterControl::GetParameterKeys() const
{
    return { kBrushPreset };
}

// The first model stays; null and later models are ignored.
void LayerPresetParameterControl::setLayersModel(LayersTableModel* model)
{
    if (model && !m_model)
        m_model = model;
}

void LayerPresetParameterControl::reloadPresets()
{
    m_box->InitMenus();
}

// Values from outside are ignored: the box shows the default except while a choice is being made.
void LayerPresetParameterControl::SetValueWithKey(int, QVariant) {}

void LayerPresetParameterControl::showDefault()
{
    m_box->SetValueWithKey(kBrushPreset, ParameterRegistry::instance().defaultValue(kBrushPreset));
}

void LayerPresetParameterControl::applyPreset(const QVariant& description)
{
    if (!m_model) {
        LogToConsole(QStringLiteral("LayerPresetParameterControl: no layers model; the preset is not applied"));
        m_pending.clear();
        return;
    }
    // The layer and its full mask are part of the preset's one step.
    const bool suppressed = m_model->undoStepsSuppressed();
    m_model->setUndoStepsSuppressed(true);
    m_model->appendLayer(false, QString());
    // The row is counted after the append: with three rows now, it is row 2.
    m_model->invertLayerMask(m_model->rowCount() - 1);
    // Restores the earlier state instead of false, so a caller that had already suppressed steps
    // keeps them suppressed.
    m_model->setUndoStepsSuppressed(suppressed);

    // Copied and cleared before emitting, so anything the slots cause to be collected does not mix
    // with this preset.
    const QList<QPair<int, QVariant>> values = m_pending;
    m_pending.clear();
    emit ValuesChanged(values);
    emit copyParametersToUI();
    if (m_dismissTip)
        m_dismissTip();
    // Comes after the layer and its values, so that the one step covers both.
    emit AddUndoStep(description);
    showDefault();
    // Triggering a checked action would switch it off, so it is triggered only while unchecked.
    if (m_brushAction && m_brushAction->isCheckable() && !m_brushAction->isChecked())
        m_brushAction->trigger();
}
