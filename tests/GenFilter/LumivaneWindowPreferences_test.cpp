// The preferences of a started window: "Preferences..." under Edit on
// Ctrl+, opens the dialog with the pages this window can build, in their
// order; "Customize Workspaces..." opens it at the layout page; the GPU
// banner's "Options" runs the GPU options dialog.
#include "StartedWindowSession.h"
#include "GPUBanner.h"
#include "GPUOptions.h"
#include "CustomSlider.h"
#include "GeneralPreferences.h"
#include "MediaItemsModel.h"
#include "SharedSettings.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "PastePreviousPreferences.h"
#include "PreviewPreferences.h"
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
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks a started window's preferences in two ways. Some tests open the real modal dialog by its
// key, menu action or button, and read it from a callback that onNextModal sets up beforehand. The
// others build a single page with createPreferencesPane, without a dialog, and check that a change
// made on the page reaches the window, its preview, its item model or the shared settings. The
// window itself comes from the session base class, so each test first asserts that it is there.
class WindowPreferencesTest : public StartedWindowSession
{
protected:
    // Runs the check on the next modal dialog of the class, then closes it.
    template <class Dialog>
    static void onNextModal(std::function<void(Dialog*)> check, bool* seen)
    {
        *seen = false;
        // The callers open the dialog only after this function has returned, so the check is
        // captured by copy. The flag is captured as a pointer and must outlive the dialog.
        whenModal<Dialog>([check, seen](Dialog* dialog) {
            *seen = true;
            check(dialog);
            // Ends the dialog without accepting it, so the call that opened it can return to the
            // test.
            dialog->reject();
        });
    }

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
    QMenu* edit = nullptr;
    // The title has to match exactly; without such a menu the pointer stays null and the assertion
    // below stops the test.
    for (QAction* action : window->menuBar()->actions())
        if (action->menu() && action->menu()->title() == QStringLiteral("Edit"))
            edit = action->menu();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->actions().contains(command));

    window->show();
    // Qt fires a window's shortcut only while that window is active, so the key press below
    // depends on this.
    QApplication::setActiveWindow(window);
    QStringList shown;
    bool seen = false;
    onNextModal<Preferences>(
        [&shown](Preferences* dialog) {
            shown = rows(dialog);
            // The resize and the event pass let the layout settle before the picture is taken.
            dialog->resize(900, 640);
            QCoreApplication::processEvents();
            dialog->grab().save(QDir::current().filePath("window-preferences.png"));
        },
        &seen);
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    // Tells a dialog that never opened from one that opened with an empty page list.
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
    // The page name is copied out inside the callback, because the dialog is rejected as soon as
    // the check returns.
    onNextModal<Preferences>([&current](Preferences* dialog) { current = dialog->currentPane(); }, &seen);
    customize->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(current, QStringLiteral("Workspaces"));
}

TEST_F(WindowPreferencesTest, TheGPUBannersOptionsRunTheOptionsDialog)
{
    ASSERT_TRUE(window);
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
    // The test owns the page through the unique_ptr.
    std::unique_ptr<PreferencesPane> preview(window->createPreferencesPane("Preview"));
    auto* page = qobject_cast<PreviewPreferences*>(preview.get());
    ASSERT_TRUE(page);
    page->show();
    // One slider value sets all three channels: 90 gives the grey (90, 90, 90), and the reset
    // below goes back to 34 in each.
    page->backgroundColorSlider()->setValue(90);
    EXPECT_EQ(window->previewArea()->backgroundBrush(), QBrush(QColor(90, 90, 90)));
    page->onResetClicked();
    EXPECT_EQ(window->previewArea()->backgroundBrush(), QBrush(QColor(34, 34, 34)));
    std::unique_ptr<PreferencesPane> paste(window->createPreferencesPane("Paste Previous"));
    EXPECT_TRUE(qobject_cast<PastePreviousPreferences*>(paste.get()));
    std::unique_ptr<PreferencesPane> video(window->createPreferencesPane("Video"));
    EXPECT_TRUE(qobject_cast<VideoPreferences*>(video.get()));
    ASSERT_TRUE(window->previewArea()->videoPlayer());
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

    // The signal is emitted directly, in place of a user's edit; the new limit must reach both the
    // model and the stored setting.
    emit page->historyMaxLinesChanged(40);
    EXPECT_EQ(window->mediaItemsModel()->historyMaxLines(), 40);
    EXPECT_EQ(SharedSettings().value(QStringLiteral("FilterDialog/HistoryMaxLines")).toInt(), 40);

    ASSERT_TRUE(window->previewArea());
    // Flipping whatever value is current makes the check meaningful from either start: were it
    // false, true is sent and expected back.
    const bool zooms = window->previewArea()->scrollToZoom();
    emit page->scrollToZoomChanged(!zooms);
    EXPECT_EQ(window->previewArea()->scrollToZoom(), !zooms);

    // The signal carries no value, so the setting has to be written before it is emitted.
    SharedSettings().setValue(QStringLiteral("FilterDialog/TooltipsEnabled"), false);
    emit page->showToolTipsChanged();
    EXPECT_FALSE(window->tooltipsEnabled());
    // With the key gone the default applies, which is tooltips on.
    SharedSettings().remove(QStringLiteral("FilterDialog/TooltipsEnabled"));
    emit page->showToolTipsChanged();
    EXPECT_TRUE(window->tooltipsEnabled());

    // No signal is needed here: the delay follows the stored flag, 2 with it set and 60 once it is
    // removed.
    SharedSettings().setValue(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"), true);
    EXPECT_EQ(FilterWindow::sidecarFlushDelay(), 2);
    SharedSettings().remove(QStringLiteral("FilterDialog/ForceQuickSidecarFlush"));
    EXPECT_EQ(FilterWindow::sidecarFlushDelay(), 60);
    // Removes the 40 stored by the first step, so it does not outlast this test.
    SharedSettings().remove(QStringLiteral("FilterDialog/HistoryMaxLines"));
}

} // namespace
