// Whole settings arriving in the selection: library settings, copy and
// paste, the previous image's edit, and the hover preview of a choice.
#include "FilterWindow.h"

#include "CameraProfileManager.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "FileTypes.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "JobProcessor.h"
#include "LayersTableModel.h"
#include "LensCorrectionPipeline.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaParamsHistory.h"
#include "SettingWhiteBalance.h"
#include "SettingsManager.h"
#include "SettingsWidget.h"
#include "SharedSettings.h"
#include "ShotWhitePoints.h"
#include "TipManager.h"
#include "TransformParameters.h"
#include "Undoable.h"
#include "Undoer.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int kWhiteX = fourCharCode("CFbx");
constexpr int kWhiteY = fourCharCode("CFby");

// Whether some layer of the setting holds more than a transform.
bool hasLayerAdjustments(const MediaParams& setting)
{
    for (MediaParams::Layer layer : setting.layers()) {
        layer.values.remove(EditKey::Transform);
        if (layer.hasAdjustments())
            return true;
    }
    return false;
}

// A white stored in an edit came with an earlier paste from another shot:
// it never goes on as the shot's own.
void forgetShotWhite(MediaParams& params)
{
    params.removeValue(kWhiteX);
    params.removeValue(kWhiteY);
}

// The image's camera white from what it knows at once; (0, 0) when no
// profile gives one, or when finding it would wait for the camera profiles.
QPointF cameraWhiteAtOnce(const ImageMediaItem& image)
{
    if (image.profileWhitePointWaits())
        return QPointF();
    bool converted = false;
    const QPointF white = image.profileWhitePoint(&converted);
    return converted ? white : QPointF();
}

} // namespace

int FilterWindow::applyParamsToIndexes(const QModelIndexList& indexes, const MediaParams& params, int role,
                                       const CameraWhites& whites)
{
    if (!m_model)
        return 0;
    QPointF settingWhite;
    const bool relativeWhite = SettingWhiteBalance::settingWhitePoint(params, settingWhite)
                               && SettingWhiteBalance::hasRelativeWhiteBalance(params);
    int written = 0;
    m_applying = true;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        MediaParams copy = params;
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_model->mediaItem(index));
        if (image && relativeWhite && image->metadata().hasCamNeutral) {
            // Never waited for here: callers find the whites first.
            const auto given = whites.constFind(image->id());
            const QPointF cameraWhite = given != whites.constEnd() ? given.value() : cameraWhiteAtOnce(*image);
            if (cameraWhite.isNull()) {
                LogToConsole(QStringLiteral("[Warning] - FilterWindow: no camera white point for \"%1\"; the "
                                            "setting was not applied to it")
                                 .arg(m_model->data(index, MediaItemsModel::FileNameRole).toString()));
                continue;
            }
            SettingWhiteBalance::landOnCameraWhite(copy, settingWhite, cameraWhite);
        }
        if (image)
            JobProcessor::constrainTransform(copy, *image);
        MediaParams own = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
        const int ownTransform = own.findLayerWithKey(EditKey::Transform);
        // Adjustments pasted under the transform would be cut by its crop:
        // they go on a new layer at the top.
        MediaParams before;
        bool layerAdded = false;
        if (role == MediaItemsModel::MergeFromCurrentLayerRole && own.currentLayerIndex() < ownTransform
            && hasLayerAdjustments(copy)) {
            const QModelIndex current = m_model->selectionModel() ? m_model->selectionModel()->currentIndex()
                                                                  : QModelIndex();
            // As the layers panel does: what waits on the current layer (a
            // pending lasso) is finished before the current layer moves.
            if (LayersTableModel* layers = layersModel(); layers && index == current) {
                emit layers->aboutToInsertLayer(own.layerCount(), false);
                own = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
            }
            before = own;
            MediaParams::Layer added = own.appendLayer();
            added.uuid = QUuid::createUuid().toString();
            own.setLayer(own.currentLayerIndex(), added);
            if (!m_model->setData(index, QVariant::fromValue(own), MediaItemsModel::ReplaceParamsRole)) {
                LogToConsole(QStringLiteral("[Warning] - FilterWindow: no new top layer for \"%1\"; the setting "
                                            "was not applied to it")
                                 .arg(m_model->data(index, MediaItemsModel::FileNameRole).toString()));
                continue;
            }
            layerAdded = true;
        }
        if (m_model->setData(index, QVariant::fromValue(copy), role)) {
            ++written;
        } else if (layerAdded) {
            // A refused setting leaves no empty layer behind.
            m_model->setData(index, QVariant::fromValue(before), MediaItemsModel::ReplaceParamsRole);
        }
        const MediaParams stored = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
        // Renders made through the transform that went are wrong now.
        if (image && ownTransform >= 0 && stored.findLayerWithKey(EditKey::Transform) < 0)
            QTimer::singleShot(0, this, [this, id = image->id()] { invalidateThisItem(id); });
    }
    m_applying = false;
    return written;
}

void FilterWindow::whenCameraWhitesReady(const QModelIndexList& indexes, const QList<MediaParams>& settings,
                                         std::function<void(const CameraWhites&)> then)
{
    CameraProfileManager* profiles = CameraProfileManager::applicationManager().get();
    const bool relativeWhite = std::any_of(settings.begin(), settings.end(), [](const MediaParams& setting) {
        QPointF white;
        return SettingWhiteBalance::settingWhitePoint(setting, white)
               && SettingWhiteBalance::hasRelativeWhiteBalance(setting);
    });
    if (!m_model || !profiles || !relativeWhite) {
        then({});
        return;
    }
    ShotWhitePoints::Images images;
    QStringList chosen;
    QList<QPersistentModelIndex> targets;
    bool waits = false;
    for (const QModelIndex& index : indexes) {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_model->mediaItem(index));
        if (!image || !image->metadata().hasCamNeutral)
            continue;
        images.push_back(image);
        chosen << image->chosenCameraProfile();
        targets << QPersistentModelIndex(index);
        waits = waits || image->profileWhitePointWaits();
    }
    if (waits)
        LogToConsole(QStringLiteral("FilterWindow: the setting is written once the camera whites are found"));
    // The whites found go to the write as they are: asked again there, a
    // lookup still running elsewhere would make them look missing.
    ShotWhitePoints::find(images, ShotWhitePoints::Kind::UnderProfile, this,
                          [this, images, chosen, targets, settings, then](const ShotWhitePoints::Whites& found) {
                              CameraWhites whites;
                              for (size_t i = 0; i < images.size(); ++i) {
                                  if (images[i]->chosenCameraProfile() != chosen.at(int(i))) {
                                      QModelIndexList still;
                                      for (const QPersistentModelIndex& target : targets)
                                          if (target.isValid())
                                              still << target;
                                      whenCameraWhitesReady(still, settings, then);
                                      return;
                                  }
                                  whites.insert(images[i]->id(), found[i].state ? QPointF(found[i].x, found[i].y)
                                                                                : QPointF());
                              }
                              then(whites);
                          });
}

namespace {

const int kBlackAndWhite = fourCharCode("e4bw");

} // namespace

void FilterWindow::onNewParametersFromSettingsManager(const MediaParams& params, bool, bool)
{
    if (!m_model || !m_model->selectionModel() || !m_model->selectionModel()->currentIndex().isValid())
        return;
    // A black-and-white setting below full intensity may turn colour
    // adjustments grey: said as a control's change would say it.
    if (!isPreviewing() && m_tips && !m_blendBaseTipShown && params.value(EditKey::FilterMode).toInt() == kBlackAndWhite
        && m_tips->shouldShowTip(QStringLiteral("BlendBaseBlackAndWhite"))) {
        const auto intensity = [&params, this](int key) {
            const bool own = params.currentLayer().values.contains(key) || params.global().values.contains(key);
            return (own ? params.value(key) : m_currentParams.value(key)).toInt();
        };
        if ((intensity(EditKey::OverallIntensity) != 100 || intensity(EditKey::LayerIntensity) != 100)
            && wantsBlendBaseTip({ qMakePair(EditKey::FilterMode, QVariant(kBlackAndWhite)) })) {
            m_blendBaseTipShown = true;
            m_tips->showTip(QStringLiteral("BlendBaseBlackAndWhite"));
        }
    }
    MediaParams arriving = params;
    arriving.setValue(EditKey::SettingModified, QVariant(false));
    // Every layer is a new one in each image.
    for (int layer = 0; layer < arriving.layerCount(); ++layer) {
        MediaParams::Layer record = arriving.layer(layer);
        record.uuid = QUuid::createUuid().toString();
        arriving.setLayer(layer, record);
    }
    // The host's image keeps its own size and shape.
    if (launchMode() == IHostAdapter::PluginServer)
        dropTransformSizing(arriving);
    if (isPreviewing()) {
        // A hovered preset shows on the images and in the controls; it is
        // written only when chosen.
        const auto withSetting = [&arriving](const MediaParams& own) {
            MediaParamsHistory scratch(own, QString());
            scratch.applySettings(arriving, MediaParamsHistory::MergeFromCurrentLayer);
            return scratch.params();
        };
        showHoverEdits(withSetting);
        const auto current = m_previewSaved.constFind(currentMediaItem() ? currentMediaItem()->id() : QUuid());
        if (current != m_previewSaved.constEnd()) {
            m_currentParams = withSetting(current->params);
            CopyCurrentParametersToControls(true);
        }
        return;
    }
    const QModelIndexList indexes = selectedIndexes();
    QList<QPersistentModelIndex> targets;
    for (const QModelIndex& index : indexes)
        targets << QPersistentModelIndex(index);
    whenCameraWhitesReady(indexes, { arriving }, [this, arriving, targets](const CameraWhites& whites) {
        QModelIndexList still;
        for (const QPersistentModelIndex& target : targets)
            if (target.isValid())
                still << target;
        applyParamsToIndexes(still, arriving, MediaItemsModel::MergeFromCurrentLayerRole, whites);
        refreshFromCurrentItem();
        setModifiedFlag(EditValue::toBool(m_currentParams.value(EditKey::SettingModified)));
    });
}

void FilterWindow::dropTransformSizing(MediaParams& params)
{
    const int holder = params.findLayerWithKey(EditKey::Transform);
    if (holder < 0)
        return;
    MediaParams::Layer record = params.layer(holder);
    TransformParameters transform;
    if (!transform.fromJsonString(record.values.value(EditKey::Transform).toString()))
        return;
    transform.setAdjustedSize(0, QSize(-1, -1));
    transform.setAspectRatio(0, QSize(-1, -1));
    record.values.insert(EditKey::Transform, transform.toJsonString());
    params.setLayer(holder, record);
}

void FilterWindow::setPresetBrowserForApplied(SettingsWidget* browser)
{
    m_appliedSettingBrowser = browser;
}

void FilterWindow::onSelectFolderMonitorSetting(const QModelIndex& index, const QSet<QString>& settingIds)
{
    if (!index.isValid() || !m_model)
        return;
    MediaParams edit = m_model->data(index, MediaItemsModel::RenderParamsRole).value<MediaParams>();
    if (!edit.isEmpty()) {
        edit.appendLayer();
        m_model->setData(index, QVariant::fromValue(edit), MediaItemsModel::RenderParamsMode1Role);
    }
    onSelectSetting({ index }, settingIds, settingIds.size() > 1, true);
}

void FilterWindow::onSelectSetting(const QModelIndexList& modelIndexes, const QSet<QString>& settingIds,
                                   bool asVirtualCopy, bool applyName)
{
    selectSetting(modelIndexes, settingIds, asVirtualCopy, applyName, {});
}

void FilterWindow::selectSetting(const QModelIndexList& modelIndexes, const QSet<QString>& settingIds,
                                 bool asVirtualCopy, bool applyName, std::function<void()> applied)
{
    const auto none = [&applied] {
        if (applied)
            applied();
    };
    if (modelIndexes.isEmpty() || settingIds.isEmpty() || (settingIds.size() > 1 && !asVirtualCopy)) {
        none();
        return;
    }
    if (!m_model) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: settings chosen without the item model"));
        none();
        return;
    }
    SettingsManager* library = SettingsManager::instance();
    struct Kept
    {
        QString id;
        QString name;
        MediaParams params;
    };
    QList<Kept> kept;
    for (const QString& id : settingIds) {
        MediaParams params;
        if (!library || !library->loadSetting(id, params))
            continue;
        params.setValue(EditKey::SettingModified, QVariant(false));
        const QString name = params.value(EditKey::SettingName).toString();
        if (!name.isEmpty())
            kept.append({ id, name, params });
    }
    if (kept.isEmpty()) {
        none();
        return;
    }
    // Z before A, case ignored.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) > 0;
    });
    QList<QPersistentModelIndex> targets;
    for (const QModelIndex& index : modelIndexes)
        targets << QPersistentModelIndex(index);
    // One undo step a setting, however many copies and writes it takes.
    const QUuid undoId = m_model->undoable() ? m_model->undoable()->id() : QUuid();
    QList<MediaParams> settings;
    for (const Kept& setting : qAsConst(kept))
        settings << setting.params;
    whenCameraWhitesReady(modelIndexes, settings, [=](const CameraWhites& found) mutable {
        CameraWhites whites = found;
        for (Kept& setting : kept) {
            if (m_undoer && !undoId.isNull())
                m_undoer->beginBundling(undoId);
            QModelIndexList stepIndexes;
            for (const QPersistentModelIndex& target : qAsConst(targets)) {
                if (!target.isValid())
                    continue;
                QModelIndex index = target;
                const MediaParams edit = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
                // A hand-made edit is never overwritten: a copy takes the setting.
                if (asVirtualCopy || EditValue::toBool(edit.value(EditKey::SettingModified))) {
                    const MediaItemPtr copy = m_model->createVirtualCopy(index, false);
                    if (!copy) {
                        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no virtual copy for \"%1\"; the "
                                                    "setting \"%2\" was not applied to it")
                                         .arg(m_model->data(index, MediaItemsModel::FileNameRole).toString(),
                                              setting.name));
                        continue;
                    }
                    // The copy is the same shot: its camera white is the original's.
                    if (const MediaItemPtr original = m_model->mediaItem(index); original && whites.contains(original->id()))
                        whites.insert(copy->id(), whites.value(original->id()));
                    index = m_model->indexOfMediaItem(copy);
                    m_model->setData(index, setting.name, MediaItemsModel::CopyNameRole);
                }
                stepIndexes << index;
            }
            if (!applyName)
                setting.params.clearSettingInfo(0);
            applyParamsToIndexes(stepIndexes, setting.params, MediaItemsModel::MergeFromCurrentLayerRole, whites);
            if (!stepIndexes.isEmpty())
                m_model->setRenderParamsAt(stepIndexes, setting.name, false);
            if (asVirtualCopy && !stepIndexes.isEmpty() && m_model->selectionModel()) {
                QItemSelection selection;
                for (const QModelIndex& index : qAsConst(stepIndexes))
                    selection.select(index, index);
                m_model->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
                m_model->selectionModel()->setCurrentIndex(stepIndexes.first(), QItemSelectionModel::NoUpdate);
            }
            if (m_undoer && !undoId.isNull())
                m_undoer->endBundling(undoId, setting.name, !stepIndexes.isEmpty());
        }
        refreshFromCurrentItem();
        // Applied in place to the selected image: the browser marks the
        // preset it now carries, without applying it once more.
        if (!asVirtualCopy && m_appliedSettingBrowser && targets.first().isValid() && m_model->selectionModel()
            && m_model->selectionModel()->isSelected(targets.first()))
            m_appliedSettingBrowser->selectSetting(kept.first().id, true, false, false);
        if (applied)
            applied();
    });
}

void FilterWindow::copySetting()
{
    if (!m_model || !m_model->selectionModel())
        return;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    if (!current.isValid())
        return;
    MediaParams edit = m_model->data(current, MediaItemsModel::MediaParamsRole).value<MediaParams>();
    if (const MediaItemPtr item = m_model->mediaItem(current))
        applyLensCorrectionDefaults(fileTypeForPath(item->filePath().toString()), edit);
    storeCopy(current, edit);
}

void FilterWindow::storeCopy(const QModelIndex& index, const MediaParams& edit)
{
    m_copiedParams = edit;
    // Until the shot's white is found the copy carries none.
    forgetShotWhite(m_copiedParams);
    const int request = ++m_copyRequests;
    m_copyAwaitingWhite = request;
    const MediaItemPtr item = m_model ? m_model->mediaItem(index) : MediaItemPtr();
    withShotWhitePoint(item, edit, [this, request](const MediaParams& copied) {
        if (request == m_copyRequests) {
            m_copiedParams = copied;
            m_copyAwaitingWhite = 0;
        }
        QVector<QPair<int, int>> waiting;
        for (int i = m_pastesAwaitingWhite.size() - 1; i >= 0; --i)
            if (m_pastesAwaitingWhite.at(i).first == request)
                waiting.prepend(m_pastesAwaitingWhite.takeAt(i));
        for (const auto& paste : qAsConst(waiting))
            pasteIfStillCurrent(paste.second, copied, tr("Settings Pasted"));
    });
}

void FilterWindow::withShotWhitePoint(const MediaItemPtr& item, const MediaParams& edit,
                                      std::function<void(const MediaParams&)> done)
{
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image) {
        done(edit);
        return;
    }
    ShotWhitePoints::find({ image }, ShotWhitePoints::Kind::UnderProfile, this,
                          [edit, done](const ShotWhitePoints::Whites& whites) {
                              MediaParams params = edit;
                              params.setValue(fourCharCode("CFbx"), whites.front().x);
                              params.setValue(fourCharCode("CFby"), whites.front().y);
                              done(params);
                          });
}

void FilterWindow::pasteSetting()
{
    // Without its white the paste would lose the shot's white balance.
    if (m_copyAwaitingWhite != 0 && m_copyAwaitingWhite == m_copyRequests) {
        m_pastesAwaitingWhite.append({ m_copyRequests, m_currentChanges });
        return;
    }
    pasteParams(m_copiedParams, QVariant(tr("Settings Pasted")));
}

void FilterWindow::pastePreviousSetting()
{
    // Only the white sought for the previous image itself goes with its edit.
    forgetShotWhite(m_previousItemParams);
    if (!previousImageHeld()) {
        tellPreviousImageGone();
        return;
    }
    const int taken = m_currentChanges;
    withShotWhitePoint(m_previousItem, m_previousItemParams, [this, taken](const MediaParams& withWhite) {
        // It may have been deleted while its white was sought.
        if (!previousImageHeld()) {
            tellPreviousImageGone();
            return;
        }
        if (taken == m_currentChanges)
            m_previousItemParams = withWhite;
        // The window's own edit: the paste takes what the Previous page chose of it.
        pasteIfStillCurrent(taken, m_previousItemParams, tr("Previous"));
    });
}

bool FilterWindow::previousImageHeld() const
{
    // The item, not its row: a reset or a filter drops the row of an image
    // still in the catalog, which marks an item deleted when it lets it go.
    return m_previousItem && !m_previousItem->isDeleted();
}

void FilterWindow::tellPreviousImageGone()
{
    // Pasting what was kept would revive a deleted image's settings.
    LogToConsole(QStringLiteral("[Warning] - FilterWindow: the previous image is no longer in the catalog; "
                                "nothing was pasted"));
    showUIActionNotification(tr("Nothing to paste: the previous image is gone"), 2000);
}

void FilterWindow::pasteIfStillCurrent(int taken, const MediaParams& params, const QString& description)
{
    // Another image became current meanwhile: the paste was meant for the one before.
    if (taken != m_currentChanges) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: \"%1\" waited for the camera profiles while another "
                                    "image became current; nothing was pasted")
                         .arg(description));
        return;
    }
    pasteParams(params, QVariant(description));
}

void FilterWindow::pasteParams(const MediaParams& params, const QVariant& description)
{
    if (!m_model || !m_model->selectionModel() || !m_model->selectionModel()->currentIndex().isValid())
        return;
    MediaParams prepared;
    prepareParametersForPaste(params, prepared);
    const QModelIndexList indexes = selectedIndexes();
    QList<QPersistentModelIndex> targets;
    for (const QModelIndex& index : indexes)
        targets << QPersistentModelIndex(index);
    // All or nothing, with its one undo step: a paste that needs a camera
    // white still loading is written whole once it is there.
    whenCameraWhitesReady(indexes, { prepared }, [this, prepared, targets, description](const CameraWhites& whites) {
        writePaste(prepared, targets, description, whites);
    });
}

void FilterWindow::writePaste(const MediaParams& prepared, const QList<QPersistentModelIndex>& targets,
                              const QVariant& description, const CameraWhites& whites)
{
    const QModelIndex current = m_model && m_model->selectionModel() ? m_model->selectionModel()->currentIndex()
                                                                     : QModelIndex();
    if (!current.isValid()) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no current image any more; \"%1\" was not pasted")
                         .arg(description.toString()));
        return;
    }
    for (const QPersistentModelIndex& target : targets) {
        if (!target.isValid())
            continue;
        MediaParams pasted;
        adjustPastedParameters(prepared, pasted);
        applyParamsToIndexes({ target }, pasted, MediaItemsModel::MergeFromCurrentLayerRole, whites);
    }
    m_currentParams = m_model->data(current, MediaItemsModel::MediaParamsRole).value<MediaParams>();
    CopyCurrentParametersToControls(true);
    setModifiedFlag(EditValue::toBool(m_currentParams.value(EditKey::SettingModified)));
    // The preset browser marks the preset the edit comes from; the title and
    // the preview followed the current image's write already.
    if (SettingsManager* library = SettingsManager::instance())
        library->onNewParameters(std::make_shared<MediaParams>(m_currentParams), false);
    AddStepToUndoStack(description, false);
}

void FilterWindow::writeEachSelected(const QList<QPair<int, QVariant>>& pairs)
{
    QItemSelectionModel* selection = m_model ? m_model->selectionModel() : nullptr;
    if (!selection || pairs.isEmpty())
        return;
    QVector<int> keys;
    for (const auto& pair : pairs)
        if (!keys.contains(pair.first))
            keys << pair.first;
    const QModelIndex current = selection->currentIndex();
    for (const QModelIndex& index : selectedIndexes()) {
        const MediaItemPtr item = m_model->mediaItem(index);
        if (!item)
            continue;
        MediaParams changed = m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>();
        for (const auto& pair : pairs)
            changed.setValue(pair.first, pair.second);
        // The current image keeps what the controls show.
        MediaParams own = changed;
        if (index != current)
            adjustPastedParameters(changed, own);
        QVector<QVariant> values;
        for (int key : qAsConst(keys))
            values << own.value(key);
        m_model->setItemsParamValues({ item }, keys, values);
    }
}

// The hover preview shows on the images through their hover edit, which
// renders read and nothing stores: the items, and with them the catalog and
// the sidecars, never see it. Ending it takes that edit off every image it
// was put on, selected or not; only a chosen entry is written, with its undo
// step.
void FilterWindow::beginParameterPreview()
{
    emit enteringPushParameters();
    dropHoverEdits();
    m_previewSaved.clear();
    for (const MediaItemPtr& item : selectedMediaItems()) {
        const QModelIndex index = m_model ? m_model->indexOfMediaItem(item) : QModelIndex();
        m_previewSaved.insert(item->id(),
                              { item, m_model->data(index, MediaItemsModel::MediaParamsRole).value<MediaParams>() });
    }
    m_previewSavedCurrent = m_currentParams;
    m_previewSavedModified = m_settingModified;
    m_previewChanges.clear();
}

void FilterWindow::endParameterPreview()
{
    if (m_previewSaved.isEmpty())
        return;
    dropHoverEdits();
    m_currentParams = m_previewSavedCurrent;
    m_settingModified = EditValue::toBool(m_currentParams.value(EditKey::SettingModified));
    m_previewSaved.clear();
    m_previewChanges.clear();
    CopyCurrentParametersToControls(true);
}

void FilterWindow::acceptParameterPreview()
{
    if (m_previewSaved.isEmpty())
        return;
    dropHoverEdits();
    const QList<QPair<int, QVariant>> chosen = m_previewChanges;
    m_previewSaved.clear();
    m_previewChanges.clear();
    m_currentParams = m_previewSavedCurrent;
    if (!chosen.isEmpty())
        OnUIParametersChanged(chosen);
}

void FilterWindow::showHoverEdits(const std::function<MediaParams(const MediaParams&)>& edited)
{
    for (auto it = m_previewSaved.cbegin(); it != m_previewSaved.cend(); ++it) {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(it->item);
        if (!image)
            continue;
        // Every hovered entry starts from the edit the image had before.
        image->setHoverParams(std::make_shared<const MediaParams>(edited(it->params)));
        invalidateThisItem(it.key());
    }
}

void FilterWindow::dropHoverEdits()
{
    for (auto it = m_previewSaved.cbegin(); it != m_previewSaved.cend(); ++it) {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(it->item);
        if (!image || !image->hasHoverParams())
            continue;
        image->setHoverParams(nullptr);
        invalidateThisItem(it.key());
    }
}

void FilterWindow::LoadLastSettings()
{
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    QString text;
    if (settings.value(QStringLiteral("AutoApplyPrevious"), true).toBool())
        text = settings.value(lastUsedKey()).toString();
    if (!text.isEmpty()) {
        MediaParams last;
        if (MediaParams::fromBytes(text.toUtf8(), last, MediaParams::DetectText, false))
            m_currentParams = last;
        else
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the last used settings could not be read"));
        CopyCurrentParametersToControls(true);
        if (launchMode() == IHostAdapter::PluginServer && m_model && m_model->mediaItemCount() > 0) {
            m_applying = true;
            m_model->setData(m_model->indexForFlatRow(0), QVariant::fromValue(m_currentParams),
                             MediaItemsModel::MediaParamsRole);
            m_applying = false;
        }
    }
    // A copy: the rows that arrive later take the edit as it is now, and
    // later edits of the current image never reach them.
    m_pendingRowParams = std::make_unique<MediaParams>(m_currentParams);
}

void FilterWindow::applyPendingRowParams(const QModelIndexList& rows)
{
    if (!m_pendingRowParams || !m_model)
        return;
    const std::unique_ptr<MediaParams> params = std::move(m_pendingRowParams);
    m_applying = true;
    for (const QModelIndex& row : rows) {
        // Group rows hold no item of their own.
        if (m_model->data(row, MediaItemsModel::MediaItemRole).value<MediaItemPtr>())
            m_model->setData(row, QVariant::fromValue(*params), MediaItemsModel::MediaParamsRole);
    }
    m_applying = false;
}
