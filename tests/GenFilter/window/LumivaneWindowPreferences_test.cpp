// The preferences of a started window: "Preferences..." under Edit on
// Ctrl+, opens the dialog with the pages this window can build, in their
// order; "Customize Workspaces..." opens it at the layout page; the GPU
// banner's "Options" runs the GPU options dialog.
#include "StartedWindowSession.h"
#include "GPUBanner.h"
#include "GPUOptions.h"
#include "CustomSlider.h"
#include "GeneralPreferences.h"
#include "IdleScannerService.h"
#include "PerformancePreferences.h"
#include "Scanner.h"
#include "Slider.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "SidecarUpdater.h"
#include "SidecarWriter.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "PastePreviousPreferences.h"
#include "PreviewPreferences.h"
#include "UiGrab.h"
#include "VideoPlayer.h"
#include "VideoPreferences.h"
#include "PanelMaster.h"
#include "Preferences.h"
#include "PreferencesManager.h"
#include "UserInterfaceSession.h"
#include "WhenModal.h"
#include "WindowPreferences.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A folder-scanning service that counts the speed changes it is told of.
class SpeedListener : public IdleScannerService
{
public:
    // Counts the call and does no scanning work, so a test can tell "not told" (0) from "told
    // once" (1).
    void applyPerformanceSettings() override { ++applied; }
    int applied = 0;
};

// Adds two helpers to the started session. The `window` the tests use comes from the base class,
// and each test asserts it before the first dereference.
class WindowPreferencesTest : public StartedWindowSession
{
protected:
    // Runs the check on the next modal dialog of the class, then closes it.
    template <class Dialog>
    static void onNextModal(std::function<void(Dialog*)> check, bool* seen)
    {
        *seen = false;
        // Callers arm this before they trigger the command, because a modal dialog keeps the
        // trigger from returning until it closes. The lambda holds `seen` as a bare pointer, so
        // the caller's flag has to outlive the dialog. The flag starts at false, so a dialog that
        // never came up fails the caller's assertion.
        whenModal<Dialog>([check, seen](Dialog* dialog) {
            *seen = true;
            // The check runs while the dialog is still open and may read its widgets; the reject
            // after it ends the modal loop and lets the trigger return.
            check(dialog);
            dialog->reject();
        });
    }

    // Collects the page labels from top to bottom, so comparing the list checks the order as well
    // as which pages are there.
    static QStringList rows(Preferences* dialog)
    {
        QStringList labels;
        for (int row = 0; row < dialog->paneList()->count(); ++row)
            labels << dialog->paneList()->item(row)->text();
        return labels;
    }
};

TEST_F(WindowPreferencesTest, CtrlCommaUnderEditOpensThePagesOfTheWindow)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->preferences());
    QAction* command = window->preferences()->command();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Stays null when no menu has the title "Edit", which the assertion after the loop catches
    // before the pointer is used.
    QMenu* edit = nullptr;
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->menu()->title() == QStringLiteral("Edit"))
            edit = action->menu();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->actions().contains(command));

    // The key is sent to the window itself, and Qt matches a window shortcut against the active
    // window, so it is shown and activated first.
    window->show();
    QApplication::setActiveWindow(window);
    QStringList shown;
    bool seen = false;
    onNextModal<Preferences>(
        [&shown](Preferences* dialog) {
            shown = rows(dialog);
            dialog->resize(900, 640);
            // Lets the new size be laid out before the dialog is grabbed for the kept picture.
            QCoreApplication::processEvents();
            dialog->grab().save(UiGrab::keptPath(QStringLiteral("window-preferences")));
        },
        &seen);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    // Checked before the labels: without a dialog `shown` would merely be empty, and the list
    // comparison would hide the real reason.
    ASSERT_TRUE(seen);
    // Every page this window has the objects for, in the table's order.
    EXPECT_EQ(shown, (QStringList{ "General", "Performance", "Workspaces", "Controls", "Shortcuts", "Preview",
                                   "Export", "External Editors", "Video", "Paste Previous", "Camera Presets",
                                   "GPU", "DNG" }));
}

TEST_F(WindowPreferencesTest, CustomizeWorkspacesOpensTheLayoutPage)
{
    ASSERT_TRUE(window);
    QAction* customize = window->panelMaster()->customizeWorkspacesAction();
    ASSERT_TRUE(customize);
    QString current;
    bool seen = false;
    // The page name is read inside the handler, while the dialog still exists; afterwards only the
    // copied string is used.
    onNextModal<Preferences>([&current](Preferences* dialog) { current = dialog->currentPane(); }, &seen);
    customize->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(current, QStringLiteral("Workspaces"));
}

TEST_F(WindowPreferencesTest, TheGPUBannersOptionsRunTheOptionsDialog)
{
    ASSERT_TRUE(window);
    // The banner is built on its own with a null parent, and its button is looked up by object
    // name, so renaming "optionsButton" breaks this test.
    GPUBanner banner(nullptr);
    auto* options = banner.findChild<QPushButton*>("optionsButton");
    ASSERT_TRUE(options);
    bool seen = false;
    QString title;
    onNextModal<GPUOptions>([&title](GPUOptions* dialog) { title = dialog->windowTitle(); }, &seen);
    options->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("GPU Options"));
}

// The pages over the window's own preview, paste-previous choice and video
// player edit those very objects.
TEST_F(WindowPreferencesTest, ThePreviewPasteAndVideoPagesEditTheWindowsOwnObjects)
{
    ASSERT_TRUE(window);
    // The test owns the pane through the base class pointer, and `page` is a borrowed view of it.
    // The cast gives null both for a missing pane and for one of another class, so one assertion
    // covers both.
    std::unique_ptr<PreferencesPane> preview(window->createPreferencesPane("Preview"));
    auto* page = qobject_cast<PreviewPreferences*>(preview.get());
    ASSERT_TRUE(page);
    page->show();
    // One slider value becomes all three colour channels: 90 gives the grey (90, 90, 90), and the
    // reset brings back (34, 34, 34).
    page->backgroundColorSlider()->setValue(90);
    EXPECT_EQ(window->previewArea()->backgroundBrush(), QBrush(QColor(90, 90, 90)));
    page->onResetClicked();
    EXPECT_EQ(window->previewArea()->backgroundBrush(), QBrush(QColor(34, 34, 34)));
    std::unique_ptr<PreferencesPane> paste(window->createPreferencesPane("Paste Previous"));
    EXPECT_TRUE(qobject_cast<PastePreviousPreferences*>(paste.get()));
    std::unique_ptr<PreferencesPane> video(window->createPreferencesPane("Video"));
    EXPECT_TRUE(qobject_cast<VideoPreferences*>(video.get()));
    ASSERT_TRUE(window->previewArea()->videoPlayer());
    // As the player's QObject parent, the window also destroys it.
    EXPECT_EQ(window->previewArea()->videoPlayer()->parent(), window);
}

// The General page's changes reach the window while the dialog is open.
TEST_F(WindowPreferencesTest, TheGeneralPagesChangesTakeEffectAtOnce)
{
    ASSERT_TRUE(window);
    std::unique_ptr<PreferencesPane> pane(window->createPreferencesPane("General"));
    auto* page = qobject_cast<GeneralPreferences*>(pane.get());
    ASSERT_TRUE(page);
    ASSERT_TRUE(window->mediaItemsModel());

    // The signal is emitted directly, without touching the page's controls. The new length has to
    // arrive in two places, the live model and the stored setting.
    emit page->historyMaxLinesChanged(40);
    EXPECT_EQ(window->mediaItemsModel()->historyMaxLines(), 40);
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/HistoryMaxLines")).toInt(), 40);

    ASSERT_TRUE(window->previewArea());
    // The opposite of the present value is sent, so the check cannot pass just because the preview
    // already had it.
    const bool zooms = window->previewArea()->scrollToZoom();
    emit page->scrollToZoomChanged(!zooms);
    EXPECT_EQ(window->previewArea()->scrollToZoom(), !zooms);

    // This signal carries no value, so the setting is written first and the signal then makes the
    // window read it again. In the reverse order the window would still see the old value.
    SharedSettings().setValue(QStringLiteral("FilterDialog/TooltipsEnabled"), false);
    emit page->showToolTipsChanged();
    EXPECT_FALSE(window->tooltipsEnabled());
    // The panels' own usage tips (the histogram's) ask the window as well.
    EXPECT_FALSE(static_cast<EditWindowServices*>(window)->showToolTips());
    // With the key gone the default applies again, which is tooltips on.
    SharedSettings().remove(QStringLiteral("FilterDialog/TooltipsEnabled"));
    emit page->showToolTipsChanged();
    EXPECT_TRUE(window->tooltipsEnabled());
    EXPECT_TRUE(static_cast<EditWindowServices*>(window)->showToolTips());

    SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
    // No signal is sent here: the static function follows the stored setting at the time of the
    // call, 2 seconds with the quick flush and 60 without.
    EXPECT_EQ(FilterWindow::sidecarFlushDelay(), 2);
    SharedSettings().remove(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"));
    EXPECT_EQ(FilterWindow::sidecarFlushDelay(), 60);
    // The signal with 40 above stored this key; removing it keeps that limit from later windows.
    SharedSettings().remove(QStringLiteral("FilterDialog/HistoryMaxLines"));
}

// The stored history length reaches the model when the window starts, held
// to 0..1000.
TEST_F(WindowPreferencesTest, TheStoredHistoryLengthIsTheModelsLimitFromTheStart)
{
    const struct
    {
        // Covers a value in range, one below it, one above it, the upper bound itself and text
        // that is no number. So -5 is raised to 0, 5000 is cut to 1000, and "many" converts to 0.
        QVariant stored;
        int limit;
    } cases[] = { { 40, 40 }, { -5, 0 }, { 5000, 1000 }, { 1000, 1000 }, { QStringLiteral("many"), 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // The limit is taken up at the start, so the running session ends first, the value is
        // stored, and a new session begins. `window` then has to be asserted again in each round.
        endSession();
        SharedSettings().setValue(QStringLiteral("FilterDialog/HistoryMaxLines"), c.stored);
        startSession();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->mediaItemsModel());
        EXPECT_EQ(window->mediaItemsModel()->historyMaxLines(), c.limit);
    }
    SharedSettings().remove(QStringLiteral("FilterDialog/HistoryMaxLines"));
}

// The rest of the General page's switches: the preset browser's hover
// preview, the output-on-new-layer flag and the sidecar writer's own delay.
// A new background reconciling speed reaches the running scanner when the
// page is left, not only at its next start.
TEST_F(WindowPreferencesTest, ANewReconcilingSpeedReachesTheScanner)
{
    ASSERT_TRUE(window);
    const char* const key = "Background Reconciling Speed";
    // This key lives in the plain QSettings, not in SharedSettings. Clearing it first makes the
    // page start from its default speed.
    QSettings().remove(key);
    auto listener = std::make_shared<SpeedListener>();
    // Keeps the earlier service alive while the listener stands in for it, so it can be put back.
    const std::shared_ptr<IScannerService> before = Scanner::installedService();
    Scanner::installService(listener);
    {
        // The pane is created and destroyed within this block while the listener is installed, so
        // a call made during its destruction would be counted too.
        std::unique_ptr<PreferencesPane> pane(window->createPreferencesPane("Performance"));
        auto* page = qobject_cast<PerformancePreferences*>(pane.get());
        ASSERT_TRUE(page);
        // Hiding the page stands for leaving it. This first round changes nothing and must leave
        // the count at 0.
        page->show();
        page->hide();
        EXPECT_EQ(listener->applied, 0) << "an untouched speed tells nothing";
        page->show();
        // Picks a value that differs from the present one: 2 would become 4, while 4 becomes 1.
        // Setting the same value again would be no change to report.
        page->backgroundReconcilingSlider()->setValue(page->backgroundReconcilingSlider()->value() == 4 ? 1 : 4);
        page->hide();
    }
    Scanner::installService(before);
    QSettings().remove(key);
    // Exactly one: moving the slider and then leaving the page must not tell the scanner twice.
    EXPECT_EQ(listener->applied, 1);
}

// Each switch goes through the same round: store the value, emit the page's signal, check the part
// it governs, then remove the key and emit again to return to the default.
TEST_F(WindowPreferencesTest, TheGeneralPagesHoverLayerAndSidecarSwitchesReachTheirParts)
{
    ASSERT_TRUE(window);
    std::unique_ptr<PreferencesPane> pane(window->createPreferencesPane("General"));
    auto* page = qobject_cast<GeneralPreferences*>(pane.get());
    ASSERT_TRUE(page);

    SettingsWidget* browser = window->presetBrowser();
    ASSERT_TRUE(browser);
    SharedSettings().setValue(QStringLiteral("FilterDialog/hoverWholePreviewEnabled"), false);
    emit page->hoverPreviewChanged();
    EXPECT_FALSE(browser->scene()->isHoverPreviewAllowed());
    SharedSettings().remove(QStringLiteral("FilterDialog/hoverWholePreviewEnabled"));
    emit page->hoverPreviewChanged();
    EXPECT_TRUE(browser->scene()->isHoverPreviewAllowed());

    EXPECT_TRUE(window->outputOnNewLayer());
    // Stored as the number 0 rather than a bool, and it still has to read as off.
    SharedSettings().setValue(QStringLiteral("FilterDialog/Output On New Layer"), 0);
    emit page->outputOnNewLayerChanged();
    EXPECT_FALSE(window->outputOnNewLayer());
    SharedSettings().remove(QStringLiteral("FilterDialog/Output On New Layer"));
    emit page->outputOnNewLayerChanged();
    EXPECT_TRUE(window->outputOnNewLayer());

    // A standalone window writes sidecars: its writer's edit lane waits 60 s,
    // 2 s once the quick flush is switched on.
    SidecarUpdater* sidecars = window->sidecarUpdater();
    ASSERT_TRUE(sidecars);
    ASSERT_TRUE(sidecars->writer());
    // The lane's interval is in milliseconds, while the window's flush delay is in seconds: 60
    // becomes 60000 and 2 becomes 2000.
    EXPECT_EQ(sidecars->writer()->queue().interval(SidecarUpdater::kEditLane), 60000);
    SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
    // The writer is already running, so the signal has to change its interval in place, without a
    // new session.
    emit page->sidecarFlushChanged();
    EXPECT_EQ(sidecars->writer()->queue().interval(SidecarUpdater::kEditLane), 2000);
    SharedSettings().remove(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"));
    // Removing the key alone does not reach the writer; this signal makes it take up the 60
    // seconds again.
    emit page->sidecarFlushChanged();
    EXPECT_EQ(sidecars->writer()->queue().interval(SidecarUpdater::kEditLane), 60000);
}

} // namespace
