/*
 * Checks the helpers that empty a layout, fit a rectangle into a screen's available area and move
 * a point onto a screen. A global test environment, registered while statics are initialised,
 * creates the one QApplication before the first test and destroys it after the last. The tests
 * share nothing else. The geometry checks use either fixed numbers or the sizes the running
 * platform reports, so they hold for whatever screen the offscreen platform offers.
 */
#include "WindowUtils.h"

#include <gtest/gtest.h>

#include "RunTemporaryFolder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// The widget helpers need a QApplication; this executable makes its own.
class WidgetEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Both variables are set before the QApplication is made, because the platform plugin is
        // chosen in its constructor. The offscreen one needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication refers to argc_ and argv_ for as long as it lives. They are declared before
    // app_, so they are also destroyed after it.
    int argc_ = 1;
    char name_[16] = "window_utils";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

TEST(ClearLayout, NestedLayoutNowWidgetsLater)
{
    QWidget host;
    auto* outer = new QVBoxLayout(&host);
    // A QPointer turns null when its object is destroyed, which lets the test watch deletions
    // without touching freed memory.
    QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
    outer->addWidget(top);
    auto* nested = new QHBoxLayout;
    QPointer<QHBoxLayout> nestedGuard = nested;
    QPointer<QLabel> left = new QLabel(QStringLiteral("left"));
    QPointer<QLabel> right = new QLabel(QStringLiteral("right"));
    nested->addWidget(left);
    nested->addWidget(right);
    outer->addLayout(nested);
    // A stretch is a layout item with neither widget nor layout behind it, the third kind the
    // clearing has to cope with.
    outer->addStretch();

    clearLayout(outer);
    EXPECT_EQ(outer->count(), 0);
    EXPECT_TRUE(nestedGuard.isNull());
    // The labels have left the layout but still exist, as their deletion is merely posted.
    EXPECT_FALSE(top.isNull());
    EXPECT_FALSE(left.isNull());

    // No event loop is running here, and processEvents() would leave deferred deletes waiting, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(left.isNull());
    EXPECT_TRUE(right.isNull());
    clearLayout(nullptr);
}

struct ConstrainCase {
    QRect rect;
    QRect expected;
};

class Constrain : public ::testing::TestWithParam<ConstrainCase> {};

TEST_P(Constrain, IntoAvailableGeometry)
{
    // Covers x from 0 to 1279 and y from 25 to 799. In the second vector the right edge is 1110 +
    // 200 = 1310, 30 too far, so x becomes 1080; the bottom is 730 + 90 = 820, 20 too far, so y
    // becomes 710.
    const QRect available(0, 25, 1280, 775); // a menu bar at the top
    EXPECT_EQ(constrainToAvailableGeometry(GetParam().rect, available), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Vectors, Constrain, ::testing::Values(
    ConstrainCase{QRect(100, 100, 200, 100), QRect(100, 100, 200, 100)},
    // Out at the bottom right by 20 and 30: moved up and left by exactly that.
    ConstrainCase{QRect(1110, 730, 200, 90), QRect(1080, 710, 200, 90)},
    // Out at the top left.
    ConstrainCase{QRect(-40, 0, 200, 100), QRect(0, 25, 200, 100)},
    // Larger than the screen: the available geometry itself.
    ConstrainCase{QRect(300, 300, 2000, 1000), QRect(0, 25, 1280, 775)},
    ConstrainCase{QRect(-500, -500, 3000, 3000), QRect(0, 25, 1280, 775)}));

TEST(Constrain, UsesTheWidgetsScreen)
{
    QWidget widget;
    const QRect available = widget.screen()->availableGeometry();
    const QRect inside(available.left() + 10, available.top() + 10, 50, 40);
    EXPECT_EQ(constrainToAvailableGeometry(inside, &widget), inside);
    // Ten pixels larger on each side, so it cannot fit by moving and shrinks to the available
    // area.
    EXPECT_EQ(constrainToAvailableGeometry(available.adjusted(-10, -10, 10, 10), &widget), available);
}

// A point on the screen stays; one off it is clamped into the screen's
// geometry, one pixel inside its right and bottom edges.
TEST(NearestPointOnAScreen, ClampsOffScreenPointsOnePixelInsideTheFarEdges)
{
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    struct Case
    {
        QPoint asked;
        QPoint expected;
    };
    // QRect::right() is the last column inside, left + width - 1. On a screen 800 wide starting at
    // 0, x = 799 is still on it and stays, while x = 839 becomes 798. On the left and top the
    // clamp goes to the edge itself, without the extra pixel.
    for (const Case& c : {Case{g.topLeft() + QPoint(5, 7), g.topLeft() + QPoint(5, 7)},
                          Case{{g.right(), g.bottom()}, {g.right(), g.bottom()}},
                          Case{{g.right() + 40, g.top() + 10}, {g.right() - 1, g.top() + 10}},
                          Case{{g.left() + 20, g.bottom() + 1}, {g.left() + 20, g.bottom() - 1}},
                          Case{{g.right() + 3, g.bottom() + 900}, {g.right() - 1, g.bottom() - 1}},
                          Case{{g.left() - 50, g.top() - 60}, g.topLeft()}})
        EXPECT_EQ(nearestPointOnAScreen(c.asked), c.expected) << c.asked.x() << "," << c.asked.y();
}

} // namespace
