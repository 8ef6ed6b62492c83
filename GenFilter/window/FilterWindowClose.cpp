// Stopping the background work and closing: the work is asked to stop once,
// the close polls until it has, and after a bound the window closes anyway
// and says so in the log. "Continue Working" restarts everything it stopped.
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "Exporter.h"
#include "FileSystemWatcher.h"
#include "FileManager.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "Scanner.h"
#include "NativeSettings.h"
#include "SettingsWriteBatch.h"
#include "MediaItemsModel.h"
#include "NotificationManager.h"
#include "SharedSettings.h"
#include "SpotFinder.h"
#include "ThumbnailWidget.h"
#include "ToolbarControlPanel.h"
#include "UnreadableFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

bool launchedStandalone()
{
    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    return !host || host->launchMode() == IHostAdapter::Standalone;
}

// The catalog program's export runs beside its file operations: closing the
// window would abort it.
bool exportRunning()
{
    auto* app = BaseGraphicsApplication::app();
    return launchedStandalone() && app && app->exporter() && app->exporter()->isExporting();
}

} // namespace

bool FilterWindow::isProcessing() const
{
    for (const BackgroundWork& work : m_work)
        if (work.busy && work.busy())
            return true;
    return false;
}

QStringList FilterWindow::busyWork() const
{
    QStringList names;
    for (const BackgroundWork& work : m_work)
        if (work.busy && work.busy())
            names << (work.name.isEmpty() ? QStringLiteral("unnamed work") : work.name);
    return names;
}

void FilterWindow::cancelAllProcessingNoWait()
{
    // Once: repeating the cancel on every poll would restart what the
    // workers are already winding down.
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit closeStarted();
    LogToConsole(QStringLiteral("FilterWindow: stopping background scanning (%1)").arg(Scanner::stateText()));
    UnreadableFiles::summarise();
    // No card is offered while the window winds down.
    m_standaloneLaunch = false;
    m_closeWaitClock.start();
    // A host plug-in's window goes with its host's dialog.
    if (launchMode() != IHostAdapter::PluginServer)
        m_exitDelayTimer->start();
    for (const BackgroundWork& work : qAsConst(m_work))
        if (work.cancel)
            work.cancel();
}

void FilterWindow::stopExitDelayTimer()
{
    m_exitDelayTimer->stop();
}

bool FilterWindow::isExitDelayTimerActive() const
{
    return m_exitDelayTimer->isActive();
}

void FilterWindow::resumeProcessing()
{
    m_closePollTimer->stop();
    m_exitDelayTimer->stop();
    if (!m_cancelled)
        return;
    m_cancelled = false;
    // Files handed over while the close was under way are taken now.
    if (!m_pendingBatchImportFiles.isEmpty())
        m_batchImportTimer->start();
    planNextImport();
    // The navigator draws again, whatever held it when the close began.
    if (ThumbnailWidget* navigator = navigatorThumbnail())
        navigator->setPaused(false);
    m_standaloneLaunch = launchedStandalone();
    for (const BackgroundWork& work : qAsConst(m_work))
        if (work.resume)
            work.resume();
}

void FilterWindow::reject()
{
    if (m_rejectPending)
        return;
    m_rejectPending = true;
    m_closeResult = 1;
    close();
}

void FilterWindow::OnOk()
{
    // The catalog program's OK exports the selection and goes on.
    if (launchedStandalone()) {
        auto* app = BaseGraphicsApplication::app();
        if (refusesExportWhileOneRuns())
            return;
        if (app && app->exporter() && m_model)
            app->exporter()->exportItems(m_model->selectedMediaItems(), true);
        else
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: nothing exported: no exporter or item model"));
        return;
    }
    m_closeResult = 0;
    close();
}

void FilterWindow::OnCancel()
{
    reject();
}

void FilterWindow::pollClose()
{
    if (!isProcessing() || m_closeWaitClock.elapsed() >= m_closeWaitBoundMs) {
        m_closePollTimer->stop();
        close();
    }
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    stopFolderMonitoring();
    // A file operation or export the user started is theirs to stop or see
    // through; only a quit, which has cancelled it already, waits for its end.
    if (!m_cancelled && (FileManager::hasActiveOperations() || exportRunning())) {
        showUIActionNotification(tr("Before quitting, cancel the file operation or allow it to complete."), 2000);
        m_rejectPending = false;
        event->ignore();
        return;
    }
    // The open tool finishes its step before the work behind it stops, and
    // no "Rendering" notice comes up over a window that is going.
    if (ToolbarControlPanel* toolbar = toolbarControlPanel())
        toolbar->triggerCheckedAction();
    if (m_notifications)
        m_notifications->setIdentifierEnabled(QStringLiteral("rendering"), false);
    cancelAllProcessingNoWait();
    if (isProcessing()) {
        if (m_closeWaitClock.elapsed() < m_closeWaitBoundMs) {
            if (!m_closePollTimer->isActive())
                m_closePollTimer->start();
            event->ignore();
            return;
        }
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: closing with background work still running after "
                                    "%1 ms: %2")
                         .arg(m_closeWaitClock.elapsed())
                         .arg(busyWork().join(QStringLiteral(", "))));
    }
    m_closePollTimer->stop();
    const bool ask = !launchedStandalone() && m_closeResult == 1 && holdsModifiedImages()
        && SharedSettings().value(QStringLiteral("FilterDialog/UsnavedWarningEnabled"), true).toBool();
    if (ask || m_closeQuestion) {
        m_exitDelayTimer->stop();
        const int answer = m_closeQuestion ? m_closeQuestion() : askAboutUnsavedChanges();
        if (answer != DiscardChanges) {
            m_rejectPending = false;
            resumeProcessing();
            if (m_notifications)
                m_notifications->setIdentifierEnabled(QStringLiteral("rendering"), true);
            event->ignore();
            if (answer == SaveAndExit)
                QTimer::singleShot(0, this, &FilterWindow::OnOk);
            return;
        }
    }
    finishClose();
    event->accept();
    // The catalog program's close ends its launch as cancelled; the close
    // under way is not started again.
    if (launchMode() == IHostAdapter::Standalone)
        reject();
}

bool FilterWindow::holdsModifiedImages() const
{
    if (m_settingModified)
        return true;
    // An image changed earlier counts as much as the one shown now.
    if (!m_model)
        return false;
    for (int row = 0; row < m_model->mediaItemCount(); ++row) {
        const auto image = std::dynamic_pointer_cast<ImageMediaItem>(m_model->mediaItem(m_model->indexForFlatRow(row)));
        if (image && EditValue::toBool(image->params().value(EditKey::SettingModified)))
            return true;
    }
    return false;
}

int FilterWindow::askAboutUnsavedChanges()
{
    LvMessageBox box(QMessageBox::Warning, tr("Lumivane"),
                    tr("There are unsaved changes. Are you sure you want to exit? (You can turn off this warning "
                       "in the Preferences panel.)"));
    box.setObjectName(QStringLiteral("warningMessageBox"));
    box.setMinimumWidth(550);
    QPushButton* keep = box.addButton(tr("Continue Working"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("continueWorkingButton"));
    QPushButton* discard = box.addButton(tr("Discard Changes"), QMessageBox::AcceptRole);
    discard->setObjectName(QStringLiteral("discardChangesButton"));
    // Named as the OK button of this launch reads ("Save", "Apply").
    const auto* ok = findChild<QPushButton*>(QStringLiteral("okButton"));
    QPushButton* save = box.addButton(tr("%1 and Exit").arg(ok ? ok->text() : tr("OK")), QMessageBox::ApplyRole);
    save->setObjectName(QStringLiteral("saveAndExitButton"));
    // setMinimumWidth alone does not hold: the box sizes itself to its text.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(550, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == discard)
        return DiscardChanges;
    if (box.clickedButton() == save)
        return SaveAndExit;
    return ContinueWorking;
}

void FilterWindow::finishClose()
{
    // The window, its panels and whoever follows its close store their
    // states: one write per settings file.
    SettingsWriteBatch batch;
    collapseActiveBrush();
    closePanels();
    if (m_notifications)
        m_notifications->closeAll();
    // A menu left open over the window goes with it.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
    closeSecondaryWindow();
    SaveSettings(m_closeResult == 0);
    // The sidecar writer has ended: nothing on disk is reported any more.
    if (m_watcher)
        m_watcher->stopWatching();
    // A dialog hidden while another application was in front is not left
    // hidden behind a window that is gone.
    showHiddenDialogs();
    m_initialised = false;
    m_closed = true;
    // What is held of the window's own store reaches its file before the
    // waits for the finder and the tools; the shared file is written once,
    // with what the panels and the tools store after them (an edit kept for
    // the next launch was written at once by SaveSettings).
    SettingsWriteBatch::flush(NativeSettings());
    SpotFinder::shutdown();
    // Handed over while the close was under way: named, not dropped silently.
    for (const QString& file : qAsConst(m_pendingBatchImportFiles))
        LogToConsole(QStringLiteral("FilterWindow: %1 not opened: the program was quitting").arg(file));
    m_pendingBatchImportFiles.clear();
    if (!m_waitingImports.isEmpty())
        LogToConsole(QStringLiteral("FilterWindow: %1 import(s) not started: the program was quitting")
                         .arg(m_waitingImports.size()));
    m_waitingImports.clear();
    emit mainWindowClosed();
}
