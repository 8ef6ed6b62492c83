// The before/after strip over a real preview area: the split menu sets the
// area's mode and the button follows the mode however it was set; Before
// shows the original while held and follows it; the audition button
// mirrors the area's auditioning.
#include "BeforeAfterWidget.h"
#include "MainWidget.h"
#include "LvPushButton.h"
#include "UiGrab.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

TEST(BeforeAfterWidgetTest, TheStripDrivesAndMirrorsThePreviewArea)
{
    MainWidget area;
    BeforeAfterWidget strip;
    EXPECT_EQ(strip.shownSplitMode(), -1);
    EXPECT_TRUE(strip.splitButton()->icon().isNull()) << "no icon until bound";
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
    // A preview area not shown starts no auditioning: a click leaves the
    // button off rather than showing an audition that is not there.
    QTest::mouseClick(strip.auditionButton(), Qt::LeftButton);
    EXPECT_FALSE(area.isAuditioning());
    EXPECT_FALSE(strip.auditionButton()->isChecked());

    // Bound once only.
    MainWidget other;
    strip.setMainWidget(&other);
    other.setSplitMode(MainScene::SPLITMODE(1));
    EXPECT_EQ(strip.shownSplitMode(), 2);
    strip.grab().save(UiGrab::keptPath(QStringLiteral("preview-before-after")));
}

// The split menu worked as a user does: a click on the split button pops
// the menu up, a click on an entry sets the preview's split, and the button
// shows that entry's icon.
TEST(BeforeAfterWidgetTest, TheSplitButtonsMenuSetsTheSplitByClicks)
{
    MainWidget area;
    BeforeAfterWidget strip;
    strip.setMainWidget(&area);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    struct Case
    {
        const char* entry;
        int mode;
    };
    for (const Case& c : {Case{"After/Before Vertical", 3}, Case{"Before/After Horizontal", 2}, Case{"No Split", 0}}) {
        QStringList offered;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                offered << action->text();
                if (action->text() == QLatin1String(c.entry))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            }
            if (menu->isVisible())
                menu->close();
        });
        // The press runs the menu until a choice closes it.
        QTest::mouseClick(strip.splitButton(), Qt::LeftButton);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("No Split"), QStringLiteral("Before/After Horizontal"),
                                        QStringLiteral("After/Before Horizontal"), QStringLiteral("Before/After Vertical"),
                                        QStringLiteral("After/Before Vertical")}));
        EXPECT_EQ(int(area.splitMode()), c.mode) << c.entry;
        EXPECT_EQ(strip.shownSplitMode(), c.mode) << c.entry;
        qint64 shown = -1;
        for (QAction* action : strip.splitActions())
            if (action->data().toInt() == c.mode)
                shown = action->icon().cacheKey();
        EXPECT_EQ(strip.splitButton()->icon().cacheKey(), shown) << c.entry;
    }
    UiGrab::of(strip, QStringLiteral("strip"));
}

// Each split entry and the audition button show the pictures made for them.
TEST(BeforeAfterWidgetTest, TheSplitsAndTheAuditionShowTheirPictures)
{
    BeforeAfterWidget strip;
    const struct
    {
        int mode;
        const char* file;
    } splits[] = { { 0, "res:split_none_24_normal.png" },
                   { 2, "res:split_vertical_AB_24_normal.png" },
                   { 4, "res:split_vertical_BA_24_normal.png" },
                   { 1, "res:split_horizontal_BA_24_normal.png" },
                   { 3, "res:split_horizontal_AB_24_normal.png" } };
    const auto same = [](const QIcon& icon, const char* file, QIcon::State state) {
        const QPixmap picture = QIcon(QLatin1String(file)).pixmap(QSize(24, 24));
        return !picture.isNull()
            && icon.pixmap(QSize(24, 24), QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32)
            == picture.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QList<QAction*> actions = strip.splitActions();
    ASSERT_EQ(actions.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(actions[i]->data().toInt(), splits[i].mode);
        EXPECT_TRUE(same(actions[i]->icon(), splits[i].file, QIcon::Off)) << splits[i].file;
    }
    auto* audition = strip.findChild<QToolButton*>(QStringLiteral("auditionButton"));
    ASSERT_NE(audition, nullptr);
    EXPECT_TRUE(same(audition->icon(), "res:spotlight.png", QIcon::Off));
    EXPECT_TRUE(same(audition->icon(), "res:spotlight-on.png", QIcon::On));
}
