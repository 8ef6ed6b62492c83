// The browser's filter and sort settings in the assembled window: what each
// launch allows on the thumbnails, a new sort preset saved through the
// preset editor's dialog, and the grid that brings the current item back
// into sight once a sort change has gone through the models.
#include "EditPresetDialog.h"
#include "EditWindowOverModel.h"
#include "FilterSortBar.h"
#include "FilterSortDock.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "IHostAdapter.h"
#include "LaunchModeHost.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "SimpleMediaItemsModel.h"
#include "TestItems.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "Undoer.h"
#include "WindowPresets.h"
#include "WindowTestItems.h"
#include "WorkspacePresetManager.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One launch and what it should allow. The two flags are separate because an external editor
// launch keeps the controls but not the tagging.
struct LaunchCase
{
    int mode;
    bool controls;
    bool tagging;
};

} // namespace

TEST(LumivaneWindowSort, EachLaunchAllowsItsThumbnailControlsAndTheSortPresetsAreTheEditors)
{
    const LaunchCase cases[] = {
        { IHostAdapter::Standalone, true, true },
        { IHostAdapter::ExternalEditor, true, false },
        { IHostAdapter::PluginServer, false, false },
    };
    for (const LaunchCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The host is declared before the window, so it exists while the window is built and, with
        // destruction in reverse order, outlives it in each pass.
        LaunchModeHost host(c.mode);
        LumivaneWindow window(nullptr, nullptr);
        window.Init();
        FilterSortSettings* settings = window.mediaItemsModel()->filterSortSettings();
        // A null here ends the whole test, not just this pass, because the lines below dereference
        // the pointer.
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->controlsEnabled(), c.controls);
        // The first control of each surface, the metadata one.
        for (const char* surface : { "EditBar", "CenterGrid", "Filmstrip" }) {
            ThumbnailControlState* state = settings->thumbnailControlState(QLatin1String(surface));
            ASSERT_NE(state, nullptr) << surface;
            EXPECT_EQ(state->actions().first()->isEnabled(), c.controls) << surface;
        }
        EXPECT_EQ(settings->thumbnailTaggingAllowed(), c.tagging);
        EXPECT_EQ(settings->flagAction()->isEnabled(), c.tagging);
        // This compares pointers: the editor must hold this very manager, not one with equal
        // contents.
        EXPECT_TRUE(window.presets()->editor()->presetManagers().contains(settings->presetManager()));
        ASSERT_NE(window.workspacePresetManager(), nullptr);
        EXPECT_EQ(window.workspacePresetManager()->filterSortSettings(), settings);
    }
}

namespace {

class LumivaneWindowSortOverItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    // Names are padded to three digits, so 7 gives img007.jpg and text order matches number order
    // from img000 to img119. A failed assertion in here keeps the test body from running.
    void SetUp() override
    {
        // More than the grid shows at once, so that it scrolls.
        for (int i = 0; i < 120; ++i)
            model_.appendMediaItem(makeItem(QStringLiteral("/sorted/"), QStringLiteral("img%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        attachWindow(window_, model_, undoer_);
        window_.Init();
        window_.resize(1400, 900);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    FilterSortSettings* settings() const { return model_.filterSortSettings(); }

    // Members are destroyed in reverse order, so the window goes first, while the model and undoer
    // attached to it still exist. Keep the window last.
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

} // namespace

TEST_F(LumivaneWindowSortOverItems, ASortChangeBringsTheCurrentItemBackIntoTheGridOnTheNextTurn)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }, 5000));
    QItemSelectionModel* selection = model_.selectionModel();
    const QModelIndex last = model_.index(model_.rowCount() - 1, 0);
    selection->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    QScrollBar* bar = grid->verticalScrollBar();
    // While the maximum is 0 the bar can only hold 0, and neither the reset to the top nor the
    // later scroll would prove anything.
    ASSERT_TRUE(waitForCondition([&] { return bar->maximum() > 0; }, 5000));
    // The user scrolls back to the top, away from the current image.
    bar->setValue(0);
    // Runs whatever selecting the item has queued, so that a late scroll from the selection is not
    // taken for the one the sort change causes.
    QCoreApplication::processEvents();
    ASSERT_EQ(bar->value(), 0);

    FilterSortDock* dock = window_.filterSortDock();
    ASSERT_NE(dock, nullptr);
    QToolButton* direction = dock->filterSortBar()->sortDirectionButton();
    ASSERT_TRUE(waitForCondition([&] { return direction->isVisible(); }, 5000));
    const Qt::SortOrder before = settings()->sortOrder();
    // The click is delivered before this call returns, without a turn of the event loop, so the
    // two checks after it see the state right after the change.
    QTest::mouseClick(direction, Qt::LeftButton);
    EXPECT_NE(settings()->sortOrder(), before);
    // Not inside the change itself: the models re-sort first.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(waitForCondition([&] { return bar->value() > 0; }, 3000));
    const QRect shown = grid->viewport()->rect();
    ASSERT_NE(grid->cellAt(model_.rowCount() - 1), nullptr);
    // The scene rectangle maps to a polygon in viewport coordinates, hence the bounding rectangle.
    // A cell that is only partly in view passes.
    EXPECT_TRUE(shown.intersects(
        grid->mapFromScene(grid->cellAt(model_.rowCount() - 1)->sceneBoundingRect()).boundingRect()));
}

TEST_F(LumivaneWindowSortOverItems, WithoutACurrentImageASortChangeLeavesTheGridWhereItIs)
{
    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(waitForCondition([&] { return grid->cellAt(0) != nullptr; }, 5000));
    // Clears the current index as well as the selection; clearSelection alone would leave a
    // current item to scroll to.
    model_.selectionModel()->clear();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(waitForCondition([&] { return bar->maximum() > 0; }, 5000));
    // From the middle, a jump in either direction would show.
    bar->setValue(bar->maximum() / 2);
    const int kept = bar->value();
    settings()->setSortOrder(settings()->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Something that must not happen gives no condition to wait for, so a fixed time lets any
    // delayed scroll run first.
    QTest::qWait(100);
    EXPECT_EQ(bar->value(), kept);
}

TEST_F(LumivaneWindowSortOverItems, SaveNewSortPresetKeepsTheSortChosenUnderItsName)
{
    settings()->setSortOrder(Qt::DescendingOrder);
    FilterSortPresetManager* presets = settings()->presetManager();
    // The process id keeps the name apart from a preset left by another run: process 4321 gives
    // "Newest last 4321".
    const QString name = QStringLiteral("Newest last %1").arg(QCoreApplication::applicationPid());
    bool answered = false;
    // The editor's dialog, named and confirmed as a user does.
    QTimer::singleShot(0, [&] {
        // A failed assertion leaves only this lambda; answered then stays false, and the check
        // after the trigger stops the test.
        ASSERT_TRUE(waitForCondition([] { return qobject_cast<EditPresetDialog*>(QApplication::activeModalWidget()); },
                                     5000));
        auto* dialog = qobject_cast<EditPresetDialog*>(QApplication::activeModalWidget());
        dialog->setPresetDetails(name, QString(), QStringLiteral("Descending"));
        auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("okButton"));
        // The dialog is rejected before failing, or its modal loop would keep the trigger below
        // from returning.
        if (!ok) {
            dialog->reject();
            FAIL() << "no OK button";
        }
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        answered = true;
        // Whatever OK made of it, the dialog does not stay open.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The dialog runs inside this call, so the timer that answers it has to be set beforehand.
    presets->saveNewAction()->trigger();
    ASSERT_TRUE(answered);
    Preset* saved = nullptr;
    for (Preset* preset : presets->presets())
        if (preset->presetName() == name)
            saved = preset;
    ASSERT_NE(saved, nullptr);
    // Applying another order and then the preset brings descending back.
    settings()->setSortOrder(Qt::AscendingOrder);
    saved->action()->trigger();
    // An expectation rather than an assertion, so the preset is still deleted when the order is
    // wrong.
    EXPECT_EQ(settings()->sortOrder(), Qt::DescendingOrder);
    presets->deletePreset(saved);
}
