/*
 * Checks the geometric transform settings of an image: their text form, the accessors that take an
 * orientation, and the size arithmetic. A value is set and read in the view of an orientation from
 * 1 to 8 and has to agree when read in another. Values out of range are refused and leave the
 * earlier value in place. The text form holds only what differs from the defaults, so the default
 * settings write an empty text and an empty text reads back as the defaults.
 */
#include "TransformParameters.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

TEST(TransformParameters, TextFormWritesOnlyWhatDiffersAndReadsItBack)
{
    TransformParameters p;
    EXPECT_TRUE(p.toJsonString().isEmpty());
    EXPECT_TRUE(p.fromJsonString(QString()));
    EXPECT_EQ(p, TransformParameters::defaults());

    p.setConstrained(false);
    EXPECT_EQ(p.toJsonString(), QStringLiteral("{\"constrain\":false}"));

    TransformParameters referenceOnly;
    // A reference on its own does not count as a difference: otherwise default settings still
    // write an empty text. The full case below carries a reference next to other changes, and
    // there it is written and read back.
    referenceOnly.setReferenceParameters(p);
    EXPECT_TRUE(referenceOnly.toJsonString().isEmpty());

    // Every field away from its default survives a write and a read.
    TransformParameters full;
    full.setPerspectiveType(1);
    full.setVerticalKeystone(1, 0.25);
    full.setHorizontalKeystone(1, -0.125);
    full.setQuadPerspective(1, QPolygonF({QPointF(-0.4, -0.5), QPointF(0.5, -0.45), QPointF(0.45, 0.5),
                                          QPointF(-0.5, 0.4), QPointF(-0.4, -0.5)}));
    full.setXScale(1, 1.5);
    full.setYScale(1, 0.75);
    full.setRotation(1, -12.5);
    full.setOffset(1, QPointF(0.25, -1.5));
    full.setAdjustedSize(1, QSize(3000, 2000));
    full.setAspectRatio(1, QSize(3, 2));
    full.setFillColor(QColor(10, 20, 30, 40));
    full.setPreviewOnly(true);
    full.setReferenceParameters(p);
    TransformParameters back;
    ASSERT_TRUE(back.fromJsonString(full.toJsonString()));
    EXPECT_EQ(back, full);
    ASSERT_TRUE(back.hasReferenceParameters());
    TransformParameters nested;
    back.referenceParameters(nested);
    EXPECT_FALSE(nested.isConstrained());

    // Members out of bounds or of the wrong type keep their defaults; a text
    // that is no object changes nothing.
    const char* const refused[] = {"{\"adjustedSize\":{\"w\":99.9,\"h\":500}}", "{\"fillColor\":{\"r\":255,\"g\":0,\"b\":0}}",
                                   "{\"perspectiveTypeKey\":2}", "{\"quadPerspective\":[[0,0],[1,0],[1,1]]}",
                                   "{\"rotation\":\"10\"}", "{\"xScale\":3}", "{\"offset\":{\"x\":2.5,\"y\":0}}"};
    for (const char* text : refused) {
        TransformParameters q;
        ASSERT_TRUE(q.fromJsonString(QString::fromUtf8(text))) << text;
        EXPECT_EQ(q, TransformParameters::defaults()) << text;
    }
    EXPECT_FALSE(full.fromJsonString(QStringLiteral("[1,2]")));
    EXPECT_EQ(full.xScale(1), 1.5);
}

TEST(TransformParameters, AccessorsConvertOrientationsAndKeepBounds)
{
    TransformParameters p;
    QSignalSpy changes(&p, &TransformParameters::dataChanged);
    // A refused size leaves no trace, so the signal must stay silent too.
    p.setAdjustedSize(1, QSize(50, 300));
    EXPECT_EQ(changes.count(), 0);
    // Orientation 6 swaps the axes: 800 by 600 set there is 600 by 800 in orientation 1.
    p.setAdjustedSize(6, QSize(800, 600));
    EXPECT_EQ(p.adjustedSize(1), QSize(600, 800));
    EXPECT_EQ(p.adjustedSize(6), QSize(800, 600));
    // One negative side unsets the whole size to (-1, -1). That is a change, the second one
    // signalled after the 800 by 600 size.
    p.setAdjustedSize(1, QSize(-1, 300));
    EXPECT_EQ(p.adjustedSize(1), QSize(-1, -1));
    EXPECT_EQ(changes.count(), 2);

    // The bound itself is allowed: 0.6 is taken, 0.61 is refused and 0.6 stays.
    p.setVerticalKeystone(1, 0.6);
    EXPECT_EQ(p.verticalKeystone(1), 0.6);
    p.setVerticalKeystone(1, 0.61);
    EXPECT_EQ(p.verticalKeystone(1), 0.6);
    // In the orientations that swap the axes a vertical keystone is stored as a horizontal one.
    // Orientation 6 keeps the sign and orientation 8 turns it.
    p.setVerticalKeystone(6, 0.3);
    EXPECT_EQ(p.horizontalKeystone(1), 0.3);
    p.setVerticalKeystone(8, 0.3);
    EXPECT_EQ(p.horizontalKeystone(1), -0.3);

    // Orientation 2 is mirrored, so the same turn reads with the opposite sign. The 60.5 degrees
    // below are out of range and leave the 10.
    p.setRotation(1, 10);
    EXPECT_EQ(p.rotation(2), -10);
    p.setRotation(1, 60.5);
    EXPECT_EQ(p.rotation(1), 10);

    p.setOffset(6, QPointF(0.5, 0));
    EXPECT_EQ(p.offset(1), QPointF(0, -0.5));
    EXPECT_EQ(p.offset(6), QPointF(0.5, 0));
    // Every orientation's point mapping is undone by its inverse.
    for (int o = 0; o <= 9; ++o)
        EXPECT_EQ(TransformParameters::fromOrientation(o, TransformParameters::toOrientation(o, QPointF(0.3, -0.7))),
                  QPointF(0.3, -0.7)) << o;

    p.setXScale(6, 1.5);
    EXPECT_EQ(p.yScale(1), 1.5);
    EXPECT_EQ(p.xScale(1), 1);

    const QPolygonF before = p.quadPerspective(1);
    // Both polygons are refused: the first has four points, the second has five but does not end
    // where it began. A quadrilateral is given as five points, the last equal to the first.
    p.setQuadPerspective(1, QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}));
    p.setQuadPerspective(1, QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), QPointF(0, 0.5)}));
    EXPECT_EQ(p.quadPerspective(1), before);
    // A quadrilateral set in any orientation reads back the same in it.
    const QPolygonF shown({QPointF(-0.4, -0.5), QPointF(0.5, -0.45), QPointF(0.45, 0.5), QPointF(-0.5, 0.4),
                           QPointF(-0.4, -0.5)});
    for (int o = 1; o <= 8; ++o) {
        p.setQuadPerspective(o, shown);
        EXPECT_EQ(p.quadPerspective(o), shown) << o;
    }
}

TEST(TransformParameters, SizeArithmetic)
{
    TransformParameters p;
    p.setAdjustedSize(1, QSize(1000, 1000));
    // The 1000 by 1000 crop shown at 500 by 500 is a scale of one half, so the whole 4000 by 3000
    // image is 2000 by 1500. The next line goes the other way: at 2000 by 1500 the crop measures
    // 500 by 500.
    EXPECT_EQ(p.outputSize(1, QSize(4000, 3000), QSize(500, 500)), QSize(2000, 1500));
    EXPECT_EQ(p.transformedSize(1, QSize(4000, 3000), QSize(2000, 1500)), QSize(500, 500));
    p.setPreviewOnly(true);
    // With preview only set the size no longer crops. It gives the shape of a canvas around the
    // whole image: a square that holds 2000 by 1500 is 2000 by 2000.
    EXPECT_EQ(p.transformedSize(1, QSize(4000, 3000), QSize(2000, 1500)), QSize(2000, 2000));
    EXPECT_FALSE(p.hasAdjustedSize());

    TransformParameters ratio;
    ratio.setAspectRatio(1, QSize(2, 3));
    // The ratio 2:3 is turned to suit the landscape image, so a height of 400 gives 400 * 3 / 2 =
    // 600.
    EXPECT_EQ(ratio.widthForHeight(QSize(0, 400), 1, QSize(6000, 4000)), QSize(600, 400));
    EXPECT_EQ(ratio.heightForWidth(QSize(600, 0), 1, QSize(6000, 4000)), QSize(600, 400));
    // Empty and unset sizes never divide by zero.
    for (const QSize& bad : {QSize(0, 0), QSize(-1, -1), QSize(0, 300)}) {
        EXPECT_EQ(p.transformedSize(1, bad, QSize(200, 100)), QSize(200, 100));
        EXPECT_EQ(p.outputSize(1, QSize(4000, 3000), bad), bad);
        ratio.setAspectRatio(1, QSize(0, 0));
        EXPECT_EQ(ratio.widthForHeight(QSize(0, 400), 1, bad), QSize(0, 400));
    }
}

TEST(TransformParameters, RenderCheckTellsIdentityAndPreviewOnlyApart)
{
    TransformParameters p;
    EXPECT_TRUE(TransformParameters::leavesRenderUnchanged(QString()));
    EXPECT_TRUE(TransformParameters::leavesRenderUnchanged(QStringLiteral("{}")));
    p.setRotation(1, 5);
    EXPECT_FALSE(TransformParameters::leavesRenderUnchanged(p.toJsonString()));
    // A preview-only transform does not reach the render, so the 5-degree turn that counted above
    // no longer does.
    p.setPreviewOnly(true);
    EXPECT_TRUE(TransformParameters::leavesRenderUnchanged(p.toJsonString()));
    // Texts that do not read leave the default transform.
    EXPECT_TRUE(TransformParameters::leavesRenderUnchanged(QStringLiteral("not json")));
    EXPECT_TRUE(TransformParameters::leavesRenderUnchanged(QStringLiteral("None")));
}

} // namespace
