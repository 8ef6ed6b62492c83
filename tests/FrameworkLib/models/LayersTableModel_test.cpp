/*
 * Tests how the layer model mirrors the edit of the current image and writes changes back to the
 * selected images. The fixture's items hold the edits, count the writes and record the undo steps,
 * so both directions can be checked. Writes go through setData, while undo steps are added by a
 * separate call or by layer commands such as resetLayer. Changes made outside the model arrive as
 * item signals and are compared with the rows, so that only the differences are announced. While
 * suspended, the model ignores such changes and reads the current edit again afterwards.
 */
#include "LayersTestFixture.h"

#include "EditParameterKeys.h"
#include "MediaParamsServices.h"
#include "StrokeList.h"


namespace {
using Role = LayersTableModel::Role;

TEST_F(LayersModelTest, NoCurrentItemGivesNoRows)
{
    EXPECT_EQ(model->rowCount(), 0);
    // The value -1 means that there is no current layer, before and after the model is made
    // active.
    EXPECT_EQ(model->currentLayer(), -1);
    model->setSuspended(false);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->currentLayer(), -1);
}

// Row numbers equal layer numbers, so "a", layer 0, is row 0. Values that are not set show their
// defaults, such as intensity 100 on row 0.
TEST_F(LayersModelTest, RowsMirrorTheCurrentEdit)
{
    MediaParams edit = layeredEdit({"a", "b", "c"}, 1);
    edit.setValue(1, EditKey::LayerIntensity, 40);
    edit.setValue(2, EditKey::LayerVisible, false);
    // Any layer with a transform counts as a transform layer; here only row 2 has one.
    edit.setValue(2, EditKey::Transform, QStringLiteral("{\"r\":1}"));
    start({edit});

    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(rowNames(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(model->currentLayer(), 1);
    EXPECT_EQ(rowValue(0, Qt::DisplayRole), rowValue(0, Role::NameRole));
    EXPECT_EQ(rowValue(1, Role::IntensityRole).toInt(), 40);
    EXPECT_EQ(rowValue(0, Role::IntensityRole).toInt(), 100);
    EXPECT_FALSE(rowValue(2, Role::VisibleRole).toBool());
    EXPECT_EQ(rowValue(1, Role::UuidRole).toString(), QStringLiteral("id-b"));
    EXPECT_EQ(rowValue(0, Role::LinkedMaskRole).toString(), QString());
    EXPECT_FALSE(rowValue(0, Role::LinkedMaskInvertedRole).toBool());
    EXPECT_FALSE(rowValue(1, Role::TransformLayerRole).toBool());
    EXPECT_TRUE(rowValue(2, Role::TransformLayerRole).toBool());
    EXPECT_FALSE(rowValue(0, Role::LayerThumbnailRole).isValid());
    // Row 5 does not exist, so index() gives an invalid index, whose data is an invalid QVariant.
    EXPECT_FALSE(model->index(5, 0).data().isValid());
}

TEST_F(LayersModelTest, OneLayerGivesOneRow)
{
    // An edit without any layer set up still counts as one layer, which is also the current one.
    start({MediaParams()});
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->currentLayer(), 0);
}

TEST_F(LayersModelTest, SetDataRefusesUnknownRolesAndUnchangedValues)
{
    start({layeredEdit({"a", "b"})});
    // Taken after loading, so that the comparison covers only the refused calls.
    const int writes = items.editWrites;
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), QPixmap(), Role::LayerThumbnailRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), true, Role::TransformLayerRole));
    // Intensity was never set on this layer, but 100 is its default and so counts as unchanged.
    EXPECT_FALSE(model->setData(model->index(0, 0), 100, Role::IntensityRole));
    EXPECT_FALSE(model->setData(QModelIndex(), 50, Role::IntensityRole));
    EXPECT_EQ(items.editWrites, writes);
    EXPECT_EQ(rowNames(), QStringList({"a", "b"}));
}

// Layer "b" changes in the two images that have it. The other layers checked, "x" and "y", stay at
// 100.
TEST_F(LayersModelTest, SetDataReachesTheSameLayerInEverySelectedImage)
{
    MediaParams reordered = layeredEdit({"x", "b"});
    start({layeredEdit({"a", "b", "c"}), reordered, layeredEdit({"y"})});
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model->setData(model->index(1, 0), 30, Role::IntensityRole));

    EXPECT_EQ(items.edit(0).value(EditKey::LayerIntensity, 1).toInt(), 30);
    EXPECT_EQ(items.edit(1).value(EditKey::LayerIntensity, 1).toInt(), 30);
    EXPECT_EQ(items.edit(1).value(EditKey::LayerIntensity, 0).toInt(), 100);
    EXPECT_EQ(items.edit(2).value(EditKey::LayerIntensity, 0).toInt(), 100);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Role::IntensityRole});
    EXPECT_EQ(rowValue(1, Role::IntensityRole).toInt(), 30);
    // Writing a value adds no undo step, so several writes can be closed by one step.
    EXPECT_TRUE(items.undoSteps.isEmpty());

    model->addUndoStep();
    ASSERT_EQ(items.undoSteps.size(), 1);
    EXPECT_EQ(items.undoSteps.at(0).description, QVariant(EditKey::LayerIntensity));
    // The step covers all three selected images, including the third, where the write changed
    // nothing.
    EXPECT_EQ(items.undoSteps.at(0).rows, QList<int>({0, 1, 2}));
    EXPECT_FALSE(items.undoSteps.at(0).all);
}

TEST_F(LayersModelTest, RenamingSignalsTheNameChange)
{
    start({layeredEdit({"a", "b"})});
    QSignalSpy named(model.get(), &LayersTableModel::layerNameChanged);
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("Sky"), Role::NameRole));
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(rowNames(), QStringList({"Sky", "b"}));
    EXPECT_EQ(items.edit(0).layer(0).name, QStringLiteral("Sky"));
    // A name given by hand ends automatic naming for the layer.
    EXPECT_FALSE(items.edit(0).layer(0).autoName);
}

TEST_F(LayersModelTest, HidingTheTransformLayerReprojectsTheMasksAbove)
{
    QStringList calls;
    // The stub notes its arguments instead of changing the mask. It is installed before loading,
    // so the expected list also shows that loading remaps nothing.
    MediaParamsServices::setMaskRemap([&calls](QVariant &, const QString &from, const QString &to,
                                               int orientation, const QSize &size) {
        calls << QStringLiteral("%1>%2 %3 %4x%5").arg(from, to).arg(orientation).arg(size.width()).arg(size.height());
    });
    MediaParams edit = layeredEdit({"a", "t", "b"});
    edit.setValue(1, EditKey::Transform, QStringLiteral("T"));
    edit.setValue(2, EditKey::BrushStrokes, QVariant::fromValue(StrokeList()));
    start({edit});

    EXPECT_TRUE(model->setData(model->index(1, 0), false, Role::VisibleRole));
    // Hiding the layer replaces its transform "T" with an empty one, which gives "T> 1 600x400".
    // There is one call because only the layer above has brush strokes.
    EXPECT_EQ(calls, QStringList({"T> 1 600x400"}));
    EXPECT_FALSE(items.edit(0).value(EditKey::LayerVisible, 1).toBool());
    // The stub is global and refers to a local list, so it must be removed before the test ends.
    // Only EXPECT checks come after its installation, so a failed check does not skip this line.
    MediaParamsServices::setMaskRemap({});
}

TEST_F(LayersModelTest, ChangesMadeElsewhereTouchOnlyWhatDiffers)
{
    start({layeredEdit({"a", "b"})});
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    MediaParams grown = layeredEdit({"a", "b", "c"});
    // The edit differs in two ways, and each gets its own signal: an insertion at row 2 and a
    // change of the intensity role in row 0.
    grown.setValue(0, EditKey::LayerIntensity, 10);
    items.changeEdit(0, grown);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Role::IntensityRole});

    items.changeEdit(0, layeredEdit({"a"}));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    // Rows 1 and 2 go in a single removal. No reset happens in either direction, so views can keep
    // their state.
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(rowNames(), QStringList({"a"}));
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(LayersModelTest, ForeignOrRoleLessChangesLeaveTheRowsAlone)
{
    start({layeredEdit({"a"}), layeredEdit({"b"})});
    items.select({0}, 0);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    items.changeEdit(1, layeredEdit({"b", "c"}));
    // In Qt an empty role list usually means that everything may have changed, but this model
    // takes it as no change to the edit.
    items.announce(0, {});
    items.announce(0, {Qt::DisplayRole});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(rowNames(), QStringList({"a"}));
}

TEST_F(LayersModelTest, SuspendingAndResettingUnload)
{
    start({layeredEdit({"a", "b"}, 1)});
    QSignalSpy current(model.get(), &LayersTableModel::currentLayerChanged);
    items.resetItems();
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(current.count(), 1);
    // The signal carries the new layer first and the previous one second.
    EXPECT_EQ(current.at(0).at(0).toInt(), -1);
    EXPECT_EQ(current.at(0).at(1).toInt(), 1);

    model->setSuspended(true);
    items.changeEdit(0, layeredEdit({"a"}));
    EXPECT_EQ(model->rowCount(), 0);
    items.select({0}, 0);
    // The edit changed during the suspension is read only now, so the rows show "a" alone.
    model->setSuspended(false);
    EXPECT_EQ(rowNames(), QStringList({"a"}));
}

TEST_F(LayersModelTest, ChangingTheCurrentImageLoadsItsLayers)
{
    start({layeredEdit({"a", "b"}), layeredEdit({"c"})});
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    items.selectionModel()->setCurrentIndex(items.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(rowNames(), QStringList({"c"}));
    // One switch of the image resets the model twice.
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(LayersModelTest, UndoStepsCanBeSuppressed)
{
    start({layeredEdit({"a", "b"})});
    model->setUndoStepsSuppressed(true);
    model->resetLayer(1);
    EXPECT_TRUE(items.undoSteps.isEmpty());
    model->setUndoStepsSuppressed(false);
    model->resetLayer(0);
    // Only the second reset is recorded; the suppressed step is not added later.
    EXPECT_EQ(items.undoSteps.size(), 1);
}
} // namespace
