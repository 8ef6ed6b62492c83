/*
 * Checks how a change of EXIF orientation is classified and how it is carried into stored edits.
 * The classification is compared with independent 2x2 matrix arithmetic. The carrying-over is
 * observed through recording functions that a fixture puts into the process-wide transform set:
 * they log name, layer, flags and size into one shared list, and the crop one also marks the edit
 * it touched. The later tests go from a single edit to a whole history, and then to an image item
 * that supplies its own history, orientation and sizes.
 */
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "ImageMediaItemData.h"
#include "MediaParams.h"
#include "MediaParamsHistory.h"
#include "OrientationEdits.h"
#include "OrientationRules.h"
#include "OrientationTransforms.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVector>

#include <array>

namespace {

// --- Orientation classification against the geometry of the eight EXIF
// orientations: each is a 2x2 matrix of the dihedral group taking stored
// positions to upright ones (y up, so a turn to the right is clockwise).
using M2 = std::array<int, 4>;

// Matrices are stored row by row: {a, b, c, d} takes (x, y) to (a*x + b*y, c*x + d*y). For 6, {0,
// 1, -1, 0} takes the top point (0, 1) to (1, 0), the right side, which is a clockwise quarter
// turn. The default branch gives the identity, so 0 behaves like 1.
M2 matrixOf(int orientation)
{
    switch (orientation) {
    case 2: return {-1, 0, 0, 1};  // mirrored left-right
    case 3: return {-1, 0, 0, -1}; // half turn
    case 4: return {1, 0, 0, -1};  // mirrored top-bottom
    case 5: return {0, -1, -1, 0}; // transposed: stored row 0 is the left column, column 0 the top row
    case 6: return {0, 1, -1, 0};  // quarter turn right
    case 7: return {0, 1, 1, 0};   // transversed: stored row 0 is the right column, column 0 the bottom row
    case 8: return {0, -1, 1, 0};  // quarter turn left
    default: return {1, 0, 0, 1};
    }
}

// Product a*b, which applies b first and then a. The order matters because turns and mirrors do
// not commute.
M2 times(const M2& a, const M2& b)
{
    return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2],
            a[2] * b[1] + a[3] * b[3]};
}

const M2 kTurnLeft{0, -1, 1, 0};
const M2 kTurnRight{0, 1, -1, 0};
const M2 kMirrorLeftRight{-1, 0, 0, 1};
const M2 kMirrorTopBottom{1, 0, 0, -1};

// The parameter is the orientation before the change; the test body loops over the eight targets
// itself.
class OrientationChangeTable : public ::testing::TestWithParam<int> {};

TEST_P(OrientationChangeTable, MatchesTheGeometry)
{
    const int from = GetParam();
    const M2 old = matrixOf(from);
    for (int to = 1; to <= 8; ++to) {
        const OrientationChange change = orientationChange(from, to);
        const M2 now = matrixOf(to);
        // The change is applied on top of the old orientation, hence the left factor. From 1, a
        // left turn gives {0, -1, 1, 0}, the matrix of 8, so only 1->8 sets rotatedLeft. From 6, a
        // left-right mirror gives {0, -1, -1, 0}, the matrix of 5. The four products always
        // differ, so at most one flag is expected per pair, and none for the same orientation or a
        // half turn.
        EXPECT_EQ(change.rotatedLeft, times(kTurnLeft, old) == now) << from << "->" << to;
        EXPECT_EQ(change.rotatedRight, times(kTurnRight, old) == now) << from << "->" << to;
        EXPECT_EQ(change.mirroredHorizontally, times(kMirrorLeftRight, old) == now) << from << "->" << to;
        EXPECT_EQ(change.mirroredVertically, times(kMirrorTopBottom, old) == now) << from << "->" << to;
    }
}

// 0 (never set) counts as 1.
INSTANTIATE_TEST_SUITE_P(AllOrientations, OrientationChangeTable, ::testing::Range(0, 9));

TEST(OrientationRules, OutsideTheRange)
{
    // 0 is handled as upright and turns to 8 or 6, whereas values outside 0 to 8 give 0 instead of
    // a turned orientation.
    EXPECT_EQ(orientationTurnedLeft(0), 8);
    EXPECT_EQ(orientationTurnedRight(0), 6);
    EXPECT_EQ(orientationTurnedLeft(9), 0);
    EXPECT_EQ(orientationTurnedRight(-1), 0);
    // Both start as true so that the checks prove the function writes false for a half turn rather
    // than leaving its outputs untouched.
    bool h = true, v = true;
    orientationMirrorFlags(1, 3, h, v);
    EXPECT_FALSE(h);
    EXPECT_FALSE(v);
    EXPECT_FALSE(orientationChange(1, 3).isTransform());
    // 6 and 8 are also a half turn apart, so this is the same case as 1 to 3 without starting
    // upright.
    EXPECT_FALSE(orientationChange(6, 8).isTransform());
}

// --- Which transforms run, in which order, on which layer, with which size.
struct Call
{
    QString name;
    int layer;
    QVector<bool> flags; // right, left, horizontal, vertical
    // Stays a default QSize for transforms that take no size.
    QSize size;
};

const int kTextureKey = fourCharCode("TLcp");
const int kRegionsKey = fourCharCode("BKre");
// Tells edits apart after they have been carried over: none of the registered functions changes
// it, so its number identifies the edit it was set in.
const int kLayerMarker = fourCharCode("EXva");

class OrientationTransformsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The set is shared by the whole process, and the functions installed below capture this
        // fixture. TearDown has to put the saved set back, or later code would call into a
        // destroyed object.
        saved_ = OrientationTransforms::instance();
        OrientationTransforms& t = OrientationTransforms::instance();
        t.spotFixes = sized("spots");
        t.strokes = plain("strokes");
        t.textures = plain("textures");
        t.regions = plain("regions");
        t.layerRegions = plain("layerRegions");
        t.cropRotate = [this](MediaParams& edit, bool r, bool l, bool h, bool v, const QSize& size) {
            // Flags are logged in the order the functions receive them: right, left, horizontal,
            // vertical.
            calls.append({"crop", edit.currentLayerIndex(), {r, l, h, v}, size});
            // Mark the edit so that tests see which edits were carried over.
            edit.setValue(EditKey::CropAndRotation,
                          edit.global().values.value(EditKey::CropAndRotation).toString() + "+");
        };
    }
    void TearDown() override { OrientationTransforms::instance() = saved_; }

    OrientationTransforms::Transform plain(const QString& name)
    {
        return [this, name](MediaParams& edit, bool r, bool l, bool h, bool v) {
            calls.append({name, edit.currentLayerIndex(), {r, l, h, v}, QSize()});
        };
    }
    OrientationTransforms::SizedTransform sized(const QString& name)
    {
        return [this, name](MediaParams& edit, bool r, bool l, bool h, bool v, const QSize& size) {
            calls.append({name, edit.currentLayerIndex(), {r, l, h, v}, size});
        };
    }
    // Joins name and layer in call order, so strokes run on layer 1 reads "strokes1".
    QStringList names() const
    {
        QStringList list;
        for (const Call& c : calls)
            list.append(c.name + QString::number(c.layer));
        return list;
    }

    // Filled in the order the transforms run. Tests that compare two runs clear it in between.
    QVector<Call> calls;

private:
    OrientationTransforms saved_;
};

// The two sizes differ so that a mix-up between cropped and full image size shows in the log.
const QSize kCropped(300, 200);
const QSize kImage(600, 400);

TEST_F(OrientationTransformsTest, OrderLayersAndFlags)
{
    // A new edit already has layer 0, so two appended layers make three.
    MediaParams edit;
    edit.appendLayer();
    edit.appendLayer();
    edit.setValue(1, kRegionsKey, QStringLiteral("1 0 1 0 0 0.2 0.2 0 0.4"));
    edit.setCurrentLayer(2);
    // If the key is global, its value counts for every layer and the region transform is expected
    // three times; otherwise only for layer 1, where it was set.
    const bool regionsGlobal = MediaParams::isGlobalKey(kRegionsKey);

    // rotated left, not right, mirrored horizontally, not vertically
    transformParamsForOrientation(edit, kCropped, kImage, true, false, true, false);

    // Spots and crop run once, first and last, on the layer that was current at the start. The
    // others run layer by layer in between.
    QStringList expected{"spots2"};
    for (int layer = 0; layer < 3; ++layer) {
        const QString n = QString::number(layer);
        expected << "strokes" + n << "textures" + n;
        if (regionsGlobal || layer == 1)
            expected << "regions" + n;
        expected << "layerRegions" + n;
    }
    expected << "crop2";
    EXPECT_EQ(names(), expected);
    // The call above passes left before right, while the transforms receive right before left, so
    // true, false, true, false arrives as false, true, true, false.
    for (const Call& c : calls)
        EXPECT_EQ(c.flags, (QVector<bool>{false, true, true, false})) << c.name.toStdString();
    // Walking the layers must not leave another layer selected.
    EXPECT_EQ(edit.currentLayerIndex(), 2);
    EXPECT_EQ(calls.last().size, kImage);
}

TEST_F(OrientationTransformsTest, LayerWithoutRegionsSkipsTheRegionTransform)
{
    MediaParams edit;
    edit.appendLayer();
    transformParamsForOrientation(edit, kCropped, kImage, false, true, false, false);
    // The search is case-sensitive, so the "layerRegions0" entry, with its capital R, does not
    // match.
    EXPECT_FALSE(names().join(",").contains("regions0"));
    EXPECT_FALSE(names().join(",").contains("regions1"));
}

TEST_F(OrientationTransformsTest, SpotSizeFollowsTheCrop)
{
    MediaParams plainEdit;
    transformParamsForOrientation(plainEdit, kCropped, kImage, false, true, false, false);
    ASSERT_EQ(calls.first().name, QStringLiteral("spots"));
    // Without a crop the spots are given the full image size; with one, as below, the cropped
    // size. The crop transform gets the full size either way.
    EXPECT_EQ(calls.first().size, kImage);

    calls.clear();
    MediaParams cropped;
    cropped.setValue(EditKey::CropAndRotation, QStringLiteral("0.1 0.1 0.9 0.9 0"));
    transformParamsForOrientation(cropped, kCropped, kImage, false, true, false, false);
    ASSERT_EQ(calls.first().name, QStringLiteral("spots"));
    EXPECT_EQ(calls.first().size, kCropped);
    EXPECT_EQ(calls.last().size, kImage);
}

TEST_F(OrientationTransformsTest, ReturnsTheTransformedEdit)
{
    MediaParams edit;
    edit.setValue(0, kLayerMarker, 3);
    const MediaParams result = transformParamsForOrientation(edit, kCropped, kImage, false, false, false, true);
    // The edit is changed in place and also returned, so both must agree.
    EXPECT_EQ(result, edit);
    EXPECT_EQ(result.global().values.value(EditKey::CropAndRotation).toString(), QStringLiteral("+"));
}

MediaParams markedEdit(int marker)
{
    MediaParams edit;
    edit.setValue(0, kLayerMarker, marker);
    return edit;
}

// Builds steps with markers 1, 2 and 3, then selects index 1, so the current edit has marker 2.
// With the middle step selected, a result that fell back to the first or last step would be
// noticed.
MediaParamsHistory threeStepHistory()
{
    MediaParamsHistory history(markedEdit(1), QStringLiteral("first"));
    history.applySettings(markedEdit(2), MediaParamsHistory::Replace);
    history.addEntry(0, QStringLiteral("second"));
    history.applySettings(markedEdit(3), MediaParamsHistory::Replace);
    history.addEntry(0, QStringLiteral("third"));
    history.setIndex(1);
    return history;
}

void expectCarriedOver(const MediaParamsHistory& result)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(result.stepCount(), 3);
    EXPECT_EQ(result.index(), 1);
    const QStringList descriptions{"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        const MediaParams step = result.stepParams(i);
        EXPECT_EQ(step.value(kLayerMarker, 0).toInt(), i + 1);
        // Exactly one "+" means each step was transformed once, and the current edit below
        // likewise, although it corresponds to step 1.
        EXPECT_EQ(step.global().values.value(EditKey::CropAndRotation).toString(), QStringLiteral("+")) << i;
        EXPECT_EQ(result.entries().list.at(i).description, descriptions.at(i));
    }
    EXPECT_EQ(result.params().value(kLayerMarker, 0).toInt(), 2);
    EXPECT_EQ(result.params().global().values.value(EditKey::CropAndRotation).toString(), QStringLiteral("+"));
    EXPECT_TRUE(result.entries().packed.isNull());
}

TEST_F(OrientationTransformsTest, HistoryStepsAndCurrentEditCarriedOver)
{
    const MediaParamsHistory history = threeStepHistory();
    const MediaParamsHistory result = historyForOrientation(history, 1, 6, kCropped, kImage);
    expectCarriedOver(result);
    // The original keeps its own edits.
    EXPECT_TRUE(history.params().global().values.value(EditKey::CropAndRotation).toString().isEmpty());
    EXPECT_TRUE(history.stepParams(0).global().values.value(EditKey::CropAndRotation).toString().isEmpty());
}

TEST_F(OrientationTransformsTest, StoredHistoryIsExpandedAndCarriedOver)
{
    // A compressed stored history stays packed until its steps are read.
    MediaParamsHistory stored;
    stored.deserialize(threeStepHistory().serialize(true));
    const MediaParamsHistory result = historyForOrientation(stored, 0, 8, kCropped, kImage);
    expectCarriedOver(result);
}

TEST_F(OrientationTransformsTest, UnchangedForHalfTurnAndSameOrientation)
{
    const MediaParamsHistory history = threeStepHistory();
    for (const auto& change : {std::pair<int, int>{1, 3}, {6, 8}, {1, 1}, {0, 1}}) {
        const MediaParamsHistory result = historyForOrientation(history, change.first, change.second, kCropped, kImage);
        EXPECT_EQ(result.params(), history.params());
        EXPECT_EQ(result.index(), 1);
    }
    // Not even a transform with all flags false may run for these pairs.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(OrientationTransformsTest, HistoryWithoutStepsTransformsTheCurrentEdit)
{
    MediaParamsHistory history;
    // Sets the current edit without creating a step, so there is an edit to transform while the
    // step count stays 0.
    history.applySettings(markedEdit(7), MediaParamsHistory::Replace);
    const MediaParamsHistory result = historyForOrientation(history, 1, 2, kCropped, kImage);
    EXPECT_EQ(result.stepCount(), 0);
    EXPECT_EQ(result.params().value(kLayerMarker, 0).toInt(), 7);
    EXPECT_EQ(result.params().global().values.value(EditKey::CropAndRotation).toString(), QStringLiteral("+"));
}

TEST_F(OrientationTransformsTest, StepsAreTransformedInPlaceAndKeepTheirLayerAndValues)
{
    // Steps whose current layer is not the first and that hold a value equal
    // to its default, as a stored history may.
    MediaParams firstStep = markedEdit(1);
    MediaParams laterStep = markedEdit(2);
    laterStep.appendLayer();
    laterStep.setValue(1, kLayerMarker, 0);
    laterStep.setCurrentLayer(1);
    // Marker 9 and the description "current" match none of the steps, so the current state can be
    // told from them.
    MediaParamsHistory history(markedEdit(9), QStringLiteral("current"));
    history.replaceSteps({{firstStep, "a"}, {laterStep, "b"}, {laterStep, "c"}});

    const MediaParamsHistory result = historyForOrientation(history, 1, 6, kCropped, kImage);

    ASSERT_EQ(result.stepCount(), 3);
    EXPECT_EQ(result.index(), 0);
    EXPECT_EQ(result.description(), QStringLiteral("current"));
    const QVector<MediaParams> originals{firstStep, laterStep, laterStep};
    for (int i = 0; i < 3; ++i) {
        MediaParams expected = originals.at(i);
        // The expected value comes from transforming a copy of the step directly with the
        // right-turn flag, which is what 1 to 6 amounts to.
        transformParamsForOrientation(expected, kCropped, kImage, false, true, false, false);
        EXPECT_TRUE(result.stepParams(i).isIdentical(expected)) << i;
        EXPECT_EQ(result.stepParams(i).currentLayerIndex(), originals.at(i).currentLayerIndex()) << i;
    }
    // Reading the marker with default 0 would give 0 whether or not it is stored, so the key
    // itself is looked up.
    EXPECT_TRUE(result.stepParams(1).layers().at(1).values.contains(kLayerMarker));
}

TEST_F(OrientationTransformsTest, UnregisteredTransformsAreSkipped)
{
    OrientationTransforms::instance() = OrientationTransforms();
    MediaParams edit;
    edit.appendLayer();
    // Copied beforehand because the call works on the edit itself.
    const MediaParams before = edit;
    EXPECT_EQ(transformParamsForOrientation(edit, kCropped, kImage, true, false, false, false), before);
}


// Builds an item whose record supplies what the other form of historyForOrientation takes as
// arguments: old orientation, cropped size and full size.
ImageMediaItemDataPtr imageItem(const MediaParamsHistory& history, int orientation)
{
    auto item = std::make_shared<ImageMediaItemData>(MediaItem::ImageItem);
    item->setHistory(history);
    item->record.orientation = orientation;
    item->record.uncroppedSize = kImage;
    item->record.croppedSize = kCropped;
    return item;
}

TEST_F(OrientationTransformsTest, ItemFormMatchesTheHistoryForm)
{
    const ImageMediaItemDataPtr item = imageItem(threeStepHistory(), 1);
    const MediaParamsHistory fromItem = historyForOrientation(item, 6);
    // Both forms log into the same list, so the first run is copied before clearing.
    const QVector<Call> itemCalls = calls;
    calls.clear();
    const MediaParamsHistory fromHistory = historyForOrientation(threeStepHistory(), 1, 6, kCropped, kImage);
    expectCarriedOver(fromItem);
    EXPECT_EQ(fromItem.params(), fromHistory.params());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fromItem.stepParams(i), fromHistory.stepParams(i)) << i;
    // Has to stop the test on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(itemCalls.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(itemCalls.at(i).name, calls.at(i).name);
        EXPECT_EQ(itemCalls.at(i).flags, calls.at(i).flags);
        EXPECT_EQ(itemCalls.at(i).size, calls.at(i).size);
    }
    // The item keeps its own history.
    EXPECT_TRUE(item->history().params().global().values.value(EditKey::CropAndRotation).toString().isEmpty());
}

TEST_F(OrientationTransformsTest, ItemFormTakesTheItemsSizesAndOrientation)
{
    MediaParams cropped;
    cropped.setValue(EditKey::CropAndRotation, QStringLiteral("0.1 0.1 0.9 0.9 0"));
    MediaParamsHistory history;
    history.applySettings(cropped, MediaParamsHistory::Replace);

    // Never set counts as upright: 0 to 8 is a quarter turn left.
    historyForOrientation(imageItem(history, 0), 8);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first().name, QStringLiteral("spots"));
    EXPECT_EQ(calls.first().size, kCropped);
    EXPECT_EQ(calls.first().flags, (QVector<bool>{false, true, false, false}));
    EXPECT_EQ(calls.last().size, kImage);

    calls.clear();
    const MediaParamsHistory same = historyForOrientation(imageItem(history, 0), 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(same.params(), cropped);

    // A null item yields a history without steps and runs no transform.
    EXPECT_EQ(historyForOrientation(ImageMediaItemDataPtr(), 6).stepCount(), 0);
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
