// The aperture shape chooser: its eleven shapes, their names and thumbnails,
// and the kernel built for a shape and the bokeh settings.
#include "KernelControl.h"

#include "BokehKernelSettings.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "KernelShapeDescriptor.h"
#include "SingleChannelImage.h"
#include "UiGrab.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const int kShape = fourCharCode("BKas");

// The parameter table is registered once for the suite, before a control is built, and each test
// then gets a fresh control. The 60 x 60 size given to it is the thumbnail size that the pixel
// checks below count on.
class Chooser : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registerEditParameters(); }
    KernelControl control { kShape, QString(), QStringLiteral("Shape"), QSize(60, 60) };
};

float sample(const BFImageBufferPtr& image, int x, int y)
{
    // The buffer is read as one channel of floats. The image must not be null and x and y must lie
    // inside its area, since the pointer is followed unchecked.
    return *SingleChannelImage<float>(*image).SampleAt(x, y);
}

} // namespace

TEST_F(Chooser, OffersElevenShapesInOrderAndNamesOnlyItsOwn)
{
    const QStringList ids = control.ids();
    // Circle, Heart and the nine blade counts from 3 to 11 make eleven. The test stops here on
    // another count, because the entries are indexed next.
    ASSERT_EQ(ids.size(), 11);
    EXPECT_EQ(ids.first(), QStringLiteral("Internal&Circle"));
    EXPECT_EQ(ids.at(1), QStringLiteral("Internal&Heart"));
    EXPECT_EQ(ids.at(2), QStringLiteral("Internal&3 Blades"));
    EXPECT_EQ(ids.last(), QStringLiteral("Internal&11 Blades"));
    EXPECT_EQ(control.displayName(QStringLiteral("Internal&7 Blades")), QStringLiteral("7 Blades"));
    // A foreign identifier is shown as it is and has no thumbnail.
    EXPECT_EQ(control.displayName(QStringLiteral("Files&Star")), QStringLiteral("Files&Star"));
    EXPECT_EQ(control.image(QStringLiteral("Files&Star")), nullptr);
    // The prefix is matched with its case. A shape name is found for exactly two parts around one
    // "&"; a third part or a missing prefix gives an empty name.
    EXPECT_FALSE(KernelControl::isInternalShape(QStringLiteral("internal&Circle")));
    EXPECT_EQ(KernelControl::shapeName(QStringLiteral("Internal&Heart")), QStringLiteral("Heart"));
    EXPECT_EQ(KernelControl::shapeName(QStringLiteral("Internal&Heart&2")), QString());
    EXPECT_EQ(KernelControl::shapeName(QStringLiteral("Heart")), QString());
}

TEST_F(Chooser, ThumbnailsShowEachShapeWithTheDefaultSettings)
{
    const BFImageBufferPtr circle = control.image(QStringLiteral("Internal&Circle"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->area.Width(), 60);
    EXPECT_EQ(circle->area.Height(), 60);
    // Radius 28 * (1 - 0.3 * 0.1) = 27.16 about the middle, its edge
    // softened by the default creamy 10.
    EXPECT_GT(sample(circle, 30, 30), 0.9f);
    // 25 pixels from the middle is inside the radius of 27.16 and 29 is outside. The corner pixel
    // (1, 1) is about 41 away, beyond the soft edge, and must be exactly 0.
    EXPECT_GT(sample(circle, 30 + 25, 30), 0.5f);
    EXPECT_LT(sample(circle, 30 + 29, 30), 0.1f);
    EXPECT_EQ(sample(circle, 1, 1), 0.0f);
    // A misspelt internal shape is drawn as the circle; three blades are not.
    const BFImageBufferPtr misspelt = control.image(QStringLiteral("Internal&12 Blades"));
    const BFImageBufferPtr blades = control.image(QStringLiteral("Internal&3 Blades"));
    ASSERT_NE(misspelt, nullptr);
    ASSERT_NE(blades, nullptr);
    // Both count pixels by adding up comparisons. The misspelt shape must match in all 60 x 60 =
    // 3600, while blades count as different only by more than half, so small changes along the
    // soft edge do not add up to a false difference.
    int sameAsCircle = 0, differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            sameAsCircle += sample(misspelt, x, y) == sample(circle, x, y);
            differ += std::abs(sample(blades, x, y) - sample(circle, x, y)) > 0.5f;
        }
    EXPECT_EQ(sameAsCircle, 3600);
    EXPECT_GT(differ, 100);
}

TEST_F(Chooser, CreamyValuesSoftenOrHollowTheKernel)
{
    struct Case { int creamy; float softness, hollowness; };
    // The sign chooses the effect and a hundredth of the amount is its strength: -40 gives
    // hollowness 0.4, 25 gives softness 0.25, and 0 gives neither. The ring position follows the
    // hollowness.
    for (const Case& c : { Case { -40, 0.0f, 0.4f }, Case { 25, 0.25f, 0.0f }, Case { 0, 0.0f, 0.0f } }) {
        BokehKernelSettings kernel;
        // The result is written into the kernel passed last. The other settings stay fixed, so
        // creamy alone varies, and the radius of 20 has to come out unchanged for each value.
        KernelControl::buildApertureKernel(QStringLiteral("Internal&5 Blades"), 0, 0, c.creamy, 0, false, 20.0f,
                                           kernel);
        EXPECT_FLOAT_EQ(kernel.softness, c.softness) << c.creamy;
        EXPECT_FLOAT_EQ(kernel.hollowness, c.hollowness) << c.creamy;
        EXPECT_FLOAT_EQ(kernel.ringPosition, c.hollowness) << c.creamy;
        EXPECT_FLOAT_EQ(kernel.radius, 20.0f);
        EXPECT_TRUE(kernel.shape);
    }
}

TEST_F(Chooser, ThePushedShapeShowsItsNameAndSteppingReportsTheNext)
{
    QSignalSpy changed(&control, &ParameterControl::ValueChanged);
    control.SetValueWithKey(kShape, QStringLiteral("Internal&Circle"));
    EXPECT_EQ(control.currentId(), QStringLiteral("Internal&Circle"));
    // Going to another shape and back shows that real changes made by a push are silent too, not
    // just the first one.
    control.SetValueWithKey(kShape, QStringLiteral("Internal&6 Blades"));
    control.SetValueWithKey(kShape, QStringLiteral("Internal&Circle"));
    EXPECT_EQ(changed.count(), 0);
    control.show();
    // The step starts from the shape pushed last, Circle, and the next in the list is Heart.
    QTest::mouseClick(control.nextButton(), Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("Internal&Heart"));
    UiGrab::of(control, QStringLiteral("bokeh-kernel-control"));
}
