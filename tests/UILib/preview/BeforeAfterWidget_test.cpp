// The before/after strip over a real preview area: the split menu sets the
// area's mode and the button follows the mode however it was set; Before
// shows the original while held and follows it; the audition button
// mirrors the area's auditioning.
#include "BeforeAfterWidget.h"
#include "MainWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

TEST(BeforeAfterWidgetTest, TheStripDrivesAndMirrorsThePreviewArea)
{
    MainWidget area;
    BeforeAfterWidget strip;
    EXPECT_EQ(strip.shownSplitMode(), -1);
    strip.setMainWidget(&area);
    EXPECT_EQ(strip.shownSplitMode(), int(area.splitMode()));

    const QList<QAction*> actions = strip.splitActions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions.at(4)->text(), QStringLiteral("After/Before Vertical"));
    actions.at(4)->trigger();
    EXPECT_EQ(int(area.splitMode()), 3);
    EXPECT_EQ(strip.shownSplitMode(), 3);
    area.setSplitMode(MainScene::SPLITMODE(2));
    EXPECT_EQ(strip.shownSplitMode(), 2) << "a mode set elsewhere";

    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QTest::mousePress(strip.beforeButton(), Qt::LeftButton);
    EXPECT_TRUE(area.showOriginal());
    QTest::mouseRelease(strip.beforeButton(), Qt::LeftButton);
    EXPECT_FALSE(area.showOriginal());
    area.setShowOriginal(true);
    EXPECT_TRUE(strip.beforeButton()->isDown());
    area.setShowOriginal(false);
    EXPECT_FALSE(strip.beforeButton()->isDown());

    emit area.auditioningStarted();
    EXPECT_TRUE(strip.auditionButton()->isChecked());
    emit area.auditioningFinished();
    EXPECT_FALSE(strip.auditionButton()->isChecked());

    // Bound once only.
    MainWidget other;
    strip.setMainWidget(&other);
    other.setSplitMode(MainScene::SPLITMODE(1));
    EXPECT_EQ(strip.shownSplitMode(), 2);
    strip.grab().save(QStringLiteral("/tmp/preview-before-after.png"));
}
