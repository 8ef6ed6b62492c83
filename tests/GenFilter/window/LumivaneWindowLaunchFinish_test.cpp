// Assembly's last touches in the window over a real JPEG: an open brush is
// closed through its own collapse command, and a closed one is left closed
// (the command toggles, so a blind trigger would open it).
#include "InPreviewBrushControl.h"
#include "LumivaneWindow.h"
#include "OneImageWindow.h"
#include "PicklistParameterControl.h"
#include "UiGrab.h"
#include "PreCacheSpeculator.h"
#include "WaitFor.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LumivaneWindowLaunchFinish : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prepareForWindows(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_.folder.isValid());
        ASSERT_TRUE(s_.openJpeg(QStringLiteral("field.jpg"), QStringLiteral("gradient:#406020-#a0c060")));
        ASSERT_NE(s_.window.brushControl(), nullptr);
        ASSERT_NE(s_.window.brushPanelAction(), nullptr);
    }

    void TearDown() override
    {
        waitForThumbnailRenders(s_.window.gridView(), 1);
        QTest::qWait(50);
    }

    bool brushOpen() const { return s_.window.brushControl()->isActive(); }

    OneImageWindow s_;
};

} // namespace

TEST_F(LumivaneWindowLaunchFinish, AnOpenBrushIsCollapsedAndAClosedOneStaysClosed)
{
    // Assembly found the brush closed and left it so.
    EXPECT_FALSE(brushOpen());
    EXPECT_FALSE(s_.window.brushPanelAction()->isChecked());
    s_.window.collapseActiveBrush();
    EXPECT_FALSE(brushOpen());
    EXPECT_FALSE(s_.window.brushPanelAction()->isChecked());

    s_.window.brushPanelAction()->trigger();
    ASSERT_TRUE(brushOpen());
    ASSERT_TRUE(InPreviewBrushControl::isBrushPanelActive());
    s_.window.collapseActiveBrush();
    EXPECT_FALSE(brushOpen());
    EXPECT_FALSE(InPreviewBrushControl::isBrushPanelActive());
    EXPECT_FALSE(s_.window.brushPanelAction()->isChecked());
}

// The brush is folded through the same command as the window closes, so
// its state is stored closed and the next start does not open it.
TEST_F(LumivaneWindowLaunchFinish, AnOpenBrushIsFoldedAsTheWindowCloses)
{
    s_.window.brushPanelAction()->trigger();
    ASSERT_TRUE(brushOpen());
    // The close stops the renders; none is left for TearDown to wait on.
    ASSERT_TRUE(waitForThumbnailRenders(s_.window.gridView(), 1));
    QSignalSpy closed(&s_.window, &FilterWindow::mainWindowClosed);
    s_.window.close();
    ASSERT_TRUE(closed.count() == 1 || closed.wait(30000));
    EXPECT_FALSE(brushOpen());
    EXPECT_FALSE(s_.window.brushPanelAction()->isChecked());
}

// While the brush is open no neighbour is rendered ahead; closed, the
// pre-renders go on as before.
TEST_F(LumivaneWindowLaunchFinish, AnOpenBrushPausesThePreRendersOfTheNeighbours)
{
    PreCacheSpeculator* speculator = s_.window.preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return !speculator->isPaused(); }));
    for (bool open : { true, false, true, false }) {
        // The tool bar's panel slides; its tools wait for the slide's end.
        ASSERT_TRUE(waitForCondition([&] { return s_.window.brushPanelAction()->isEnabled(); }));
        s_.window.brushPanelAction()->trigger();
        ASSERT_TRUE(waitForCondition([&] { return s_.window.brushPanelAction()->isChecked() == open; }));
        EXPECT_EQ(speculator->isPaused(), open);
    }
}

// The Overall Intensity panel's labels end on one line: "Blend Base" (shown
// in black-and-white mode) under "Overall Intensity", over "Process Version".
TEST_F(LumivaneWindowLaunchFinish, TheBlendBaseLabelEndsWhereTheOtherLabelsOfItsPanelEnd)
{
    PicklistParameterControl* blend = s_.window.blendBaseControl();
    ASSERT_NE(blend, nullptr);
    blend->show();
    QWidget* content = blend->parentWidget();
    ASSERT_NE(content, nullptr);
    QLabel* version = nullptr;
    for (QLabel* label : content->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Process Version"))
            version = label;
    ASSERT_NE(version, nullptr);
    ASSERT_TRUE(waitForCondition([&] { return blend->isVisible() && version->isVisible(); }));
    QCoreApplication::processEvents();
    const auto rightEdge = [&](QLabel* label) {
        return label->mapTo(content, label->contentsRect().topRight()).x();
    };
    EXPECT_EQ(rightEdge(blend->label()), rightEdge(version));
    EXPECT_EQ(blend->label()->alignment(), version->alignment());
    UiGrab::of(*content, QStringLiteral("overall-intensity-blend-base"));
}
