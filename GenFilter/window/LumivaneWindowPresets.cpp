// The preset browser of the editing window: a side panel on the left over
// the settings library. A click on a preset gives the selected images its
// values as one undo step; the tiles render on the current image and follow
// its changes.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "CameraPresetManager.h"
#include "CameraPresetsPreferences.h"
#include "CameraProfileData.h"
#include "CameraProfileManager.h"
#include "ControlPanel.h"
#include "DCPPresetManager.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "LUTPresetManager.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "MainWidget.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "PanelMaster.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "WindowPresets.h"

#include <QItemSelectionModel>
#include <QKeySequence>
#include <QTimer>

void LumivaneWindow::createPresetBrowser()
{
    SettingsManager* library = m_presets ? m_presets->settingsLibrary() : nullptr;
    if (!library) {
        LogToConsole(QStringLiteral("[Warning] - InitControls: no settings library; the preset browser is not made"));
        return;
    }
    connect(library, &SettingsManager::newParametersFromSettingsManager, this,
            [this](const MediaParamsPtr& params, bool layerHandled, bool userSelected) {
                if (params)
                    onNewParametersFromSettingsManager(*params, layerHandled, userSelected);
            });
    // In the left dock's lower group, open at first.
    QWidget* container = m_panelMaster ? m_panelMaster->panelContainer(DockBottomLeft) : nullptr;
    m_presetBrowserPanel = new ControlPanel(QStringLiteral("Presets"), tr("Presets"), container ? container : this);
    m_presetBrowser = new SettingsWidget(library, this, m_presetBrowserPanel);
    m_presetBrowserPanel->setContentWidget(m_presetBrowser);
    setPresetBrowserForApplied(m_presetBrowser);
    // The browser's tools show in the header only while the panel is open.
    m_presetBrowserPanel->setControlBarWidgetOnlyWhenExpanded(true);
    m_presetBrowserPanel->setControlBarWidget(m_presetBrowser->toolbarWidget());
    // Listed with the other panels' commands, with no key until the user gives one.
    m_presetBrowserPanel->registerShortcut(QKeySequence());
    // On its own the program keeps no recently used presets to offer.
    m_presetBrowser->setStandalone(launchMode() == IHostAdapter::Standalone);
    m_presetBrowser->scene()->setPreviewColorProfile([this] {
        return previewArea() ? previewArea()->colorProfile() : ColorManager::ColorProfilePtr();
    });
    // Files dropped on the browser are imported, as anywhere in the window.
    m_presetBrowser->scene()->setFileImport(&FilterWindow::isFileDrop,
                                            [this](const QList<QUrl>& urls) { return urlsDropped(urls); });
    connect(m_presetBrowser, &SettingsWidget::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    // Home is the window's Reset: catalog clean-up, Alt for a total reset,
    // the crop tool and the camera's own defaults.
    connect(m_presetBrowser, &SettingsWidget::LoadNeutralSetting, this, &FilterWindow::onReset);
    connect(m_presetBrowser, &SettingsWidget::requestDockOpen, m_presetBrowserPanel, &ControlPanel::requestDockOpen);
    // The search field lies in the panel's contents: a closed panel opens for it.
    connect(m_presetBrowser, &SettingsWidget::requestDockOpen, m_presetBrowserPanel,
            &ControlPanel::expandAndScrollToTop);
    if (m_panelMaster)
        m_panelMaster->addPanel(m_presetBrowserPanel, DockBottomLeft);
    else
        LogToConsole(QStringLiteral("[Warning] - InitControls: no panel master; the preset browser has no dock"));

    SettingsScene* scene = m_presetBrowser->scene();
    // The preset's menu: virtual copies of the selected images, auditions,
    // and a layer made before the preset goes onto it.
    connect(scene, &SettingsScene::settingsChosenForItems, this, [this](const QSet<QString>& ids, bool asVirtualCopy) {
        QModelIndexList rows;
        if (MediaItemsModel* items = mediaItemsModel())
            if (items->selectionModel())
                rows = items->selectionModel()->selectedIndexes();
        // The targets carry the preset's name, category and description.
        onSelectSetting(rows, ids, asVirtualCopy, true);
    });
    // A chosen preset's many values reach the preview as one redraw.
    connect(scene, &SettingsScene::startBatchedChange, this, &FilterWindow::startBatchedChange);
    connectPresetBrowserToPreview();
    connect(scene, &SettingsScene::appendLayer, this, &LumivaneWindow::appendLayerForPreset);
    // Queued: the brush looks at the layer's mask once the preset is on it.
    if (m_brushControl) {
        connect(scene, &SettingsScene::userSettingSelected, m_brushControl,
                &InPreviewBrushControl::onSettingSelectedInVisualBrowser, Qt::QueuedConnection);
        connect(scene, &SettingsScene::factorySettingSelected, m_brushControl,
                &InPreviewBrushControl::onSettingSelectedInVisualBrowser, Qt::QueuedConnection);
    }
    // A second click on the same preset for the same images changes nothing.
    scene->setSelectedItemsSource([this] {
        QVariantList ids;
        for (const MediaItemPtr& item : selectedMediaItems())
            if (item)
                ids << item->id();
        return ids;
    });
    MediaItemsModel* model = mediaItemsModel();
    QItemSelectionModel* selection = model ? model->selectionModel() : nullptr;
    if (!selection) {
        LogToConsole(QStringLiteral("[Warning] - InitControls: no item model; the preset browser renders no image"));
        return;
    }
    // The current image's edits come back through the model; the tiles
    // render again once the edits pause.
    auto* refresh = new QTimer(scene);
    refresh->setSingleShot(true);
    refresh->setInterval(300);
    connect(refresh, &QTimer::timeout, scene, &SettingsScene::refreshForCurrentItem);
    connect(model, &QAbstractItemModel::dataChanged, refresh,
            [selection, refresh](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const QModelIndex current = selection->currentIndex();
                if (current.isValid() && current.parent() == topLeft.parent() && current.row() >= topLeft.row()
                    && current.row() <= bottomRight.row())
                    refresh->start();
            });
    scene->setCurrentItem(currentMediaItem());
}

PreferencesPane* LumivaneWindow::createCameraPresetsPane()
{
    if (!m_presets)
        return nullptr;
    auto* page = new CameraPresetsPreferences(m_presets->managerOf<CameraPresetManager>(),
                                              m_presets->managerOf<DCPPresetManager>(),
                                              m_presets->managerOf<LUTPresetManager>());
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app()) {
        page->setProfileManagers(app->lensProfileManager(), app->cameraProfileManager());
        page->setRestartRequester([] {
            if (BaseGraphicsApplication* running = BaseGraphicsApplication::app())
                running->requestRestart();
        });
    }
    if (const auto image = std::dynamic_pointer_cast<ImageMediaItem>(currentMediaItem())) {
        const ImageMediaItemMetadata facts = image->metadata();
        page->setCurrentImageInfo(facts.cameraModel, facts.cameraSerial, facts.lensName);
        // Rules name cameras as the camera profiles do; the page takes that
        // name when they tell it, so opening it never waits for them.
        BaseGraphicsApplication* app = BaseGraphicsApplication::app();
        if (CameraProfileManager* profiles = app ? app->cameraProfileManager() : nullptr)
            profiles->whenProfileFor(facts.cameraMake, facts.cameraModel, page,
                                     [page, facts](const CameraProfilePtr& profile) {
                                         if (profile && profile->data()
                                             && !profile->data()->dngCameraProfile.uniqueCameraModel.isEmpty())
                                             page->setCurrentImageInfo(
                                                 profile->data()->dngCameraProfile.uniqueCameraModel,
                                                 facts.cameraSerial, facts.lensName);
                                     });
    }
    return page;
}

DCPPresetManager* LumivaneWindow::dcpPresetManager() const
{
    return m_presets ? m_presets->managerOf<DCPPresetManager>() : nullptr;
}

void LumivaneWindow::appendLayerForPreset()
{
    LayersTableModel* layers = m_layersPanel ? m_layersPanel->layersModel() : nullptr;
    if (!layers) {
        LogToConsole(QStringLiteral("[Warning] - SettingsScene: the window has no layers panel; the preset goes "
                                    "onto the current layer"));
        return;
    }
    const bool suppressed = layers->undoStepsSuppressed();
    layers->setUndoStepsSuppressed(true);
    layers->appendLayer(false, QString());
    layers->setUndoStepsSuppressed(suppressed);
}

void LumivaneWindow::connectPresetBrowserToPreview()
{
    SettingsScene* scene = m_presetBrowser ? m_presetBrowser->scene() : nullptr;
    MainWidget* preview = previewArea();
    if (!scene)
        return;
    connect(scene, &SettingsScene::startAudition, this, &FilterWindow::auditionSetting);
    if (!preview) {
        LogToConsole(QStringLiteral("[Warning] - InitControls: no preview area; presets are not auditioned"));
        return;
    }
    QPointer<MainWidget> shown = preview;
    scene->setAuditioningQuery([shown] { return shown && shown->isAuditioning(); });
    // Stepping through presets while auditioning replaces the latest one.
    connect(scene, &SettingsScene::navigateAudition, preview, &MainWidget::replaceLatestAudition);
    connect(preview, &MainWidget::auditioningSettingBegan, scene, &SettingsScene::auditioningSettingBegan);
    connect(preview, &MainWidget::auditioningSettingEnded, scene, &SettingsScene::auditioningSettingEnded);
    // "Apply" in an audition view, or a preset dropped on a plain view: the
    // preset goes onto a layer of its own.
    connect(preview, &MainWidget::presetApplied, m_presetBrowser, [this](const QString& settingId) {
        appendLayerForPreset();
        m_presetBrowser->selectSetting(settingId, false, false, true);
    });
}

void LumivaneWindow::connectPresetBrowserToLayers()
{
    SettingsScene* scene = m_presetBrowser ? m_presetBrowser->scene() : nullptr;
    if (!m_layersPanel || !scene)
        return;
    QPointer<SettingsManager> library = scene->library();
    m_layersPanel->setPresetLookup([library](const QString& settingId) {
        SettingEntry entry;
        return library && library->findSetting(settingId, entry);
    });
    // The panel has made or chosen the layer the dropped preset goes onto.
    connect(m_layersPanel, &LayersPanel::settingSelected, m_presetBrowser,
            [browser = m_presetBrowser](const QString& settingId, bool noApply, bool layerHandled) {
                browser->selectSetting(settingId, noApply, layerHandled, false);
            });
    connect(scene, &SettingsScene::hoveringPreviewChanged, m_layersPanel, &LayersPanel::hoveringPreviewChanged);
}
