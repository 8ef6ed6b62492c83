// The rotation cursor faces the crop frame from the pointer's side.
#include "ToolCursors.h"

#include <gtest/gtest.h>

TEST(ToolCursors, TheRotationCursorTurnsToFaceTheFrame)
{
    // A 300 x 200 frame: its top-right corner at (150, -100) from the centre.
    const QPointF corner(150, -100);
    const struct
    {
        QPointF offset;
        double turn;
    } cases[] = {
        {{0, 150}, 0},       // below
        {{200, 0}, -90},     // right
        {{0, -150}, -180},   // above
        {{-200, 0}, -270},   // left
        {{150, 99}, -90},    // just right of the bottom-right diagonal
        {{150, 101}, 0},     // just below it
        {{150, -100}, -180}, // on the top-right diagonal itself: above
        {{-150, -99}, -270}, // just left of the top-left diagonal
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolCursors::rotationTurn(c.offset, corner), c.turn) << c.offset.x() << "," << c.offset.y();
}
