// Where popovers go, how exec ends, and their frame.
#include "Popover.h"
#include "PopoverPlacement.h"
#include "UiGrab.h"
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One placement without offsets: the anchor and the popover's size go in, the expected top left
// corner comes out, all in screen coordinates.
struct PlacementCase
{
    const char* name;
    QRect anchor;
    QSize size;
    QPoint expected;
};

TEST(PopoverPlacement, CentredUnderTheAnchorAndKeptOnTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    // Where the popover doesn't fit it is pushed back inside. Right edge: 789 - 49 = 740 would end
    // past 800, so x = 800 - 100 = 700. Bottom edge: y = 600 - 60 = 540, which covers the anchor
    // instead of going above it. When it is too large for the screen, the right edge wins across
    // (800 - 1000 = -200) but the top wins down (0).
    const PlacementCase cases[] = {
        // Centre (309, 109): x = 309 - 49 = 260; top = anchor bottom 119 + 2 (even height: + 1 more).
        {"centred", QRect(300, 100, 20, 20), QSize(99, 30), QPoint(260, 122)},
        {"odd height", QRect(300, 100, 20, 20), QSize(99, 31), QPoint(260, 121)},
        {"right edge", QRect(780, 100, 20, 20), QSize(100, 30), QPoint(700, 122)},
        {"left edge", QRect(0, 100, 20, 20), QSize(100, 30), QPoint(0, 122)},
        {"bottom edge: over the anchor", QRect(300, 580, 20, 20), QSize(100, 60), QPoint(260, 540)},
        {"wider than the screen: right edges meet", QRect(300, 100, 20, 20), QSize(1000, 30), QPoint(-200, 122)},
        {"taller than the screen: the top stays", QRect(300, 100, 20, 20), QSize(100, 900), QPoint(260, 0)},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(PopoverPlacement::position(c.anchor, c.size, screen, 0, 0), c.expected) << c.name;
    // Offsets move it before it is kept on the screen.
    EXPECT_EQ(PopoverPlacement::position(QRect(300, 100, 20, 20), QSize(99, 30), screen, -20, 30), QPoint(240, 152));
    // 122 - 500 = -378 is above the screen, so y becomes 0.
    EXPECT_EQ(PopoverPlacement::position(QRect(300, 100, 20, 20), QSize(99, 30), screen, 0, -500), QPoint(260, 0));
    // Another screen's area (to the right of the first).
    const QRect second(800, 0, 800, 600);
    // The anchor lies across both screens. Centred, x would be 799 - 49 = 750, and the given area
    // moves it to 800.
    EXPECT_EQ(PopoverPlacement::position(QRect(790, 100, 20, 20), QSize(100, 30), second, 0, 0), QPoint(800, 122));
}

TEST(Popover, ExecRunsUntilHiddenAndClosesAnOpenMenuFirst)
{
    Popover popover;
    popover.setWidget(new QLabel(QStringLiteral("content")));
    // Qt::Popup is made of several bits, so the masked flags are compared with the whole value,
    // not just tested for non-zero.
    EXPECT_EQ(popover.windowFlags() & Qt::Popup, Qt::Popup);
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    // popup() returns at once, unlike exec(), so the menu is still open when the popover starts.
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    // Set up before exec, which blocks until the popover is hidden; the checks inside run while it
    // is open.
    UiTestApplication::answerNextPopup<Popover>([&menu](Popover* open) {
        EXPECT_FALSE(menu.isVisible());
        EXPECT_TRUE(open->isRunning());
        open->hide();
    });
    popover.exec(QRect(100, 100, 20, 20));
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.isRunning());
    // Again, ended by its content.
    UiTestApplication::answerNextPopup<Popover>([](Popover* open) { open->widget()->close(); open->close(); });
    // The same popover can be run a second time; the check is that exec returns at all.
    popover.exec(QRect(100, 100, 20, 20), 5, 5);
}

TEST(Popover, DestroyedWhileOpenItsExecReturns)
{
    auto* owner = new QWidget;
    // Made with new because its owner deletes it. The QPointer turns null at that moment, and
    // after exec returns nothing else may be called on the popover.
    QPointer<Popover> popover = new Popover(owner);
    popover->setWidget(new QLabel(QStringLiteral("content")));
    UiTestApplication::answerNextPopup<Popover>([owner](Popover*) { delete owner; });
    popover->exec(QRect(50, 50, 10, 10));
    EXPECT_TRUE(popover.isNull());
}

TEST(Popover, ReplacedContentIsKeptAndTheFrameIsTheStyleSheets)
{
    Popover popover;
    // setWidget takes a replaced widget out of the layout but doesn't delete it, so the test
    // deletes this one itself.
    QPointer<QLabel> first = new QLabel(QStringLiteral("first"));
    popover.setWidget(first);
    auto* second = new QLabel(QStringLiteral("second"));
    second->setFixedSize(120, 40);
    popover.setWidget(second);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(popover.popoverLayout()->indexOf(first), -1);
    EXPECT_EQ(popover.widget(), second);
    delete first;
    // Null empties the popover; second stays alive and is put back below.
    popover.setWidget(nullptr);
    EXPECT_EQ(popover.widget(), nullptr);
    popover.setWidget(second);
    popover.updateSize();
    // The frame adds 14 pixels to the content in each direction: 134 x 54.
    EXPECT_EQ(popover.size(), QSize(120 + 14, 40 + 14));
    const UiGrab grab = UiGrab::of(popover);
    EXPECT_TRUE(UiGrab::near(grab.colorAt(QPoint(0, 20)), QColor(0x46, 0x46, 0x46), 2)) << grab.path().toStdString();
    // Just inside the outermost pixels the darker background begins, so the lighter border is one
    // pixel wide.
    EXPECT_TRUE(grab.isUniform(QRect(1, 1, 5, 5), QColor(0x27, 0x27, 0x27), 2));
}

} // namespace
