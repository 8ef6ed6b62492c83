/*
 * Checks the text and byte forms of a StrokeList and the operations that edit its strokes and
 * colour constraints. Texts are read into a list, inspected and written again, so reading and
 * writing are tested against each other as well as against fixed strings. An inverted list without
 * strokes is the cleared state: the empty text stands for it, and texts of the wrong shape lead to
 * it. The operation tests run as one sequence on a single list, so their counts and indexes depend
 * on the steps before.
 */
#include "StrokeList.h"

#include "BrushStroke.h"
#include "FillMaskSolid.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"
#include "SegmentationRegion.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

// Feathering 93 and pressure 77 are written as the floats 0.93 and 0.77 with nine digits, hence
// 0.930000007 and 0.769999981 in the expected texts.
BrushStroke brush(const QVector<QPointF>& points, double width = 0.064320669, int feathering = 93, int pressure = 77)
{
    BrushStroke stroke{QPolygonF(points)};
    stroke.setWidth(width);
    stroke.setFeathering(feathering);
    stroke.setPressure(pressure);
    return stroke;
}

// The list starts out not inverted, so an inverted result for the empty text must come from
// fromString itself.
StrokeList read(const QString& text)
{
    StrokeList list(false);
    list.fromString(text);
    return list;
}

// The cast is unchecked: the caller must know that a brush stroke stands at index i.
const BrushStroke& brushAt(const StrokeList& list, int i)
{
    return static_cast<const BrushStroke&>(*list.strokes().at(i));
}

}  // namespace

TEST(StrokeListText, WrittenForms)
{
    EXPECT_TRUE(StrokeList(true).toString().isNull());
    // This list needs a text of its own, because the empty text reads back as an inverted list.
    EXPECT_EQ(StrokeList(false).toString(), QStringLiteral("[0,[]]"));

    StrokeList fill(false);
    fill.addStroke(FillMaskSolid());
    EXPECT_EQ(fill.toString(), QStringLiteral("[0,[[[100,0,0]]]]"));

    StrokeList one(false);
    one.addStroke(brush({{0.144309, 0.48916}, {0.152245, 0.48916}}));
    EXPECT_EQ(one.toString(), QStringLiteral("[0,[[[[0,0.064320669,0.930000007,0.769999981]],"
                                             "[\"0.144309,0.48916,0.152245,0.48916\"]]]]"));

    // A stroke without points is not written; an inverted list of nothing
    // is the empty text even with constraints.
    StrokeList empty(true);
    empty.addStroke(BrushStroke());
    empty.colorConstraints().setSensitivity(3);
    // The stroke without points still counts as a stroke here, so flag and constraints are
    // written, with the constraints as a middle element. Once it is removed, the constraints no
    // longer keep the text from being empty.
    EXPECT_EQ(empty.toString(), QStringLiteral("[1,%1,[]]").arg(empty.colorConstraints().toString()));
    empty.removeStroke(0);
    EXPECT_TRUE(empty.toString().isEmpty());
}

TEST(StrokeListText, RegionsCarryOpacityAndNumberInsideTheirString)
{
    RadialRegion region;
    region.fromJsonValue(QJsonValue(QStringLiteral("1 0 0.5 0.5 0.1 0.2 0.3 0.4")));
    region.opacity = 0.75f;
    region.regionNumber = 2;
    // The region's own text leaves out opacity and number; the list adds them before the closing
    // quote, here 0.75 and 2.
    ASSERT_EQ(region.toString(), QStringLiteral("\"1 0 0.5 0.5 0.1 0.2 0.3 0.4\""));
    StrokeList list(false);
    list.addStroke(region);
    EXPECT_EQ(list.toString(), QStringLiteral("[0,[[\"1 0 0.5 0.5 0.1 0.2 0.3 0.4 0.75 2\"]]]"));

    StrokeList const back = read(list.toString());
    ASSERT_EQ(back.count(), 1);
    auto const& r = static_cast<const RadialRegion&>(*back.strokes().first());
    EXPECT_FLOAT_EQ(r.opacity, 0.75f);
    EXPECT_EQ(r.regionNumber, 2);
    EXPECT_EQ(back, list);
}

TEST(StrokeListText, ReadForms)
{
    // Count and written text can differ: {"a":1} gives one stroke, yet is written back as [0,[]]
    // because that stroke has nothing to write. In the list of odd elements just the last one
    // counts, for the same result.
    struct Case
    {
        const char* text;
        bool inverted;
        int strokes;
        const char* writtenBack;  // null: the empty text
    } const cases[] = {
        {"", true, 0, nullptr},
        {"[0,[]]", false, 0, "[0,[]]"},
        {"[1,[]]", true, 0, nullptr},
        {"[0.5,[]]", false, 0, "[0,[]]"},
        {"[0,[[[100,0,0]]]]", false, 1, "[0,[[[100,0,0]]]]"},
        {"[0, [[[[0, 0.064320669, 0.930000007, 0.769999981]], [\"0.144309,0.48916,0.152245,0.48916,0.160182,0.48916\"]]]]",
         false, 1, "[0,[[[[0,0.064320669,0.930000007,0.769999981]],[\"0.144309,0.48916,0.152245,0.48916,0.160182,0.48916\"]]]]"},
        // Not the list's shape: the cleared list.
        {"[0]", true, 0, nullptr},
        {"[0,[],[],[]]", true, 0, nullptr},
        {"[0,[", true, 0, nullptr},
        // Any text not starting with "[" is the legacy form.
        {"{\"a\":1}", false, 1, "[0,[]]"},
        // Elements of other shapes are skipped; a brush stroke that reads
        // nothing stays until the list is written.
        {"[0,[5,\"x\",{\"type\":3},[\"9 1\"],[[[0,1]],[\"\"]]]]", false, 1, "[0,[]]"},
        // The legacy form of the oldest edits.
        {"1^(0,0.05,50,10)[0.1,0.2,0.3,0.4]", true, 1, nullptr},
        {"0^(1,0.5,20,30)[0.1,0.2]^", false, 2, nullptr},
        {"1^", true, 0, nullptr},
        {"0^", false, 0, "[0,[]]"},
    };
    for (auto const& c : cases)
    {
        StrokeList const list = read(QString::fromUtf8(c.text));
        EXPECT_EQ(list.isInverted(), c.inverted) << c.text;
        EXPECT_EQ(list.count(), c.strokes) << c.text;
        // Where writtenBack is null, the written text is checked just for inputs starting with
        // "[". A legacy input such as "1^(0,0.05,50,10)[0.1,0.2,0.3,0.4]" has a stroke with
        // points, so its text would not be empty.
        if (c.writtenBack)
        {
            EXPECT_EQ(list.toString(), QString::fromUtf8(c.writtenBack)) << c.text;
        }
        else if (QByteArray(c.text).startsWith('['))
        {
            EXPECT_TRUE(list.toString().isEmpty()) << c.text;
        }
    }

    // The legacy form holds feathering and pressure as whole percentages, 50 and 10, where the
    // bracketed form has fractions. Its coordinates are read in pairs: 0.1,0.2 and 0.3,0.4 make
    // two points.
    StrokeList const legacy = read(QStringLiteral("1^(0,0.05,50,10)[0.1,0.2,0.3,0.4]"));
    BrushStroke const& stroke = brushAt(legacy, 0);
    EXPECT_FLOAT_EQ(float(stroke.width()), 0.05f);
    EXPECT_EQ(stroke.feathering(), 50);
    EXPECT_EQ(stroke.pressure(), 10);
    EXPECT_FALSE(stroke.isErasing());
    EXPECT_EQ(stroke.points(), QPolygonF(QVector<QPointF>{{0.1, 0.2}, {0.3, 0.4}}));
}

TEST(StrokeListText, HostileTextsGiveWhatCanBeRead)
{
    char const* const texts[] = {
        "0^)",
        "0^(",
        "1^(0,1e400,1e300,-1e300)[1e400,nan]",
        "1^()",
        "1^(0,1,2,3)",
        "[0,[[[[0,1e300,1e300,-1e300,1e300]],[\"nan,inf,1e400,-1e400\"]]]]",
        "[0,[[[1e300,-1e300,1e300]]]]",
        "[1,[12,[1,1,1,1,1,1,1,1,1,1,1,1,1],1e300,1e300],[]]",
        "[0,[[\"1 0 nan inf 1e40 -1e40 1e40 1e40 1e40 1e40\"],[\"3 1 0 0 0 0 0 0 0 0\"]]]",
        "[0,[{\"type\":6,\"polygons\":[{\"coordinates\":\"x\"}],\"opacity\":1e300}]]",
    };
    for (char const* text : texts)
    {
        StrokeList const list = read(QString::fromUtf8(text));
        // The first reading may drop or limit values, so the original text need not come back.
        // From the copy on, reading and writing must no longer change the text.
        StrokeList const copy = read(list.toString());
        EXPECT_EQ(read(copy.toString()).toString(), copy.toString()) << text;
        for (Stroke const* stroke : list.strokes())
        {
            if (stroke->type() != Stroke::BrushKind)
                continue;
            auto const& b = static_cast<const BrushStroke&>(*stroke);
            // Inputs such as 1e300 and -1e300 must end within 0 to 100. C++ defines no result for
            // converting a double outside the int range to int, so a limit applied after such a
            // conversion would come too late.
            EXPECT_GE(b.feathering(), 0) << text;
            EXPECT_LE(b.feathering(), 100) << text;
            EXPECT_GE(b.pressure(), 0) << text;
            EXPECT_LE(b.pressure(), 100) << text;
        }
    }
}

TEST(StrokeListText, EveryKindRoundTripsThroughTextAndBytes)
{
    StrokeList list(false);
    list.addStroke(brush({{0.25, 0.5}, {0.75, 0.125}}, 0.05, 40, 60));
    FillMaskSolid fill;
    fill.setDensity(30);
    fill.setErasing(true);
    list.addStroke(fill);
    RadialRegion radial;
    radial.setCenter(QPointF(0.1, -0.05));
    radial.radiusX = 0.3f;
    radial.opacity = 0.5f;
    list.addStroke(radial);
    PlanarRegion half;
    // The kind is a field of PlanarRegion and not a class of its own, so the type comparison below
    // also shows that it survives the text.
    half.kind = Stroke::HalfPlanarKind;
    half.setAngle(0.5f);
    list.addStroke(half);
    SegmentationRegion segment;
    segment.setOpacity(-40);
    list.addStroke(segment);
    list.colorConstraints().setSensitivity(4);
    list.colorConstraints().addConstraint(std::make_shared<LCHpod>());

    StrokeList const back = read(list.toString());
    ASSERT_EQ(back.count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(back.strokes().at(i)->type(), list.strokes().at(i)->type());
    EXPECT_EQ(back.toString(), list.toString());
    EXPECT_EQ(back.toByteArray(), list.toByteArray());
    EXPECT_EQ(static_cast<const FillMaskSolid&>(*back.strokes().at(1)).density(), 30);

    // Bytes: the inverted flag and the constraint text in a stream, then each stroke's bytes.
    StrokeList small(true);
    small.addStroke(fill);
    QByteArray expected;
    {
        QDataStream stream(&expected, QIODevice::WriteOnly);
        // The fill adds its density, 30, and nothing else, although it is set to erase. That makes
        // 13 bytes: 1 for the flag, 4 for the string's length, 4 for its two UTF-16 characters and
        // 4 for the number.
        stream << true << QStringLiteral("[]") << qint32(30);
    }
    EXPECT_EQ(small.toByteArray(), expected);
}

TEST(StrokeListOperations, CopiesAreDeepAndEqualityFollowsOrder)
{
    StrokeList a(false);
    a.addStroke(brush({{0.1, 0.1}}));
    a.addStroke(FillMaskSolid());
    StrokeList b = a;
    EXPECT_EQ(a, b);
    // Different addresses show that the copy owns strokes of its own; adding a point through b
    // must therefore leave a as it was.
    EXPECT_NE(a.strokes().first(), b.strokes().first());
    brushAt(b, 0);
    static_cast<BrushStroke*>(b.strokes().first())->addPoint({0.2, 0.2});
    EXPECT_NE(a, b);

    StrokeList reversed(false);
    reversed.addStroke(FillMaskSolid());
    reversed.addStroke(brush({{0.1, 0.1}}));
    EXPECT_NE(a, reversed);

    StrokeList twice = a;
    // Inverting flips the list's flag and the erasing state of its strokes together, so doing it
    // twice must restore equality with a.
    twice.invert();
    EXPECT_TRUE(twice.isInverted());
    EXPECT_TRUE(twice.strokes().first()->isErasing());
    twice.invert();
    EXPECT_EQ(twice, a);

    // An assignment that deleted its own strokes before copying would lose them here.
    a = a;
    EXPECT_EQ(a.count(), 2);
}

TEST(StrokeListOperations, PodsAndIndexes)
{
    StrokeList list(false);
    // A reference into the list, so the checks on set below see what removePod does to the
    // constraints.
    ColorConstraintSet& set = list.colorConstraints();
    // Ids start at 1, so the loop ends with 1 to 5; the two removals then leave the gap 1, 2, 5.
    while (set.nextId() <= 5)
        set.addConstraint(std::make_shared<LCHpod>());
    set.removeConstraint(3);
    set.removeConstraint(4);
    ASSERT_EQ(set.ids(), (QList<int>{1, 2, 5}));

    BrushStroke b = brush({{0.1, 0.1}});
    b.setPodIndex(2);
    list.addStroke(b);
    list.addStroke(FillMaskSolid());
    // The list holds copies, so the stroke added earlier keeps pod index 2 while b goes on with 5.
    b.setPodIndex(5);
    list.addStroke(b);
    EXPECT_EQ(list.indexOfFirst(Stroke::BrushKind), 0);
    EXPECT_EQ(list.indexOfLast(Stroke::BrushKind), 2);
    EXPECT_EQ(list.indexOfFirst(Stroke::BrushKind, 5), 2);
    EXPECT_EQ(list.indexOfFirst(Stroke::RadialKind), -1);

    // Takes the pod's strokes along, from three to two. The next id stays 6 because id 5 still
    // exists: it follows the highest id and does not fill gaps. With no constraint left it is 1
    // again.
    list.removePod(2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.hasNoStrokeWithPod(2));
    EXPECT_EQ(set.nextId(), 6);
    list.removePod(1);
    list.removePod(5);
    EXPECT_EQ(set.nextId(), 1);
    EXPECT_EQ(list.count(), 1);

    // Just the fill is left, so index 7 is out of range and the call must change nothing.
    list.replaceStroke(7, FillMaskSolid());
    list.replaceStroke(0, b);
    EXPECT_EQ(list.strokes().first()->type(), Stroke::BrushKind);
    list.appendPointToStroke({0.3, 0.3}, 0);
    EXPECT_EQ(brushAt(list, 0).points().size(), 2);
    // The 4 matches neither the stroke's index, 0, nor its pod index, 5, so x stays 0.1. The call
    // without it moves the stroke to 0.2.
    list.translateBrushStrokes({0.1, 0}, 4);
    EXPECT_DOUBLE_EQ(brushAt(list, 0).points().first().x(), 0.1);
    list.translateBrushStrokes({0.1, 0});
    EXPECT_DOUBLE_EQ(brushAt(list, 0).points().first().x(), 0.2);

    list.clear();
    EXPECT_TRUE(list.isInverted());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.colorConstraints().isEmpty());
}

TEST(StrokeListOperations, TravelsInVariantsAndAsText)
{
    StrokeList::installEditServices();
    StrokeList list(false);
    list.addStroke(FillMaskSolid());
    EXPECT_EQ(StrokeList::fromVariant(QVariant::fromValue(list)), list);
    EXPECT_EQ(StrokeList::fromVariant(QVariant(list.toString())), list);
    // A variant holding neither a list nor a text gives the cleared list, the same as the empty
    // text.
    EXPECT_EQ(StrokeList::fromVariant(QVariant(5)), StrokeList(true));
    // QVariant has no text for a custom type until a converter is registered, and this check
    // depends on one.
    EXPECT_EQ(QVariant::fromValue(list).toString(), list.toString());
}
