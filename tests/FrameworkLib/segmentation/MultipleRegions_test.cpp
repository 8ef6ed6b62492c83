/*
 * Exercises a list of editable regions through its public calls, its signals and the text line it
 * is saved as. Adding, appending or reading regions moves a shared active index, and the
 * active-region calls then act on whatever that index names, or do nothing when it names none.
 * Signal spies record the index reported at each change, so the tests pin the order and number of
 * signals as well as the final state. Geometry is checked by placing centres in normalised units
 * and comparing with pixel positions in a common test image. The last tests feed damaged, extreme
 * and oversized lines to the reader and check what it keeps.
 */
#include "MultipleRegions.h"

#include "PlanarRegion.h"
#include "RadialRegion.h"

#include "RegionTestImage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTransform>

#include <cmath>

namespace {

using namespace RegionTestImage;

// Reads the first argument of each recorded signal, oldest first, without clearing the spy. Later
// expectations in a test therefore repeat the earlier values: {0} first, then {0, 1, 2}.
QList<int> changes(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}

TEST(MultipleRegions, AddingRegions)
{
    MultipleRegions list;
    EXPECT_EQ(list.activeRegionIndex, -1);
    QSignalSpy changed(&list, &MultipleRegions::activeRegionChanged);
    const SingleRegionPtr first = list.addRegion(1, false, 0);
    ASSERT_NE(dynamic_cast<RadialRegion *>(first.get()), nullptr);
    EXPECT_EQ(first->regionNumber, 1);
    EXPECT_EQ(list.activeRegionIndex, 0);
    EXPECT_EQ(changes(changed), QList<int>{0});

    // The second argument sets the erasing state and the third comes back as podIndex. The number
    // in the display name is the region's own and runs across kinds: this is the first planar
    // region, yet it is number 2.
    const SingleRegionPtr half = list.addRegion(3, true, 4);
    const auto *planar = dynamic_cast<PlanarRegion *>(half.get());
    ASSERT_NE(planar, nullptr);
    EXPECT_EQ(planar->kind, 3);
    EXPECT_TRUE(planar->isErasing());
    EXPECT_EQ(planar->podIndex(), 4);
    EXPECT_EQ(planar->width(), 0.1f);
    EXPECT_EQ(planar->feather, 1.0f);
    EXPECT_EQ(half->displayName(), QStringLiteral("Half Planar 2"));
    EXPECT_EQ(list.region(1), half);

    // Numbers continue above the highest, never filling gaps.
    list.region(0)->regionNumber = 5;
    // The numbers in the list are now 5 and 2, so the next is 6, not 3.
    EXPECT_EQ(list.addRegion(2, false, 0)->regionNumber, 6);
    // An unknown kind returns null, adds nothing and sends no signal, as the count and the
    // recorded changes below confirm.
    EXPECT_EQ(list.addRegion(7, false, 0), nullptr);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(changes(changed), (QList<int>{0, 1, 2}));

    RadialRegion copy;
    copy.regionNumber = 9;
    copy.hoverHandle = 2;
    // Appending stores a separate object, so locals may be passed. The region keeps its own number
    // 9 and its hover state instead of being numbered anew, and it becomes the active one.
    list.appendRegion(copy);
    PlanarRegion band;
    band.kind = 3;
    list.appendRegion(band);
    EXPECT_EQ(list.activeRegionIndex, 4);
    EXPECT_EQ(list.region(3)->regionNumber, 9);
    EXPECT_EQ(list.region(3)->hoverHandle, 2);
    EXPECT_EQ(list.region(4)->regionType(), 3);
    EXPECT_NE(list.region(4).get(), &band);
}

TEST(MultipleRegions, RemovingAndClearing)
{
    MultipleRegions list;
    for (int i = 0; i < 3; ++i)
        list.addRegion(1, false, 0);
    QSignalSpy changed(&list, &MultipleRegions::activeRegionChanged);
    // The last added region, index 2, is active. Removing it moves the selection back to index 1,
    // the new last one.
    list.removeActiveRegion();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.activeRegionIndex, 1);
    list.setActiveRegion(0, false);
    // With index 0 of two removed, the following region slides into its place. The index stays 0
    // but names another region, so the change is still signalled; that is the second 0 in the list
    // below.
    list.removeActiveRegion();
    EXPECT_EQ(list.activeRegionIndex, 0);
    list.removeActiveRegion();
    EXPECT_EQ(list.activeRegionIndex, -1);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(changes(changed), (QList<int>{1, 0, 0, -1}));
    // Nothing is active any more, so this removes nothing and the signal count stays at 4.
    list.removeActiveRegion();
    EXPECT_EQ(changed.count(), 4);

    // clear signals before it lets the regions go, even when there are none.
    list.addRegion(1, false, 0);
    // The start value -1 tells a signal that never came from one sent while the list held 0
    // regions. It is set again before the second clear for the same reason.
    int heldAtSignal = -1;
    QObject::connect(&list, &MultipleRegions::activeRegionChanged, [&] { heldAtSignal = list.count(); });
    list.clear();
    EXPECT_EQ(heldAtSignal, 1);
    EXPECT_EQ(list.count(), 0);
    heldAtSignal = -1;
    list.clear();
    EXPECT_EQ(heldAtSignal, 0);
}

TEST(MultipleRegions, TheActiveRegion)
{
    MultipleRegions list;
    EXPECT_EQ(list.activeOpacity(), 1.0f);
    // With no region in the list these two calls have nothing to act on, and they leave no setting
    // behind for regions added later.
    list.toggleActiveInverted();
    list.setActiveOpacity(0.5f);
    list.addRegion(1, false, 0);
    list.addRegion(2, false, 0);
    // The region added last is active, so the opacity and the erasing toggle reach index 1 and
    // leave index 0 alone.
    list.setActiveOpacity(0.25f);
    list.toggleActiveInverted();
    EXPECT_EQ(list.activeOpacity(), 0.25f);
    EXPECT_TRUE(list.region(1)->isErasing());
    EXPECT_FALSE(list.region(0)->isErasing());

    QSignalSpy clicked(&list, &MultipleRegions::activeRegionClicked);
    QSignalSpy changed(&list, &MultipleRegions::activeRegionChanged);
    // A receiver of the click may move the selection; the change reports where it ended.
    const auto connection = QObject::connect(&list, &MultipleRegions::activeRegionClicked,
        [&list](int) { list.activeRegionIndex = 1; });
    // The click is sent first and reports 0. Its receiver then writes index 1 straight into the
    // list, and the change signal that follows reports 1.
    list.setActiveRegion(0, true);
    QObject::disconnect(connection);
    EXPECT_EQ(changes(clicked), QList<int>{0});
    EXPECT_EQ(changes(changed), QList<int>{1});
    list.setActiveRegion(0, false);
    EXPECT_EQ(clicked.count(), 1);

    list.deselect();
    // A second deselect changes nothing and sends nothing, so a single -1 is recorded.
    list.deselect();
    EXPECT_EQ(changes(changed), (QList<int>{1, 0, -1}));
    EXPECT_EQ(list.activeOpacity(), 1.0f);

    // An index that names no region is harmless to the active-region operations.
    list.setActiveRegion(7, false);
    list.toggleActiveInverted();
    list.setActiveOpacity(0.1f);
    list.removeActiveRegion();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.activeOpacity(), 1.0f);

    list.region(0)->hoverHandle = 6;
    list.region(1)->dragHandle = 11;
    // No region is active here, yet both are reached: the hover handle returns to 0, while the
    // drag handle returns to 8.
    list.clearHover();
    EXPECT_EQ(list.region(0)->hoverHandle, 0);
    EXPECT_EQ(list.region(1)->dragHandle, 8);
}

TEST(MultipleRegions, HitTestPrefersOtherCentres)
{
    MultipleRegions list;
    list.addRegion(1, false, 0);
    const SingleRegionPtr other = list.addRegion(1, false, 0);
    // The other centre sits on the active region's +x radius handle.
    other->setCenter(QPointF(0.12, 0));
    list.setActiveRegion(0, false);
    const QPointF handle = other->centerInImage(kImage);
    // Starts at a value not expected from any call below, so hitTest has to write the code on a
    // miss too.
    int code = -1;
    EXPECT_EQ(list.hitTest(handle, kImage, code, 1), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(list.hitTest(QPointF(1500, 1000), kImage, code, 1), 0);
    // The active region's own centre gives code 2, where the centre of the other region gave 1. A
    // miss gives index -1 with code 0.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(list.hitTest(QPointF(5, 5), kImage, code, 1), -1);
    EXPECT_EQ(code, 0);

    // Of two centres in reach the nearer wins.
    MultipleRegions two;
    two.addRegion(1, false, 0)->setCenter(QPointF(0, 0));
    // Dividing by kD turns 8 pixels into normalised units, so the centres lie at x 1500 and 1508.
    // The point 1505 is 5 and 3 pixels away and picks index 1; 1503 is 3 and 5 away and picks
    // index 0.
    two.addRegion(1, false, 0)->setCenter(QPointF(8 / kD, 0));
    // Adding had made the second region active; without a selection both compete as equals.
    two.deselect();
    EXPECT_EQ(two.hitTest(QPointF(1505, 1000), kImage, code, 1), 1);
    EXPECT_EQ(two.hitTest(QPointF(1503, 1000), kImage, code, 1), 0);
}

TEST(MultipleRegions, ShapeTransformsAndCentre)
{
    MultipleRegions list;
    EXPECT_EQ(list.weightedCenter(kImage), QPointF(1499.5, 999.5));
    // An empty list answers with the middle of the image counted between pixel centres. One pixel,
    // column 10 and row 20, gives exactly (10, 20), not (10.5, 20.5).
    EXPECT_EQ(list.weightedCenter(IntRect(10, 20, 11, 21)), QPointF(10, 20));

    const SingleRegionPtr radial = list.addRegion(1, false, 0);
    radial->setCenter(QPointF(0.1, -0.05));
    const QPointF alone = list.weightedCenter(kImage);
    EXPECT_NEAR(alone.x(), 1500 + 0.1 * kD, 1e-2);
    EXPECT_NEAR(alone.y(), 1000 - 0.05 * kD, 1e-2);

    // A second region of the same area moves the centre half way to it.
    const SingleRegionPtr second = list.addRegion(1, false, 0);
    second->setCenter(QPointF(-0.3, 0.2));
    // The averages are (0.1 - 0.3) / 2 = -0.1 across and (-0.05 + 0.2) / 2 = 0.075 down, both
    // scaled by kD.
    EXPECT_NEAR(list.weightedCenter(kImage).x(), 1500 - 0.1 * kD, 1e-2);
    EXPECT_NEAR(list.weightedCenter(kImage).y(), 1000 + 0.075 * kD, 1e-2);

    list.setActiveRegion(0, false);
    const QPainterPath shape = list.shape(kImage);
    // With the winding rule, pieces drawn in the same direction stay filled where they overlap;
    // the odd-even rule would leave a hole there.
    EXPECT_EQ(shape.fillRule(), Qt::WindingFill);
    // The inactive region adds just a patch around its centre, which holds a point 40 pixels away
    // but not one at 60. The active region reaches out to its radius of 0.2 kD.
    EXPECT_TRUE(shape.contains(second->centerInImage(kImage) + QPointF(40, 0)));
    EXPECT_FALSE(shape.contains(second->centerInImage(kImage) + QPointF(60, 0)));
    EXPECT_TRUE(shape.contains(radial->centerInImage(kImage) + QPointF(0.2 * kD, 0)));

    list.rotateFlipAll(true, false, false, false);
    // The quarter turn maps (x, y) to (-y, x), so (0.1, -0.05) becomes (0.05, 0.1). It applies to
    // the whole list, not just the active region.
    EXPECT_EQ(list.region(0)->center(), QPointF(0.05, 0.1));
    EXPECT_EQ(list.region(1)->center(), QPointF(-0.2, -0.3));
    // The shift is in normalised units: -0.2 + 0.5 gives 0.3.
    list.transformAll(QTransform().translate(0.5, 0), 1.0);
    EXPECT_EQ(list.region(1)->center(), QPointF(0.3, -0.3));
}

TEST(MultipleRegions, ListLine)
{
    MultipleRegions list;
    // An empty list writes its count alone. Otherwise the count is followed by the active index,
    // and then by the kind and six numbers for each region.
    EXPECT_EQ(list.toString(), QStringLiteral("0"));
    list.addRegion(1, false, 0);
    // The whole-edit filter's default for its blur regions.
    EXPECT_EQ(list.toString(), QStringLiteral("1 0 1 0 0 0.2 0.2 0 0.4"));
    list.addRegion(3, true, 2)->setCenter(QPointF(0.25, -0.5));
    EXPECT_EQ(list.toString(), QStringLiteral("2 1 1 0 0 0.2 0.2 0 0.4 3 0.25 -0.5 50 0.1 0 1"));

    MultipleRegions back;
    QSignalSpy changed(&back, &MultipleRegions::activeRegionChanged);
    back.fromString(list.toString());
    // Reading two regions sends one signal with the final index, not one for each region.
    EXPECT_EQ(changes(changed), QList<int>{1});
    ASSERT_EQ(back.count(), 2);
    EXPECT_EQ(back.activeRegionIndex, 1);
    EXPECT_EQ(back.toString(), list.toString());
    EXPECT_EQ(back.region(1)->regionType(), 3);
    EXPECT_EQ(back.region(1)->center(), QPointF(0.25, -0.5));
}

TEST(MultipleRegions, ReadingListLines)
{
    // Each case gives a line, the number of regions that must survive reading it, and the active
    // index expected afterwards.
    struct Case {
        const char *text;
        int regions;
        int active;
    } cases[] = {
        {"0", 0, -1},
        {"", 0, -1},
        {"-3 0 1 0 0 0.2 0.2 0 0.4", 0, -1},
        {"1 0 1 0.1 -0.2 0.3 0.3 0.5 0.4", 1, 0},
        // Too few regions for the count: what was read stays, the index names none.
        {"2 1 1 0 0 0.2 0.2 0 0.4", 1, -1},
        // -1 selects nothing and keeps every region.
        {"2 -1 1 0 0 0.2 0.2 0 0.4 2 0 0 50 0.1 0 1", 2, -1},
        {"1 -7 1 0 0 0.2 0.2 0 0.4", 1, -1},
        // An unknown kind ends the reading: its numbers cannot be skipped.
        {"3 0 1 0 0 0.2 0.2 0 0.4 7 1 2 3 4 5 6 1 0 0 0.2 0.2 0 0.4", 1, 0},
        {"1", 0, -1},
        {"2 0 1 0.5", 1, 0},
        {"999999999 0 1 0 0 0.2 0.2 0 0.4", 1, 0},
    };
    for (const Case &c : cases) {
        MultipleRegions list;
        // The list starts with a region of its own, so the cases that expect 0 also prove that
        // reading replaces the old content even when the line yields nothing.
        list.addRegion(2, false, 0);
        list.fromString(c.text);
        EXPECT_EQ(list.count(), c.regions) << c.text;
        EXPECT_EQ(list.activeRegionIndex, c.active) << c.text;
    }

    MultipleRegions list;
    list.fromString("1 0 1 0.1 -0.2 0.3 0.3 0.5 0.4");
    const auto *radial = dynamic_cast<RadialRegion *>(list.region(0).get());
    ASSERT_NE(radial, nullptr);
    // Centres pass through float when read, and 0.1f widened to double is not 0.1, so the expected
    // values take the same path.
    EXPECT_EQ(radial->center(), QPointF(double(0.1f), double(-0.2f)));
    EXPECT_EQ(radial->radiusX, 0.3f);
    EXPECT_EQ(radial->radiusY, 0.3f);
    EXPECT_EQ(radial->angle, 0.5f);
    EXPECT_EQ(radial->feather, 0.4f);

    // A deselected list written and read back keeps its regions.
    list.deselect();
    MultipleRegions back;
    back.fromString(list.toString());
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(back.activeRegionIndex, -1);
}

TEST(MultipleRegions, HostileListLines)
{
    MultipleRegions list;
    // Numbers that are not finite fall back to defaults: centre 0, angle 0, feather 0.4. Finite
    // radii are limited instead, -3 to 0.001 and 1e30 to 1000. The second region's centre keeps
    // its y of 5, so centres may lie far from the middle.
    list.fromString("2 0 1 inf nan -3 1e30 nan inf 2 0.75 5 1 1e300 0 0");
    ASSERT_EQ(list.count(), 2);
    const auto *radial = dynamic_cast<RadialRegion *>(list.region(0).get());
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->center(), QPointF(0, 0));
    EXPECT_EQ(radial->radiusX, 0.001f);
    EXPECT_EQ(radial->radiusY, 1000.0f);
    EXPECT_EQ(radial->angle, 0.0f);
    EXPECT_EQ(radial->feather, 0.4f);
    const auto *planar = dynamic_cast<PlanarRegion *>(list.region(1).get());
    ASSERT_NE(planar, nullptr);
    EXPECT_EQ(planar->center(), QPointF(0.75, 5));
    EXPECT_EQ(planar->halfLength(), 50.0f);
    EXPECT_EQ(planar->width(), 0.2f);
    // The results are dropped on purpose: the calls just have to finish with such extreme radii.
    list.weightedCenter(kImage);
    list.shape(kImage);

    // Unlike the huge count above, this line really contains all 20000 regions, so the text does
    // not run out first. Reading keeps the first maximumRegions instead of rejecting the whole
    // line.
    QString many = QStringLiteral("20000 0");
    for (int i = 0; i < 20000; ++i)
        many += QStringLiteral(" 1 0 0 0.2 0.2 0 0.4");
    list.fromString(many);
    EXPECT_EQ(list.count(), MultipleRegions::maximumRegions);
}

} // namespace
