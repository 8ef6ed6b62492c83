/*
 * Checks how MediaParams re-projects brush masks when layers are moved, when a transform layer's
 * visibility changes and when a mask is copied between layers. The fixture installs a callback
 * through MediaParamsServices that, instead of doing geometry, appends the direction of each
 * re-projection to the mask's text. The tests build edits from strings of layer letters, run one
 * operation and compare the resulting letter order and mask texts. The callback lives in shared
 * service state and refers to the fixture, so it is installed before each test and cleared after
 * it.
 */
#include "EditParameterKeys.h"
#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
const int kTag = fourCharCode("CFex");
const QString kTransform = QStringLiteral(R"({"rotation":5})");

// Re-projection that notes its direction in the stroke text: "a" re-projected
// from the identity to the transform reads "a I>P".
class MaskReprojectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The orientation and size are noted before the check for empty text, so these lists count
        // calls, even for a mask that holds no strokes.
        MediaParamsServices::setMaskRemap([this](QVariant &mask, const QString &source,
                                                 const QString &target, int orientation,
                                                 const QSize &size) {
            orientations.append(orientation);
            sizes.append(size);
            const QString text = mask.value<FakeStrokeList>().text;
            if (text.isEmpty())
                return;
            auto name = [](const QString &transform) {
                // An empty transform string stands for the identity. Text other than the two known
                // transforms becomes "?", which makes the mask comparison fail instead of passing
                // unnoticed.
                return transform.isEmpty() ? QStringLiteral("I")
                                           : transform == kTransform ? QStringLiteral("P")
                                                                     : QStringLiteral("?");
            };
            mask = strokes(text + QStringLiteral(" ") + name(source) + QStringLiteral(">")
                           + name(target));
        });
    }
    // The callback captured this fixture's pointer, which dangles once the test ends, so it has to
    // be removed here.
    void TearDown() override { MediaParamsServices::setMaskRemap({}); }

    // Layers named by letters, tagged so they can be told apart after a move;
    // "T" holds the transform; each layer's mask is its lower-case letter.
    static MediaParams edit(const QString &layers, bool withIdentifiers = true)
    {
        MediaParams result;
        for (int i = 0; i < layers.size(); ++i) {
            // A new MediaParams already holds one layer, so the first letter fills that one and
            // only later letters append.
            if (i > 0)
                result.appendLayer();
            MediaParams::Layer record = result.layer(i);
            record.uuid = withIdentifiers ? QUuid::createUuid().toString() : QString();
            record.values.insert(kTag, double(layers.at(i).unicode()));
            if (layers.at(i) == QLatin1Char('T'))
                record.values.insert(EditKey::Transform, kTransform);
            record.values.insert(EditKey::BrushStrokes, strokes(layers.at(i).toLower()));
            result.setLayer(i, record);
        }
        return result;
    }

    static QString order(const MediaParams &edit)
    {
        QString letters;
        for (const MediaParams::Layer &layer : edit.layers())
            letters.append(QChar(layer.values.value(kTag).toInt()));
        return letters;
    }

    // A layer without the stroke key reads "-", which differs from the empty text of a stored but
    // blank mask. A move that inserted a mask where none existed would therefore show.
    static QStringList masks(const MediaParams &edit)
    {
        QStringList list;
        for (const MediaParams::Layer &layer : edit.layers()) {
            list.append(layer.values.contains(EditKey::BrushStrokes)
                            ? layer.values.value(EditKey::BrushStrokes).value<FakeStrokeList>().text
                            : QStringLiteral("-"));
        }
        return list;
    }

    QList<int> orientations;
    QList<QSize> sizes;
};
} // namespace

TEST_F(MaskReprojectionTest, MovesReprojectLayersThatCrossTheTransform)
{
    struct Case
    {
        const char *layers;
        int from, count, to;
        const char *order;
        QStringList masks;
    };
    // The target is the index of the block's first layer after the move. In "ATB", moving A from 0
    // to 2 gives "TBA": A was below the transform and is now above it, so its mask goes from
    // identity to transform. In "ATBC", moving the block A, T to 2 gives "BCAT": the block keeps
    // its inner order, so A is untouched, while B and C drop below the transform and change
    // although they were not in the block.
    const QList<Case> cases = {
        {"ATB", 0, 1, 2, "TBA", {"t", "b", "a I>P"}},
        {"ATB", 1, 1, 0, "TAB", {"t", "a I>P", "b"}},
        {"ATB", 2, 1, 0, "BAT", {"b P>I", "a", "t"}},
        {"ATBC", 2, 2, 0, "BCAT", {"b P>I", "c P>I", "a", "t"}},
        {"ATBC", 0, 2, 2, "BCAT", {"b P>I", "c P>I", "a", "t"}},
        {"ABTC", 0, 1, 1, "BATC", {"b", "a", "t", "c"}},
        {"ABC", 0, 1, 2, "BCA", {"b", "c", "a"}},
    };
    for (const Case &c : cases) {
        MediaParams subject = edit(QString::fromLatin1(c.layers));
        subject.moveLayers(c.from, c.count, c.to, 6, QSize(400, 300));
        EXPECT_EQ(order(subject), QString::fromLatin1(c.order)) << c.layers << " " << c.from;
        EXPECT_EQ(masks(subject), c.masks) << c.layers << " " << c.from;
    }
    // The lists gather the calls of the whole table, so this shows that the orientation and size
    // given to moveLayers reach the callback unchanged.
    EXPECT_TRUE(orientations.count(6) == orientations.size());
    EXPECT_TRUE(sizes.count(QSize(400, 300)) == sizes.size());
}

// The current index follows the layer, not the position. It is tried with the current layer inside
// the moved block, passed over by a block going up, and pushed along by a block going down: there
// A goes from 0 to 1 when C lands at 0.
TEST_F(MaskReprojectionTest, MoveKeepsTheCurrentLayer)
{
    MediaParams block = edit("ABCD");
    block.setCurrentLayer(0);
    block.moveLayers(0, 3, 1, 0, QSize());
    EXPECT_EQ(order(block), "DABC");
    EXPECT_EQ(block.currentLayerIndex(), 1);

    MediaParams passedOver = edit("ATB");
    passedOver.setCurrentLayer(2);
    passedOver.moveLayers(0, 1, 2, 0, QSize());
    EXPECT_EQ(order(passedOver), "TBA");
    EXPECT_EQ(passedOver.currentLayerIndex(), 1);

    MediaParams down = edit("ABC");
    down.setCurrentLayer(0);
    down.moveLayers(2, 1, 0, 0, QSize());
    EXPECT_EQ(order(down), "CAB");
    EXPECT_EQ(down.currentLayerIndex(), 1);
}

TEST_F(MaskReprojectionTest, LayersWithoutMasksStayAsTheyAre)
{
    MediaParams subject = edit("ABTC");
    MediaParams::Layer a = subject.layer(0);
    a.values.remove(EditKey::BrushStrokes);
    subject.setLayer(0, a);
    subject.moveLayers(0, 2, 2, 0, QSize());
    EXPECT_EQ(order(subject), "TCAB");
    EXPECT_EQ(masks(subject), (QStringList{"t", "c", "-", "b I>P"}));
}

TEST_F(MaskReprojectionTest, BlocksOutsideTheListChangeNothing)
{
    const MediaParams original = edit("ATB");
    // With three layers, these are in turn a negative start, a target past the end, a block
    // running past the end (2 + 2 > 3), an empty block, a block longer than the list and a
    // negative target.
    const QList<QVector<int>> moves = {{-1, 1, 0}, {0, 1, 3}, {2, 2, 0}, {0, 0, 1}, {0, 4, 0}, {1, 1, -1}};
    for (const QVector<int> &move : moves) {
        // Each move starts from a copy, because edit() creates random identifiers and a second
        // call would give an edit that compares unequal.
        MediaParams subject = original;
        subject.moveLayers(move[0], move[1], move[2], 0, QSize());
        EXPECT_EQ(subject, original) << move[0] << " " << move[1] << " " << move[2];
    }
    EXPECT_TRUE(orientations.isEmpty());
}

TEST_F(MaskReprojectionTest, LayersWithoutIdentifiersAreFollowedOneByOne)
{
    // Without identifiers all layers read as the same one, and the layer that
    // stays below the transform would be re-projected too.
    MediaParams subject = edit("XTY", false);
    subject.moveLayers(2, 1, 0, 0, QSize());
    EXPECT_EQ(order(subject), "YXT");
    EXPECT_EQ(masks(subject), (QStringList{"y P>I", "x", "t"}));
}

TEST_F(MaskReprojectionTest, VisibilityChangeReprojectsLayersAboveTheTransform)
{
    // The transform's visibility at the time of the call picks the direction: while it is visible
    // the masks above it go to the identity, and while it is hidden they go back. The second call
    // therefore appends the reverse step to b and c, and a, below the transform, is never touched.
    MediaParams subject = edit("ATBC");
    subject.remapMasksForTransformVisibility(1, QSize(10, 20));
    EXPECT_EQ(masks(subject), (QStringList{"a", "t", "b P>I", "c P>I"}));

    subject.setValue(1, EditKey::LayerVisible, false);
    subject.remapMasksForTransformVisibility(1, QSize(10, 20));
    EXPECT_EQ(masks(subject), (QStringList{"a", "t", "b P>I I>P", "c P>I I>P"}));

    MediaParams plain = edit("ABC");
    plain.remapMasksForTransformVisibility(1, QSize());
    EXPECT_EQ(masks(plain), (QStringList{"a", "b", "c"}));

    MediaParams emptyTransform = edit("ATB");
    // An empty transform string counts as no transform, so the masks above it stay as they are.
    emptyTransform.setValue(1, EditKey::Transform, QString());
    emptyTransform.remapMasksForTransformVisibility(1, QSize());
    EXPECT_EQ(masks(emptyTransform), (QStringList{"a", "t", "b"}));
}

TEST_F(MaskReprojectionTest, CopiedMaskFollowsItsDestination)
{
    const MediaParams subject = edit("ATBC");
    struct Case
    {
        int source, destination;
        const char *result;
    };
    // Only the side of the transform matters: 2 to 3 stays above it and changes nothing, whereas 3
    // to 0 crosses down to the identity. The destination -1 names no layer and leaves the mask
    // alone.
    const QList<Case> cases = {
        {0, 2, "m I>P"}, {2, 3, "m"}, {3, 0, "m P>I"}, {0, 0, "m"}, {0, -1, "m"}, {1, 2, "m P>I"},
    };
    for (const Case &c : cases) {
        QVariant mask = strokes("m");
        subject.remapMaskForLayerMove(0, QSize(), c.source, c.destination, mask);
        EXPECT_EQ(mask.value<FakeStrokeList>().text, QString::fromLatin1(c.result))
            << c.source << " -> " << c.destination;
    }

    QVariant mask = strokes("m");
    edit("ABC").remapMaskForLayerMove(0, QSize(), 0, 2, mask);
    EXPECT_EQ(mask.value<FakeStrokeList>().text, "m");
}
