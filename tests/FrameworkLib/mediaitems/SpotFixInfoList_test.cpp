/*
 * Tests spot fix lists on their own and as a value inside an edit. The first part compares two
 * lists through createDeltaList, which tells what to heal again and what to take away. The next
 * part covers the JSON, byte and text forms and the geometry calls, often by doing the same step
 * on a single spot and comparing. The last part needs the SpotFixListInEdit fixture, because the
 * codec, the orientation transforms and the parameter registry are shared by the whole process and
 * have to be switched before each test and put back after it.
 */
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "OrientationEdits.h"
#include "OrientationTransforms.h"
#include "ParameterRegistry.h"
#include "SpotFixInfoList.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
const int SptF = fourCharCode("SptF");
const QSize kSize(1000, 1000);

// A small spot around (x, y), healed from a little to its right.
SpotFixInfo spotAt(double x, double y)
{
    BrushStroke stroke(QPolygonF(QVector<QPointF>{{x, y}, {x + 0.01, y}}));
    stroke.setWidth(0.01);
    SpotFixInfo info;
    info.setStroke(stroke, QPointF(x + 0.05, y), kSize);
    return info;
}

// A spot as it reads back from its stored form: the text forms keep six
// significant digits, so these values survive them unchanged.
SpotFixInfo storedSpot(double x, double y, double sourceX, double sourceY, int blend = 2)
{
    // The stroke length and width are 1/16 and 1/32, exact in binary and short in decimal. A spot
    // at x 0.125 ends at 0.1875, which needs only four digits, so tests can compare with plain
    // equality after a round trip.
    BrushStroke stroke(QPolygonF(QVector<QPointF>{{x, y}, {x + 0.0625, y}}));
    stroke.setWidth(0.03125);
    SpotFixInfo info;
    info.setBrushStroke(stroke);
    info.setSources({QPointF(sourceX, sourceY)});
    info.setBlend(blend);
    return info;
}

// Works on a copy, so the shared constants stay as they are. Only the blend differs from the
// original, which must be enough for the spot to count as changed.
SpotFixInfo changed(SpotFixInfo info)
{
    info.setBlend(SpotFixInfo::Clone);
    return info;
}

SpotFixInfo movedOnto(SpotFixInfo info, const SpotFixInfo &target)
{
    // Moves by the difference of the first stroke points. For A onto G that is 0.4 in x and in y,
    // so the stroke starts where G's does.
    info.translate(target.stroke().points().first() - info.stroke().points().first());
    return info;
}

// These five lie 0.2 apart in x and y, while a stroke is 0.01 long and its source only 0.05 away,
// so a change to one leaves its neighbours out of the delta.
const SpotFixInfo A = spotAt(0.1, 0.1);
const SpotFixInfo B = spotAt(0.3, 0.3);
const SpotFixInfo G = spotAt(0.5, 0.5);
const SpotFixInfo D = spotAt(0.7, 0.7);
const SpotFixInfo E = spotAt(0.9, 0.9);
// Close enough to G that their boxes overlap.
const SpotFixInfo EnearG = spotAt(0.505, 0.5);

struct DeltaCase
{
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char *name;
    SpotFixInfoList oldList;
    SpotFixInfoList newList;
    bool exactMatch;
    // False means that the list is built anew: addList then holds the whole new list, and
    // deleteList is not filled.
    bool incrementalEdits;
    SpotFixInfoList addList;
    SpotFixInfoList deleteList;
};

class SpotFixDeltaList : public ::testing::TestWithParam<DeltaCase>
{
};

TEST_P(SpotFixDeltaList, FindsWhatToHealAgain)
{
    const DeltaCase &c = GetParam();
    // What the caller passes in stays only where the lists are not rebuilt.
    const SpotFixInfoList passedIn{spotAt(0.2, 0.8)};
    SpotFixInfoList addList = passedIn;
    SpotFixInfoList deleteList = passedIn;
    // Both flags start as the opposite of what is expected, so a call that leaves one unset fails
    // the test.
    bool exactMatch = !c.exactMatch;
    bool incrementalEdits = !c.incrementalEdits;
    SpotFixInfoList::createDeltaList(c.oldList, c.newList, addList, deleteList, exactMatch,
                                     incrementalEdits);
    EXPECT_EQ(exactMatch, c.exactMatch);
    EXPECT_EQ(incrementalEdits, c.incrementalEdits);
    EXPECT_EQ(addList, c.addList);
    EXPECT_EQ(addList.size(), c.addList.size());
    // Without incremental edits the expected value is what was passed in, and the case's own
    // deleteList is not read.
    EXPECT_EQ(deleteList, c.incrementalEdits ? c.deleteList : passedIn);
}

const SpotFixInfoList kUnchanged; // marks the cases where deleteList keeps what was passed

// In overlapping_spot_redone only EnearG changes, yet G is in both lists too, because healing one
// touches the other's box; A, far away, is left out. In spot_moved_onto_another just the moved
// spot is redone, not the G beneath it. One changed spot of two stays incremental, while four of
// five lead to a rebuild that adds even the unchanged A.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpotFixDeltaList,
    ::testing::Values(
        DeltaCase{"first_spot", {}, {A}, false, false, {A}, kUnchanged},
        DeltaCase{"spot_added", {A}, {A, B}, false, true, {B}, {}},
        DeltaCase{"spot_changed", {A, B}, {A, changed(B)}, false, true, {changed(B)}, {B}},
        DeltaCase{"spot_moved_onto_another", {A, G}, {movedOnto(A, G), G}, false, true,
                  {movedOnto(A, G)}, {A}},
        DeltaCase{"overlapping_spot_redone", {A, G, EnearG}, {A, G, changed(EnearG)}, false, true,
                  {G, changed(EnearG)}, {G, EnearG}},
        DeltaCase{"nothing_changed", {A, B}, {A, B}, true, true, {}, {}},
        DeltaCase{"most_changed", {A, B, G, D, E}, {A, changed(B), changed(G), changed(D), changed(E)},
                  false, false, {A, changed(B), changed(G), changed(D), changed(E)}, kUnchanged},
        DeltaCase{"spot_removed", {A, B}, {A}, false, true, {}, {B}}),
    [](const ::testing::TestParamInfo<DeltaCase> &info) { return std::string(info.param.name); });

TEST(SpotFixInfoListJson, RoundTrip)
{
    const SpotFixInfoList list{storedSpot(0.125, 0.75, 0.5, 0.25),
                               storedSpot(0.25, 0.5, 0.75, 0.125, SpotFixInfo::Clone)};
    const QJsonArray json = SpotFixInfoList::toJson(list);
    ASSERT_EQ(json.size(), 2);
    const QJsonObject first = json.at(0).toObject();
    // QJsonObject returns its keys sorted, so this checks which keys are there and not the order
    // of writing.
    EXPECT_EQ(first.keys(), (QStringList{"blend", "source", "stroke"}));
    EXPECT_EQ(first.value("stroke").toString(), list.first().stroke().toString());
    EXPECT_EQ(json.at(1).toObject().value("blend").toInt(), 1);

    SpotFixInfoList once;
    SpotFixInfoList twice;
    SpotFixInfoList::fromJson(once, json);
    SpotFixInfoList::fromJson(twice, json);
    EXPECT_EQ(once, list);
    EXPECT_EQ(twice, once);
    // Each reading gives the spots new ids, and equality does not look at them: the two lists are
    // equal although their first ids differ.
    EXPECT_NE(once.first().id(), twice.first().id());
}

TEST(SpotFixInfoListJson, EntryWithoutSourceWritesTheOrigin)
{
    SpotFixInfo info = spotAt(0.25, 0.5);
    info.clearSources();
    const QJsonArray json = SpotFixInfoList::toJson({info});
    // A spot without a source is written with a source at (0,0), so having none is not kept as a
    // state of its own.
    EXPECT_EQ(json.at(0).toObject().value("source").toString(), QStringLiteral("(0,0)"));
}

TEST(SpotFixInfoListJson, ReadingSkipsAndDefaults)
{
    const QString stroke = spotAt(0.25, 0.5).stroke().toString();
    // Three of the six entries survive. The second has no source, the third no stroke and the
    // fourth is no object, so they are skipped. The last two have a source that cannot be read,
    // which is no reason to skip: they are kept with the origin as their source. A missing blend
    // reads as 2.
    const QJsonArray json{
        QJsonObject{{"stroke", stroke}, {"source", "(0.5,0.25)"}},
        QJsonObject{{"stroke", stroke}},
        QJsonObject{{"source", "(0.5,0.25)"}},
        QJsonValue(12),
        QJsonObject{{"stroke", stroke}, {"source", "(0.5;0.25)"}, {"blend", 1}},
        QJsonObject{{"stroke", stroke}, {"source", "(x,0.25)"}},
    };
    // The list starts with a spot of its own. A size of 3 after reading shows that the old content
    // is replaced, not added to.
    SpotFixInfoList list{spotAt(0.9, 0.9)};
    SpotFixInfoList::fromJson(list, json);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).blend(), 2);
    EXPECT_EQ(list.at(0).sources(), (QList<QPointF>{QPointF(0.5, 0.25)}));
    EXPECT_EQ(list.at(0).stroke(), spotAt(0.25, 0.5).stroke());
    EXPECT_EQ(list.at(1).blend(), 1);
    EXPECT_EQ(list.at(1).sources(), (QList<QPointF>{QPointF(0, 0)}));
    EXPECT_EQ(list.at(2).sources(), (QList<QPointF>{QPointF(0, 0)}));
}

TEST(SpotFixInfoListForms, BytesAndText)
{
    const SpotFixInfoList list{A, B};
    EXPECT_EQ(SpotFixInfoList::toByteArray(list), SpotFixInfoList::toByteArray({A, B}));
    EXPECT_NE(SpotFixInfoList::toByteArray(list), SpotFixInfoList::toByteArray({A, changed(B)}));
    EXPECT_NE(SpotFixInfoList::toByteArray(list), SpotFixInfoList::toByteArray({A}));
    EXPECT_TRUE(SpotFixInfoList::toByteArray({}).isEmpty());
    // The text is just the strokes joined without a separator. Blend and sources are not in it,
    // unlike in the bytes, where a changed blend makes a difference.
    EXPECT_EQ(SpotFixInfoList::toString(list), A.stroke().toString() + B.stroke().toString());
}

TEST(SpotFixInfoListForms, GeometryOverEveryEntry)
{
    SpotFixInfoList list{A, B};
    SpotFixInfoList::flipRotate(list, true, false, false, false, kSize);
    // The single spot goes through the same two steps in the same order as the list, so after each
    // step the list's first entry must equal it.
    SpotFixInfo a = A;
    a.flipRotate(true, false, false, false, kSize);
    EXPECT_EQ(list.first(), a);
    SpotFixInfoList::transform(list, QTransform::fromTranslate(0.125, 0), kSize, kSize, 1.0);
    a.transform(QTransform::fromTranslate(0.125, 0), kSize, kSize, 1.0);
    EXPECT_EQ(list.first(), a);
    EXPECT_EQ(list.size(), 2);
}

// The list installed as the edit's "SptF" value type, for the tests of this
// file only; the stand-in of the other tests is put back afterwards.
class SpotFixListInEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The codec may be null; m_savedCodec then stays as it was built, and TearDown installs
        // that. Both copies have to be taken before installEditServices replaces the originals.
        if (const MediaParamsServices::ValueCodec *codec = MediaParamsServices::spotFixListCodec())
            m_savedCodec = *codec;
        m_savedTransforms = OrientationTransforms::instance();
        SpotFixInfoList::installEditServices();
        // Registration is run again after each switch, here and in TearDown, so that the SptF
        // entry matches the services then in place.
        registerEditParameters();
    }
    void TearDown() override
    {
        MediaParamsServices::setSpotFixListCodec(m_savedCodec);
        OrientationTransforms::instance() = m_savedTransforms;
        registerEditParameters();
    }

    static MediaParams editWith(const SpotFixInfoList &list)
    {
        MediaParams edit;
        edit.setValue(SptF, QVariant::fromValue(list));
        edit.setValue(fourCharCode("OvIn"), 80);
        return edit;
    }

    static SpotFixInfoList spotsOf(const MediaParams &edit)
    {
        const QVariant value = edit.value(SptF);
        // EXPECT is used because ASSERT does not compile in a function that returns a value. With
        // a wrong type, the conversion below yields an empty list if it fails, so the caller's
        // comparison fails too.
        EXPECT_EQ(value.userType(), qMetaTypeId<SpotFixInfoList>());
        return value.value<SpotFixInfoList>();
    }

private:
    MediaParamsServices::ValueCodec m_savedCodec;
    OrientationTransforms m_savedTransforms;
};

TEST_F(SpotFixListInEdit, RegisteredWithAnEmptyDefault)
{
    EXPECT_EQ(ParameterRegistry::instance().parameterAttribute(SptF), qMetaTypeId<SpotFixInfoList>());
    // An edit in which SptF was never set still answers with a value of the list type, so readers
    // need no check for a missing one.
    EXPECT_EQ(spotsOf(MediaParams()), SpotFixInfoList());
    EXPECT_EQ(QMetaType::type("SpotFixInfoList"), qMetaTypeId<SpotFixInfoList>());
}

TEST_F(SpotFixListInEdit, RoundTripsThroughEveryTextForm)
{
    const MediaParams edit = editWith({storedSpot(0.125, 0.75, 0.5, 0.25),
                                       storedSpot(0.25, 0.5, 0.75, 0.125, SpotFixInfo::Clone)});

    // Each form is kept with its name, which the checks below print to tell which one failed.
    std::vector<std::pair<const char *, MediaParams>> read;
    MediaParams fromJson;
    ASSERT_TRUE(MediaParams::readJson(edit.toJson(QString(), false), fromJson));
    read.emplace_back("compact JSON", fromJson);
    MediaParams fromFileText;
    ASSERT_TRUE(MediaParams::fromXmlString(edit.toXmlString(true, QString(), false), fromFileText,
                                           MediaParams::DetectText));
    read.emplace_back("file text", fromFileText);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("spots.r1o"));
    ASSERT_TRUE(edit.saveToFile(path, QString()));
    MediaParams fromFile;
    ASSERT_TRUE(MediaParams::loadFromFile(path, fromFile, true));
    read.emplace_back("file", fromFile);

    for (const auto &r : read) {
        EXPECT_EQ(spotsOf(r.second), spotsOf(edit)) << r.first;
        EXPECT_EQ(spotsOf(r.second).at(1).blend(), 1) << r.first;
        // The hash has to survive as well. This is why the edit is made of storedSpot values,
        // which pass through six-digit text unchanged.
        EXPECT_EQ(r.second.renderHash(), edit.renderHash()) << r.first;
    }
}

TEST_F(SpotFixListInEdit, SpotsReachTheRenderHash)
{
    const MediaParams edit = editWith({A, B});
    EXPECT_EQ(editWith({A, B}).renderHash(), edit.renderHash());
    EXPECT_NE(editWith({A, changed(B)}).renderHash(), edit.renderHash());
    EXPECT_NE(editWith({A}).renderHash(), edit.renderHash());
    SpotFixInfo moved = B;
    // Only the source moves, while stroke and blend stay those of B, so the hash must take in the
    // source by itself.
    moved.setSources({QPointF(0.9, 0.1)});
    EXPECT_NE(editWith({A, moved}).renderHash(), edit.renderHash());
}

TEST_F(SpotFixListInEdit, MalformedListIsAnErrorAndLeavesTheEdit)
{
    const QByteArray header = "[{\"header\":{\"bfxml_version\":\"20210901\"}},";
    // Three wrong shapes in place of the array: a lone spot object, a number, and a string that
    // merely spells an array.
    const QByteArray texts[] = {
        header + "{\"baseLayer\":{\"SptF\":{\"stroke\":\"[]\",\"source\":\"(0,0)\"}}}]",
        header + "{\"baseLayer\":{\"SptF\":12}}]",
        header + "{\"baseLayer\":{\"SptF\":\"[]\"}}]",
    };
    for (const QByteArray &text : texts) {
        // The edit already holds spots when the text is read, so a reader that wrote or cleared
        // anything before failing would be caught by the comparison with before.
        MediaParams edit = editWith({A, B});
        const MediaParams before = edit;
        QString error;
        EXPECT_FALSE(MediaParams::fromBytes(text, edit, MediaParams::JsonText, false, &error)) << text.constData();
        EXPECT_TRUE(error.contains(QStringLiteral("SptF"))) << error.toStdString();
        EXPECT_EQ(edit, before);
        EXPECT_EQ(spotsOf(edit), (SpotFixInfoList{A, B}));
    }
}

TEST_F(SpotFixListInEdit, FlipRotateInParams)
{
    MediaParams edit = editWith({A, B});
    SpotFixInfoList::flipRotateInParams(edit, false, true, false, false, kSize);
    SpotFixInfoList expected{A, B};
    SpotFixInfoList::flipRotate(expected, false, true, false, false, kSize);
    EXPECT_EQ(spotsOf(edit), expected);
    // Without this check the test would also pass if both calls did nothing.
    EXPECT_NE(spotsOf(edit), (SpotFixInfoList{A, B}));

    MediaParams without;
    const MediaParams before = without;
    SpotFixInfoList::flipRotateInParams(without, true, false, false, false, kSize);
    EXPECT_EQ(without, before);
    // Reading the value would return the empty default either way, so the check looks at the
    // stored values: flipping an edit without spots must not add a list to it.
    EXPECT_FALSE(without.global().values.contains(SptF));
}

TEST_F(SpotFixListInEdit, TurnsWithTheImage)
{
    MediaParams edit = editWith({A});
    // The flags are not in the order flipRotate uses: the second one set here must give the same
    // result as the first one set there.
    transformParamsForOrientation(edit, kSize, kSize, false, true, false, false);
    SpotFixInfo turned = A;
    turned.flipRotate(true, false, false, false, kSize);
    EXPECT_EQ(spotsOf(edit), SpotFixInfoList{turned});
}
} // namespace
