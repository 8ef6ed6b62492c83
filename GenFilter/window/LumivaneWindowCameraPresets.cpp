// Camera presets: new raw and DNG images of a camera the user has a rule for
// get its profile, setting, partial preset or LUT. The check only queues the
// application, so that it happens after the model has finished the change
// that brought the images.
#include "LumivaneWindow.h"

#include "Analytics.h"
#include "CameraPreset.h"
#include "CameraPresetManager.h"
#include "CameraProfile.h"
#include "CameraProfileData.h"
#include "CameraProfileManager.h"
#include "DCPPreset.h"
#include "FolderMonitor.h"
#include "LogToConsole.h"
#include "EditParameterKeys.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "LUTPreset.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsModel.h"
#include "WindowPresets.h"

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

const int kDcpFile = fourCharCode("PCDk");
const int kLutFile = fourCharCode("LutF");

std::shared_ptr<ImageMediaItem> imageAt(const QModelIndex& index)
{
    return std::dynamic_pointer_cast<ImageMediaItem>(
        index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>());
}

// An image earns its camera's preset while it has no edit of its own (and
// was not just reset to nothing), or when a setting asked for it again.
bool awaitsCameraPreset(const MediaParams& edit)
{
    bool isInt = false;
    const int marker = edit.value(EditKey::ResetMarker).toInt(&isInt);
    if (edit.isEmpty())
        return !(isInt && marker == 1);
    return isInt && marker == 2;
}

// A new raw or DNG image that earns its camera's preset.
bool earnsCameraPreset(const ImageMediaItem& image)
{
    const int type = fileTypeForPath(image.filePath());
    return (type == 1 || type == 2 || type == 7) && awaitsCameraPreset(image.params());
}

// The camera as its profile names it, else its model text.
QString cameraName(const CameraProfilePtr& profile, const QString& model)
{
    if (profile && profile->data() && !profile->data()->dngCameraProfile.uniqueCameraModel.isEmpty())
        return profile->data()->dngCameraProfile.uniqueCameraModel;
    return model;
}

} // namespace

CameraPresetManager* LumivaneWindow::cameraPresetManager() const
{
    return m_presets ? qobject_cast<CameraPresetManager*>(m_presets->manager(QStringLiteral("CameraPreset"))) : nullptr;
}

void LumivaneWindow::connectCameraPresets()
{
    connect(this, &LumivaneWindow::queuedSelectCameraPreset, this, &LumivaneWindow::onQueuedSelectCameraPreset,
            Qt::QueuedConnection);
    connect(this, &LumivaneWindow::queuedSelectPartialPreset, this, &LumivaneWindow::onQueuedSelectPartialPreset,
            Qt::QueuedConnection);
    connect(this, &LumivaneWindow::queuedSelectCameraDCP, this, &LumivaneWindow::onQueuedSelectCameraDCP,
            Qt::QueuedConnection);
    connect(this, &LumivaneWindow::queuedSelectLUT, this, &LumivaneWindow::onQueuedSelectLUT, Qt::QueuedConnection);
}

bool LumivaneWindow::hasCameraPresets() const
{
    CameraPresetManager* cameras = cameraPresetManager();
    return cameras && !cameras->presets().isEmpty();
}

bool LumivaneWindow::applyCameraPresets(const QModelIndexList& indexes)
{
    // Most users have no camera rules: a folder's arrival then costs nothing.
    if (!hasCameraPresets())
        return false;
    // The images of one camera wait for one lookup of its profile.
    QHash<QPair<QString, QString>, QList<QPair<QPersistentModelIndex, QUuid>>> byCamera;
    for (const QModelIndex& index : indexes) {
        const std::shared_ptr<ImageMediaItem> image = imageAt(index);
        if (!image || !earnsCameraPreset(*image))
            continue;
        // The check runs again as the image fills and its edit changes; one
        // preset waiting for it is enough.
        if (m_cameraPresetsQueued.contains(image->id()))
            continue;
        m_cameraPresetsQueued.insert(image->id());
        byCamera[qMakePair(image->property(MPR_CameraMake).toString(), image->property(MPR_CameraModel).toString())]
            << qMakePair(QPersistentModelIndex(index), image->id());
    }
    CameraProfileManager* profiles = CameraProfileManager::applicationManager().get();
    bool found = false;
    for (auto camera = byCamera.constBegin(); camera != byCamera.constEnd(); ++camera) {
        const QString model = camera.key().second;
        const QList<QPair<QPersistentModelIndex, QUuid>> images = camera.value();
        if (!profiles) {
            found = queueCameraPresets(images, model) || found;
            continue;
        }
        // The profiles may still load or read the databases: the rule is
        // looked up once they name the camera, never on this thread.
        // Only an answer given inside this call counts for its result.
        auto answer = std::make_shared<std::pair<bool, bool>>(true, false);
        profiles->whenProfileFor(camera.key().first, model, this,
                                 [this, images, model, answer](const CameraProfilePtr& profile) {
                                     const bool queued = queueCameraPresets(images, cameraName(profile, model));
                                     answer->second = answer->first && queued;
                                 });
        answer->first = false;
        found = answer->second || found;
    }
    return found;
}

bool LumivaneWindow::queueCameraPresets(const QList<QPair<QPersistentModelIndex, QUuid>>& images,
                                        const QString& camera)
{
    CameraPresetManager* cameras = cameraPresetManager();
    bool found = false;
    for (const auto& waiting : images) {
        const QPersistentModelIndex& item = waiting.first;
        const std::shared_ptr<ImageMediaItem> image = item.isValid() ? imageAt(item) : nullptr;
        if (!image || image->id() != waiting.second) {
            // Its row went while the profiles named the camera.
            m_cameraPresetsQueued.remove(waiting.second);
            continue;
        }
        CameraPreset* preset = cameras && earnsCameraPreset(*image)
                                   ? cameras->findMatchingPreset(camera, image->property(MPR_CameraSerial).toString(),
                                                                 image->property(MPR_LensName).toString(),
                                                                 image->property(MPR_ISO).toInt())
                                   : nullptr;
        if (!preset) {
            // Its edit changed while the profiles named the camera, or no
            // rule fits: a later check may look again.
            m_cameraPresetsQueued.remove(image->id());
            continue;
        }
        found = true;
        // A stored rule may name no preset to apply: it still takes the
        // image, and the image's edit is left as it is.
        const auto nothingToApply = [this, &image, preset] {
            LogToConsole(QStringLiteral("[Warning] - Camera presets: the rule \"%1\" names nothing to apply")
                             .arg(preset->presetName()));
            m_cameraPresetsQueued.remove(image->id());
        };
        switch (preset->applyType()) {
        case CameraPreset::ApplyDcpProfile:
            emit queuedSelectCameraDCP(item, preset->dcpPresetId());
            break;
        case CameraPreset::ApplyRenderingPreset:
            if (preset->renderingPresetId().isEmpty())
                nothingToApply();
            else
                emit queuedSelectCameraPreset(item, preset->renderingPresetId());
            break;
        case CameraPreset::ApplyPartialPreset:
            if (preset->partialPresetId().isEmpty())
                nothingToApply();
            else
                emit queuedSelectPartialPreset(item, preset->partialPresetType(), preset->partialPresetId());
            break;
        case CameraPreset::ApplyLut:
            emit queuedSelectLUT(item, preset->lutPresetId());
            break;
        default:
            // Found, yet nothing to apply: nothing stays queued.
            m_cameraPresetsQueued.remove(image->id());
            break;
        }
    }
    return found;
}

void LumivaneWindow::makeRoomForCameraPreset(const QPersistentModelIndex& index)
{
    const std::shared_ptr<ImageMediaItem> image = imageAt(index);
    MediaItemsModel* model = mediaItemsModel();
    if (!image || !model)
        return;
    MediaParams edit = image->params();
    if (edit.isEmpty())
        return;
    // The user's own edit stays above the preset's base layer.
    edit.removeValue(EditKey::ResetMarker);
    edit.appendLayer();
    edit.moveLayers(edit.layerCount() - 1, 1, 1, image->orientation(), QSize(image->pixelWidth(), image->pixelHeight()));
    edit.clearSettingInfo(0);
    model->setData(index, QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
}

bool LumivaneWindow::folderMonitorHolds(const QPersistentModelIndex& index) const
{
    if (!index.isValid())
        return false;
    if (m_monitorHold)
        return m_monitorHold(index);
    return m_folderMonitor && m_folderMonitor->hasPendingPresets(index);
}

bool LumivaneWindow::retryWhileMonitorHolds(const QPersistentModelIndex& index, std::function<void()> again)
{
    if (!folderMonitorHolds(index))
        return false;
    // A timer, not the next turn of the event loop: the monitor may hold an
    // image for seconds, and a turn-by-turn retry spins a core all along.
    QTimer::singleShot(MonitorRetryMs, this, std::move(again));
    return true;
}

void LumivaneWindow::cameraPresetApplied(const QPersistentModelIndex& index)
{
    // A later check may queue this image again.
    if (const std::shared_ptr<ImageMediaItem> image = index.isValid() ? imageAt(index) : nullptr)
        m_cameraPresetsQueued.remove(image->id());
}

void LumivaneWindow::onQueuedSelectCameraPreset(const QPersistentModelIndex& index, const QString& settingId)
{
    if (!index.isValid())
        return;
    if (retryWhileMonitorHolds(index, [this, index, settingId] { onQueuedSelectCameraPreset(index, settingId); }))
        return;
    makeRoomForCameraPreset(index);
    // The setting may wait for the image's camera white: the image stays
    // queued until it is written, or the fills meanwhile would queue it again.
    const QPointer<LumivaneWindow> window(this);
    selectSetting({ QModelIndex(index) }, { settingId }, false, false, [window, index] {
        if (window)
            window->cameraPresetApplied(index);
    });
    Analytics::track(QStringLiteral("Camera Presets"), QStringLiteral("Rendering Preset Applied"));
}

void LumivaneWindow::onQueuedSelectPartialPreset(const QPersistentModelIndex& index, int partialPresetType,
                                                 const QString& settingId)
{
    CameraPresetManager* cameras = cameraPresetManager();
    PartialPreset* preset = cameras ? cameras->partialPreset(partialPresetType, settingId) : nullptr;
    MediaItemsModel* model = mediaItemsModel();
    if (!index.isValid() || !preset || !model)
        return;
    if (retryWhileMonitorHolds(index, [this, index, partialPresetType, settingId] {
            onQueuedSelectPartialPreset(index, partialPresetType, settingId);
        }))
        return;
    makeRoomForCameraPreset(index);
    model->applyPartialPreset({ QModelIndex(index) }, preset);
    cameraPresetApplied(index);
    Analytics::track(QStringLiteral("Camera Presets"), QStringLiteral("Partial Preset Applied"));
}

void LumivaneWindow::onQueuedSelectCameraDCP(const QPersistentModelIndex& index, const QString& dcpPresetId)
{
    if (retryWhileMonitorHolds(index, [this, index, dcpPresetId] { onQueuedSelectCameraDCP(index, dcpPresetId); }))
        return;
    applyCameraPresetFile(index, QStringLiteral("DCPPreset"), dcpPresetId, kDcpFile, tr("DCP Applied"),
                          QStringLiteral("DCP Applied"));
    cameraPresetApplied(index);
}

void LumivaneWindow::onQueuedSelectLUT(const QPersistentModelIndex& index, const QString& lutPresetId)
{
    if (retryWhileMonitorHolds(index, [this, index, lutPresetId] { onQueuedSelectLUT(index, lutPresetId); }))
        return;
    applyCameraPresetFile(index, QStringLiteral("LUTPreset"), lutPresetId, kLutFile, tr("LUT Applied"),
                          QStringLiteral("LUT Applied"));
    cameraPresetApplied(index);
}

void LumivaneWindow::applyCameraPresetFile(const QPersistentModelIndex& index, const QString& store,
                                           const QString& presetId, int key, const QString& undoText,
                                           const QString& event)
{
    MediaItemsModel* model = mediaItemsModel();
    const std::shared_ptr<ImageMediaItem> image = index.isValid() ? imageAt(index) : nullptr;
    PresetManager* manager = m_presets ? m_presets->manager(store) : nullptr;
    if (!model || !image || !manager)
        return;
    Preset* preset = manager->findPreset(QUuid(presetId));
    QString file;
    if (auto* dcp = qobject_cast<DCPPreset*>(preset))
        file = dcp->filename();
    else if (auto* lut = qobject_cast<LUTPreset*>(preset))
        file = lut->filename();
    else
        return;
    MediaParams edit = image->params();
    edit.removeValue(EditKey::ResetMarker);
    edit.setValue(0, key, file);
    edit.setValue(0, EditKey::SettingModified, true);
    model->setData(index, QVariant::fromValue(edit), MediaItemsModel::ReplaceParamsRole);
    model->setRenderParamsAt({ QModelIndex(index) }, QVariant(QStringLiteral("%1;;%2").arg(undoText, preset->presetName())),
                             false);
    Analytics::track(QStringLiteral("Camera Presets"), event);
}
