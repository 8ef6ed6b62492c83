// Comparing the first two views: the searched shift on pictures made here,
// the grey strips a user shift leaves, and the window's keys and title.
#include <gtest/gtest.h>

#include "Comparitron.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTest>

namespace {

// Blocks of random colours, so any shift of the centre shows.
QImage detailed(int width, int height, QPoint contentShift = QPoint())
{
    // Format_ARGB32 gives each pixel 32 bits, so setPixel below stores a plain colour rather than
    // an index into a colour table.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by 3 makes 3 x 3 blocks, and subtracting the shift first moves the content
            // right and down: with a shift of (5, 3), pixel (5, 3) falls in block (0, 0), as pixel
            // (0, 0) does without a shift.
            const int bx = (x - contentShift.x()) / 3;
            const int by = (y - contentShift.y()) / 3;
            // The seed depends on the block alone and the generator is rebuilt for each pixel, so
            // a whole block gets one colour and two pictures agree wherever their shifted contents
            // overlap.
            QRandomGenerator block(quint32(bx * 7919 + by * 104729 + 12345));
            image.setPixel(x, y, qRgb(int(block.bounded(256)), int(block.bounded(256)), int(block.bounded(256))));
        }
    return image;
}

QImage uniform(int width, int height)
{
    // On a flat picture every shift matches equally well, so the result shows which candidate wins
    // a tie.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(120, 130, 140));
    return image;
}

uint8_t at(const BFImageBuffer& buffer, int x, int y, int c)
{
    return *static_cast<uint8_t*>(buffer(Vector2<int>(x, y), c));
}

TEST(Comparitron, TheSearchFindsTheShiftWithinItsRadius)
{
    struct Case
    {
        // The uniform rows reveal the search radius through its first corner. The expected values
        // fit a tenth of the shorter side: 160 / 10 = 16, 40 / 10 = 4 and 9 / 10 = 0.
        const char* name;
        QImage first, second;
        QPoint expected;
    } const cases[] = {
        {"identical detail", detailed(200, 160), detailed(200, 160), {0, 0}},
        {"content moved by (5, 3)", detailed(200, 160), detailed(200, 160, {5, 3}), {5, 3}},
        {"uniform: the first candidate", uniform(200, 160), uniform(200, 160), {-16, -16}},
        {"100 x 40: radius 4", uniform(100, 40), uniform(100, 40), {-4, -4}},
        {"narrower than 10", uniform(9, 50), uniform(9, 50), {0, 0}},
        {"different sizes: the common area", detailed(200, 160), detailed(230, 170, {2, -1}), {2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects (99, 99), so a search that leaves the output untouched fails.
        QPoint found(99, 99);
        ASSERT_NE(Comparitron::compareImages(c.first, c.second, {}, 0, &found), nullptr);
        EXPECT_EQ(found, c.expected);
    }
}

TEST(Comparitron, AUserShiftLeavesGreyStripsAndDifferenceModeSubtracts)
{
    QPoint found;
    const BFImageBufferPtr plain = Comparitron::compareImages(detailed(120, 90), detailed(120, 90), {}, 1, &found);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(at(*plain, 60, 45, 0), 0);
    // The user shift is applied on top of the searched one and is not reported in found, which
    // stays (0, 0).
    const BFImageBufferPtr moved = Comparitron::compareImages(detailed(120, 90), detailed(120, 90), {3, 0}, 1, &found);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(found, QPoint(0, 0));
    // Shifting by 3 leaves the last 3 of 120 columns, 117 to 119, without a partner; they are
    // filled with 64 in each channel.
    for (int x = 117; x < 120; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at(*moved, x, 10, c), 64) << x;
    // Column 116 still has a partner, so its sum must differ from the 192 of a grey pixel.
    EXPECT_NE(at(*moved, 116, 10, 0) + at(*moved, 116, 10, 1) + at(*moved, 116, 10, 2), 3 * 64);
}

TEST(Comparitron, ArrowsMoveTheUserShiftAndPageUpTheModeWhileTheListHasFocus)
{
    Comparitron window(nullptr);
    EXPECT_EQ(window.windowTitle(), "calculateOffset (0,0) userOffset (0,0)  Mode:deltaE");
    window.show();
    auto* area = window.findChild<QScrollArea*>("scrollArea");
    area->setFocus();
    QApplication::setActiveWindow(&window);
    // Activation and focus arrive through the event loop, so the test waits for them before
    // sending keys.
    QTRY_VERIFY(area->hasFocus());
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Right);
    QTest::keyClick(area, Qt::Key_Up);
    QTest::keyClick(area, Qt::Key_PageUp);
    // Two Right presses give x = 2 and one Up gives y = -1, as y grows downwards.
    EXPECT_EQ(window.userOffset(), QPoint(2, -1));
    EXPECT_EQ(window.windowTitle(), "calculateOffset (0,0) userOffset (2,-1)  Mode:Difference");
    // From Difference another Page Up wraps round to deltaE.
    QTest::keyClick(area, Qt::Key_PageUp);
    EXPECT_TRUE(window.windowTitle().endsWith("Mode:deltaE"));
    // Without a preview in a split layout there is nothing to show.
    window.compare();
    EXPECT_TRUE(window.resultPixmap().isNull());
}

} // namespace
