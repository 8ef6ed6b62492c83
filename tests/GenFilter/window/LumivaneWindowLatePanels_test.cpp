// The editing panels the window makes after it is up, over two real JPEGs:
// one with an edit, current before any of those panels exists, and one
// without. A panel made then shows the current image's values and the
// states that follow them; a step key of a panel not made yet makes it and
// edits the image, undone with Ctrl+Z; copy, paste, undo and redo reach an
// image whose panels never came; opening the tool bar ends the vignette's
// centre pick before the Bokeh panel is made. Input to another window makes none; the
// queue they come from passes over a part until it is due.
#include "ActionCatalogue.h"
#include "BFRollUpControl.h"
#include "CenterPickButton.h"
#include "ControlPanel.h"
#include "EditWindowOverModel.h"
#include "FourCharCode.h"
#include "LumivaneWindow.h"
#include "LvPushButton.h"
#include "PanelBuildQueue.h"
#include "ShortcutManager.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGroupView.h"
#include "Undoer.h"
#include "VignetteCenterControl.h"
#include "VignettePanel.h"
#include "WindowTestItems.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Exposure = fourCharCode("CFex");
constexpr int GrainStrength = fourCharCode("CGst");
constexpr int VignetteAmount = fourCharCode("EXva");
constexpr int VignetteShape = fourCharCode("EXvs");

class LumivaneWindowLatePanels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        for (const char* name : { "edited.jpg", "plain.jpg" }) {
            const QString path = folder_.filePath(QLatin1String(name));
            ASSERT_EQ(QProcess::execute("convert", { "-size", "600x400", "gradient:#304050-#d0c0a0", path }), 0);
            auto item = scannedJpegItem(folder_.path(), QLatin1String(name), QSize(600, 400));
            item->setFilePath(FilePathString(path));
            item->mediaFile().setHash(QUuid::createUuid());
            items_ << item;
        }
        for (const auto& item : items_)
            model_.appendMediaItem(item);
        attachWindow(window_, model_, undoer_);
        window_.Init();
        model_.selectionModel()->setCurrentIndex(model_.index(0, 0), QItemSelectionModel::ClearAndSelect);
        // The first image's edit, one step of the undo.
        model_.setSelectedParamValues(
            { { Exposure, QVariant(0.75) }, { GrainStrength, QVariant(40.0) }, { VignetteAmount, QVariant(-30) } });
        window_.AddStepToUndoStack(QStringLiteral("Edit"));
    }

    void TearDown() override
    {
        if (window_.isVisible())
            waitForThumbnailRenders(window_.gridView(), 2);
        QTest::qWait(50);
    }

    // The key's control in the panel, made or not.
    ParameterControl* controlIn(const char* panel, int key) const
    {
        ControlPanel* made = window_.builtPanel(QLatin1String(panel));
        for (ParameterControl* control : window_.controlsForKey(key))
            if (made && made->isAncestorOf(control))
                return control;
        return nullptr;
    }
    // What the key's slider in the panel shows.
    double shown(const char* panel, int key) const
    {
        auto* slider = qobject_cast<SliderControl*>(controlIn(panel, key));
        return slider ? slider->currentValue() : -1000;
    }
    // Whether the panel's roll-up offers its reset, open or folded.
    bool offersReset(const char* panel) const
    {
        ControlPanel* made = window_.builtPanel(QLatin1String(panel));
        auto* rollUp = made ? made->findChild<BFRollUpControl*>() : nullptr;
        return rollUp && rollUp->resetButton()->isVisibleTo(rollUp);
    }
    bool enabled(const char* panel, int key) const
    {
        ParameterControl* control = controlIn(panel, key);
        return control && control->isEnabled();
    }
    double valueOf(int row, int key) const { return items_.at(row)->params().value(key).toDouble(); }

    QTemporaryDir folder_;
    QList<std::shared_ptr<ImageMediaItem>> items_;
    SimpleMediaItemsModel model_;
    Undoer undoer_;
    LumivaneWindow window_ { nullptr, nullptr };
};

TEST_F(LumivaneWindowLatePanels, PanelsMadeOnceTheWindowIsUpShowTheCurrentImagesValues)
{
    // Only the panels over the others come with the window.
    EXPECT_EQ(window_.builtPanels(), (QStringList{ "Overall Intensity", "Toolbar" }));
    ASSERT_TRUE(window_.hasPendingPanels());
    window_.resize(1400, 900);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    ASSERT_TRUE(waitForCondition([&] { return !window_.hasPendingPanels(); }));
    EXPECT_EQ(window_.builtPanels().size(), 18);

    // Grain opened with a click on its header, as a user opens it.
    ControlPanel* grain = window_.panel(QStringLiteral("Grain"));
    ASSERT_NE(grain, nullptr);
    ASSERT_TRUE(grain->isVisible());
    if (!grain->isExpanded())
        QTest::mouseClick(grain->expanderButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForCondition([&] { return grain->isExpanded(); }));

    ThumbnailGroupView* grid = window_.gridView();
    ASSERT_TRUE(grid && waitForCondition([&] { return grid->cellAt(0) && grid->cellAt(1); }));
    const struct
    {
        int row;
        double exposure;
        double grain;
        bool shapeEnabled;
        // The edit holds a grain, and nothing of the IR panel's.
        bool grainReset;
    } cases[] = { { 0, 0.75, 40.0, true, true }, { 1, 0.0, 0.0, false, false }, { 0, 0.75, 40.0, true, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The current image chosen with a click on its thumbnail.
        if (model_.selectionModel()->currentIndex().row() != c.row)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              grid->mapFromScene(grid->cellAt(c.row)->sceneBoundingRect().center()));
        ASSERT_EQ(model_.selectionModel()->currentIndex().row(), c.row);
        EXPECT_DOUBLE_EQ(shown("Basic", Exposure), c.exposure);
        EXPECT_DOUBLE_EQ(shown("Grain", GrainStrength), c.grain);
        // A vignette amount of 0 leaves its shape nothing to shape.
        EXPECT_EQ(enabled("Vignette", VignetteShape), c.shapeEnabled);
        EXPECT_EQ(offersReset("Grain"), c.grainReset);
        EXPECT_FALSE(offersReset("IR"));
        ASSERT_NE(controlIn("Grain", GrainStrength), nullptr);
        EXPECT_TRUE(controlIn("Grain", GrainStrength)->isVisible());
    }
}

// The panel whose action the command is: a panel's commands are its own
// actions; null for one the window owns.
const ControlPanel* owningPanel(const QString& command)
{
    for (const QObject* owner = ShortcutManager::instance()->actionForIdentifier(command); owner;
         owner = owner->parent())
        if (auto* panel = qobject_cast<const ControlPanel*>(owner))
            return panel;
    return nullptr;
}

// The commands listed for a later panel are the ones it registers when it
// is made, so that a user key of one brings its own panel and none waits on
// a panel that never registers it.
TEST_F(LumivaneWindowLatePanels, EachLaterPanelRegistersTheCommandsListedForIt)
{
    ASSERT_TRUE(window_.hasPendingPanels());
    const QStringList atStart = window_.builtPanels();
    const QStringList registeredAtStart = ShortcutManager::instance()->identifiers();
    window_.buildPendingPanels();
    const QStringList registered = ShortcutManager::instance()->identifiers();
    QStringList later;
    QStringList listedForLater;
    for (const QString& panel : window_.builtPanels())
        if (!atStart.contains(panel)) {
            later << panel;
            listedForLater += LumivaneWindow::panelCommands(panel);
        }
    // Each new command is listed for the panel it belongs to; one the window
    // owns (the white balance picker the Basic panel brings) for some later
    // panel.
    QStringList strays;
    for (const QString& command : registered) {
        if (registeredAtStart.contains(command))
            continue;
        const ControlPanel* owner = owningPanel(command);
        bool listed = listedForLater.contains(command);
        if (owner)
            listed = later.contains(owner->identifier())
                && LumivaneWindow::panelCommands(owner->identifier()).contains(command);
        if (!listed)
            strays << command + (owner ? QStringLiteral(" of ") + owner->identifier() : QString());
    }
    EXPECT_TRUE(strays.isEmpty()) << strays.join(QStringLiteral(", ")).toStdString();
    // Each listed command is there once its panel is made. The developers'
    // panel registers no key to go to it; that is harmless: user keys wait
    // only on panels still to come, so once it is made nothing waits on it.
    QStringList missing;
    for (const QString& panel : later)
        for (const QString& command : LumivaneWindow::panelCommands(panel))
            if (!registered.contains(command) && command != QLatin1String("toggleControlPanel-Test"))
                missing << command + QStringLiteral(" of ") + panel;
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
    // The Basic panel's step keys among them, its own.
    const ControlPanel* stepOwner = owningPanel(QStringLiteral("exposureStepUp"));
    ASSERT_NE(stepOwner, nullptr);
    EXPECT_EQ(stepOwner->identifier(), QStringLiteral("Basic"));
}

TEST_F(LumivaneWindowLatePanels, AStepKeyOfAPanelStillToComeMakesItAndCtrlZTakesTheStepBack)
{
    window_.resize(1400, 900);
    window_.show();
    QApplication::setActiveWindow(&window_);
    // No turn of the event loop yet: the Basic panel and its keys are still to come.
    ASSERT_TRUE(window_.hasPendingPanels());
    ASSERT_EQ(window_.builtPanel(QStringLiteral("Basic")), nullptr);
    const int steps = undoer_.undoCount();
    QTest::keyClick(&window_, Qt::Key_F);
    EXPECT_FALSE(window_.hasPendingPanels());
    EXPECT_DOUBLE_EQ(valueOf(0, Exposure), 0.85);
    EXPECT_DOUBLE_EQ(shown("Basic", Exposure), 0.85);
    EXPECT_EQ(undoer_.undoCount(), steps + 1);
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(valueOf(0, Exposure), 0.75);
    EXPECT_DOUBLE_EQ(shown("Basic", Exposure), 0.75);
    // The rest of the edit stays.
    EXPECT_DOUBLE_EQ(valueOf(0, GrainStrength), 40.0);
}

// The tool bar and the vignette's centre pick take turns over the preview
// from the moment both panels exist, before the later Bokeh panel comes.
TEST_F(LumivaneWindowLatePanels, OpeningTheToolbarEndsTheVignetteCentrePickBeforeTheBokehPanelIsMade)
{
    window_.resize(1400, 900);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    // One idle turn at a time, up to the Vignette panel.
    while (!window_.builtPanel(QStringLiteral("Vignette")) && window_.hasPendingPanels())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    auto* vignette = qobject_cast<VignettePanel*>(window_.builtPanel(QStringLiteral("Vignette")));
    ASSERT_NE(vignette, nullptr);
    ASSERT_EQ(window_.builtPanel(QStringLiteral("Bokeh")), nullptr);
    CenterPickButton* pick = vignette->centerControl()->pickButton();
    pick->setPicking(true);
    ASSERT_TRUE(pick->isPicking());
    ControlPanel* toolbar = window_.builtPanel(QStringLiteral("Toolbar"));
    ASSERT_NE(toolbar, nullptr);
    toolbar->setExpanded(true, false);
    EXPECT_FALSE(pick->isPicking());
}

TEST_F(LumivaneWindowLatePanels, CopyPasteUndoAndRedoReachAnImageWhosePanelsNeverCame)
{
    QAction* copyAll = window_.actions()->action(QStringLiteral("copyAllSettings"));
    QAction* paste = window_.actions()->action(QStringLiteral("pasteSettings"));
    ASSERT_TRUE(copyAll && paste);
    copyAll->trigger();
    model_.selectionModel()->setCurrentIndex(model_.index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    const struct
    {
        const char* step;
        std::function<void()> act;
        double exposure;
        double grain;
    } steps[] = {
        { "pasted", [] {}, 0.75, 40.0 },
        { "undone", [this] { window_.Undo(); }, 0.0, 0.0 },
        { "redone", [this] { window_.Redo(); }, 0.75, 40.0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.act();
        EXPECT_DOUBLE_EQ(valueOf(1, Exposure), step.exposure);
        EXPECT_DOUBLE_EQ(valueOf(1, GrainStrength), step.grain);
        EXPECT_DOUBLE_EQ(valueOf(1, VignetteAmount), step.exposure > 0 ? -30 : 0);
        // None of it needed the panels.
        EXPECT_TRUE(window_.hasPendingPanels());
    }
    // Made now, they show the pasted edit.
    ASSERT_NE(window_.panel(QStringLiteral("Grain")), nullptr);
    EXPECT_DOUBLE_EQ(shown("Grain", GrainStrength), 40.0);
    EXPECT_DOUBLE_EQ(shown("Basic", Exposure), 0.75);
    EXPECT_TRUE(enabled("Vignette", VignetteShape));
}

// A part that is not due is passed over by the idle turns, which say they
// are waiting once; a look again when it is due, or a call for all, makes it.
TEST(PanelBuildQueue, APartNotDueWaitsUntilItIsDueOrAllAreAskedFor)
{
    prepareForWindows();
    for (const bool askForAll : { false, true }) {
        SCOPED_TRACE(askForAll);
        QWidget window;
        window.show();
        auto* queue = new PanelBuildQueue(&window);
        QStringList built;
        bool due = false;
        int waiting = 0;
        int finished = 0;
        QObject::connect(queue, &PanelBuildQueue::waiting, [&] { ++waiting; });
        QObject::connect(queue, &PanelBuildQueue::finished, [&] { ++finished; });
        queue->add([&] { built << "first"; });
        queue->add([&] { built << "out of view"; }, [&] { return due; });
        queue->add([&] { built << "last"; });
        queue->start();
        ASSERT_TRUE(waitForCondition([&] { return waiting == 1; }));
        EXPECT_EQ(built, (QStringList{ "first", "last" }));
        // Nothing due: the look again makes nothing and says nothing new.
        queue->resume();
        QTest::qWait(50);
        EXPECT_EQ(built.size(), 2);
        EXPECT_EQ(waiting, 1);
        EXPECT_EQ(finished, 0);
        if (askForAll) {
            queue->buildAll();
        } else {
            due = true;
            queue->resume();
            ASSERT_TRUE(waitForCondition([&] { return finished == 1; }));
        }
        EXPECT_EQ(built, (QStringList{ "first", "last", "out of view" }));
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(waiting, 1);
        EXPECT_TRUE(queue->isEmpty());
    }
}

// With nothing due from the start the first idle turn still says it waits,
// so that the window looks at what cannot wait (user keys of its panels'
// commands) before the user closes it.
TEST(PanelBuildQueue, AQueueWithNothingDueAtStartSaysItWaits)
{
    prepareForWindows();
    QWidget window;
    window.show();
    auto* queue = new PanelBuildQueue(&window);
    int waiting = 0;
    QObject::connect(queue, &PanelBuildQueue::waiting, [&] { ++waiting; });
    queue->add([] {}, [] { return false; });
    queue->start();
    ASSERT_TRUE(waitForCondition([&] { return waiting == 1; }));
    queue->resume();
    QTest::qWait(50);
    EXPECT_EQ(waiting, 1);
}

TEST(LumivaneWindowLatePanelsOfTwoWindows, InputToOneWindowMakesItsPanelsOnly)
{
    prepareForWindows();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimpleMediaItemsModel models[2];
    Undoer undoers[2];
    LumivaneWindow windows[2] = { { nullptr, nullptr }, { nullptr, nullptr } };
    for (int side = 0; side < 2; ++side) {
        auto item = scannedJpegItem(folder.path(), QStringLiteral("shot%1.jpg").arg(side), QSize(64, 48));
        item->mediaFile().setHash(QUuid::createUuid());
        models[side].appendMediaItem(item);
        attachWindow(windows[side], models[side], undoers[side]);
        windows[side].Init();
        windows[side].resize(1100, 750);
        // Shown, with no turn of the event loop yet: both wait for theirs.
        windows[side].show();
    }
    // The second window's own dialog counts as that window.
    QDialog dialog(&windows[1]);
    const struct
    {
        const char* input;
        std::function<void()> send;
        bool firstPending;
        bool secondPending;
    } cases[] = {
        { "a click in the first", [&] { QTest::mouseClick(windows[0].centralWidget(), Qt::LeftButton); }, false, true },
        { "a key in the second's dialog", [&] { QTest::keyClick(&dialog, Qt::Key_Shift); }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        c.send();
        EXPECT_EQ(windows[0].hasPendingPanels(), c.firstPending);
        EXPECT_EQ(windows[1].hasPendingPanels(), c.secondPending);
        if (c.secondPending) {
            EXPECT_EQ(windows[1].builtPanels().join(QStringLiteral(", ")), QStringLiteral("Overall Intensity, Toolbar"));
        }
    }
    for (LumivaneWindow& window : windows)
        window.close();
}

} // namespace
