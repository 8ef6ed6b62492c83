// The editing window's own reactions: the process version, the filter mode
// and the controls that depend on other values, and the Return key.
#include "LumivaneWindow.h"

#include "LvMessageBox.h"

#include "EditValue.h"
#include "FourCharCode.h"
#include "IHostAdapter.h"
#include "InPreviewBrushControl.h"
#include "LogToConsole.h"
#include "ControlPanel.h"
#include "CurveCanvas.h"
#include "DisplayParams.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "SharedSettings.h"
#include "ProcessLifecycle.h"
#include "MainButtonBar.h"
#include "MediaItem.h"
#include "MediaItemsModel.h"
#include "ParameterControl.h"
#include "ParameterControlSignaller.h"
#include "PicklistParameterControl.h"
#include "PicklistWidget.h"
#include "SearchLineEdit.h"
#include "ToneCurveControl.h"
#include "TransformParameterControl.h"
#include "TransformPreviewControl.h"
#include "VignettePanel.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// The first two are parameter keys, under which the edit stores its version choice. The third is
// no key but a value, the one the filter mode takes for black and white.
constexpr int BaseEngineVersion = fourCharCode("DPbv");
constexpr int ProcessEngineVersion = fourCharCode("DPve");
constexpr int BlackAndWhiteMode = fourCharCode("e4bw");

} // namespace

// Packs four characters into an int, the first in the highest byte: "CGau" gives 0x43476175. Null
// or any other length gives 0. Lookups by name use this while updateDependentControls() compares
// with fourCharCode(), so both must yield the same number for the same code.
int LumivaneWindow::parameterKey(const char* code)
{
    if (!code || qstrlen(code) != 4)
        return 0;
    unsigned key = 0;
    // The cast to unsigned char matters where char is signed: a character above 127 would
    // otherwise be sign-extended and overwrite the bytes already packed.
    for (int at = 0; at < 4; ++at)
        key = (key << 8) | static_cast<unsigned char>(code[at]);
    return static_cast<int>(key);
}

// Numbers outside 1 to 4 give a null string, among them the 0 that stands for Auto.
QString LumivaneWindow::processVersionText(int version)
{
    switch (version) {
    case 1:
        return QStringLiteral("2017 (v1)");
    case 2:
        return QStringLiteral("2018 (v2)");
    case 3:
        return QStringLiteral("2020 (v3)");
    case 4:
        return QStringLiteral("2021 (v4)");
    }
    return QString();
}

// Reads the current item, not the whole selection. Without a model or a current item the result is
// a default MediaParams, which callers cannot tell from an error.
MediaParams LumivaneWindow::currentItemParams() const
{
    MediaItemsModel* model = mediaItemsModel();
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection || !selection->currentIndex().isValid())
        return MediaParams();
    return selection->currentIndex().data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
}

// Turns the picked version into values for two keys, sends them through the signaller and closes
// with one undo step. Picking 3 sends base 0 and process 3. Picking 4 sends base 4 and process 0,
// or 0 for both when each layer would resolve to 4 anyway. The int argument is ignored; the
// picklist itself is read.
void LumivaneWindow::onProcessEngineVersionEdited(int)
{
    MediaItemsModel* model = mediaItemsModel();
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection || !selection->currentIndex().isValid() || !m_processVersionPicklist || !m_processVersionSignaller)
        return;
    QString text = m_processVersionPicklist->currentText();
    int version = m_processVersionPicklist->currentData().toInt();
    const MediaParams current = currentItemParams();
    if (version >= 4) {
        // The latest version where every layer would take it anyway is no
        // choice at all: the edit follows the program from then on.
        MediaParams copy = current;
        copy.setValue(BaseEngineVersion, 0);
        copy.setValue(ProcessEngineVersion, 0);
        // The trial copy has both keys at 0, so each layer reports the version it would take by
        // itself. An edit without layers leaves this true and becomes Auto too.
        bool allLatest = true;
        for (int layer = 0; layer < copy.layerCount(); ++layer)
            allLatest = allLatest && copy.processEngineVersion(layer) == 4;
        if (allLatest) {
            version = 0;
            text = tr("Auto");
        }
    }
    QList<QPair<int, QVariant>> values;
    // Also reached when the picklist entry holds no number, since toInt() then returns 0.
    if (version == 0) {
        values = { { BaseEngineVersion, 0 }, { ProcessEngineVersion, 0 } };
    } else if (version >= 4) {
        // The older crop tool's values go with the older versions.
        for (const char* key : { "CrRt", "CrAr" })
            if (!current.value(parameterKey(key)).toString().isEmpty())
                m_processVersionSignaller->signalValue(parameterKey(key), QString());
        values = { { BaseEngineVersion, 4 }, { ProcessEngineVersion, 0 } };
    } else {
        // The crop-and-transform layer has no place in an older version. It
        // is taken out of each selected image in the same undo step as the
        // version, so undoing brings it back; still, the user says so first.
        if (selectionHasTransformLayer()
            && LvMessageBox::question(this, tr("Process Version"),
                                      tr("The crop and transform layer of the selected images has no place in %1 "
                                         "and will be removed. Change the process version?")
                                          .arg(text),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   != QMessageBox::Yes) {
            // The picklist already shows the refused version; this sets it back to the one the
            // current image has.
            onProcessEngineVersionSignalled();
            return;
        }
        // An open crop-and-transform tool would write its layer back.
        if (m_cropAndTransformAction && m_cropAndTransformAction->isVisible() && m_cropAndTransformAction->isChecked())
            m_cropAndTransformAction->trigger();
        // Runs after the user has agreed and after an open tool has been closed, and before the
        // version values are sent.
        removeTransformLayers();
        values = { { BaseEngineVersion, 0 }, { ProcessEngineVersion, version } };
    }
    // Both keys are sent on each path, zeros included, so a value left by an earlier choice cannot
    // outlive the new one. The undo step comes last, to take in everything signalled before it.
    for (const auto& value : values)
        m_processVersionSignaller->signalValue(value.first, value.second);
    m_processVersionSignaller->emitAddUndoStep(tr("Process Version;;%1").arg(text));
}

// Stops at the first selected image that has the layer. Images the model has no index for are
// skipped, so they never cause the question to be asked.
bool LumivaneWindow::selectionHasTransformLayer() const
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model)
        return false;
    for (const MediaItemPtr& item : selectedMediaItems()) {
        const QModelIndex index = model->indexOfMediaItem(item);
        if (index.isValid()
            && index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>().findLayerWithKey(fourCharCode("CrTx")) >= 0)
            return true;
    }
    return false;
}

// Edits a copy of each image's parameters and writes it back through the model. The count covers
// only the writes the model accepted.
int LumivaneWindow::removeTransformLayers()
{
    MediaItemsModel* model = mediaItemsModel();
    if (!model)
        return 0;
    int removed = 0;
    const int transformKey = fourCharCode("CrTx");
    for (const MediaItemPtr& item : selectedMediaItems()) {
        const QModelIndex index = model->indexOfMediaItem(item);
        if (!index.isValid())
            continue;
        MediaParams params = index.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
        const int layer = params.findLayerWithKey(transformKey);
        if (layer < 0)
            continue;
        // Changes the local copy only; the image keeps its layer until setData() below succeeds.
        params.removeLayer(layer);
        if (model->setData(index, QVariant::fromValue(params), MediaItemsModel::ReplaceParamsRole))
            ++removed;
    }
    return removed;
}

// Brings the picklist in line with the current image, with 4 as the answer when there is no image
// or no layer. The crop-and-transform tool belongs to images without legacy crop handling, so its
// action being visible while that handling is needed, or hidden while it is not, marks a mismatch,
// and the tools are switched on the next pass of the event loop.
void LumivaneWindow::onProcessEngineVersionSignalled()
{
    if (!m_processVersionPicklist)
        return;
    int version = 4;
    MediaItemsModel* model = mediaItemsModel();
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (selection && selection->currentIndex().isValid()) {
        // An image never edited has no layer yet: it takes the latest
        // version, not one guessed from keys it does not hold.
        const MediaParams params = currentItemParams();
        if (params.layerCount() > 0)
            version = params.processEngineVersion(-1);
    }
    // A version the picklist does not list gives -1 and leaves the entry as it was.
    const int index = m_processVersionPicklist->findData(version);
    if (index != -1)
        m_processVersionPicklist->setCurrentIndex(index);
    // A version picked for the image shown changes which crop tool goes
    // with it; the switch waits for the parameter copy to end.
    if (m_cropAndTransformAction && m_cropAndTransformAction->isVisible() == currentItemParams().needsLegacyCropHandling())
        QTimer::singleShot(0, this, [this] { followLegacyCropHandling(); });
}

void LumivaneWindow::onFilterModeChanged(const QVariant& value)
{
    setFilterMode(EditValue::toInt(value));
}

void LumivaneWindow::setFilterMode(int mode)
{
    // The same mode again (every copy of the edit into the controls says
    // it) leaves a clicked curve its keys.
    if (mode == m_filterMode)
        return;
    // A curve about to be hidden must not keep the keyboard.
    if (qobject_cast<CurveCanvas*>(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    // Stored before the controls are switched, because showControlsOfFilterMode() reads the field
    // and takes no argument.
    m_filterMode = mode;
    showControlsOfFilterMode();
}

void LumivaneWindow::showControlsOfFilterMode()
{
    const bool blackAndWhite = m_filterMode == BlackAndWhiteMode;
    // The curves are swapped only when both exist, the old one hidden before the new one appears.
    // With just one of them built, its visibility stays as it is.
    if (m_colorToneCurveControl && m_grayToneCurveControl) {
        if (blackAndWhite) {
            m_colorToneCurveControl->hideControl();
            m_grayToneCurveControl->showControl();
        } else {
            m_grayToneCurveControl->hideControl();
            m_colorToneCurveControl->showControl();
        }
    }
    for (ParameterControl* control : { m_sharpenBrightnessOnlyControl, m_grainColorVariationControl })
        if (control)
            control->setVisible(!blackAndWhite);
}

void LumivaneWindow::parameterPushedToControls(int key, const QVariant& value)
{
    FilterWindow::parameterPushedToControls(key, value);
    updateDependentControls(key, value);
}

// Null when no control is registered for the key. Where several share a key, only the first is
// returned, so enableControls() leaves the others alone.
ParameterControl* LumivaneWindow::firstControl(const char* key) const
{
    const QList<ParameterControl*> controls = controlsForKey(parameterKey(key));
    return controls.isEmpty() ? nullptr : controls.first();
}

void LumivaneWindow::enableControls(std::initializer_list<const char*> keys, bool enabled)
{
    for (const char* key : keys)
        if (ParameterControl* control = firstControl(key))
            control->setEnabled(enabled);
}

// Enables, shows or hides the controls whose use depends on the value just pushed. The changed
// value comes from the argument, its partners from currentParams(). Where two keys govern one
// control, both branches test the pair, so the result does not hang on which arrives last.
void LumivaneWindow::updateDependentControls(int key, const QVariant& value)
{
    const MediaParams& params = currentParams();
    auto currentDouble = [&params](const char* name) { return EditValue::toDouble(params.value(parameterKey(name))); };
    auto currentInt = [&params](const char* name) { return EditValue::toInt(params.value(parameterKey(name))); };
    updateBokehDependentControls(key, value);
    if (key == fourCharCode("CFbo")) {
        enableControls({ "CFbr", "CFlb" }, EditValue::toInt(value) > 0);
    } else if (key == fourCharCode("CFdg")) {
        enableControls({ "CFdr", "CFda", "CFdh" }, EditValue::toInt(value) > 0);
    } else if (key == fourCharCode("CFfd")) {
        enableControls({ "CFfc" }, EditValue::toInt(value) > 0);
    } else if (key == fourCharCode("CFsa")) {
        enableControls({ "CFsr", "CFst", "CFsl" }, EditValue::toDouble(value) > 0);
    } else if (key == fourCharCode("CGau")) {
        // CGsr and CGsa take turns: the first shows while the value is true, the second while it
        // is false. If either control is missing, neither is touched.
        const bool automatic = EditValue::toBool(value);
        enableControls({ "CGff" }, currentDouble("CGst") > 0 && automatic);
        ParameterControl* relative = firstControl("CGsr");
        ParameterControl* pixel = firstControl("CGsa");
        if (relative && pixel) {
            relative->setVisible(automatic);
            pixel->setVisible(!automatic);
        }
    } else if (key == fourCharCode("CGst")) {
        // A strength of 0, or grain switched off by preference, disables the whole group. CGff
        // asks for CGau as well: with strength 5 and CGau false, the others come on and CGff stays
        // off.
        const bool on = EditValue::toDouble(value) > 0 && isGrainEnabled();
        enableControls({ "CGsh", "CGmi", "CGhi", "CGgo", "CGgc", "CGau", "CGsr", "CGsa" }, on);
        enableControls({ "CGff" }, on && EditValue::toBool(params.value(fourCharCode("CGau"))));
    } else if (key == fourCharCode("EXce")) {
        if (m_vignettePanel)
            m_vignettePanel->placeCenterMarker();
    } else if (key == fourCharCode("EXda")) {
        // EXds needs both EXda and EXva to be nonzero, and the EXva branch repeats the test from
        // its side. With EXda at 1, moving EXva from 0 to -20 enables EXds; a negative amount
        // counts as on.
        enableControls({ "EXds" }, EditValue::toInt(value) != 0 && currentInt("EXva") != 0);
    } else if (key == fourCharCode("EXva")) {
        const int amount = EditValue::toInt(value);
        enableControls({ "EXvs", "EXrn", "EXvf", "EXda", "EXce", "RndS" }, amount != 0);
        enableControls({ "EXds" }, amount != 0 && currentInt("EXda") != 0);
        if (amount == 0 && m_vignettePanel)
            m_vignettePanel->hideCenterMarker();
    } else if (key == fourCharCode("FiMO")) {
        const int mode = EditValue::toInt(value);
        // setFilterMode() returns early when the mode is unchanged, so the blend control's
        // visibility is set here, outside it, and follows each push.
        setFilterMode(mode);
        if (m_blendBaseControl)
            m_blendBaseControl->setVisible(mode == BlackAndWhiteMode);
    } else if (key == fourCharCode("IRho")) {
        enableControls({ "IRhg" }, EditValue::toInt(value) != 0);
    } else if (key == fourCharCode("BRen")) {
        // The brush's overlay shows while its panel is open and the brush is on.
        if (m_brushControl)
            m_brushControl->QGraphicsItem::setVisible(
                EditValue::toBool(value) && (!m_brushPanelAction || m_brushPanelAction->isChecked()));
    } else {
        // Keys without dependents change nothing above, so they leave the focus alone.
        return;
    }
    // Disabling or hiding the control that had the focus can leave the application with none. The
    // window then takes it, so that its key handling goes on working.
    if (!QApplication::focusWidget())
        setFocus(Qt::TabFocusReason);
}

// Answers from the field that onDisableGrainChanged() fills, not from the preference itself.
bool LumivaneWindow::isGrainEnabled() const
{
    return !m_grainPanelDisabled;
}

// Carries the grain preference into the renderer's setting, the cache and the panel. The views are
// refreshed last, once the cache is empty and the new setting stands; an earlier refresh could
// draw the old grain again.
void LumivaneWindow::onDisableGrainChanged()
{
    m_grainPanelDisabled =
        !grainEnabledPreference();
    const bool grain = isGrainEnabled();
    // Cached renders were made with the grain as it was.
    if (MediaCache* cache = MediaCache::instance())
        cache->clearRamCache();
    DisplayParams::setGrainAllowed(grain);
    // A Grain panel still to come reads the preference as it is made.
    if (ControlPanel* grainPanel = builtPanel(QStringLiteral("Grain"))) {
        // The order is mirrored: the panel becomes available before it is shown, and is hidden
        // before it stops being available.
        if (grain) {
            grainPanel->setAvailable(true);
            grainPanel->setShown(true, true);
        } else {
            grainPanel->setShown(false, true);
            grainPanel->setAvailable(false);
        }
    }
    if (MainWidget* area = previewArea())
        area->refreshViews();
}

// Triggers whichever crop tool is visible, crop-and-rotate first. With neither visible the click
// does nothing.
void LumivaneWindow::onMetadataPanelCropRotateClicked()
{
    if (m_cropAndRotateAction && m_cropAndRotateAction->isVisible())
        m_cropAndRotateAction->trigger();
    else if (m_cropAndTransformAction && m_cropAndTransformAction->isVisible())
        m_cropAndTransformAction->trigger();
}

void LumivaneWindow::keyPressEvent(QKeyEvent* event)
{
    // Both keys end here even when OnEnterKey() decides to do nothing; the base class never sees
    // them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnEnterKey();
        return;
    }
    FilterWindow::keyPressEvent(event);
}

// The first match wins: a text field, then the open transform tool, then OK for the plug-in, and
// last the zoom toggle. A plug-in window without main buttons therefore toggles the zoom.
void LumivaneWindow::OnEnterKey()
{
    // Enter in a search field, or typed into a text field or just after, is
    // the field's.
    if (qobject_cast<SearchLineEdit*>(QApplication::focusWidget()) || isTyping())
        return;
    // The open crop-and-transform tool finishes its step, or closes.
    if (m_transformControl && m_cropAndTransformAction && m_cropAndTransformAction->isVisible()
        && m_cropAndTransformAction->isChecked()) {
        m_transformControl->onEnter();
        return;
    }
    if (launchMode() == IHostAdapter::PluginServer && m_mainButtons) {
        OnOk();
        return;
    }
    TogglePreviewZoom();
}
