/*
 * Checks the region that owns a list of marks plus its own settings: numbering, copying,
 * orientation, bounds and the JSON form. Two helpers build marks and a filled region, and most
 * tests compare whole regions with ==, so the fields that operator looks at decide what they can
 * notice. Marks use coordinates centred on the image, with -1 and 1 at the edges, which the
 * orientation and bounds tests rely on. The reading tests feed incomplete, mistyped or oversized
 * JSON and check that each field falls back or is limited on its own, while a wrong type number
 * stops the read altogether.
 */
#include "SegmentationRegion.h"

#include "CoordinatePolygon.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Text that does not parse gives an empty object, not an error, so a typo in a test's JSON would
// be read as a region with no keys.
QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// The mark is created without a parent and is not deleted here; the callers hand it to a region
// through appendPolygon. It has a single point, so its bounds come from the brush radius alone.
CoordinatePolygon *pointMark(int type, bool include, int subType, const QPointF &point)
{
    auto *polygon = new CoordinatePolygon;
    polygon->setType(type);
    polygon->setInclude(include);
    polygon->setSubType(subType);
    polygon->setBaseWidth(1.0);
    polygon->appendCoordinate(CoordinateData(point));
    return polygon;
}

// The erasing, enabled, matting, expand and opacity values all differ from those of a new region,
// so a field lost in copying or in JSON makes the comparison fail. The expand of -2.25 lies within
// the limit of 11 applied on reading, otherwise the round trip could not return it.
SegmentationRegion sampleRegion()
{
    SegmentationRegion region(3);
    region.setErasing(true);
    region.setEnabled(false);
    region.setMatting(4);
    region.setExpand(-2.25);
    region.setOpacity(-40);
    CoordinatePolygon *polygon = region.addPolygon(CoordinatePolygon::PolygonType);
    polygon->appendCoordinate(CoordinateData(QPointF(-0.5, 0.1), 1.0, true));
    polygon->appendCoordinate(CoordinateData(QPointF(0.25, 0.75), 0.5));
    polygon->setPolygonComplete(true);
    CoordinatePolygon *marker = region.addPolygon(CoordinatePolygon::MarkerType);
    marker->setSubType(CoordinatePolygon::Lasso);
    marker->appendCoordinate(CoordinateData(QPointF(0.125, -0.375)));
    return region;
}

TEST(SegmentationRegion, MarksAndTheirNumbers)
{
    SegmentationRegion region;
    EXPECT_EQ(region.type(), 6);
    EXPECT_EQ(region.nextIdentifier(), 1);
    EXPECT_FALSE(region.uuid().isNull());
    const CoordinatePolygon *polygon = region.addPolygon(CoordinatePolygon::PolygonType);
    const CoordinatePolygon *marker = region.addPolygon(CoordinatePolygon::MarkerType);
    EXPECT_EQ(polygon->identifier(), 1);
    EXPECT_EQ(marker->identifier(), 2);
    EXPECT_EQ(polygon->baseWidth(), 1.0);
    EXPECT_EQ(marker->baseWidth(), 2.0);
    EXPECT_EQ(region.nextIdentifier(), 3);

    // A mark that brings its own number keeps it, and the counter stays at 3. The next mark
    // without a number then takes 3.
    auto *numbered = new CoordinatePolygon;
    numbered->setIdentifier(7);
    region.appendPolygon(numbered);
    EXPECT_EQ(numbered->identifier(), 7);
    EXPECT_EQ(region.nextIdentifier(), 3);
    QObject owner;
    // Appending clears the previous QObject parent, so the mark no longer goes away with owner.
    auto *fresh = new CoordinatePolygon(&owner);
    region.appendPolygon(fresh);
    EXPECT_EQ(fresh->identifier(), 3);
    EXPECT_EQ(fresh->parent(), nullptr);
    region.appendPolygon(nullptr);
    EXPECT_EQ(region.polygons().size(), 4);

    // With four marks the valid rows are 0 to 3; -1 and 4 are ignored. Removing row 1 then moves
    // the mark numbered 7 from row 2 to row 1.
    region.removePolygon(-1);
    region.removePolygon(4);
    EXPECT_EQ(region.polygons().size(), 4);
    region.removePolygon(1);
    EXPECT_EQ(region.polygons().at(1), numbered);

    const QUuid uuid = region.uuid();
    region.clearPolygons();
    EXPECT_TRUE(region.polygons().isEmpty());
    // Clearing the marks keeps the region's identity, unlike reset(), which gives a new one.
    EXPECT_EQ(region.uuid(), uuid);
}

TEST(SegmentationRegion, LassoMarkerIndex)
{
    SegmentationRegion region;
    EXPECT_EQ(region.lassoMarkerIndex(), -1);
    // Both conditions must hold: a polygon with the lasso subtype at 0 and a plain marker at 1
    // don't count. Rows 2 and 3 both match, and the first one wins.
    region.addPolygon(CoordinatePolygon::PolygonType)->setSubType(CoordinatePolygon::Lasso);
    region.addPolygon(CoordinatePolygon::MarkerType);
    EXPECT_EQ(region.lassoMarkerIndex(), -1);
    region.addPolygon(CoordinatePolygon::MarkerType)->setSubType(CoordinatePolygon::Lasso);
    region.addPolygon(CoordinatePolygon::MarkerType)->setSubType(CoordinatePolygon::Lasso);
    EXPECT_EQ(region.lassoMarkerIndex(), 2);
}

TEST(SegmentationRegion, CopiesAreDeepAndKeepTheIdentity)
{
    const SegmentationRegion source = sampleRegion();
    SegmentationRegion copy(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copy.uuid(), source.uuid());
    // The lists hold pointers, so a shallow copy would share marks and the renumbering to 99 would
    // also change source, leaving the two equal.
    EXPECT_NE(copy.polygons().first(), source.polygons().first());
    copy.polygons().first()->setIdentifier(99);
    EXPECT_NE(copy, source);

    SegmentationRegion assigned;
    assigned.addPolygon(CoordinatePolygon::MarkerType);
    assigned = source;
    EXPECT_EQ(assigned, source);
    // Self-assignment has to be handled: clearing the old marks before copying would empty the
    // very list being copied.
    assigned = assigned;
    EXPECT_EQ(assigned, source);

    assigned.reset();
    EXPECT_NE(assigned.uuid(), source.uuid());
    EXPECT_NE(assigned, source);
    EXPECT_TRUE(assigned.polygons().isEmpty());
    EXPECT_EQ(assigned.podIndex(), 0);
    EXPECT_FALSE(assigned.isErasing());
    EXPECT_EQ(assigned.opacity(), 100);
}

TEST(SegmentationRegion, OrientationMovesEveryMark)
{
    SegmentationRegion region = sampleRegion();
    const SegmentationRegion before(region);
    // A turn by 30 degrees with scaling is not a quarter turn or a mirror, and the marks stay as
    // they were.
    region.applyTransform(QTransform().rotate(30).scale(2, 2));
    EXPECT_EQ(region, before);
    region.rotateRight();
    // A right turn maps (x, y) to (-y, x) about the centre, so (-0.5, 0.1) becomes (-0.1, -0.5).
    // Swapping and negating lose no precision, so turning back gives exactly the old region.
    EXPECT_EQ(region.polygons().at(0)->points(), (QList<QPointF>{{-0.1, -0.5}, {-0.75, 0.25}}));
    EXPECT_EQ(region.polygons().at(1)->points(), (QList<QPointF>{{0.375, 0.125}}));
    region.rotateLeft();
    EXPECT_EQ(region, before);
    region.flipHorizontal();
    region.flipVertical();
    // The two flips negate x and y in turn, so (0.125, -0.375) becomes (-0.125, 0.375).
    EXPECT_EQ(region.polygons().at(1)->points(), (QList<QPointF>{{-0.125, 0.375}}));
}

TEST(SegmentationRegion, BoundingRect)
{
    const IntRect area(0, 0, 100, 50);
    SegmentationRegion region;
    // Without marks the result is the one pixel in the middle of the corners: (0 + 100) / 2 = 50
    // and (0 + 50) / 2 = 25.
    EXPECT_EQ(region.boundingRect(area), QRectF(50, 25, 1, 1));

    // The marks are measured in the 101 x 51 rectangle of the area's corners.
    const double radius = std::hypot(101.0, 51.0) / 100 / 2;
    // On each axis -0.5 lies a quarter of the way along: 101 / 4 = 25.25 and 51 / 4 = 12.75. A
    // width of 1.0 is one percent of the diagonal, about 1.13, so the radius is about 0.57. The
    // excluding marker at three quarters reaches 11 radii, about 6.2 pixels, beyond its point.
    region.appendPolygon(pointMark(CoordinatePolygon::PolygonType, true, 0, QPointF(-0.5, -0.5)));
    region.appendPolygon(pointMark(CoordinatePolygon::MarkerType, true, CoordinatePolygon::Exclude, QPointF(0.5, 0.5)));
    const QRectF both = region.boundingRect(area);
    EXPECT_NEAR(both.left(), 25.25 - radius, 1e-9);
    EXPECT_NEAR(both.top(), 12.75 - radius, 1e-9);
    EXPECT_NEAR(both.right(), 75.75 + 11 * radius, 1e-9);
    EXPECT_NEAR(both.bottom(), 38.25 + 11 * radius, 1e-9);

    // The first mark decides: if it takes away from the image, the selection starts from
    // everything, and the small including mark added after it can't shrink the bounds. In the
    // earlier case the excluding marker came second, so the bounds stayed tight.
    for (CoordinatePolygon *first : {pointMark(CoordinatePolygon::PolygonType, false, 0, QPointF(0, 0)),
                                     pointMark(CoordinatePolygon::MarkerType, true, CoordinatePolygon::Exclude, QPointF(0, 0))}) {
        SegmentationRegion excluding;
        excluding.appendPolygon(first);
        excluding.appendPolygon(pointMark(CoordinatePolygon::PolygonType, true, 0, QPointF(0.9, 0.9)));
        EXPECT_EQ(excluding.boundingRect(area), QRectF(0, 0, 101, 51));
    }

    // Marks without points leave nothing to bound: the middle pixel.
    SegmentationRegion hollow;
    hollow.addPolygon(CoordinatePolygon::PolygonType);
    // Halving rounds towards zero, so (-7 + 4) / 2 gives -1 and (-3 + 2) / 2 gives 0. Rounding
    // down would move the pixel to (-2, -1).
    EXPECT_EQ(hollow.boundingRect(IntRect(-7, -3, 4, 2)), QRectF(-1, 0, 1, 1));
}

TEST(SegmentationRegion, TextOfANewRegion)
{
    SegmentationRegion region;
    // The keys stand in alphabetical order, as QJsonObject keeps them, and the text is compact.
    // The uuid is filled in at run time because every new region has its own.
    const QString expected = QStringLiteral("{\"enabled\":true,\"erasing\":false,\"expand\":0,\"matting\":1,"
                                            "\"nextIdentifier\":1,\"opacity\":100,\"podIndex\":0,\"polygons\":[],"
                                            "\"type\":6,\"uuid\":\"%1\"}")
                                 .arg(region.uuid().toString());
    EXPECT_EQ(region.toString(), expected);
    EXPECT_TRUE(region.uuid().toString().startsWith('{'));
    EXPECT_EQ(region.toLocal8Bit(), expected.toLocal8Bit());
}

TEST(SegmentationRegion, JsonRoundTrip)
{
    const SegmentationRegion region = sampleRegion();
    const QString text = region.toString();
    EXPECT_FALSE(text.contains(' '));
    SegmentationRegion back;
    back.fromJson(objectOf(text.toUtf8()));
    EXPECT_EQ(back, region);
    EXPECT_EQ(back.expand(), -2.25);
    EXPECT_EQ(back.polygons().at(0)->coordinateAt(0), CoordinateData(QPointF(-0.5, 0.1), 1.0, true));
}

TEST(SegmentationRegion, LenientReading)
{
    const SegmentationRegion original = sampleRegion();
    SegmentationRegion region(original);
    // A type other than 6 rejects the object before any field is read, so the opacity of 5 is not
    // taken over either.
    region.fromJson(objectOf(R"({"type": 4, "opacity": 5})"));
    EXPECT_EQ(region, original);

    // A missing type is accepted, but reading is not a merge: absent keys go back to their
    // defaults, so enabled turns true and matting drops from 4 to 1. Both an empty object and a
    // bare number in the list become a default mark, which keeps the positions of the others.
    region.fromJson(objectOf(R"({"opacity": 5, "polygons": [{}, 3]})"));
    EXPECT_EQ(region.opacity(), 5);
    EXPECT_EQ(region.podIndex(), 0);
    EXPECT_TRUE(region.enabled());
    EXPECT_EQ(region.matting(), 1);
    ASSERT_EQ(region.polygons().size(), 2);
    EXPECT_TRUE(region.polygons().at(1)->isDefault());

    // Values of the wrong JSON type are not converted. The text "2", a 1 in place of true and the
    // fraction 2.5 each leave the default for that field.
    region.fromJson(objectOf(R"({"type": 6, "podIndex": "2", "erasing": 1, "expand": "4", "matting": 2.5})"));
    EXPECT_EQ(region.podIndex(), 0);
    EXPECT_FALSE(region.isErasing());
    EXPECT_EQ(region.expand(), 0.0);
    EXPECT_EQ(region.matting(), 1);
}

TEST(SegmentationRegion, ReadingGivesEveryRegionAnIdentity)
{
    // A missing or bad uuid gets a fresh one, so two such regions never share a mask.
    SegmentationRegion first;
    SegmentationRegion second;
    for (const QByteArray &text : {QByteArray("{}"), QByteArray(R"({"uuid": "not-a-uuid"})"), QByteArray(R"({"uuid": 12})")}) {
        first.fromJson(objectOf(text));
        second.fromJson(objectOf(text));
        EXPECT_FALSE(first.uuid().isNull()) << text.constData();
        EXPECT_NE(first.uuid(), second.uuid()) << text.constData();
    }
    const QUuid stored = QUuid::createUuid();
    first.fromJson(objectOf(QByteArray("{\"uuid\": \"") + stored.toString().toUtf8() + "\"}"));
    EXPECT_EQ(first.uuid(), stored);
}

TEST(SegmentationRegion, NextIdentifierPassesTheStoredMarks)
{
    // The counter ends up above the largest stored number, or keeps its own value if that is
    // higher: marks 4 and 2 with a counter of 1 give 5, while a counter of 9 stays. At 2147483647
    // one more would overflow an int, so the value is held there.
    struct Case {
        const char *text;
        int next;
    } cases[] = {
        {R"({"nextIdentifier": 1, "polygons": [{"identifier": 4}, {"identifier": 2}]})", 5},
        {R"({"nextIdentifier": 9, "polygons": [{"identifier": 4}]})", 9},
        {R"({"polygons": [{"identifier": 0}]})", 1},
        {R"({"nextIdentifier": 1, "polygons": [{"identifier": 2147483647}]})", 2147483647},
    };
    for (const Case &c : cases) {
        SegmentationRegion region;
        region.fromJson(objectOf(c.text));
        EXPECT_EQ(region.nextIdentifier(), c.next) << c.text;
    }
    SegmentationRegion region;
    region.fromJson(objectOf(cases[0].text));
    // Had the stored counter of 1 been used as it stood, later marks would have reached the
    // numbers 2 and 4 already taken.
    EXPECT_EQ(region.addPolygon(CoordinatePolygon::PolygonType)->identifier(), 5);
}

TEST(SegmentationRegion, HostileValuesAreCapped)
{
    // The limit of 11 works in both directions and includes its ends: 1e300 becomes 11, -50
    // becomes -11, and 10.5 passes unchanged.
    struct Case {
        const char *expand;
        double read;
    } cases[] = {{"1e300", 11.0}, {"-50", -11.0}, {"10.5", 10.5}, {"-11", -11.0}};
    for (const Case &c : cases) {
        SegmentationRegion region;
        region.fromJson(objectOf(QByteArray("{\"expand\": ") + c.expand + "}"));
        EXPECT_EQ(region.expand(), c.read) << c.expand;
    }

    QJsonArray polygons;
    // The <= makes one entry more than the maximum, and that surplus mark has to be dropped.
    for (int i = 0; i <= SegmentationRegion::maximumPolygons; ++i)
        polygons.append(QJsonObject{{"identifier", i + 1}});
    SegmentationRegion region;
    region.fromJson(QJsonObject{{"polygons", polygons}});
    EXPECT_EQ(region.polygons().size(), SegmentationRegion::maximumPolygons);
}

} // namespace
