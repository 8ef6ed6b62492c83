/*
 * Builds colour edits from hue, saturation and lightness curves and checks how a list of them is
 * stored, changed, compared and turned into numbered constraints. An edit maps a from range to a
 * to range; the list writes its edits as JSON and reads them back through each curve's setter.
 * Reading a list replaces its content, while reading a single edit keeps the parts that the text
 * lacks or states badly. List positions count from 0 but constraint ids from 1, so the edit at
 * index i has id i + 1.
 */
#include "ColorConstraintSet.h"
#include "ColorEditList.h"
#include "HuePoints.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
// A red-to-orange edit with points that the curve setter keeps as they are.
ColorEdit sampleEdit(float shift = 0.0f)
{
    ColorEdit edit;
    edit.from.hue.setPoints(0.1f + shift, 0.3f + shift, 0.7f + shift, 0.9f + shift);
    edit.to.hue.setPoints(0.4f + shift, 0.6f + shift, 1.0f + shift, 1.2f + shift);
    edit.to.sat.setPoints(-0.05f, 0.1f, 0.5f, 0.6f);
    edit.compositingMode = 1;
    return edit;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject points(double min, double low, double high, double max)
{
    return QJsonObject{{"min", min}, {"low", low}, {"high", high}, {"max", max}};
}
} // namespace

TEST(ColorEditList, AppendReadBackAndJsonRoundTrip)
{
    ColorEditList list;
    EXPECT_EQ(list.numEdits(), 0);
    const ColorEdit edit = sampleEdit();
    list.append(edit);
    ASSERT_EQ(list.numEdits(), 1);
    ColorEdit out;
    list.colorEditAt(0, out);
    // The float points survive the way through JSON exactly, since a double can hold every float;
    // the comparison needs no tolerance.
    EXPECT_EQ(out, edit);

    ColorEditList copy;
    copy.fromJson(list.toJson());
    ASSERT_EQ(copy.numEdits(), 1);
    copy.colorEditAt(0, out);
    EXPECT_EQ(out, edit);
    EXPECT_EQ(copy, list);

    list.removeAt(0);
    EXPECT_EQ(list.numEdits(), 0);
    EXPECT_NE(copy, list);
}

TEST(ColorEditList, WriterNamesEveryKey)
{
    const QJsonObject object = QJsonDocument::fromJson(sampleEdit().toJson().toUtf8()).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical and does not show the
    // order of writing.
    EXPECT_EQ(object.keys(), (QStringList{"compositingMode", "from", "hueMappingReversed",
                                          "lumMappingReversed", "satMappingReversed", "to"}));
    const QJsonObject hue = object.value("from").toObject().value("hue").toObject();
    // The float 0.3f widened to double is not the double 0.3, so the expected value has to take
    // the same route.
    EXPECT_EQ(hue.value("low").toDouble(), double(0.3f));
    EXPECT_EQ(object.value("compositingMode").toInt(), 1);
}

TEST(ColorEditList, ReadingEmptiesTheListFirst)
{
    struct Case
    {
        const char *name;
        QString text;
        int edits;
    };
    // Text that cannot be used still empties the list. Array elements that are not objects are not
    // skipped: each becomes a default edit, so [{}, "x"] gives two.
    const QList<Case> cases = {
        {"empty object", "{}", 0},
        {"not JSON", "colour edits", 0},
        {"array that is not an object", "[1, 2]", 0},
        {"non-array value", R"({"colorEdits": 3})", 0},
        {"number element", R"({"colorEdits": [7]})", 1},
        {"two elements", R"({"colorEdits": [{}, "x"]})", 2},
    };
    for (const Case &c : cases) {
        ColorEditList list;
        list.append(sampleEdit());
        list.append(sampleEdit(0.5f));
        list.fromJson(c.text);
        ASSERT_EQ(list.numEdits(), c.edits) << c.name;
        for (int i = 0; i < list.numEdits(); ++i) {
            // Filled with a different edit beforehand, so that a call that leaves it untouched
            // would be noticed.
            ColorEdit out = sampleEdit();
            list.colorEditAt(i, out);
            EXPECT_EQ(out, ColorEdit()) << c.name;
        }
    }
}

TEST(ColorEditList, ObjectFormReadsOnlyWellFormedKeys)
{
    ColorEdit edit = sampleEdit();
    edit.hueMappingReversed = true;
    const ColorEdit before = edit;

    QJsonObject from{{"hue", points(1.0, 1.5, 2.0, 2.5)},
                     {"sat", QJsonObject{{"min", 0.0}, {"low", 0.1}, {"max", 0.7}}},
                     {"lum", points(0.0, 0.2, 0.8, 1.0)}};
    // Bad values are handled in two ways: mode 2 is ignored and the earlier 1 stays, but a flag
    // given as text becomes false although it was true. A curve is taken only with all four
    // points, so sat without "high" keeps its old ones.
    edit.fromJson(json({{"from", from}, {"compositingMode", 2}, {"hueMappingReversed", "yes"}}));

    EXPECT_EQ(edit.compositingMode, 1);
    EXPECT_FALSE(edit.hueMappingReversed);
    EXPECT_EQ(edit.from.hue.low(), 1.5f);
    EXPECT_EQ(edit.from.sat, before.from.sat); // "high" missing
    EXPECT_EQ(edit.from.lum.high(), 0.8f);
    EXPECT_EQ(edit.to, before.to);

    // A "to" that is not an object leaves those curves alone, while the valid mode beside it is
    // still read.
    edit.fromJson(json({{"compositingMode", 0}, {"to", 5}}));
    EXPECT_EQ(edit.compositingMode, 0);
    EXPECT_EQ(edit.to, before.to);

    edit.fromJson("not json");
    EXPECT_EQ(edit.compositingMode, 0);
}

// Read points go through each curve's own setter: clamped to the axis, and a
// hue range may run through 0°, as the wheel of the colour editor makes them
// for reds.
TEST(ColorEditList, ReadPointsGoThroughTheCurvesSetters)
{
    // Hues are stored in radians. The cases are written in degrees and converted on the way in and
    // out, which is why the comparisons allow 0.001 degrees.
    constexpr float degree = HuePoints::kTwoPi / 360.0f;
    struct Case
    {
        const char *name;
        double hue[4];        // stored, in degrees
        float expectedHue[4]; // read, in degrees
    };
    const Case cases[] = {
        {"reds through 0 degrees", {330, 350, 10, 30}, {330, 350, 10, 30}},
        {"an ordinary range", {20, 40, 60, 80}, {20, 40, 60, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ColorEdit edit;
        edit.fromJson(json({{"from", QJsonObject{{"hue", points(c.hue[0] * degree, c.hue[1] * degree,
                                                               c.hue[2] * degree, c.hue[3] * degree)},
                                                  {"lum", points(-5.0, 0.2, 0.4, 5.0)}}}}));
        const float read[4] = {edit.from.hue.min(), edit.from.hue.low(), edit.from.hue.high(), edit.from.hue.max()};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(read[i] / degree, c.expectedHue[i], 1e-3f) << i;
        // Lightness points are held to the range -0.1 to 1.1, so -5 and 5 end on its borders while
        // 0.2 and 0.4 pass unchanged.
        EXPECT_FLOAT_EQ(edit.from.lum.min(), -0.1f);
        EXPECT_FLOAT_EQ(edit.from.lum.low(), 0.2f);
        EXPECT_FLOAT_EQ(edit.from.lum.high(), 0.4f);
        EXPECT_FLOAT_EQ(edit.from.lum.max(), 1.1f);

        // Written and read again, the range keeps its hues.
        ColorEditList list;
        list.append(edit);
        ColorEditList again;
        again.fromJson(list.toJson());
        ColorEdit back;
        again.colorEditAt(0, back);
        const float reread[4] = {back.from.hue.min(), back.from.hue.low(), back.from.hue.high(), back.from.hue.max()};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(reread[i] / degree, c.expectedHue[i], 1e-3f) << i;
        // Full membership from its low point on to its high point.
        const float inside = (c.expectedHue[1] + 5) * degree;
        EXPECT_NEAR(back.from.hue.hueMembership(inside), 1.0f, 1e-4f);
    }
}

TEST(ColorEditList, OutOfRangeIndexesDoNothing)
{
    ColorEditList list;
    const ColorEdit first = sampleEdit();
    const ColorEdit second = sampleEdit(0.5f);
    list.append(first);
    list.append(second);

    ColorEdit out = sampleEdit(1.0f);
    list.colorEditAt(-1, out);
    list.colorEditAt(list.numEdits(), out);
    EXPECT_EQ(out, sampleEdit(1.0f));

    ColorEditList before;
    before = list;
    // The first edit cannot go up nor the last one down. Index 2 equals the number of edits, so
    // setting there does not append.
    list.moveUp(0);
    list.moveDown(list.numEdits() - 1);
    list.setColorEditAt(2, first);
    list.removeAt(-1);
    list.removeAt(2);
    EXPECT_EQ(list, before);

    // Moving swaps neighbours: the second edit comes to index 0, and moving index 0 down restores
    // the order.
    list.moveUp(1);
    list.colorEditAt(0, out);
    EXPECT_EQ(out, second);
    list.moveDown(0);
    list.colorEditAt(0, out);
    EXPECT_EQ(out, first);
    list.setColorEditAt(1, first);
    list.colorEditAt(1, out);
    EXPECT_EQ(out, first);
}

TEST(ColorEditList, AssignmentIsADeepCopy)
{
    QObject parent;
    ColorEditList list(&parent);
    list.append(sampleEdit());
    ColorEditList other;
    other.append(sampleEdit(0.5f));
    other.append(sampleEdit(1.0f));

    // The edits are copied but the QObject parent is not, so the list keeps its own owner.
    // Changing the source afterwards must not show in the copy.
    list = other;
    EXPECT_EQ(list, other);
    EXPECT_EQ(list.parent(), &parent);
    other.setColorEditAt(0, ColorEdit());
    EXPECT_NE(list, other);
    // Assigning a list to itself must not empty it before copying.
    list = list;
    EXPECT_EQ(list.numEdits(), 2);
    EXPECT_EQ(ColorEditList(), ColorEditList());
}

TEST(ColorEditList, ActivityFollowsCurvesAndFlags)
{
    ColorEdit same;
    same.from.hue.setPoints(0.1f, 0.3f, 0.7f, 0.9f);
    // Both ranges are restricted but equal, so nothing would change colour. The compositing mode
    // does not count towards activity, whereas a reversed mapping does even with equal curves.
    same.to = same.from;
    EXPECT_FALSE(same.isActive());
    same.compositingMode = 1;
    EXPECT_FALSE(same.isActive());
    same.lumMappingReversed = true;
    EXPECT_TRUE(same.isActive());

    EXPECT_TRUE(sampleEdit().isActive());

    // Different but unrestricted: a lightness curve widened outwards only.
    ColorEdit open;
    // Widened beyond the default, the curve still admits every lightness. Differing from the
    // default is therefore not enough to make an edit active.
    open.to.lum.setPoints(-0.1f, -0.05f, 1.05f, 1.1f);
    EXPECT_FALSE(open.to.lum.isRestricting());
    EXPECT_FALSE(open.isActive());
    open.satMappingReversed = true;
    EXPECT_TRUE(open.isActive());

    ColorEditList list;
    list.append(ColorEdit());
    EXPECT_FALSE(list.isActive());
    // One active edit is enough for the whole list, even beside an inactive one.
    list.append(sampleEdit());
    EXPECT_TRUE(list.isActive());

    ColorEdit reset = sampleEdit();
    reset.hueMappingReversed = true;
    reset.reset();
    EXPECT_EQ(reset, ColorEdit());
}

TEST(ColorEditList, ColorConstraintsNumberTheEditsFromOne)
{
    ColorEditList list;
    list.append(sampleEdit());
    list.append(sampleEdit(0.5f));
    list.append(sampleEdit(1.0f));

    ColorConstraintSet from;
    ColorConstraintSet to;
    // The old constraint, and the edit stored under 9 below, must be gone after the call: all
    // three containers are replaced and not added to.
    from.addConstraint(std::make_shared<LCHpod>());
    QHash<int, ColorEdit> edits;
    edits.insert(9, ColorEdit());
    list.toColorConstraints(from, to, edits);

    EXPECT_EQ(from.constraints().keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(to.constraints().keys(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(from.nextId(), 4);
    ASSERT_EQ(edits.size(), 3);
    for (int id = 1; id <= 3; ++id) {
        ColorEdit edit;
        list.colorEditAt(id - 1, edit);
        EXPECT_EQ(edits.value(id), edit);
        EXPECT_EQ(from.constraint(id), edit.from);
        EXPECT_EQ(to.constraint(id), edit.to);
    }

    // An empty list clears the containers and also starts the numbering again, so the next id is 1
    // and not 4.
    ColorEditList().toColorConstraints(from, to, edits);
    EXPECT_TRUE(from.isEmpty());
    EXPECT_TRUE(to.isEmpty());
    EXPECT_EQ(from.nextId(), 1);
    EXPECT_TRUE(edits.isEmpty());
}

TEST(ColorEditList, ConstraintSetsNumberFromOne)
{
    ColorConstraintSet set;
    LCHpod narrow;
    narrow.hue.setPoints(1.0f, 1.2f, 1.4f, 1.6f);
    // Ids stay without gaps: setConstraint can replace an existing id or, in an empty set, create
    // id 1. Other ids, such as 7 here and 5 below, are ignored.
    set.setConstraint(7, narrow); // an empty set takes only id 1
    EXPECT_TRUE(set.constraints().isEmpty());
    set.setConstraint(1, narrow);
    EXPECT_EQ(set.constraints().keys(), QList<int>{1});
    EXPECT_EQ(set.nextId(), 2);

    LCHpod other;
    other.lum.setPoints(0.0f, 0.2f, 0.4f, 0.6f);
    set.setConstraint(5, other); // no such id
    EXPECT_EQ(set.constraint(1), narrow);
    set.setConstraint(1, other);
    EXPECT_EQ(set.constraint(1), other);
    // Adding returns the id it used, here 2, and moves the next one on to 3.
    EXPECT_EQ(set.addConstraint(std::make_shared<LCHpod>(narrow)), 2);
    EXPECT_EQ(set.nextId(), 3);
}
