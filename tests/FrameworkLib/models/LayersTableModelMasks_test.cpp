/*
 * Checks the commands that change a layer's mask or adjustments: invert, link, reset, copy and
 * paste. A command names a row of the current image, and most also reach the selected images that
 * have a layer with the same identifier, whatever its row there. That is why "b" is often row 1 in
 * the first image and row 0 in the second. Copying fills the model's clipboard and records
 * nothing; pasting writes to the edits and adds an undo step. The tests compare the stored edit,
 * the row's roles and the undo text, since these have to agree.
 */
#include "LayersTestFixture.h"

#include "EditParameterKeys.h"
#include "LayerClipboard.h"
#include "StrokeList.h"


namespace {
using Role = LayersTableModel::Role;

// A layer without strokes also yields a list, because value<StrokeList>() gives a
// default-constructed one when the variant holds none.
StrokeList strokesOf(const MediaParams &edit, int layer)
{
    return edit.value(EditKey::BrushStrokes, layer).value<StrokeList>();
}

// A mask that differs from the registered default (an empty list).
StrokeList someMask()
{
    return StrokeList(true);
}

class LayerMaskTest : public LayersModelTest
{
protected:
    // Gives an empty string when nothing was recorded, so a missing undo step shows up as a failed
    // comparison instead of a read past an empty list.
    QString lastUndo() const
    {
        return items.undoSteps.isEmpty() ? QString() : items.undoSteps.last().description.toString();
    }

};

TEST_F(LayerMaskTest, InvertingTogglesTheLinkedInversionToo)
{
    MediaParams edit = layeredEdit({"a", "b"});
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(someMask()));
    edit.setValue(1, EditKey::LinkedMask, QStringLiteral("id-a"));
    start({edit, layeredEdit({"b"})});

    // One call flips two values in the current image, the strokes from true to false and the
    // linked inversion from unset to true. The second image follows through the identifier of "b".
    ASSERT_TRUE(model->invertLayerMask(1));
    EXPECT_EQ(strokesOf(items.edit(0), 1), StrokeList(false));
    EXPECT_TRUE(items.edit(0).value(EditKey::LinkedMaskInverted, 1).toBool());
    EXPECT_TRUE(rowValue(1, Role::LinkedMaskInvertedRole).toBool());
    // A layer without mask inverts the registered default, the cleared (inverted) list.
    EXPECT_EQ(strokesOf(items.edit(1), 0), StrokeList(false));
    EXPECT_EQ(lastUndo(), QStringLiteral("Mask Inverted"));

    // A second inversion has to bring both values back to where they began. Row 2 does not exist,
    // so that call reports false.
    ASSERT_TRUE(model->invertLayerMask(1));
    EXPECT_EQ(strokesOf(items.edit(0), 1), someMask());
    EXPECT_FALSE(items.edit(0).value(EditKey::LinkedMaskInverted, 1).toBool());
    EXPECT_FALSE(model->invertLayerMask(2));
}

TEST_F(LayerMaskTest, LinkingOnlyToAnEarlierLayer)
{
    start({layeredEdit({"a", "b", "c"})});
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->setLinkedMask(2, QStringLiteral("id-a"));
    EXPECT_EQ(items.edit(0).value(EditKey::LinkedMask, 2).toString(), QStringLiteral("id-a"));
    EXPECT_EQ(rowValue(2, Role::LinkedMaskRole).toString(), QStringLiteral("id-a"));
    // The undo text carries the name of the linked layer after ";;", not its identifier.
    EXPECT_EQ(lastUndo(), QStringLiteral("Mask Linked;;a"));
    EXPECT_GE(changed.count(), 1);

    const int steps = items.undoSteps.size();
    // Three refusals: "b" and "c" lie after the layer that wants to link to them, and "id-none"
    // matches no layer. Refused links leave the edit alone and add no undo step.
    model->setLinkedMask(0, QStringLiteral("id-b"));
    model->setLinkedMask(1, QStringLiteral("id-c"));
    model->setLinkedMask(1, QStringLiteral("id-none"));
    EXPECT_EQ(items.undoSteps.size(), steps);
    EXPECT_EQ(items.edit(0).value(EditKey::LinkedMask, 1).toString(), QString());

    // An empty identifier removes the link and has an undo text of its own.
    model->setLinkedMask(2, QString());
    EXPECT_EQ(items.edit(0).value(EditKey::LinkedMask, 2).toString(), QString());
    EXPECT_EQ(lastUndo(), QStringLiteral("Mask Unlinked"));
}

TEST_F(LayerMaskTest, InvertingTheLinkedMaskStaysInTheCurrentImage)
{
    start({layeredEdit({"a", "b"}), layeredEdit({"a", "b"})});
    // The second image has the same identifiers and would match, yet it must stay unchanged.
    // invertLayerMask(), in contrast, reaches the other images too.
    model->invertLinkedMask(1);
    EXPECT_TRUE(items.edit(0).value(EditKey::LinkedMaskInverted, 1).toBool());
    EXPECT_FALSE(items.edit(1).value(EditKey::LinkedMaskInverted, 1).toBool());
    EXPECT_EQ(lastUndo(), QStringLiteral("Linked Mask Inverted"));
}

TEST_F(LayerMaskTest, ResetMaskCoversEverything)
{
    MediaParams edit = layeredEdit({"a", "b"});
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(someMask()));
    edit.setValue(1, EditKey::LinkedMask, QStringLiteral("id-a"));
    edit.setValue(1, EditKey::LinkedMaskInverted, true);
    start({edit});
    // Reset goes beyond the strokes: the link and its inversion are cleared with them, in the edit
    // as well as in the row.
    model->resetLayerMask(1);
    EXPECT_EQ(strokesOf(items.edit(0), 1), StrokeList(true));
    EXPECT_EQ(items.edit(0).value(EditKey::LinkedMask, 1).toString(), QString());
    EXPECT_FALSE(items.edit(0).value(EditKey::LinkedMaskInverted, 1).toBool());
    EXPECT_EQ(rowValue(1, Role::LinkedMaskRole).toString(), QString());
    EXPECT_EQ(lastUndo(), QStringLiteral("Mask Reset"));
}

TEST_F(LayerMaskTest, CopyingAMissingMaskPastesAFilledOne)
{
    MediaParams edit = layeredEdit({"a", "b"});
    // Starts "b" with StrokeList(false), so the StrokeList(true) pasted later can be told from
    // what was there.
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(false)));
    start({edit, layeredEdit({"b"})});
    const int steps = items.undoSteps.size();
    // The clipboard is still empty, so pasting must neither change the edit nor record a step.
    model->pasteLayerMask(1);
    EXPECT_EQ(items.undoSteps.size(), steps);

    // Layer "a" has no strokes of its own. The copy stores StrokeList(true) for it, so hasMask()
    // holds and the paste has something to write.
    model->copyLayerMask(0);
    EXPECT_EQ(items.undoSteps.size(), steps);
    EXPECT_TRUE(model->clipboard()->hasMask());
    model->pasteLayerMask(1);
    EXPECT_EQ(strokesOf(items.edit(0), 1), StrokeList(true));
    EXPECT_EQ(strokesOf(items.edit(1), 0), StrokeList(true));
    EXPECT_EQ(lastUndo(), QStringLiteral("Mask Pasted"));
}

TEST_F(LayerMaskTest, PastingAdjustmentsKeepsMaskNameAndIdentifier)
{
    MediaParams edit = layeredEdit({"a", "b"});
    edit.setValue(0, EditKey::LayerIntensity, 25);
    edit.setValue(0, EditKey::VignetteAmount, 10);
    edit.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(true)));
    edit.setValue(1, EditKey::BokehAmount, 5);
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(false)));
    start({edit});

    model->copyLayerAdjustments(0);
    model->pasteLayerAdjustments(1);
    const MediaParams::Layer target = items.edit(0).layer(1);
    EXPECT_EQ(target.value(EditKey::LayerIntensity).toInt(), 25);
    EXPECT_EQ(target.value(EditKey::VignetteAmount).toInt(), 10);
    // Pasting replaces the adjustments and does not merge them: the target's own bokeh value,
    // absent from the source, has to go.
    EXPECT_FALSE(target.values.contains(EditKey::BokehAmount));
    // The source mask is StrokeList(true), so finding false here shows that the target kept its
    // own.
    EXPECT_EQ(target.value(EditKey::BrushStrokes).value<StrokeList>(), StrokeList(false));
    EXPECT_EQ(target.name, QStringLiteral("b"));
    EXPECT_EQ(target.uuid, QStringLiteral("id-b"));
    EXPECT_EQ(rowValue(1, Role::IntensityRole).toInt(), 25);
    EXPECT_EQ(lastUndo(), QStringLiteral("Adjustments Pasted"));
}

TEST_F(LayerMaskTest, ResettingAdjustmentsKeepsTheMaskKeys)
{
    MediaParams edit = layeredEdit({"a"});
    edit.setValue(0, EditKey::LayerIntensity, 25);
    edit.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(someMask()));
    edit.setValue(0, EditKey::LassoSensitivity, 20.0);
    edit.setValue(0, EditKey::LinkedMask, QStringLiteral("x"));
    edit.setValue(0, EditKey::LinkedMaskInverted, true);
    start({edit});
    model->resetLayerAdjustments(0);
    const MediaParams::Layer layer = items.edit(0).layer(0);
    // The four mask keys survive with the link to "x", although no such layer exists here. The
    // intensity is gone from the stored values, and the row falls back to 100.
    EXPECT_EQ(QSet<int>(layer.values.keyBegin(), layer.values.keyEnd()),
              QSet<int>({EditKey::BrushStrokes, EditKey::LassoSensitivity, EditKey::LinkedMask,
                         EditKey::LinkedMaskInverted}));
    EXPECT_EQ(layer.name, QStringLiteral("a"));
    EXPECT_EQ(rowValue(0, Role::IntensityRole).toInt(), 100);
    EXPECT_EQ(lastUndo(), QStringLiteral("Adjustments Reset"));
}

TEST_F(LayerMaskTest, PastingAWholeLayerGivesANewIdentifierEverywhere)
{
    MediaParams edit = layeredEdit({"a", "b"});
    edit.setValue(0, EditKey::LayerIntensity, 25);
    edit.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(someMask()));
    start({edit, layeredEdit({"b"})});

    model->copyLayer(0);
    EXPECT_EQ(model->clipboard()->sourceLayer(), 0);
    model->pasteLayer(1);
    const MediaParams::Layer pasted = items.edit(0).layer(1);
    EXPECT_EQ(pasted.name, QStringLiteral("a"));
    EXPECT_EQ(pasted.value(EditKey::LayerIntensity).toInt(), 25);
    EXPECT_EQ(pasted.value(EditKey::BrushStrokes).value<StrokeList>(), someMask());
    // Keeping "id-a" would give two layers of one image the same identifier.
    EXPECT_NE(pasted.uuid, QStringLiteral("id-b"));
    EXPECT_NE(pasted.uuid, QStringLiteral("id-a"));
    // The matching layer of the second image takes the same new identifier, so later commands can
    // still find the pair.
    EXPECT_EQ(items.edit(1).layer(0).uuid, pasted.uuid);
    EXPECT_EQ(rowValue(1, Role::UuidRole).toString(), pasted.uuid);
    // The pasted layer keeps the name "a" as it is, with no "copy" added, unlike a duplicate.
    EXPECT_EQ(rowNames(), QStringList({"a", "a"}));
    EXPECT_EQ(lastUndo(), QStringLiteral("Layer Pasted"));
}

TEST_F(LayerMaskTest, ClipboardCopiesLeaveOutTheMaskKeysAndIdentifier)
{
    MediaParams::Layer layer(0);
    layer.uuid = QStringLiteral("id");
    layer.values.insert(EditKey::LayerIntensity, 5);
    for (int key : {EditKey::BrushStrokes, EditKey::LassoSensitivity, EditKey::LinkedMask,
                    EditKey::LinkedMaskInverted, EditKey::LayerUuid})
        layer.values.insert(key, QVariant(1));
    LayerClipboard clipboard;
    EXPECT_FALSE(clipboard.hasMask());
    EXPECT_FALSE(clipboard.hasSettings());
    EXPECT_EQ(clipboard.sourceLayer(), -1);
    clipboard.copyLayer(layer, 3);
    EXPECT_EQ(clipboard.sourceLayer(), 3);
    // The mask is handed back as the variant that was stored, here a plain 1, without being turned
    // into a stroke list.
    EXPECT_EQ(clipboard.mask(), QVariant(1));
    // Six keys were inserted, and just the intensity is left: the four mask keys and the
    // identifier key are dropped.
    EXPECT_EQ(clipboard.settings().values.keys(), QList<int>({EditKey::LayerIntensity}));
    clipboard.copySettings(layer);
    EXPECT_EQ(clipboard.sourceLayer(), -1);
}
} // namespace
