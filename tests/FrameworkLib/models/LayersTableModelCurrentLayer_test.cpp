/*
 * Checks which layer the table model holds as current and how that choice spreads to the selected
 * images, the mask display and the undo list. The tests load edits through start(), act on the
 * model, then read the result back from the fixture's items, where image 0 is the current one.
 * Layers of different images are matched by identifier, "id-" plus the name, and not by position.
 * Moving the current layer records no undo step, while copying a layer into other images does.
 */
#include "LayersTestFixture.h"

#include "EditParameterKeys.h"
#include "StrokeList.h"

namespace {
// Works on its own copy of the edit. A value under the Transform key is what makes a layer a
// transform row, which stepping passes over.
MediaParams withTransformAt(MediaParams edit, int layer)
{
    edit.setValue(layer, EditKey::Transform, QStringLiteral("T"));
    return edit;
}

TEST_F(LayersModelTest, StepsSkipOneTransformRow)
{
    start({withTransformAt(layeredEdit({"a", "t", "b"}), 1)});
    model->nextLayer();
    EXPECT_EQ(model->currentLayer(), 2);
    EXPECT_EQ(items.edit(0).currentLayerIndex(), 2);
    model->nextLayer();
    EXPECT_EQ(model->currentLayer(), 2);
    model->previousLayer();
    EXPECT_EQ(model->currentLayer(), 0);
    model->previousLayer();
    EXPECT_EQ(model->currentLayer(), 0);
    // The edit has three layers, but the transform row is not counted.
    EXPECT_EQ(model->layerCount(), 2);
}

TEST_F(LayersModelTest, NextLayerBeforeATrailingTransformRowDoesNothing)
{
    start({withTransformAt(layeredEdit({"a", "t"}), 1)});
    model->nextLayer();
    EXPECT_EQ(model->currentLayer(), 0);
}

TEST_F(LayersModelTest, SettingTheCurrentLayerSignalsOnceAndRecordsNothing)
{
    start({layeredEdit({"a", "b", "c"})});
    QSignalSpy current(model.get(), &LayersTableModel::currentLayerChanged);
    // Row 0 is already current, so no signal may follow. The real change below reports the new row
    // first, then the old one.
    model->setCurrentLayer(0);
    EXPECT_EQ(current.count(), 0);
    model->setCurrentLayer(2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
    EXPECT_EQ(current.at(0).at(1).toInt(), 0);
    EXPECT_EQ(model->property("currentLayer").toInt(), 2);
    EXPECT_TRUE(items.undoSteps.isEmpty());
}

TEST_F(LayersModelTest, CurrentLayerByIdentifier)
{
    EXPECT_FALSE(model->setCurrentLayerByUuid(QStringLiteral("id-b")));
    start({layeredEdit({"a", "b"})});
    EXPECT_TRUE(model->setCurrentLayerByUuid(QStringLiteral("id-b")));
    EXPECT_EQ(model->currentLayer(), 1);
    EXPECT_FALSE(model->setCurrentLayerByUuid(QStringLiteral("id-z")));
}

TEST_F(LayersModelTest, SelectedImagesFollowTheCurrentLayer)
{
    MediaParams withoutLayer = layeredEdit({"x", "y"});
    MediaParams::Layer plain = withoutLayer.layer(1);
    plain.uuid.clear();
    withoutLayer.setLayer(1, plain);
    start({layeredEdit({"a", "b", "c"}), layeredEdit({"c", "a"}), withoutLayer, layeredEdit({"q", "r"}, 1)});

    // Layer "c" becomes current. Image 1 has it at row 0. Image 2 lacks it and falls back to its
    // layer without identifier, row 1. Image 3 has neither, so it goes from row 1 to row 0.
    model->setCurrentLayer(2);
    EXPECT_EQ(items.edit(1).currentLayerIndex(), 0);
    EXPECT_EQ(items.edit(2).currentLayerIndex(), 1);
    EXPECT_EQ(items.edit(3).currentLayerIndex(), 0);
    EXPECT_TRUE(items.undoSteps.isEmpty());
}

TEST_F(LayersModelTest, BrushingCopiesTheCurrentLayerIntoNewlySelectedImages)
{
    MediaParams current = layeredEdit({"a", "b"}, 1);
    current.setValue(1, EditKey::LayerIntensity, 30);
    current.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(true)));
    items.addImage(current);
    items.addImage(layeredEdit({"c"}));
    items.addImage(layeredEdit({"a", "b"}));
    items.select({0}, 0);
    model->setSuspended(false);
    // Brushing has to be on before the other images are selected, so this test adds and selects
    // its images by hand instead of calling start().
    brushPanel.setChecked(true);

    QItemSelection added;
    added.select(items.index(1, 0), items.index(2, 0));
    // Both rows arrive in one selection change, which is why a single undo step is expected for
    // them.
    items.selectionModel()->select(added, QItemSelectionModel::Select);

    const MediaParams copied = items.edit(1);
    ASSERT_EQ(copied.layerCount(), 2);
    EXPECT_EQ(copied.currentLayerIndex(), 1);
    EXPECT_EQ(copied.layer(1).uuid, QStringLiteral("id-b"));
    EXPECT_EQ(copied.layer(1).name, QStringLiteral("b"));
    EXPECT_EQ(copied.value(EditKey::LayerIntensity, 1).toInt(), 30);
    // The strokes stay behind: the source layer holds StrokeList(true), while the intensity of 30
    // is copied.
    EXPECT_EQ(copied.value(EditKey::BrushStrokes, 1).value<StrokeList>(), StrokeList(false));
    // This image already had "b", so no layer is added and just its current row moves from 0 to 1.
    EXPECT_EQ(items.edit(2).layerCount(), 2);
    EXPECT_EQ(items.edit(2).currentLayerIndex(), 1);
    ASSERT_EQ(items.undoSteps.size(), 1);
    EXPECT_EQ(items.undoSteps.at(0).description.toString(), QStringLiteral("Layer Synchronized"));
    EXPECT_EQ(items.undoSteps.at(0).rows, QList<int>({0, 1, 2}));
    EXPECT_TRUE(items.undoSteps.at(0).all);

    // Images that already have the layer record nothing.
    items.selectionModel()->select(items.index(2, 0), QItemSelectionModel::Deselect);
    items.selectionModel()->select(items.index(2, 0), QItemSelectionModel::Select);
    EXPECT_EQ(items.undoSteps.size(), 1);
}

TEST_F(LayersModelTest, MaskDisplayIsShownAndRestored)
{
    start({layeredEdit({"a", "b", "c"})});
    model->showLayerMask(1);
    EXPECT_EQ(items.displayMode, 64);
    EXPECT_EQ(items.layerShown, 1);
    model->restoreMaskDisplay();
    EXPECT_EQ(items.displayMode, 0);
    EXPECT_EQ(items.layerShown, 0);

    model->showLayerMask(1);
    // A change of current layer while the mask is shown moves the shown layer to 2. Restoring then
    // resets the display mode but must not go back to the layer from before.
    model->setCurrentLayer(2);
    EXPECT_EQ(items.layerShown, 2);
    model->restoreMaskDisplay();
    EXPECT_EQ(items.displayMode, 0);
    EXPECT_EQ(items.layerShown, 2);
}

TEST_F(LayersModelTest, MaskModeAlreadyOnStaysOn)
{
    start({layeredEdit({"a", "b"})});
    items.displayMode = 64;
    model->showLayerMask(1);
    EXPECT_EQ(items.displayMode, 64);
    // The mode was 64 before the mask was shown, so restoring keeps it and puts back just the
    // shown layer.
    model->restoreMaskDisplay();
    EXPECT_EQ(items.displayMode, 64);
    EXPECT_EQ(items.layerShown, 0);
}

TEST_F(LayersModelTest, NothingMovesWithoutACurrentItem)
{
    // Without start() there is no current image. These calls must do nothing, and the current
    // layer reads -1.
    model->nextLayer();
    model->previousLayer();
    model->setCurrentLayer(1);
    model->synchronizeLayers();
    EXPECT_EQ(model->currentLayer(), -1);
}
} // namespace
