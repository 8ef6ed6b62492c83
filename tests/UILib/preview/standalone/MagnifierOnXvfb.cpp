// The pixel magnifier on a real X server of two screens, without a
// compositor: a frameless tool window that opens where it is moved, on
// either screen, takes no focus from the window under it, and is round by
// its mask (the corners are not part of the window). A program of its own:
// the X server must exist before the application does.
#include "PixelPicker.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

XvfbServer& xServer()
{
    static XvfbServer two(XvfbServer::twoScreens());
    return two;
}

const bool onTwoScreens = xServer().becomeTheDisplay();

TEST(MagnifierOnXvfb, ARoundToolWindowWhereItIsMovedThatTakesNoFocus)
{
    LV_REQUIRE_XVFB(xServer());
    ASSERT_TRUE(onTwoScreens);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    PixelPicker magnifier;
    EXPECT_TRUE(magnifier.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(magnifier.windowFlags().testFlag(Qt::FramelessWindowHint));
    QImage sample(PixelPicker::kSampleSize, PixelPicker::kSampleSize, QImage::Format_ARGB32);
    sample.fill(Qt::red);
    magnifier.setImage(sample);
    for (const QPoint& at : {QPoint(300, 200), QPoint(1500, 300)}) {
        SCOPED_TRACE(at.x());
        magnifier.move(at);
        magnifier.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&magnifier));
        ASSERT_TRUE(QTest::qWaitFor([&] { return magnifier.frameGeometry().topLeft() == at; }, 3000))
            << magnifier.frameGeometry().x() << "," << magnifier.frameGeometry().y();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return magnifier.windowHandle()->screen() == QGuiApplication::screenAt(at + QPoint(71, 71)); }, 3000));
        EXPECT_EQ(magnifier.size(), QSize(PixelPicker::kSize, PixelPicker::kSize));
        QTest::qWait(100);
        EXPECT_EQ(QApplication::activeWindow(), &window) << "the magnifier takes no focus";
        // Round without a compositor: the mask holds the centre, not the corners.
        const QRegion mask = magnifier.mask();
        ASSERT_FALSE(mask.isEmpty());
        EXPECT_TRUE(mask.contains(QPoint(71, 71)));
        EXPECT_FALSE(mask.contains(QPoint(2, 2)));
        EXPECT_FALSE(mask.contains(QPoint(140, 140)));
        magnifier.hide();
    }
}

} // namespace
