/*
 * Exercises a set of colour constraints kept under integer ids, with its two settings and its JSON
 * text form. A set that stores nothing still answers as if it held one default constraint under id
 * 1, and the first test follows how adding and removing move in and out of that state. The other
 * tests write a set with toString, read text back with fromJsonArray and compare the results.
 * Reading merges into what the set already holds, so the starting state matters to the expected
 * values.
 */
#include "ColorConstraintSet.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Text that does not parse yields an empty array here and no error, so a typo in a literal would
// act like the input [].
QJsonArray array(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// Only hue is set; lum and sat keep their default points, which show up in the written text as
// -0.1, 0, 1, 1.1 and -0.07, 0, 0.7, 0.77.
LCHpod hueRange(float p0, float p1, float p2, float p3)
{
    LCHpod c;
    c.hue.setPoints(p0, p1, p2, p3);
    return c;
}

TEST(ColorConstraintSet, TheImplicitConstraint)
{
    ColorConstraintSet set;
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(set.ids(), QList<int>{1});
    EXPECT_TRUE(set.contains(1));
    EXPECT_FALSE(set.contains(2));
    EXPECT_EQ(set.constraint(1), LCHpod());
    EXPECT_TRUE(set.isEmpty());

    // The first add stores the implicit one under 1.
    auto added = std::make_shared<LCHpod>(hueRange(1, 1.2f, 1.4f, 1.6f));
    EXPECT_EQ(set.addConstraint(added), 2);
    EXPECT_EQ(set.ids(), (QList<int>{1, 2}));
    // This compares pointers: the set holds the caller's object itself, not a copy.
    EXPECT_EQ(set.constraints().value(2), added);
    EXPECT_EQ(set.addConstraint(std::make_shared<LCHpod>()), 3);

    // Removing the highest id gives it out again; removing all returns to the implicit case.
    set.removeConstraint(3);
    set.removeConstraint(2);
    EXPECT_EQ(set.ids(), QList<int>{1});
    EXPECT_EQ(set.nextId(), 2);
    EXPECT_FALSE(set.isEmpty());
    // Removing an id that is not in the set changes nothing.
    set.removeConstraint(7);
    EXPECT_EQ(set.nextId(), 2);
    set.removeConstraint(1);
    EXPECT_EQ(set.nextId(), 1);
    EXPECT_TRUE(set.isEmpty());

    ColorConstraintSet other;
    // With nothing stored, id 1 is the one that can be set; id 5 is ignored and creates no entry.
    other.setConstraint(5, hueRange(1, 1.2f, 1.4f, 1.6f));
    EXPECT_TRUE(other.constraints().isEmpty());
    other.setConstraint(1, hueRange(1, 1.2f, 1.4f, 1.6f));
    EXPECT_EQ(other.constraint(1), hueRange(1, 1.2f, 1.4f, 1.6f));
    // A null constraint still takes the next id.
    EXPECT_EQ(other.addConstraint(nullptr), 2);
    EXPECT_EQ(other.constraint(9), LCHpod());

    other.setSensitivity(12);
    other.setFeathering(-1);
    EXPECT_EQ(other.sensitivity(), 10.0);
    EXPECT_EQ(other.feathering(), 0.0);
}

TEST(ColorConstraintSet, WritesItsText)
{
    ColorConstraintSet set;
    EXPECT_EQ(set.toString(), "[]");
    set.setSensitivity(2.5);
    set.setFeathering(1);
    // The leading number counts the stored constraints, so it is 0 here even though count()
    // reports the implicit one.
    EXPECT_EQ(set.toString(), "[0,2.5,1]");

    set.setSensitivity(3.5);
    set.setFeathering(2);
    LCHpod second = hueRange(0.5f, 0.6f, 1.0f, 1.2f);
    second.sat.setPoints(0.1f, 0.2f, 0.7f, 0.77f);
    set.addConstraint(std::make_shared<LCHpod>(second));
    // After the count comes one array for each constraint: its id, then four points each for hue,
    // lum and sat. The two settings close the text.
    EXPECT_EQ(set.toString(), "[2,[1,0,0,6.28319,6.28319,-0.1,0,1,1.1,-0.07,0,0.7,0.77],"
                              "[2,0.5,0.6,1,1.2,-0.1,0,1,1.1,0.1,0.2,0.7,0.77],3.5,2]");

    ColorConstraintSet tiny;
    tiny.setConstraint(1, hueRange(0.00001f, 0.5f, 1.0f, 1.5f));
    EXPECT_EQ(tiny.toString(), "[1,[1,1e-05,0.5,1,1.5,-0.1,0,1,1.1,-0.07,0,0.7,0.77],0,0]");
}

TEST(ColorConstraintSet, ReadsItsText)
{
    // ids, sensitivity and feathering are the state expected after the read. Settings missing from
    // the text keep their old value. A count that exceeds the arrays present, a negative count or
    // an id of 0 fails and resets the set, while an array with too few points is skipped and the
    // read succeeds.
    const struct
    {
        const char *text;
        bool ok;
        QList<int> ids;
        double sensitivity, feathering;
    } cases[] = {
        {"[]", false, {7}, 1, 1},
        {"[0,2.5,1]", true, {7}, 2.5, 1},
        {"[1,[3,0,0,6.28319,6.28319,-0.1,0,1,1.1,-0.07,0,0.7,0.77]]", true, {3, 7}, 1, 1},
        {"[2,[3,0,0,1,1,0,0,1,1,0,0,0.7,0.7]]", false, {1}, 0, 0},
        {"[-1,4,5]", false, {1}, 0, 0},
        {"[2,[3,0,0,1,1,0,0,1,1,0,0,0.7,0.7],[0,0,0,1,1,0,0,1,1,0,0,0.7,0.7],1,1]", false, {1}, 0, 0},
        {"[2,[3,0,0,1,1,0,0,1,1,0,0,0.7,0.7],[4,0,0,1,1,0,0,1,1,0,0,0.7],1,1]", true, {3, 7}, 1, 1},
        {"[1,[3,0,0,1,1,0,0,1,1,0,0,0.7,0.7],12,-3]", true, {3, 7}, 10, 0},
        {"[1,[7,\"x\",0,1,1,0,0,1,1,0,0,0.7,0.7],1]", true, {7}, 1, 1},
    };
    for (const auto &k : cases) {
        // Reading adds to what the set holds: id 7 and both settings 1.
        ColorConstraintSet start;
        ASSERT_TRUE(start.fromJsonArray(array("[1,[7,0,0,1,1,0,0,1,1,0,0,0.7,0.7],1,1]")));
        EXPECT_EQ(start.fromJsonArray(array(k.text)), k.ok) << k.text;
        EXPECT_EQ(start.ids(), k.ids) << k.text;
        EXPECT_EQ(start.sensitivity(), k.sensitivity) << k.text;
        EXPECT_EQ(start.feathering(), k.feathering) << k.text;
        // After a reset ids() still reports 1, but nothing is stored, so the next id is 1 and not
        // 2.
        EXPECT_EQ(start.nextId(), start.constraints().isEmpty() ? 1 : start.ids().last() + 1) << k.text;
    }

    ColorConstraintSet whole;
    ASSERT_TRUE(whole.fromJsonArray(array("[1,[3,0,0,6.28319,6.28319,-0.1,0,1,1.1,-0.07,0,0.7,0.77]]")));
    EXPECT_EQ(whole.constraint(3), LCHpod());
    EXPECT_EQ(whole.nextId(), 4);
}

TEST(ColorConstraintSet, TextRoundTripAndEquality)
{
    ColorConstraintSet set;
    set.setSensitivity(4.25);
    set.setFeathering(0.125);
    // Hue starts at 6.0 and reaches its second point at 0.3, so the range runs through the wrap of
    // the circle.
    LCHpod c = hueRange(6.0f, 0.3f, 0.9f, 1.3f);
    c.lum.setPoints(0.0f, 0.8f, 0.2f, 1.0f);
    c.sat.setPoints(0.05f, 0.1234567f, 0.5f, 0.6f);
    set.addConstraint(std::make_shared<LCHpod>(c));
    const QString text = set.toString();

    ColorConstraintSet read;
    ASSERT_TRUE(read.fromJsonArray(QJsonDocument::fromJson(text.toUtf8()).array()));
    EXPECT_EQ(read.ids(), set.ids());
    EXPECT_EQ(read.sensitivity(), 4.25);
    EXPECT_EQ(read.feathering(), 0.125);
    const LCHpod back = read.constraint(2);
    EXPECT_TRUE(back.lum.isWrapped());
    EXPECT_NEAR(back.hue.riseStart(), 6.0f, 1e-5f);
    EXPECT_NEAR(back.sat.fullStart(), 0.123457f, 1e-7f);
    // Six digits are written, so 0.1234567 comes back as 0.123457. Writing that again gives the
    // same text, so the loss happens once.
    EXPECT_EQ(read.toString(), text);

    // Equal only to a copy that shares the constraint objects.
    const ColorConstraintSet copy = set;
    EXPECT_TRUE(copy == set);
    EXPECT_FALSE(read == set);
    EXPECT_TRUE(ColorConstraintSet() == ColorConstraintSet());
}

} // namespace
