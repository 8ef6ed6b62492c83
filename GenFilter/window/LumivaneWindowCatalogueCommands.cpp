/*
 * Carries out window commands on whichever view or preview is showing. activeView() picks a
 * thumbnail view by the central page, and the flips, the page commands and the rename go through
 * it or do nothing when it is null. Preset stepping, auditioning, the layout toggle and the info
 * overlay work on the preview area instead and return early without one. The window keeps no state
 * of its own here: each command asks afresh for its target, so a page change between two commands
 * needs no bookkeeping.
 */
#include "LumivaneWindow.h"

#include "FilmstripDock.h"
#include "InfoOverlay.h"
#include "LogToConsole.h"
#include "MainWidget.h"
#include "NotificationManager.h"
#include "SettingsManager.h"
#include "SettingsWidget.h"
#include "ThumbnailControlMaster.h"
#include "ThumbnailGroupView.h"

#include <QApplication>

// Null on pages other than these two, and possibly on these as well, since the result of
// gridView() or filmstripView() is passed on untested. Callers check it each time.
ThumbnailGroupView* LumivaneWindow::activeView() const
{
    switch (centralPage()) {
    case GridPage:
        return gridView();
    case PreviewPage:
        return filmstripView();
    default:
        return nullptr;
    }
}

void LumivaneWindow::onFlipSelectedVertical()
{
    if (ThumbnailGroupView* view = activeView())
        view->onFlipSelectedVertical();
}

void LumivaneWindow::onFlipSelectedHorizontal()
{
    if (ThumbnailGroupView* view = activeView())
        view->onFlipSelectedHorizontal();
}

// Takes the scroll method as a member pointer so the four page commands share one null test.
void LumivaneWindow::scrollActiveView(void (ThumbnailGroupView::*scroll)())
{
    if (ThumbnailGroupView* view = activeView())
        (view->*scroll)();
}

// In the grid the keys move the current photograph, as the grid's own keys
// do, and the view goes with it; the filmstrip only scrolls.
void LumivaneWindow::onFirstPage()
{
    // If the grid page has no grid view, the else branch meets a null activeView() and nothing
    // moves.
    if (centralPage() == GridPage && gridView())
        gridView()->jumpCurrent(ThumbnailGroupView::Jump::First);
    else
        scrollActiveView(&ThumbnailGroupView::scrollFirstPage);
}

void LumivaneWindow::onPreviousPage()
{
    if (centralPage() == GridPage && gridView())
        gridView()->jumpCurrent(ThumbnailGroupView::Jump::PageUp);
    else
        scrollActiveView(&ThumbnailGroupView::scrollPreviousPage);
}

void LumivaneWindow::onNextPage()
{
    if (centralPage() == GridPage && gridView())
        gridView()->jumpCurrent(ThumbnailGroupView::Jump::PageDown);
    else
        scrollActiveView(&ThumbnailGroupView::scrollNextPage);
}

void LumivaneWindow::onLastPage()
{
    if (centralPage() == GridPage && gridView())
        gridView()->jumpCurrent(ThumbnailGroupView::Jump::Last);
    else
        scrollActiveView(&ThumbnailGroupView::scrollLastPage);
}

void LumivaneWindow::onAuditionPresets()
{
    MainWidget* preview = previewArea();
    if (!preview)
        return;
    // The same command starts and ends auditioning. The second call must leave here, before the
    // preview is activated or a new audition starts.
    if (preview->isAuditioning()) {
        preview->endAuditioning();
        return;
    }
    if (!preview->isActive())
        activatePreview();
    preview->auditionSetting(QString(), false);
}

// While auditioning the browser auditions the neighbour of the preset shown
// last; otherwise its selection moves.
void LumivaneWindow::stepPreset(bool forward)
{
    // The preview is needed even to move the browser's plain selection, because it tells which of
    // the two modes applies.
    MainWidget* preview = previewArea();
    SettingsWidget* browser = presetBrowser();
    if (!preview || !browser)
        return;
    if (preview->isAuditioning()) {
        const QString shown = preview->latestAuditionedSettingId();
        forward ? browser->auditionNextSetting(shown) : browser->auditionPreviousSetting(shown);
    } else {
        forward ? browser->selectNextSetting() : browser->selectPreviousSetting();
    }
}

void LumivaneWindow::onPreviousPreset()
{
    stepPreset(false);
}

void LumivaneWindow::onNextPreset()
{
    stepPreset(true);
}

void LumivaneWindow::onToggleLayout()
{
    MainWidget* preview = previewArea();
    if (!preview)
        return;
    if (!preview->isActive())
        activatePreview();
    preview->togglePreferredLayout();
}

void LumivaneWindow::renameCurrentItem()
{
    ThumbnailGroupView* view = activeView();
    if (!view)
        return;
    ThumbnailControlMaster* master = activeControlMaster();
    if (!master) {
        passOver(QStringLiteral("rename"), QStringLiteral("the thumbnails' controls"));
        return;
    }
    // The window comes forward and the view takes the focus before the rename starts; done
    // afterwards, these calls could take the focus away from the name being edited.
    activateWindow();
    raise();
    view->setFocus(Qt::OtherFocusReason);
    // Photos that arrived since the last paint have no cells yet; without
    // them the name could not be edited in its cell.
    view->revealNow();
    master->renameCurrent();
}

void LumivaneWindow::toggleInfoOverlay()
{
    MainWidget* preview = previewArea();
    if (!preview)
        return;
    // The state moves on first, so the notice names the one now showing and not the one just left.
    preview->rotateDisplayState();
    if (NotificationManager* notices = notificationManager())
        notices->showNotification(QStringLiteral("UIAction"), preview->displayStateName(),
                                  2000);
}

void LumivaneWindow::Save()
{
    SettingsManager* library = SettingsManager::instance();
    if (!library) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no preset library; the preset is not saved"));
        return;
    }
    library->saveUserPreset(currentParams());
}
