// The control registry, the push of the current edit into the controls and
// the road from a control's change to the edit of every selected item.
#include "FilterWindow.h"
#include "LayersTableModel.h"

#include "BaseGraphicsApplication.h"
#include "BFRollUpControl.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FileManager.h"
#include "FORemoveSidecar.h"
#include "Filter.h"
#include "IGeneralFilter.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "ParameterControl.h"
#include "ParameterRegistry.h"
#include "PreviewDisplayParams.h"
#include "Scanner.h"
#include "SharedSettings.h"
#include "TipManager.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QItemSelectionModel>

namespace {

bool isDisplayOnlyKey(int key)
{
    return key == EditKey::DisplayMode || key == EditKey::ItemToShow || key == EditKey::LayerToShow;
}

// Pushes with the control's signals blocked, restoring what it was.
void setQuietly(ParameterControl* control, int key, const QVariant& value)
{
    const bool wasBlocked = control->blockSignals(true);
    control->SetValueWithKey(key, value);
    control->blockSignals(wasBlocked);
}

constexpr int kNormalDisplay = fourCharCode("BKpp");

// The clipping displays are kept as their mode flags (what the renders
// read); the controls speak in their parameter codes.
bool isClipOverlayFlag(int mode)
{
    return mode == 128 || mode == 256 || mode == 384;
}

// The model keeps display-mode flags; the controls speak the four-character
// codes. A value that is no known flag (an old code) passes as it is.
int displayModeCode(int mode)
{
    PreviewDisplayParams preview;
    preview.displayMode = mode;
    const int code = preview.displayModeParameter();
    return mode != 0 && code != fourCharCode("BKpp") ? code : mode;
}

// A control's code becomes the flag the renders read; a value that already
// is a flag stays one.
int displayModeFlag(int value)
{
    const int mode = PreviewDisplayParams::displayModeFromParameter(value);
    if (mode != 0 || value == 0)
        return mode;
    return displayModeCode(value) != value ? value : 0;
}

} // namespace

bool FilterWindow::showClipOverlaysFor(int code)
{
    const int mode = PreviewDisplayParams::displayModeFromParameter(code);
    const int shown = m_model ? m_model->displayParamValue(MediaItemsModel::DisplayModeRole).toInt() : 0;
    // Back to the normal display only ends a clipping display; other modes
    // keep their own road.
    if (!isClipOverlayFlag(mode) && !(code == kNormalDisplay && isClipOverlayFlag(shown)))
        return false;
    setClipOverlays(mode & 128, mode & 256);
    // The value comes back to the controls of the key, as the mode they
    // asked for (the coordinator changes its state only then).
    const QList<ParameterControl*> controls = m_controlListsByKey.value(EditKey::DisplayMode);
    for (ParameterControl* control : controls)
        setQuietly(control, EditKey::DisplayMode, isClipOverlayFlag(mode) ? code : kNormalDisplay);
    m_pushedValues.insert(EditKey::DisplayMode, isClipOverlayFlag(mode) ? code : kNormalDisplay);
    return true;
}

void FilterWindow::registerParameterControl(ParameterControl* control, bool primary)
{
    if (!control)
        return;
    const QVector<int> keys = control->GetParameterKeys();
    for (int key : keys)
        m_controlListsByKey[key].append(control);
    connect(control, &ParameterControl::ValueChanged, this, &FilterWindow::OnUIParameterChanged);
    connect(control, &ParameterControl::ValuesChanged, this, &FilterWindow::OnUIParametersChanged);
    // Subclasses declare the undo signal themselves.
    if (control->metaObject()->indexOfSignal("AddUndoStep(QVariant)") >= 0)
        connect(control, SIGNAL(AddUndoStep(QVariant)), this, SLOT(AddStepToUndoStack(QVariant)));
    if (auto* rollUp = qobject_cast<BFRollUpControl*>(control)) {
        connect(rollUp, &BFRollUpControl::ResetStarted, this, &FilterWindow::beginControlChanges);
        connect(rollUp, &BFRollUpControl::ResetFinished, this, &FilterWindow::endControlChanges);
    }
    for (int key : keys) {
        if (primary)
            m_controlsByKey.remove(key);
        m_controlsByKey.insert(key, control);
    }
    if (m_collectingControls)
        m_collectedControls.append(control);
}

void FilterWindow::addBroadcastControl(ParameterControl* control)
{
    if (control && !isBroadcastControl(control))
        m_inPreviewControls.append(control);
}

bool FilterWindow::isBroadcastControl(const ParameterControl* control) const
{
    for (const QPointer<ParameterControl>& held : m_inPreviewControls)
        if (held.data() == control)
            return true;
    return false;
}

void FilterWindow::beginCollectingControls()
{
    m_collectedControls.clear();
    m_collectingControls = true;
}

QList<ParameterControl*> FilterWindow::endCollectingControls()
{
    m_collectingControls = false;
    QList<ParameterControl*> controls;
    for (const QPointer<ParameterControl>& control : qAsConst(m_collectedControls))
        if (control && !controls.contains(control.data()))
            controls.append(control.data());
    m_collectedControls.clear();
    return controls;
}

void FilterWindow::bringControlsUpToDate(const QList<ParameterControl*>& controls)
{
    // Until the first push the controls show what they were made with,
    // late ones as much as the others.
    if (!m_editPushed || controls.isEmpty())
        return;
    const MediaParams::Layer global = m_currentParams.global();
    const MediaParams::Layer layer = m_currentParams.currentLayer();
    auto valueOf = [&](int key) {
        if (layer.values.contains(key))
            return layer.values.value(key);
        if (global.values.contains(key))
            return global.values.value(key);
        if (isDisplayOnlyKey(key))
            return m_pushedValues.value(key);
        return ParameterRegistry::instance().defaultValue(key);
    };
    const bool wasPushing = m_pushing;
    m_pushing = true;
    QHash<int, QVariant> given;
    for (ParameterControl* control : controls)
        for (int key : control->GetParameterKeys()) {
            if (key == EditKey::CropAndRotation && !layer.values.contains(key))
                continue;
            const QVariant value = given.contains(key) ? given.value(key) : valueOf(key);
            if (!value.isValid())
                continue;
            given.insert(key, value);
            setQuietly(control, key, value);
        }
    // What follows a value (enabled and shown controls) follows it here too.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        parameterPushedToControls(it.key(), it.value());
    m_pushing = wasPushing;
}

void FilterWindow::resetCurrentParametersInControls()
{
    m_currentParams.reset();
    CopyCurrentParametersToControls(true);
}

void FilterWindow::CopyCurrentParametersToControls(bool force)
{
    m_pushing = true;
    m_editPushed = true;
    // Forced, every control is set, also those whose keys the edit does not hold.
    const MediaParams source = force ? m_currentParams.withDefaults() : m_currentParams;
    const QHash<int, QVariant> globals = source.global().values;
    for (auto it = globals.cbegin(); it != globals.cend(); ++it)
        if (it.key() != EditKey::CropAndRotation)
            pushParameter(it.key(), it.value(), force);
    const QHash<int, QVariant> layerValues = source.currentLayer().values;
    for (auto it = layerValues.cbegin(); it != layerValues.cend(); ++it)
        pushParameter(it.key(), it.value(), force);
    if (m_model) {
        const QVariant mode = m_model->displayParamValue(MediaItemsModel::DisplayModeRole);
        pushParameter(EditKey::DisplayMode, QVariant(displayModeCode(mode.toInt())), force);
    }
    m_pushing = false;
}

void FilterWindow::pushParameter(int key, const QVariant& value, bool force)
{
    if (!force) {
        const auto cached = m_pushedValues.constFind(key);
        if (cached != m_pushedValues.cend() && cached.value() == value)
            return;
    }
    const QList<ParameterControl*> controls = m_controlListsByKey.value(key);
    for (ParameterControl* control : controls)
        setQuietly(control, key, value);
    parameterPushedToControls(key, value);
    m_pushedValues.insert(key, value);
}

void FilterWindow::parameterPushedToControls(int key, const QVariant& value)
{
    const QList<ParameterControl*> shared = m_controlsByKey.values(key);
    if (shared.size() < 2)
        return;
    // Blocked too: a control that echoed here would write the current
    // image's value into every selected image.
    for (ParameterControl* control : shared)
        setQuietly(control, key, value);
}

void FilterWindow::OnUIParameterChanged(int key, QVariant value)
{
    if (isDisplayOnlyKey(key)) {
        onPreviewParameterChanged(key, value);
        return;
    }
    OnUIParametersChanged({ qMakePair(key, value) });
}

void FilterWindow::OnUIParametersChanged(QList<QPair<int, QVariant>> parameters)
{
    if (parameters.size() == 1 && parameters.first().first == EditKey::DisplayMode)
        return;
    // A change that arrives while the controls are filled is an echo of the
    // current image's values, not the user's: it must reach no item.
    if (m_pushing)
        return;
    if (m_controlChangesDepth > 0) {
        m_heldControlChanges += parameters;
        return;
    }
    // No tip pops up over a brush stroke being painted.
    if (!isPreviewing() && !isBrushStrokeInProgress()) {
        showContextTips(parameters);
        showVideoTipOnce();
    }
    if (!EditValue::toBool(m_currentParams.value(EditKey::SettingModified))) {
        m_settingModified = true;
        m_currentParams.setValue(EditKey::SettingModified, QVariant(true));
        // The look is no longer the preset's.
        clearPresetHighlight();
    }
    for (const auto& pair : qAsConst(parameters))
        m_currentParams.setValue(pair.first, pair.second);
    for (const auto& pair : qAsConst(parameters))
        parameterPushedToControls(pair.first, pair.second);
    if (isPreviewing()) {
        m_previewChanges += parameters;
        const QList<QPair<int, QVariant>> changes = m_previewChanges;
        showHoverEdits([&changes](MediaParams edit) {
            for (const auto& pair : changes)
                edit.setValue(pair.first, pair.second);
            return edit;
        });
        return;
    }
    QList<QPair<int, QVariant>> forModel = parameters;
    forModel << qMakePair(EditKey::SettingModified, QVariant(true));
    if (m_model) {
        // Taken before the new crop reaches the items: what is drawn on each
        // picture moves from the old crop to the new one.
        const QList<QPair<MediaItemPtr, MediaParams>> moved = movedForNewCrop(parameters);
        m_applying = true;
        if (valuesDifferPerImage())
            writeEachSelected(forModel);
        else
            m_model->setSelectedParamValues(forModel);
        const MediaItemPtr shown = currentMediaItem();
        for (const auto& entry : moved) {
            m_model->writeItemLayerValues(entry.first, entry.second);
            if (entry.first == shown)
                takeMovedValues(entry.second);
        }
        m_applying = false;
        // A change that hits several images (or the grid, which shows them
        // all) has their pre-renders planned again; the plan waits for the
        // changes of a drag to end. One image in the preview keeps its plan.
        if (m_gridAction && (m_gridAction->isChecked() || selectedIndexes().size() >= 2))
            replanPreCache();
        for (const auto& pair : qAsConst(parameters))
            if (pair.first == EditKey::CropAndRotation) {
                cropChanged();
                break;
            }
    } else {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: a control change without the item model"));
    }
    for (const auto& pair : qAsConst(parameters)) {
        // A control deleted meanwhile is passed over.
        const QList<QPointer<ParameterControl>> inPreview = m_inPreviewControls;
        for (const QPointer<ParameterControl>& control : inPreview)
            if (control)
                control->SetValueWithKey(pair.first, pair.second);
    }
}

void FilterWindow::beginControlChanges()
{
    ++m_controlChangesDepth;
}

void FilterWindow::endControlChanges()
{
    if (m_controlChangesDepth == 0 || --m_controlChangesDepth > 0)
        return;
    // One pair per key, where it first came, with the last value it got.
    QList<QPair<int, QVariant>> changes;
    QHash<int, int> positions;
    for (const auto& pair : qAsConst(m_heldControlChanges)) {
        const auto found = positions.constFind(pair.first);
        if (found != positions.cend()) {
            changes[found.value()].second = pair.second;
        } else {
            positions.insert(pair.first, changes.size());
            changes.append(pair);
        }
    }
    m_heldControlChanges.clear();
    if (!changes.isEmpty())
        OnUIParametersChanged(changes);
}

QList<QPair<MediaItemPtr, MediaParams>> FilterWindow::movedForNewCrop(const QList<QPair<int, QVariant>>& parameters) const
{
    QList<QPair<MediaItemPtr, MediaParams>> moved;
    const IGeneralFilter* general = IGeneralFilter::current();
    const std::shared_ptr<Filter> filter = general ? general->filter() : nullptr;
    if (!filter || !m_model)
        return moved;
    for (const auto& pair : parameters) {
        if (pair.first != EditKey::CropAndRotation)
            continue;
        MediaParams changes;
        changes.setValue(EditKey::CropAndRotation, pair.second);
        for (const QModelIndex& index : selectedIndexes()) {
            const auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_model->mediaItem(index));
            if (!image)
                continue;
            const MediaParams values = filter->RemapForCrop(*image, changes);
            bool any = !values.global().values.isEmpty();
            for (int i = 0; i < values.layerCount() && !any; ++i)
                any = !values.layer(i).values.isEmpty();
            if (any)
                moved.append(qMakePair(MediaItemPtr(image), values));
        }
    }
    return moved;
}

void FilterWindow::takeMovedValues(const MediaParams& moved)
{
    // The window's edit and the controls of the current layer follow.
    const int current = m_currentParams.currentLayerIndex();
    const QHash<int, QVariant>& global = moved.global().values;
    for (auto it = global.cbegin(); it != global.cend(); ++it) {
        m_currentParams.setValue(it.key(), it.value());
        pushParameter(it.key(), it.value(), false);
    }
    for (int i = 0; i < moved.layerCount() && i < m_currentParams.layerCount(); ++i) {
        const QHash<int, QVariant>& values = moved.layer(i).values;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            m_currentParams.setValue(i, it.key(), it.value());
            if (i == current)
                pushParameter(it.key(), it.value(), false);
        }
    }
}

void FilterWindow::showVideoTipOnce()
{
    if (m_videoTipShown || !m_tips || !m_model || !m_tips->shouldShowTip(QStringLiteral("VideoEdit")))
        return;
    for (const QModelIndex& index : selectedIndexes()) {
        // File type 8 is a video.
        if (m_model->data(index, MediaItemsModel::FileTypeRole).toInt() == 8) {
            m_videoTipShown = true;
            m_tips->showTip(QStringLiteral("VideoEdit"));
            return;
        }
    }
}

void FilterWindow::onPreviewParameterChanged(int key, QVariant value)
{
    parameterPushedToControls(key, value);
    if (key == EditKey::DisplayMode && showClipOverlaysFor(value.toInt()))
        return;
    if (m_model && m_model->selectionModel()) {
        const QModelIndex current = m_model->selectionModel()->currentIndex();
        if (key == EditKey::ItemToShow)
            m_model->setDisplayParam(current, value, MediaItemsModel::ItemToShowRole);
        else if (key == EditKey::LayerToShow)
            m_model->setDisplayParam(current, value, MediaItemsModel::LayerToShowRole);
        else if (key == EditKey::DisplayMode) {
            // The sharpening displays show the layer being worked on, not
            // the base layer's sharpening.
            const int mode = displayModeFlag(value.toInt());
            if (mode == 2048 || mode == 4096 || mode == 8192)
                if (LayersTableModel* layers = layersModel())
                    m_model->setDisplayParam(current, layers->currentLayer(), MediaItemsModel::LayerToShowRole);
            m_model->setDisplayParam(current, mode, MediaItemsModel::DisplayModeRole);
        }
    }
    const QList<QPointer<ParameterControl>> inPreview = m_inPreviewControls;
    for (const QPointer<ParameterControl>& control : inPreview)
        if (control)
            control->SetValueWithKey(key, value);
}

void FilterWindow::AddStepToUndoStack(QVariant description, bool force)
{
    // Inside a group of control changes the group's caller records the step.
    if (m_undoReplay || m_pushing || !m_undoRecording || m_controlChangesDepth > 0)
        return;
    if (!m_model) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: undo step \"%1\" without the item model")
                         .arg(description.toString()));
        return;
    }
    QModelIndexList indexes;
    for (const MediaItemPtr& item : selectedMediaItems()) {
        const QModelIndex index = m_model->indexOfMediaItem(item);
        if (index.isValid())
            indexes << index;
    }
    m_model->setRenderParamsAt(indexes, description, force);
}

void FilterWindow::setModifiedFlag(bool val)
{
    m_settingModified = val;
    if (val)
        m_currentParams.setValue(EditKey::SettingModified, QVariant(true));
    else
        m_currentParams.removeValue(EditKey::SettingModified);
}

void FilterWindow::setSettingModified(bool modified)
{
    if (modified == m_settingModified && EditValue::toBool(m_currentParams.value(EditKey::SettingModified)) == modified)
        return;
    m_settingModified = modified;
    m_currentParams.setValue(EditKey::SettingModified, QVariant(modified));
    // The selected images carry the flag their edit was written with.
    if (m_model) {
        m_applying = true;
        m_model->setSelectedParamValues({ qMakePair(EditKey::SettingModified, QVariant(modified)) });
        m_applying = false;
    }
}

void FilterWindow::LoadNeutralSettings(bool addUndo)
{
    // A hover preview is forgotten, not restored.
    dropHoverEdits();
    m_previewSaved.clear();
    m_previewChanges.clear();
    m_currentParams = MediaParams();
    if (m_model) {
        m_applying = true;
        m_model->setSelectedData(QVariant::fromValue(m_currentParams), MediaItemsModel::MediaParamsRole);
        m_applying = false;
        resetPreviewDisplay();
    }
    CopyCurrentParametersToControls(true);
    setModifiedFlag(false);
    clearPresetHighlight();
    // Every selected image starts over: their pre-renders are planned again.
    replanPreCache();
    if (addUndo)
        AddStepToUndoStack(QVariant(tr("Reset")), true);
}

void FilterWindow::resetPreviewDisplay()
{
    // The mask or layer the preview showed went with the layers. A clipping
    // display is the histogram buttons' choice and stays on.
    const QModelIndex current = m_model->selectionModel() ? m_model->selectionModel()->currentIndex() : QModelIndex();
    if (!isClipOverlayFlag(m_model->displayParamValue(MediaItemsModel::DisplayModeRole).toInt()))
        m_model->setDisplayParam(current, 0, MediaItemsModel::DisplayModeRole);
    m_model->setDisplayParam(current, 0, MediaItemsModel::LayerToShowRole);
    m_model->setDisplayParam(current, 0, MediaItemsModel::ItemToShowRole);
}

void FilterWindow::onReset()
{
    if (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) {
        resetParameters(true);
        return;
    }
    resetParameters(false);
    // A plain reset gives the selected raw images their camera's own
    // defaults again.
    if (!hasCameraPresets() || !m_model || !m_model->selectionModel())
        return;
    if (applyCameraPresets(m_model->selectionModel()->selectedIndexes()) && m_tips)
        m_tips->showTip(QStringLiteral("CameraProfileReset"));
}

void FilterWindow::onTotalReset()
{
    resetParameters(true);
}

void FilterWindow::onResetRendering()
{
    // Only an applied setting changed by hand has rendering to take back.
    if (!EditValue::toBool(m_currentParams.value(EditKey::SettingModified)))
        return;
    const bool keepsSome = m_currentParams.hasCropOrSpotValues();
    dropHoverEdits();
    m_previewSaved.clear();
    m_previewChanges.clear();
    // One default base layer; crop, rotation and spot fixes stay.
    m_currentParams.resetKeepingCropAndSpots();
    m_settingModified = keepsSome;
    if (keepsSome)
        m_currentParams.setValue(EditKey::SettingModified, QVariant(true));
    if (m_model) {
        m_applying = true;
        m_model->setSelectedData(QVariant::fromValue(m_currentParams), MediaItemsModel::ReplaceParamsRole);
        m_applying = false;
    }
    CopyCurrentParametersToControls(true);
    AddStepToUndoStack(QVariant(tr("Reset Rendering Only")), false);
    afterRenderingReset();
}

void FilterWindow::cleanUpSelectionInCatalog()
{
    if (launchMode() != IHostAdapter::Standalone)
        return;
    // Files the catalog could not read (4) or read only in part (3) are
    // scanned again; damaged sidecars are taken out, into a backup folder.
    QList<FilePathString> unread;
    QList<FilePathString> partlyRead;
    MediaList damaged;
    for (const MediaItemPtr& item : selectedMediaItems()) {
        const MediaFile& file = item->mediaFile();
        if (file.validity() == 4)
            unread << file.path();
        else if (file.validity() == 3)
            partlyRead << file.path();
        else if (file.sidecarState() == 2 || file.sidecarValidity() == 2)
            damaged << item;
    }
    const Scanner scanner;
    for (const QList<FilePathString>* files : { &unread, &partlyRead })
        for (const FilePathString& path : *files)
            scanner.onFileChanged(path);
    if (damaged.isEmpty())
        return;
    if (!m_fileManager) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: %1 damaged sidecars stay: the window's file "
                                    "operations have not started")
                         .arg(damaged.size()));
        return;
    }
    m_fileManager->startFileOp(FileManager::createRemoveSidecar(damaged, corruptedSidecarBackupFolder()));
}

QString FilterWindow::corruptedSidecarBackupFolder()
{
    // The default is the user's desktop folder; a system without one keeps
    // the backups in the user's data.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString fallback = !desktop.isEmpty() && QFileInfo(desktop).isDir()
                                 ? desktop
                                 : QDir(BaseGraphicsApplication::userProductFolder())
                                       .filePath(QStringLiteral("Corrupted Sidecar Backups"));
    const QString chosen =
        SharedSettings().value(QStringLiteral("FilterDialog/CorruptedSidecarBackupPath")).toString().trimmed();
    return QDir::cleanPath(chosen.isEmpty() ? fallback : QDir(chosen).absolutePath());
}

void FilterWindow::resetParameters(bool total)
{
    m_resetting = true;
    cleanUpSelectionInCatalog();
    LoadNeutralSettings(!total);
    if (total) {
        m_currentParams.setValue(EditKey::ResetMarker, QVariant(1));
        if (m_model) {
            m_applying = true;
            m_model->setSelectedData(QVariant::fromValue(m_currentParams), MediaItemsModel::MediaParamsRole);
            m_applying = false;
        }
        AddStepToUndoStack(QVariant(tr("Total Reset")), true);
        afterTotalReset();
    }
    m_emptyMaskTipShown = false;
    m_blendBaseTipShown = false;
    afterReset();
    m_resetting = false;
}
