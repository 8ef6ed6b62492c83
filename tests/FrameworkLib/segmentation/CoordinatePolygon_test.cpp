/*
 * Checks the value behaviour of CoordinatePolygon: copying, editing by index, mapping to a
 * rectangle, turning and mirroring, comparing, naming and JSON. The two helpers build the inputs,
 * one from a list of points and one from JSON text, and most tests then compare whole polygons
 * through its equality operator. Positions are normalized, running from -1 to 1 across a
 * rectangle, with (0, 0) at its centre. The tests share no state, but within a test the steps
 * build on each other, so their order matters.
 */
#include "CoordinatePolygon.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The points keep the order of the list. Width and grouped flag stay at the CoordinateData
// defaults, and the return by value needs a polygon that can be copied or moved.
CoordinatePolygon polygonOf(std::initializer_list<QPointF> points, int type = CoordinatePolygon::PolygonType)
{
    CoordinatePolygon polygon;
    polygon.setType(type);
    for (const QPointF &p : points)
        polygon.appendCoordinate(CoordinateData(p));
    return polygon;
}

// Text that does not parse gives an empty object rather than an error, so a typing slip in a
// literal looks the same as JSON without keys.
QJsonObject objectOf(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

TEST(CoordinatePolygon, DefaultsAndCopies)
{
    CoordinatePolygon polygon;
    EXPECT_EQ(polygon.baseWidth(), 0.1);
    EXPECT_EQ(polygon.borderPaddingWidth(), 10.0);
    EXPECT_TRUE(polygon.isInclude());
    EXPECT_FALSE(polygon.polygonComplete());
    EXPECT_EQ(polygon.type(), CoordinatePolygon::PolygonType);
    EXPECT_EQ(polygon.regionType(), CoordinatePolygon::StandardRegion);
    EXPECT_EQ(polygon.subType(), CoordinatePolygon::Border);
    EXPECT_EQ(polygon.identifier(), 0);
    EXPECT_TRUE(polygon.isDefault());
    polygon.appendCoordinate(CoordinateData(QPointF(0.1, 0.2)));
    EXPECT_FALSE(polygon.isDefault());

    // The owner is declared first so that it is destroyed last. In the other order its destructor
    // would delete the child, which lives on the stack.
    QObject owner;
    CoordinatePolygon parented(&owner);
    parented.setIdentifier(9);
    parented.setBaseWidth(3.5);
    parented.appendCoordinate(CoordinateData(QPointF(0.5, 0.5), 2.0, true));
    // A copy takes the values but not the parent, so the owner never becomes responsible for it.
    const CoordinatePolygon copy(parented);
    EXPECT_EQ(copy, parented);
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.identifier(), 9);

    polygon = parented;
    EXPECT_EQ(polygon, parented);
    // Self-assignment has to keep the point; an assignment that cleared its own list before
    // copying would lose it.
    polygon = polygon;
    EXPECT_EQ(polygon, parented);
    polygon.reset();
    EXPECT_TRUE(polygon.isDefault());
}

TEST(CoordinatePolygon, CoordinateEdits)
{
    CoordinatePolygon polygon = polygonOf({QPointF(0.1, 0.1), QPointF(0.2, 0.2)});
    // Inserting at the count, here 2, is allowed and appends. Inserting at 0 moves the other
    // points up by one.
    polygon.insertCoordinate(2, CoordinateData(QPointF(0.3, 0.3)));
    polygon.insertCoordinate(0, CoordinateData(QPointF(-1, -1)));
    EXPECT_EQ(polygon.points(), (QList<QPointF>{{-1, -1}, {0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}}));

    // Indexes -1 and count are out of range for edits.
    const CoordinatePolygon before(polygon);
    // Four points are held by now, so 4 is the first index past the end. Both calls must be
    // ignored without touching the polygon.
    for (int index : {-1, 4}) {
        polygon.setCoordinate(index, CoordinateData(QPointF(9, 9)));
        polygon.removeCoordinate(index);
        EXPECT_EQ(polygon, before) << index;
    }
    polygon.setCoordinate(1, CoordinateData(QPointF(0.5, 0.6), 3.0, true));
    EXPECT_EQ(polygon.coordinateAt(1), CoordinateData(QPointF(0.5, 0.6), 3.0, true));
    // Removal closes the gap, so the point just written at index 1 is found at index 0.
    polygon.removeCoordinate(0);
    EXPECT_EQ(polygon.coordinateCount(), 3);
    EXPECT_EQ(polygon.coordinateAt(0)._coordinate, QPointF(0.5, 0.6));
}

TEST(CoordinatePolygon, NormalizedCoordinates)
{
    const QRectF square(0, 0, 100, 100);
    // A normalized value n maps to left + (n + 1) / 2 x width, and likewise down the height: -0.5
    // gives 0 + 0.25 x 100 = 25.
    EXPECT_EQ(CoordinatePolygon::fromNormalized(square, QPointF(-0.5, -0.5)), QPointF(25, 25));
    EXPECT_EQ(CoordinatePolygon::toNormalized(square, QPointF(25, 25)), QPointF(-0.5, -0.5));
    // Unequal sides and a shifted corner reveal a mix-up of the axes or a forgotten origin: x = 1
    // gives 10 + 200 = 210, and y = -1 gives the top, 20.
    const QRectF offset(10, 20, 200, 40);
    EXPECT_EQ(CoordinatePolygon::fromNormalized(offset, QPointF(1, -1)), QPointF(210, 20));
    EXPECT_EQ(CoordinatePolygon::fromNormalized(offset, QPointF(0, 0)), QPointF(110, 40));

    // The list form converts in place. Only the position changes; width and grouped flag are
    // carried over.
    QList<CoordinateData> list{CoordinateData(QPointF(1, 1), 2.0, true)};
    CoordinatePolygon::fromNormalized(list, square);
    EXPECT_EQ(list.first(), CoordinateData(QPointF(100, 100), 2.0, true));

    const CoordinatePolygon triangle = polygonOf({QPointF(-1, -1), QPointF(1, -1), QPointF(0, 1)});
    EXPECT_EQ(triangle.points(square), (QList<QPointF>{{0, 0}, {100, 0}, {50, 100}}));
    // The ring is closed by repeating the first point, so three points give four. No points stay
    // an empty ring, and a single point appears twice.
    const QPolygonF ring = triangle.polygonF(square);
    ASSERT_EQ(ring.size(), 4);
    EXPECT_EQ(ring.last(), ring.first());
    EXPECT_TRUE(CoordinatePolygon().polygonF(square).isEmpty());
    EXPECT_EQ(polygonOf({QPointF(0, 0)}).polygonF(square), QPolygonF(QVector<QPointF>{{50, 50}, {50, 50}}));
}

TEST(CoordinatePolygon, QuarterTurnsAndMirrors)
{
    // A right turn maps (x, y) to (-y, x), so (0.25, -0.5) becomes (0.5, 0.25). A left turn is its
    // inverse, and four turns lead back to the start.
    const CoordinatePolygon start = polygonOf({QPointF(0.25, -0.5), QPointF(-0.75, 0.125)});
    CoordinatePolygon polygon(start);
    polygon.rotateRight();
    EXPECT_EQ(polygon.points(), (QList<QPointF>{{0.5, 0.25}, {-0.125, -0.75}}));
    polygon.rotateLeft();
    EXPECT_EQ(polygon, start);
    for (int i = 0; i < 4; ++i)
        polygon.rotateLeft();
    EXPECT_EQ(polygon, start);
    polygon.flipHorizontal();
    EXPECT_EQ(polygon.points().first(), QPointF(-0.25, -0.5));
    // The second mirror undoes the first, so the vertical one starts again from (0.25, -0.5) and
    // changes just the sign of y.
    polygon.flipHorizontal();
    polygon.flipVertical();
    EXPECT_EQ(polygon.points().first(), QPointF(0.25, 0.5));
}

TEST(CoordinatePolygon, Equality)
{
    // Equality tolerates rounding noise: a shift of 1e-13 is still equal, while 1e-9 is a real
    // difference.
    const CoordinatePolygon a = polygonOf({QPointF(0.5, 0.25)});
    EXPECT_EQ(a, polygonOf({QPointF(0.5 + 1e-13, 0.25)}));
    EXPECT_NE(a, polygonOf({QPointF(0.5 + 1e-9, 0.25)}));
    CoordinatePolygon wider;
    // The position matches here, so the width of 1.5 against the default of 1 is what makes the
    // two differ.
    wider.appendCoordinate(CoordinateData(QPointF(0.5, 0.25), 1.5));
    EXPECT_NE(a, wider);
    CoordinatePolygon other(a);
    other.setBorderPaddingWidth(10.0000001);
    EXPECT_NE(a, other);
}

TEST(CoordinatePolygon, Names)
{
    // For a polygon the leading word of the detailed name comes from the include flag, for a
    // marker from the sub type, unless a difference region overrides it. An unknown sub type gives
    // an empty word but keeps the space, and the unknown type 5 is named as a marker.
    struct Case {
        int type;
        int subType;
        int regionType;
        bool include;
        int identifier;
        const char *display;
        const char *detailed;
    } cases[] = {
        {CoordinatePolygon::PolygonType, 0, CoordinatePolygon::StandardRegion, true, 3, "Polygon 3", "Include Polygon 3"},
        {CoordinatePolygon::PolygonType, 0, CoordinatePolygon::StandardRegion, false, 2, "Polygon 2", "Exclude Polygon 2"},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Border, 0, true, 1, "Marker 1", "Border Marker 1"},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Lasso, 0, true, 6, "Marker 6", "Lasso Marker 6"},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Exclude, 0, true, 8, "Marker 8", "Exclude Marker 8"},
        {CoordinatePolygon::MarkerType, CoordinatePolygon::Include, CoordinatePolygon::DifferenceRegion, true, 4, "Marker 4", "Difference Marker 4"},
        {CoordinatePolygon::MarkerType, 7, 0, true, 5, "Marker 5", " Marker 5"},
        {5, CoordinatePolygon::Include, 0, true, 2, "Marker 2", "Include Marker 2"},
    };
    for (const Case &c : cases) {
        CoordinatePolygon polygon;
        polygon.setType(c.type);
        polygon.setSubType(c.subType);
        polygon.setRegionType(c.regionType);
        polygon.setInclude(c.include);
        polygon.setIdentifier(c.identifier);
        EXPECT_EQ(polygon.displayName(), QString(c.display));
        EXPECT_EQ(polygon.detailedName(), QString(c.detailed));
    }
}

TEST(CoordinatePolygon, JsonRoundTrip)
{
    // The values set here differ from the defaults, so a field lost in writing or reading cannot
    // pass unnoticed as long as equality compares it.
    CoordinatePolygon polygon;
    polygon.setType(CoordinatePolygon::MarkerType);
    polygon.setSubType(CoordinatePolygon::Exclude);
    polygon.setRegionType(CoordinatePolygon::DifferenceRegion);
    polygon.setPolygonComplete(true);
    polygon.setInclude(false);
    polygon.setBaseWidth(2.75);
    polygon.setBorderPaddingWidth(4.5);
    polygon.setIdentifier(12);
    polygon.appendCoordinate(CoordinateData(QPointF(-0.5, 0.1), 1.0, true));
    polygon.appendCoordinate(CoordinateData(QPointF(0.3, 0.7), 0.25));

    QJsonObject object;
    // toJson adds to the object it is given: foreign keys survive, while its own keys replace what
    // was there.
    object.insert("keep", 1);
    object.insert("type", "replaced");
    polygon.toJson(object);
    EXPECT_EQ(object.value("keep").toInt(), 1);
    // A coordinate is written as x, y and width, with a fourth entry only when it is grouped.
    EXPECT_EQ(object.value("coordinates").toArray().at(0).toArray(), (QJsonArray{-0.5, 0.1, 1, true}));
    EXPECT_EQ(object.value("coordinates").toArray().at(1).toArray(), (QJsonArray{0.3, 0.7, 0.25}));

    CoordinatePolygon back;
    back.fromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object());
    EXPECT_EQ(back, polygon);
}

TEST(CoordinatePolygon, LenientReading)
{
    // Entries are judged one by one: "a" falls back to 0 while the -0.5 beside it is kept, and the
    // number 1 does not count as a true flag. Fewer than two entries leave the whole position at
    // (0, 0), further entries are ignored, and a value that is no array still yields a default
    // coordinate.
    struct Case {
        const char *coordinate;
        QPointF position;
        double width;
        bool grouped;
    } cases[] = {
        {"[0.25, -0.5]", {0.25, -0.5}, 1, false},
        {"[0.25]", {0, 0}, 1, false},
        {"[0.25, -0.5, 2, false, 9]", {0.25, -0.5}, 2, false},
        {"[0.25, -0.5, 2, true]", {0.25, -0.5}, 2, true},
        {"[\"a\", -0.5, \"b\", 1]", {0, -0.5}, 1, false},
        {"7", {0, 0}, 1, false},
    };
    for (const Case &c : cases) {
        CoordinatePolygon polygon;
        polygon.fromJson(objectOf(QByteArray("{\"coordinates\": [") + c.coordinate + "]}"));
        ASSERT_EQ(polygon.coordinateCount(), 1) << c.coordinate;
        EXPECT_EQ(polygon.coordinateAt(0), CoordinateData(c.position, c.width, c.grouped)) << c.coordinate;
    }

    // Reading replaces the earlier contents instead of merging, so an object without keys leaves a
    // default polygon.
    CoordinatePolygon polygon = polygonOf({QPointF(1, 1)});
    polygon.setIdentifier(4);
    polygon.fromJson(QJsonObject());
    EXPECT_TRUE(polygon.isDefault());

    // Values of another JSON type, or integers with a fraction, keep the defaults.
    polygon.fromJson(objectOf(R"({"type": 1.5, "markerSubType": "2", "baseWidth": "3", "polygonInclude": 0,
                                  "identifier": 2.5, "coordinates": {"x": 1}})"));
    EXPECT_TRUE(polygon.isDefault());
    polygon.fromJson(objectOf(R"({"type": 1, "markerSubType": 1})"));
    EXPECT_EQ(polygon.type(), CoordinatePolygon::MarkerType);
    EXPECT_EQ(polygon.regionType(), CoordinatePolygon::StandardRegion);
}

TEST(CoordinatePolygon, ReadingTakesAtMostTheLimitOfPoints)
{
    QJsonArray coordinates;
    // The loop runs one step past the limit on purpose, so the last coordinate is the one that
    // must be dropped.
    for (int i = 0; i <= CoordinatePolygon::maximumCoordinates; ++i)
        coordinates.append(QJsonArray{0.5, 0.5});
    QJsonObject object;
    object.insert("coordinates", coordinates);
    CoordinatePolygon polygon;
    polygon.fromJson(object);
    EXPECT_EQ(polygon.coordinateCount(), CoordinatePolygon::maximumCoordinates);
    polygon.fromJson(object, 3);
    EXPECT_EQ(polygon.coordinateCount(), 3);
    // A negative limit reads no points; it does not mean unlimited.
    polygon.fromJson(object, -5);
    EXPECT_EQ(polygon.coordinateCount(), 0);
}

} // namespace
