// The overlays' protected point follows the picture through quarter turns
// and mirrors.
#include "ProtectLocation.h"

#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"

#include <gtest/gtest.h>

namespace {

const int kPoint = fourCharCode("TLcp");

QString turned(const QString& point, bool clockwise, bool counterClockwise, bool horizontal, bool vertical)
{
    MediaParams edit;
    edit.setValue(0, kPoint, point);
    transformProtectLocation(edit, clockwise, counterClockwise, horizontal, vertical);
    return edit.value(kPoint).toString();
}

} // namespace

TEST(ProtectLocation, ThePointFollowsTheImage)
{
    registerEditParameters();
    struct Case { const char* point; bool cw, ccw, h, v; const char* expected; };
    const Case cases[] = {
        { "0.25 0.75", true, false, false, false, "0.25 0.25" },
        { "0.25 0.75", false, true, false, false, "0.75 0.75" },
        { "0.25 0.75", false, false, true, false, "0.75 0.75" },
        { "0.25 0.75", false, false, false, true, "0.25 0.25" },
        // Turned left, then mirrored both ways.
        { "0.1 0.2", false, true, true, true, "0.8 0.1" },
        { "0.5 0.5", false, false, false, false, "0.5 0.5" },
        // A damaged part is 0, as the render reads it, and turns with the image.
        { "nan 0.5", true, false, false, false, "0.5 0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(turned(QLatin1String(c.point), c.cw, c.ccw, c.h, c.v), QLatin1String(c.expected)) << c.point;
    EXPECT_EQ(formatPointF(0.1f, 1.0f / 3), QStringLiteral("0.1 0.333333"));

    // An edit without a point gets none; the orientation change finds the
    // transform once it is installed.
    MediaParams bare;
    transformProtectLocation(bare, true, false, false, false);
    EXPECT_FALSE(bare.currentLayer().values.contains(kPoint));
    installProtectLocationEditServices();
    MediaParams edit;
    edit.setValue(0, kPoint, QStringLiteral("0.25 0.75"));
    ASSERT_TRUE(bool(OrientationTransforms::instance().textures));
    OrientationTransforms::instance().textures(edit, true, false, false, false);
    EXPECT_EQ(edit.value(kPoint).toString(), QStringLiteral("0.25 0.25"));
}
