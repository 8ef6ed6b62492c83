// A window placed by its frame's top-left comes onto its screen once the
// window manager's borders are known, and only when it filled the screen
// and the borders alone made it larger.
#include "WindowFrameFit.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

TEST(WindowFrameFit, AFrameLargerThanItsScreenByItsBordersAloneIsCutToTheScreen)
{
    // Worked by hand for a screen of 1280x800 and a frame with a 1 px border,
    // a 19 px title bar and a 4 px bottom handle (openbox's).
    const QRect screen(0, 0, 1280, 800);
    const QMargins borders(1, 20, 1, 5);
    const struct
    {
        const char* what;
        QRect frame;
        QRect expected;
    } cases[] = {
        { "on the screen", QRect(100, 80, 802, 625), QRect(100, 80, 802, 625) },
        { "given the whole screen", QRect(0, 0, 1282, 825), QRect(0, 0, 1280, 800) },
        { "stored by an earlier build", QRect(-1, -20, 1282, 825), QRect(0, 0, 1280, 800) },
        { "stored maximized", QRect(0, 0, 1282, 806), QRect(0, 0, 1280, 800) },
        { "as wide as the screen, half its height", QRect(0, 300, 1282, 425), QRect(0, 300, 1280, 425) },
        { "left half off by the user", QRect(700, 500, 802, 625), QRect(700, 500, 802, 625) },
        { "reaching past the bottom by its borders", QRect(200, 150, 902, 675), QRect(200, 150, 902, 675) },
        { "larger than the screen by more than its borders", QRect(0, 0, 1285, 826), QRect(0, 0, 1285, 826) },
        { "off the screen", QRect(1400, 0, 802, 625), QRect(1400, 0, 802, 625) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFrameFit::fitted(c.frame, borders, screen), c.expected) << c.what;
    // Without borders nothing is cut.
    EXPECT_EQ(WindowFrameFit::fitted(QRect(0, 0, 1281, 800), QMargins(), screen), QRect(0, 0, 1281, 800));
}

// The offscreen platform draws a frame of 2 px around a window once it is
// shown: a window placed by its frame's top-left and given the whole area
// comes onto the area, and is left alone afterwards.
TEST(WindowFrameFit, AWindowGivenTheWholeAreaComesOntoItOnceItsFrameIsKnown)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.move(area.topLeft());
    window.resize(area.size());
    WindowFrameFit::keepOn(&window, area);
    WindowFrameFit::keepOn(&window, area);
    EXPECT_EQ(window.findChildren<WindowFrameFit*>().size(), 1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == area; }, 5000))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on " << area.width() << "x"
        << area.height();
    EXPECT_EQ(window.geometry(), area.marginsRemoved(QMargins(2, 2, 2, 2)));
    // Done once: the user's own place later is the user's.
    const QRect later(area.topLeft() + QPoint(5, 5), QSize(area.width() / 2, area.height() / 2));
    window.setGeometry(later);
    QTest::qWait(50);
    EXPECT_EQ(window.geometry(), later);
    EXPECT_TRUE(window.findChildren<WindowFrameFit*>().isEmpty());
}

// A window whose minimum is the whole area (the minimum of a large
// QT_SCALE_FACTOR bounded by a small screen) still comes onto the area with
// its frame: the minimum gives way by the borders.
TEST(WindowFrameFit, AMinimumAsLargeAsTheAreaGivesWaySoTheFrameFits)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setMinimumSize(area.size());
    window.move(area.topLeft());
    window.resize(area.size());
    WindowFrameFit::keepOn(&window, area);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() == area; }, 5000))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on " << area.width() << "x"
        << area.height();
    EXPECT_EQ(window.minimumSize(), area.marginsRemoved(QMargins(2, 2, 2, 2)).size());
}

} // namespace
