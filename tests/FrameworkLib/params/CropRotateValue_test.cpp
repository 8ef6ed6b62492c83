/*
 * Checks how a crop box with an angle is read from text, written back, repaired and carried
 * through image turns. A CropRotateValue holds the angle and four edges given as fractions of the
 * frame, and its text lists them as angle, left, top, right, bottom. The tests go from the text
 * forms, raw and sanitised, to the quarter turns between stored and shown orientation, and then to
 * turns and mirrors applied to the crop kept in a MediaParams edit. The last test reaches the same
 * change through the process-wide OrientationTransforms instance, which it alters and puts back.
 */
#include "CropRotateValue.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"

#include <gtest/gtest.h>

namespace {

CropRotateValue box(double angle, double l, double t, double r, double b)
{
    CropRotateValue v;
    v.angle = angle;
    v.left = l;
    v.top = t;
    v.right = r;
    v.bottom = b;
    v.isSet = true;
    return v;
}

// The tolerance is absolute and serves the angle and the edges alike: 1e-4 of a 3000 pixel side is
// 0.3 pixel. Passing 0 demands equal numbers.
void expectNear(const CropRotateValue &v, const CropRotateValue &w, double tolerance = 1e-4)
{
    EXPECT_NEAR(v.angle, w.angle, tolerance);
    EXPECT_NEAR(v.left, w.left, tolerance);
    EXPECT_NEAR(v.top, w.top, tolerance);
    EXPECT_NEAR(v.right, w.right, tolerance);
    EXPECT_NEAR(v.bottom, w.bottom, tolerance);
}

} // namespace

TEST(CropRotateValue, ReadsTheTextForm)
{
    CropRotateValue const v(QStringLiteral("{ 3.5, 0.1, 0.2, 0.9, 0.8 }"), true);
    EXPECT_TRUE(v.isSet);
    EXPECT_DOUBLE_EQ(v.angle, 3.5);
    EXPECT_DOUBLE_EQ(v.left, 0.1);
    EXPECT_DOUBLE_EQ(v.bottom, 0.8);
    CropAndRotationParameters const p = v.parameters();
    EXPECT_FLOAT_EQ(p.angle, 3.5f);
    EXPECT_FLOAT_EQ(p.topLeft.y, 0.2f);
    EXPECT_FLOAT_EQ(p.bottomRight.x, 0.9f);
}

TEST(CropRotateValue, TextsAndWhetherTheySet)
{
    // Read with sanitising off, the second constructor argument. Braces are dropped wherever they
    // stand, so "0,}0{,0,1,1" still yields five numbers. An empty text reads as the identity, but
    // an empty field leaves the value unset. 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38. Writing keeps six significant digits.
    struct Case
    {
        const char *text;
        bool isSet;
        bool modified;
        const char *written;
    } const cases[] = {
        {"{0,0,0,1,1}", true, false, "{0,0,0,1,1}"},
        {"", true, false, "{0,0,0,1,1}"},
        {"None", false, false, ""},
        {"0,}0{,0,1,1", true, false, "{0,0,0,1,1}"},
        {"{0,,0,1,1}", false, false, ""},
        {"{0,0,0,1,0.5}", true, true, "{0,0,0,1,0.5}"},
        // Read as they stand, out of range or not; non-finite never.
        {"{50,0,0,1,1}", true, true, "{50,0,0,1,1}"},
        {"{nan,0,0,1,1}", false, false, ""},
        {"{0,inf,0,1,1}", false, false, ""},
        {"{0,1e39,0,1,1}", false, false, ""},
        {"{0.1234567,0,0,1,1}", true, true, "{0.123457,0,0,1,1}"},
    };
    for (const Case &c : cases) {
        CropRotateValue const v(QString::fromLatin1(c.text), false);
        EXPECT_EQ(v.isSet, c.isSet) << c.text;
        EXPECT_EQ(v.isModified(), c.modified) << c.text;
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.written)) << c.text;
    }
    EXPECT_EQ(CropRotateValue().toString(), QString());
}

TEST(CropRotateValue, SanitizingRepairsOrRefuses)
{
    // A wrong number of comma-separated fields, such as three or six, gives the identity, while
    // five fields with an unreadable one give an empty text. An angle of -45 still passes, 50 does
    // not. Edges are clamped to 0..1 before the box is judged: 1.2 and 1.5 both become 1, which
    // leaves no width, so that text is refused.
    struct Case
    {
        const char *text;
        const char *result;
    } const cases[] = {
        {"", ""},
        {"1,2,3", "{0,0,0,1,1}"},
        {"None", "{0,0,0,1,1}"},
        {"{10,0.1,0.1,0.9,0.9}", "{10,0.1,0.1,0.9,0.9}"},
        {"{-45,0.1,0.1,0.9,0.9}", "{-45,0.1,0.1,0.9,0.9}"},
        {"{50,0,0,1,1}", ""},
        {"{0,-0.5,0,1.5,1}", "{0,0,0,1,1}"},
        {"{0,1.2,0,1.5,1}", ""},
        {"{0,0,-1,1,0}", ""},
        {"{0,a,0,1,1}", ""},
        {"{nan,0,0,1,1}", ""},
        {"{0,0,0,1,}", ""},
        {"{0,0,0,1,,}", "{0,0,0,1,1}"},
        {"{0,0,0,1,inf}", ""},
        // Unturned, corners that span no box give no crop; turned, the
        // image's proportions decide and the value stays.
        {"{0,0.6,0,0.4,1}", ""},
        {"{-40,0.6,0,0.4,1}", "{-40,0.6,0,0.4,1}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CropRotateValue::sanitized(QString::fromLatin1(c.text)), QString::fromLatin1(c.result)) << c.text;

    // A text sanitised away reads as the identity, set.
    CropRotateValue const refused(QStringLiteral("{50,0.1,0.1,0.9,0.9}"), true);
    EXPECT_TRUE(refused.isSet);
    EXPECT_FALSE(refused.isModified());
    // With true, writing sanitises too: the angle of 60 is out of range and the text comes out
    // empty.
    EXPECT_EQ(box(60, 0, 0, 1, 1).toString(true), QString());

    EXPECT_FALSE(CropRotateValue::isModifiedText(QString()));
    EXPECT_FALSE(CropRotateValue::isModifiedText(QStringLiteral("{50,0.1,0.1,0.9,0.9}")));
    EXPECT_TRUE(CropRotateValue::isModifiedText(QStringLiteral("{0,0,0,1,0.5}")));
}

TEST(CropRotateValue, QuarterTurnsBetweenStoredAndShownOrientation)
{
    // Stored 3000 x 2000, shown upright at 2000 x 3000 (code 6 turns it
    // clockwise): the stored box x 300..1500, y 400..1200 shows at
    // x 2000 - y = 800..1600, y = x = 300..1500.
    const QSize shown(2000, 3000);
    const CropRotateValue stored = box(0, 0.1, 0.2, 0.5, 0.6);
    // In fractions, code 6 gives left = 1 - bottom = 0.4, top = old left = 0.1, right = 1 - top =
    // 0.8 and bottom = old right = 0.5.
    expectNear(CropRotateValue::toDisplayOrientation(stored, 6, shown), box(0, 0.4, 0.1, 0.8, 0.5));
    // Code 8 turns it counter-clockwise: x = y, y = 3000 - x.
    expectNear(CropRotateValue::toDisplayOrientation(stored, 8, shown), box(0, 0.2, 0.5, 0.6, 0.9));

    // Both directions take the size as shown, not as stored, so the same QSize goes into each
    // call.
    for (int orientation : {6, 8})
        for (const CropRotateValue &v : {stored, box(10, 0.2, 0.1, 0.7, 0.8), box(-30, 0.45, 0.05, 0.55, 0.95)}) {
            const CropRotateValue back = CropRotateValue::toStoredOrientation(
                CropRotateValue::toDisplayOrientation(v, orientation, shown), orientation, shown);
            SCOPED_TRACE(orientation);
            expectNear(back, v);
        }

    // Other codes, the identity and a frame of no size keep the value.
    expectNear(CropRotateValue::toDisplayOrientation(stored, 3, shown), stored, 0);
    expectNear(CropRotateValue::toDisplayOrientation(box(0, 0, 0, 1, 1), 6, shown), box(0, 0, 0, 1, 1), 0);
    expectNear(CropRotateValue::toDisplayOrientation(stored, 6, QSize(-1, -1)), stored, 0);
}

TEST(CropRotateValue, OrientationChangesKeepTheCroppedRegion)
{
    const QSize size(3000, 2000);
    // Puts the crop into the current layer of a fresh edit, changes the orientation and reads the
    // result back; s is the frame size before the change. The value passes through its text form,
    // so it is rounded to six significant digits, well within the default tolerance.
    const auto after = [&](const CropRotateValue &v, bool cw, bool ccw, bool mh, bool mv, QSize s) {
        MediaParams edit;
        edit.setValue(edit.currentLayerIndex(), EditKey::CropAndRotation, v.toString());
        CropRotateValue::applyOrientationChange(edit, cw, ccw, mh, mv, s);
        return CropRotateValue(edit.value(EditKey::CropAndRotation).toString(), true);
    };
    const CropRotateValue v = box(0, 0.1, 0.2, 0.5, 0.6);
    expectNear(after(v, true, false, false, false, size), box(0, 0.4, 0.1, 0.8, 0.5));
    // A mirror exchanges the two edges on its axis and counts them from the other side: left = 1 -
    // 0.5 = 0.5, right = 1 - 0.1 = 0.9. Top and bottom stay.
    expectNear(after(v, false, false, true, false, size), box(0, 0.5, 0.2, 0.9, 0.6));
    expectNear(after(v, false, false, false, true, size), box(0, 0.1, 0.4, 0.5, 0.8));
    // A mirror reverses the sense of rotation, so the angle changes sign; a quarter turn leaves it
    // alone.
    EXPECT_NEAR(after(box(5, 0.1, 0.2, 0.5, 0.6), false, false, true, false, size).angle, -5, 1e-6);
    EXPECT_NEAR(after(box(5, 0.1, 0.2, 0.5, 0.6), true, false, false, false, size).angle, 5, 1e-6);

    // Turning back undoes the turn, also for a straightened crop.
    const CropRotateValue turned = box(12, 0.2, 0.15, 0.75, 0.7);
    // The inner call turns the 3000 x 2000 frame counter-clockwise, which makes it 2000 x 3000.
    // The outer, clockwise call therefore needs the transposed size.
    expectNear(after(after(turned, false, true, false, false, size), true, false, false, false, size.transposed()),
               turned);

    // No crop stored: nothing is added.
    MediaParams plain;
    CropRotateValue::applyOrientationChange(plain, true, false, false, false, size);
    // Looks in the layer's map and the global one, so a crop added in either place would show.
    EXPECT_FALSE(plain.currentLayer().values.contains(EditKey::CropAndRotation));
    EXPECT_FALSE(plain.global().values.contains(EditKey::CropAndRotation));
}

TEST(CropRotateValue, TheOrientationTransformTurnsTheCropWithTheImage)
{
    // A copy is kept because the services are installed into the one instance of the process;
    // without the assignment at the end they would stay in place for later tests.
    const OrientationTransforms saved = OrientationTransforms::instance();
    CropRotateValue::installEditServices();
    ASSERT_TRUE(bool(OrientationTransforms::instance().cropRotate));
    MediaParams edit;
    edit.setValue(edit.currentLayerIndex(), EditKey::CropAndRotation, box(0, 0.1, 0.2, 0.5, 0.6).toString());
    // Rotated right, as a turn to orientation 6 asks: clockwise.
    OrientationTransforms::instance().cropRotate(edit, true, false, false, false, QSize(3000, 2000));
    expectNear(CropRotateValue(edit.value(EditKey::CropAndRotation).toString(), true), box(0, 0.4, 0.1, 0.8, 0.5));
    OrientationTransforms::instance() = saved;
}
