// The window's preference pages: each page of the preferences dialog built
// over the window's own objects.
#include "LumivaneWindow.h"

#include "BaseGraphicsApplication.h"
#include "DNGConverter.h"
#include "DNGPreferences.h"
#include "ExternalAppsPreferences.h"
#include "ExternalEditorModel.h"
#include "FileNamingPresetManager.h"
#include "FileTypePresetManager.h"
#include "FourCharCode.h"
#include "GPUManager.h"
#include "GPUPreferences.h"
#include "GeneralPreferences.h"
#include "InPreviewBrushControl.h"
#include "IHostAdapter.h"
#include "ImportResultsDialog.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "OverlayPanel.h"
#include "PanelPreferences.h"
#include "PastePreviousManager.h"
#include "PastePreviousPreferences.h"
#include "PerformancePreferences.h"
#include "PresetGroupbox.h"
#include "PreviewPreferences.h"
#include "Scanner.h"
#include "SettingWhiteBalance.h"
#include "SettingsManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ShortcutsPreferences.h"
#include "TaggingPreferences.h"
#include "ThumbnailRenderer.h"
#include "TipManager.h"
#include "VideoPlayer.h"
#include "VideoPreferences.h"
#include "WindowPresets.h"

#include <QPointF>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace {

using Builder = std::function<PreferencesPane*(LumivaneWindow&)>;

// Logs which page is left out and why, then gives the null that the caller returns as its own
// result. The return type is the base PreferencesPane*, so a builder can write "found ? new
// SomePage(...) : missing(...)" in a single expression.
PreferencesPane* missing(const QString& page, const QString& what)
{
    // Both texts go in through a single arg() call, so a percent sign in the page name is not
    // taken for a second placeholder.
    LogToConsole(QStringLiteral("[Warning] - FilterWindow: the preference page \"%1\" is left out: the window has "
                                "no %2")
                     .arg(page, what));
    return nullptr;
}

// Collects what the general page needs to know about this launch as plain values and callbacks.
// Both general() and importEarlierUserSettings() start from it, and the latter adds its report
// callback to the result.
GeneralPreferences::Launch launchFacts(LumivaneWindow& window)
{
    GeneralPreferences::Launch launch;
    BaseGraphicsApplication* app = BaseGraphicsApplication::app();
    // Without an application or a host adapter the launch fields keep the defaults of
    // GeneralPreferences::Launch.
    if (IHostAdapter* adapter = app ? app->hostAdapter() : nullptr) {
        launch.launchMode = adapter->launchMode();
        launch.standalone = adapter->isStandalone();
        launch.outputOnNewLayerAvailable = adapter->outputOnNewLayerAvailable();
        launch.parentApplicationName = adapter->launcherName();
        // An empty launcher name settles this as false without asking the adapter.
        launch.launchedFromKnownLauncher =
            !launch.parentApplicationName.isEmpty() && adapter->launchedFromKnownLauncher(launch.parentApplicationName);
    }
    // The application is looked up when the restart is asked for, so the callback holds no pointer
    // to it.
    launch.requestRestart = [] {
        if (BaseGraphicsApplication* running = BaseGraphicsApplication::app())
            running->requestRestart();
    };
    // Returns whether a group box exists for the category. When none does, the result is false and
    // the caller's list keeps what it held.
    launch.presetGroupKeys = [](const QString& category, QList<int>& keys) {
        PresetGroupbox* box = PresetGroupbox::find(category);
        if (box)
            keys = box->controlledKeys();
        return box != nullptr;
    };
    // The callback may be kept longer than the window lives. The guarded pointer turns null with
    // the window, and the call then does nothing.
    QPointer<LumivaneWindow> lumivane = &window;
    launch.showAllTips = [lumivane] {
        if (lumivane && lumivane->tipManager())
            lumivane->tipManager()->setShowAllTips(true);
    };
    // The two pin callbacks are set only when the window has a brush, so without one they stay as
    // Launch made them. Each holds its own guarded pointer: if the brush is deleted later, reading
    // gives 0 and writing is ignored.
    if (QPointer<InPreviewBrushControl> brush = window.brushControl()) {
        launch.pinsPolicy = [brush] { return brush ? brush->showPinsPolicy() : 0; };
        launch.setPinsPolicy = [brush](int policy) {
            if (brush)
                brush->setShowPinsPolicy(policy);
        };
    }
    return launch;
}

// What an import brought in reaches the preset library at once.
void followImports(LumivaneWindow& window, GeneralPreferences* page)
{
    // The page is the context object of the three connections below, so they end with the page and
    // not with the window. That is why each lambda checks this guarded pointer before using the
    // window.
    QPointer<LumivaneWindow> lumivane = &window;
    QObject::connect(page, &GeneralPreferences::newUserSettingsAdded, page, [lumivane] {
        // The library is looked up at the time of the signal, so one that the window gained after
        // the page was built is still found.
        SettingsManager* library = lumivane && lumivane->presets() ? lumivane->presets()->settingsLibrary() : nullptr;
        if (library)
            library->scanForImportedSettings();
        else
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: imported presets wait for the next start: the "
                                        "window has no preset library"));
    });
    // Newly imported overlays show in the Overlays panel's lists.
    QObject::connect(page, &GeneralPreferences::newUserSettingsAdded, page, [lumivane] {
        // qobject_cast passes null through, so a window without the Overlays panel skips this step
        // silently.
        if (auto* overlays = lumivane ? qobject_cast<OverlayPanel*>(lumivane->builtPanel(QStringLiteral("Overlays"))) : nullptr)
            overlays->presetsImported();
    });
    // And the partial presets, the new-layer picker's among them.
    QObject::connect(page, &GeneralPreferences::newUserSettingsAdded, page, [lumivane] {
        if (lumivane)
            lumivane->scanForImportedPartialPresets();
    });
}

PreferencesPane* general(LumivaneWindow& window)
{
    auto* page = new GeneralPreferences(launchFacts(window));
    // Keeps the page's choice in step when the policy changes on the brush itself while the page
    // exists.
    if (InPreviewBrushControl* brush = window.brushControl())
        QObject::connect(brush, &InPreviewBrushControl::showPinsPolicyChanged, page,
                         &GeneralPreferences::showShowPinsPolicy);
    // The shared settings and the presets live in the user folder: they follow it at once.
    QObject::connect(page, &GeneralPreferences::UserFolderPathChanged, &window, &FilterWindow::UserFolderPathChanged);
    // The importing page in importEarlierUserSettings() gets the same hook-up, so both ways of
    // importing refresh the same lists.
    followImports(window, page);
    QObject::connect(page, &GeneralPreferences::scrollForBrushSizingChanged, &window,
                     &LumivaneWindow::setScrollForBrushSizing);
    QObject::connect(page, &GeneralPreferences::disableGrainChanged, &window, &LumivaneWindow::onDisableGrainChanged);
    QObject::connect(page, &GeneralPreferences::showToolTipsChanged, &window, &FilterWindow::onShowToolTipsChanged);
    QObject::connect(page, &GeneralPreferences::scrollToZoomChanged, &window, &FilterWindow::onScrollToZoomChanged);
    QObject::connect(page, &GeneralPreferences::historyMaxLinesChanged, &window,
                     &FilterWindow::onHistoryMaxLinesChanged);
    QObject::connect(page, &GeneralPreferences::sidecarFlushChanged, &window, &FilterWindow::onSidecarFlushChanged);
    QObject::connect(page, &GeneralPreferences::hoverPreviewChanged, &window, &FilterWindow::onHoverPreviewChanged);
    QObject::connect(page, &GeneralPreferences::outputOnNewLayerChanged, &window,
                     &FilterWindow::onOutputOnNewLayerChanged);
    return page;
}

PreferencesPane* dng(LumivaneWindow& window)
{
    // The window's converter, made with its first preferences.
    DNGConverter* converter = window.findChild<DNGConverter*>();
    // The new converter is a child of the window, so the window owns it and the next call finds it
    // with findChild. Opening the preferences twice therefore still leaves one converter.
    if (!converter)
        converter = new DNGConverter(&window);
    return new DNGPreferences(converter);
}

PreferencesPane* gpu(LumivaneWindow& window)
{
    // Making the manager runs no detection: the start-up checks do that.
    return new GPUPreferences(window.gpuManager());
}

PreferencesPane* video(LumivaneWindow& window)
{
    VideoPlayer* player = window.previewArea() ? window.previewArea()->videoPlayer() : nullptr;
    // The preview area's player comes first; failing that, any player among the window's
    // descendants serves, as findChild searches the whole tree.
    if (!player)
        player = window.findChild<VideoPlayer*>();
    return player ? new VideoPreferences(player) : missing(QStringLiteral("Video"), QStringLiteral("video player"));
}

PreferencesPane* controls(LumivaneWindow& window)
{
    FilterSortSettings* settings = window.mediaItemsModel() ? window.mediaItemsModel()->filterSortSettings() : nullptr;
    return settings ? new TaggingPreferences(settings, window.panelMaster())
                    : missing(QStringLiteral("Controls"), QStringLiteral("browser filter settings"));
}

PreferencesPane* preview(LumivaneWindow& window)
{
    MainWidget* area = window.previewArea();
    return area ? new PreviewPreferences(area) : missing(QStringLiteral("Preview"), QStringLiteral("preview area"));
}

PreferencesPane* pastePrevious(LumivaneWindow& window)
{
    PastePreviousManager* manager = window.findChild<PastePreviousManager*>();
    return manager ? new PastePreviousPreferences(manager)
                   : missing(QStringLiteral("Paste Previous"), QStringLiteral("paste-previous manager"));
}

PreferencesPane* workspaces(LumivaneWindow& window)
{
    // The page needs both objects, and one missing is enough to leave it out.
    if (!window.workspacePresetManager() || !window.panelMaster())
        return missing(QStringLiteral("Workspaces"), QStringLiteral("panel docks"));
    return new PanelPreferences(window.workspacePresetManager(), window.panelMaster(), window.windowConfiguration(),
                                &window);
}

PreferencesPane* externalEditors(LumivaneWindow& window)
{
    WindowPresets* presets = window.presets();
    ExternalEditorModel* model = presets ? presets->externalEditors() : nullptr;
    if (!model)
        return missing(QStringLiteral("External Editors"), QStringLiteral("external editor list"));
    // The editor list alone decides whether the page exists. Either naming manager may arrive as
    // null, since qobject_cast gives null for an absent object or one of another type. The presets
    // pointer is known to be set here, because the list came from it.
    return new ExternalAppsPreferences(model,
                                       qobject_cast<FileTypePresetManager*>(presets->manager("FileTypePreset")),
                                       qobject_cast<FileNamingPresetManager*>(presets->manager("FileNamingPreset")),
                                       &window);
}

// One line per page: its key name (its order and the launches it exists in
// are in PreferencePanes) and how this window builds it. A page built by
// another part of the window is listed as a public member function of
// LumivaneWindow, say { "Export", &LumivaneWindow::exportPreferencesPane }.
const struct
{
    // Compared exactly, case and spaces included: "Paste Previous" finds its page, "paste
    // previous" does not.
    const char* name;
    // One std::function type holds free functions, lambdas and member functions alike; for a
    // member function the window passed in becomes the object it is called on.
    Builder build;
} kBuilders[] = {
    { "General", general },
    { "Performance",
      [](LumivaneWindow& window) -> PreferencesPane* {
          // The thumbnail renderer is searched among the window's descendants and is null when
          // there is none.
          auto* page = new PerformancePreferences(window.cachePurger(), window.findChild<ThumbnailRenderer*>());
          // A new reconciling speed is taken by the running reconciler.
          QObject::connect(page, &PerformancePreferences::reconcilingSpeedChanged, page,
                           [] { Scanner::applyPerformanceSettings(); });
          return page;
      } },
    { "Shortcuts",
      [](LumivaneWindow&) -> PreferencesPane* { return new ShortcutsPreferences(ShortcutManager::instance()); } },
    { "DNG", dng },
    { "GPU", gpu },
    { "Video", video },
    { "Controls", controls },
    { "Paste Previous", pastePrevious },
    { "Workspaces", workspaces },
    { "External Editors", externalEditors },
    { "Export", &LumivaneWindow::exportPreferencesPane },
    { "Camera Presets", &LumivaneWindow::createCameraPresetsPane },
    { "Preview", preview },
};

} // namespace

// Answers from the table alone and builds nothing. True does not promise a page: "Video" is
// listed, yet createPreferencesPane() returns null for it while the window has no video player.
bool LumivaneWindow::hasPreferencesPaneBuilder(const QString& name)
{
    for (const auto& builder : kBuilders)
        if (name == QLatin1String(builder.name))
            return true;
    return false;
}

void LumivaneWindow::importEarlierUserSettings()
{
    // A page that is never shown runs the import. Its report stays over
    // the window until the user closes it; the start does not wait for it.
    GeneralPreferences::Launch launch = launchFacts(*this);
    // Only this import sets a report callback; the page made by general() goes without one.
    launch.showImportReport = [this](const QString& results) {
        QTextDocument report;
        // The report arrives as HTML. Passing it through a text document strips the markup for the
        // console, while the dialog gets the original.
        report.setHtml(results);
        LogToConsole(QStringLiteral("FilterWindow: the import of an earlier version's presets reports:\n%1")
                         .arg(report.toPlainText()));
        // Made on the heap because it outlives this function: open() returns at once, and the
        // dialog deletes itself when closed.
        auto* dialog = new ImportResultsDialog(results, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    // A local object, gone when the function returns, and the connections made with it as context
    // go too.
    GeneralPreferences page(launch, this);
    page.setWindowFlags(Qt::Widget);
    // Must come before doUpdate(): a signal sent during the import reaches only the connections
    // that already exist.
    followImports(*this, &page);
    page.doUpdate();
}

void LumivaneWindow::createPreferenceObjects()
{
    // A missing key reads as false, so settings that never recorded an import start one. The timer
    // is bound to the window and does not fire if the window is destroyed within the 200 ms.
    if (!SharedSettings().value(QStringLiteral("FilterDialog/") + QLatin1String(SettingsKey::UserSettingsImported),
                                false)
             .toBool())
        QTimer::singleShot(200, this, &FilterWindow::runUserSettingsImport);
}

// Builds a new page at each call and keeps no copy. Null means either that the name is not in the
// table or that its builder had nothing to build on, so callers must check the result even after
// hasPreferencesPaneBuilder() said true.
PreferencesPane* LumivaneWindow::createPreferencesPane(const QString& name)
{
    for (const auto& builder : kBuilders)
        if (name == QLatin1String(builder.name))
            return builder.build(*this);
    return nullptr;
}

void LumivaneWindow::prepareParametersForPaste(const MediaParams& source, MediaParams& target)
{
    // The previous item's edit is the one this window keeps for that command.
    PastePreviousManager* manager = findChild<PastePreviousManager*>();
    // Compares addresses, not values: an equal copy of the previous item's parameters takes the
    // ordinary path below.
    if (manager && &source == &previousItemParams()) {
        target = manager->pasteParams(source);
        // The choice fills in defaults, and the default white is no shot's:
        // an edit without a white of its own pastes none.
        QPointF white;
        // Only the returned yes or no matters here; the point itself is not used. The source is
        // asked, not the target, because the target may already hold a filled-in default.
        if (!SettingWhiteBalance::settingWhitePoint(source, white)) {
            target.removeValue(fourCharCode("CFbx"));
            target.removeValue(fourCharCode("CFby"));
        }
    } else
        FilterWindow::prepareParametersForPaste(source, target);
}

ThumbnailWidget* LumivaneWindow::navigatorThumbnail() const
{
    return m_navigator;
}
