// What the window keeps across launches: its geometry, stored with the
// layout of the screens it was taken on and checked against today's.
#include "FilterWindow.h"
#include "MediaItemsSelectionModel.h"
#include "NativeSettings.h"

#include "BaseGraphicsApplication.h"
#include "IGeneralFilter.h"
#include "Exporter.h"
#include "IHostAdapter.h"
#include "MediaItemsModel.h"
#include "LogToConsole.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"
#include "StandardGroupBox.h"
#include "ParameterControlPanel.h"
#include "QuickExport.h"
#include "SidecarUpdater.h"
#include "BFRollUpControl.h"
#include "ThumbnailGroupView.h"
#include "WindowFrameFit.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// A stored screen list longer than this is not a real one.
constexpr int MaximumStoredScreens = 64;

QList<QRect> screenGeometries()
{
    QList<QRect> out;
    for (QScreen* screen : QGuiApplication::screens())
        out << screen->geometry();
    return out;
}

QList<QRect> availableGeometries()
{
    QList<QRect> out;
    for (QScreen* screen : QGuiApplication::screens())
        out << screen->availableGeometry();
    return out;
}

QRect primaryAvailable()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The stored screens, or false when the blob is damaged.
bool readScreens(const QByteArray& blob, QList<QRect>& screens)
{
    QDataStream stream(blob);
    int count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || count > MaximumStoredScreens)
        return false;
    for (int i = 0; i < count; ++i) {
        QRect rect;
        stream >> rect;
        if (stream.status() != QDataStream::Ok)
            return false;
        screens << rect;
    }
    return true;
}

} // namespace

namespace {

QString splitModeKey()
{
    // Beside the last used edit, under the whole-edit filter's group.
    const IGeneralFilter* filter = IGeneralFilter::current();
    return filter ? filter->filterIdentifier() + QStringLiteral("/split mode") : QStringLiteral("split mode");
}

} // namespace

void FilterWindow::SaveSettings(bool full)
{
    // Held with the quit's other settings when it is one.
    NativeSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    QByteArray blob;
    {
        QDataStream stream(&blob, QIODevice::WriteOnly);
        const QList<QRect> screens = screenGeometries();
        stream << int(screens.size());
        for (const QRect& rect : screens)
            stream << rect;
    }
    settings.setValue(QStringLiteral("screens"), blob);
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // The frame's top-left, where the window manager put the title bar, and
    // the window's own size: the next start places the frame there again.
    // A maximised window keeps the place it had before, to go back to.
    const bool maximized = windowState() & Qt::WindowMaximized;
    const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const QRect place = normal || m_normalPlace.isEmpty() ? QRect(pos(), size()) : m_normalPlace;
    settings.setValue(QStringLiteral("window_pos"), place.topLeft());
    settings.setValue(QStringLiteral("window_size"), place.size());
    settings.setValue(QStringLiteral("window_maximized"), maximized);
    // The units of the place: a start at another scale (QT_SCALE_FACTOR)
    // turns it into its own.
    settings.setValue(QStringLiteral("window_scale"), devicePixelRatioF());
    settings.endGroup();
    // Whether the run ended in the preview, for the restored selection.
    if (launchMode() == IHostAdapter::Standalone && m_gridAction)
        settings.setValue(objectName() + QStringLiteral("/PreviewMode"), !m_gridAction->isChecked());
    // One object for the shared file: a quit writes it once.
    SharedSettings shared;
    if (m_mainWidget)
        shared.setValue(QStringLiteral("FilterDialog/") + splitModeKey(), int(m_mainWidget->splitMode()));
    // The edit of a run that ended with OK, for a plug-in launch of the next.
    if (full) {
        const IGeneralFilter* filter = IGeneralFilter::current();
        shared.beginGroup(QStringLiteral("FilterDialog"));
        // The program's filter has no creative modes to name.
        shared.setValue(QStringLiteral("Last Mode"), QString());
        shared.setValue(lastUsedKey(), QString::fromUtf8(m_currentParams.toJson(
                                           filter ? filter->filterIdentifier() : QString(), false)));
        // The user's edit does not wait for the rest of a quit, which may
        // not end.
        SettingsWriteBatch::flush(shared);
        // An accepted edit can be picked again from the Recently Used presets.
        SettingsManager::instance()->saveRecentlyUsed(m_currentParams);
    }
    // The preview stops following the selection before the window goes.
    if (m_mainWidget && m_mainWidget->isActive())
        m_mainWidget->deactivate();
    // The selection and the current photograph come back at the next start.
    auto* selection = m_model ? qobject_cast<MediaItemsSelectionModel*>(m_model->selectionModel()) : nullptr;
    if (selection)
        selection->saveSettings();
    if (m_appliedSettingBrowser && m_appliedSettingBrowser->scene())
        m_appliedSettingBrowser->scene()->saveExpandedCategories();
}

QString FilterWindow::lastUsedKey()
{
    // Under the whole-edit filter's own group when there is one.
    const IGeneralFilter* filter = IGeneralFilter::current();
    return filter ? filter->filterIdentifier() + QStringLiteral("/last used") : QStringLiteral("last used");
}

void FilterWindow::RestoreSettings()
{
    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    const bool standalone = !host || host->isStandalone();

    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    QRect frame = primaryAvailable();
    QRect area = frame;
    bool maximized = false;
    const QList<QRect> now = screenGeometries();
    QList<QRect> stored;
    if (!settings.contains(QStringLiteral("screens"))) {
        // First run: the primary screen.
    } else if (!readScreens(settings.value(QStringLiteral("screens")).toByteArray(), stored)) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: the stored screen layout is damaged; the window "
                                    "opens on the primary screen"));
    } else {
        const double scale = storedScaleFactor(settings.value(QStringLiteral("window_scale")));
        for (QRect& rect : stored)
            rect = scaledRect(rect, scale);
        bool same = stored.size() <= now.size();
        for (int i = 0; same && i < stored.size(); ++i)
            same = now.at(i).contains(stored.at(i));
        const QVariant pos = settings.value(QStringLiteral("window_pos"));
        const QVariant size = settings.value(QStringLiteral("window_size"));
        if (same && pos.canConvert<QPoint>() && size.canConvert<QSize>()) {
            QRect screen;
            const QRect placed = placedOnScreens(scaledRect(QRect(pos.toPoint(), size.toSize()), scale),
                                                 availableGeometries(), &screen);
            if (!placed.isEmpty()) {
                frame = placed;
                area = screen;
                maximized = settings.value(QStringLiteral("window_maximized"), false).toBool();
            }
        }
    }
    // Never larger than the screen it opens on, whose status bars must stay
    // within reach (a large QT_SCALE_FACTOR on a small screen).
    const QSize least = standalone ? QSize(780, 600) : QSize(850, 600);
    setMinimumSize(least.boundedTo(area.size()));
    // The frame goes where it was, so the window does not move by its title
    // bar at every start, and onto its screen once its borders are known.
    move(frame.topLeft());
    resize(frame.size());
    m_normalPlace = QRect(frame.topLeft(), frame.size());
    WindowFrameFit::keepOn(this, area);
    // Maximised over that place, which it takes again when unmaximised.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    settings.endGroup();
    bool readable = false;
    const int split = SharedSettings().value(QStringLiteral("FilterDialog/") + splitModeKey(), 0).toInt(&readable);
    if (m_mainWidget && readable && split >= MainScene::NoSplit && split <= MainScene::OriginalRight)
        m_mainWidget->setSplitMode(MainScene::SPLITMODE(split));
    loadStartSettings(host);
}

double FilterWindow::storedScaleFactor(const QVariant& storedScale)
{
    // Places stored before the scale was: taken at the scale of 1.
    bool read = false;
    double stored = storedScale.toDouble(&read);
    if (!read || !std::isfinite(stored) || stored < 0.1 || stored > 16.0)
        stored = 1.0;
    QScreen* primary = QGuiApplication::primaryScreen();
    const double now = primary ? primary->devicePixelRatio() : 1.0;
    return now > 0.0 ? stored / now : 1.0;
}

QRect FilterWindow::scaledRect(const QRect& rect, double factor)
{
    if (std::abs(factor - 1.0) < 1e-6)
        return rect;
    // A damaged settings file may hold any number: held far inside int.
    const auto scaled = [factor](int value) { return qRound(std::clamp(value * factor, -1e7, 1e7)); };
    return QRect(QPoint(scaled(rect.x()), scaled(rect.y())), QSize(scaled(rect.width()), scaled(rect.height())));
}

void FilterWindow::noteNormalPlace()
{
    // Only the window's own place, not one the window manager gave it as
    // maximised, full screen or minimised.
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_normalPlace = QRect(pos(), size());
}

void FilterWindow::loadStartSettings(IHostAdapter* host)
{
    if (launchMode() == IHostAdapter::PluginServer) {
        // The host's stored parameters, when it has them, arrive with its image.
        if (!host || !host->hasParameterBlock())
            LoadLastSettings();
        return;
    }
    // Items already selected keep their edits: the neutral start is only the
    // window's own.
    if (!selectedIndexes().isEmpty())
        return;
    const bool recording = m_undoRecording;
    m_undoRecording = false;
    LoadNeutralSettings(true);
    m_undoRecording = recording;
}

QRect FilterWindow::placedOnScreens(const QRect& frame, const QList<QRect>& screens, QRect* screen)
{
    if (frame.isEmpty())
        return QRect();
    // Half off a screen is where the user left it; a corner on a screen
    // keeps it reachable.
    for (const QRect& each : screens)
        if (each.contains(frame.topLeft())) {
            if (screen)
                *screen = each;
            return frame;
        }
    for (const QRect& each : screens)
        if (each.contains(frame.bottomRight())) {
            if (screen)
                *screen = each;
            // A title bar above the screen could not be taken to move the
            // window (earlier builds left windows there).
            QRect placed = frame;
            if (placed.top() < each.top())
                placed.moveTop(each.top());
            return placed;
        }
    return QRect();
}

void FilterWindow::onExport()
{
    if (launchMode() != IHostAdapter::ExternalEditor) {
        OnOk();
        return;
    }
    auto* app = BaseGraphicsApplication::app();
    if (!app || !app->exporter() || !m_model) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: nothing exported: no exporter or item model"));
        return;
    }
    if (refusesExportWhileOneRuns())
        return;
    app->exporter()->exportItems(m_model->selectedMediaItems(), false);
}

bool FilterWindow::refusesExportWhileOneRuns()
{
    auto* app = BaseGraphicsApplication::app();
    if (!app || !app->exporter() || !app->exporter()->isExporting())
        return false;
    LogToConsole(QStringLiteral("FilterWindow: an export runs; no other is started"));
    showUIActionNotification(tr("An export job is currently in progress.  Please wait for this to finish before "
                                "exporting more images."),
                             4000);
    return true;
}

void FilterWindow::onQuickExport()
{
    quickExport(-1);
}

void FilterWindow::quickExport(int profile)
{
    auto* app = BaseGraphicsApplication::app();
    ExportPresetManager* profiles = exportPresetManager();
    if (!app || !app->exporter() || !profiles || !m_model || !m_model->selectionModel()) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: quick export: no exporter, profiles or item model"));
        showUIActionNotification(tr("Nothing exported: this window has no export profiles"), 2000);
        return;
    }
    if (refusesExportWhileOneRuns())
        return;
    const QModelIndexList indexes = m_model->selectionModel()->selectedIndexes();
    if (indexes.isEmpty()) {
        showUIActionNotification(tr("Select the images to export first"), 2000);
        return;
    }
    // Only the window's own command offers the link to the export page.
    QuickExport::runQuickExport(m_model, indexes, app->exporter().get(), profiles,
                                profile < 0 ? preferencesManager() : nullptr, this, profile,
                                [this] { prepareForExport(); }, [this] { resumeFolderMonitoring(); });
}

void FilterWindow::prepareForExport()
{
    stopFolderMonitoring();
    // The sidecars show what is exported: edits waiting for the writer's
    // delay are written now.
    if (SidecarUpdater* updater = sidecarUpdater(); updater && updater->isRunning()) {
        LogToConsole(QStringLiteral("FilterWindow: the sidecars still waiting are written for the export"));
        updater->flush();
    }
}

QPixmap FilterWindow::currentViewPixmap() const
{
    const ThumbnailGroupView* view = nullptr;
    if (centralPage() == GridPage)
        view = gridView();
    else if (centralPage() == PreviewPage)
        view = filmstripView();
    return view ? view->currentThumbnailPixmap() : QPixmap();
}

StandardGroupBox* FilterWindow::addGroupBox(const QString& title, BFRollUpControl* rollUp, bool collapsible,
                                            bool dividerAfterGroupBox, bool openByDefault)
{
    return rollUp ? StandardGroupBox::addTo(rollUp->contentLayout(), title, collapsible, dividerAfterGroupBox,
                                            openByDefault)
                  : nullptr;
}

BFRollUpControl* FilterWindow::addRollUp(const QString& title, const QString& identifier,
                                         const RollUpOptions& options)
{
    auto* rollUp = new BFRollUpControl(title, identifier, this, options);
    registerParameterControl(rollUp, false);
    return rollUp;
}

ParameterControl* FilterWindow::addParameterControl(ParameterControl* control, BFRollUpControl* rollUp,
                                                    bool duplicate)
{
    registerParameterControl(control, !duplicate);
    if (rollUp)
        rollUp->addWidget(control);
    return control;
}

ParameterControl* FilterWindow::addParameterControlToGroup(ParameterControl* control, StandardGroupBox* group,
                                                           bool duplicate)
{
    registerParameterControl(control, !duplicate);
    ParameterControlPanel::addToGroupBox(control, group);
    return control;
}
