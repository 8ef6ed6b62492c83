/*
 * Checks the commands that change the list of layers: append, insert, duplicate, delete, move and
 * reset, along with the actions that trigger them. Each command has to keep the current image's
 * edit and the model's rows in step, announced by the signals a view depends on. Selected images
 * follow where they have a layer with the same identifier, and keep their own order and row
 * numbers. New layers get one identifier shared by the images that receive them, so later commands
 * match. Calls with rows out of range are refused before anything changes.
 */
#include "LayersTestFixture.h"

#include "Analytics.h"
#include "EditParameterKeys.h"
#include "LayerClipboard.h"
#include "MediaParamsServices.h"
#include "ShortcutManager.h"
#include "StrokeList.h"


namespace {
using Role = LayersTableModel::Role;

class LayerOperationsTest : public LayersModelTest
{
protected:
    // Gives an invalid variant when nothing was recorded; its toString() is empty and so fails the
    // comparison.
    QVariant lastUndo() const
    {
        return items.undoSteps.isEmpty() ? QVariant() : items.undoSteps.last().description;
    }

};

TEST_F(LayerOperationsTest, AppendingAddsAnAutoNamedCurrentLayerEverywhere)
{
    // An edit starts with one layer. The first image therefore has two and the second one, which
    // is why the new layer lands at row 2 in the first and at row 1 in the second.
    MediaParams first;
    first.appendLayer();
    MediaParams shorter;
    start({first, shorter});
    // The spies come after start(), so they count just what appendLayer() emits.
    QSignalSpy about(model.get(), &LayersTableModel::aboutToInsertLayer);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy current(model.get(), &LayersTableModel::currentLayerChanged);

    model->appendLayer();

    EXPECT_EQ(rowNames(), QStringList({"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_EQ(model->currentLayer(), 2);
    ASSERT_EQ(about.count(), 1);
    EXPECT_EQ(about.at(0).at(0).toInt(), 2);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 2);
    // The old row is 1, since appending to the edit above had made its second layer current.
    EXPECT_EQ(current.at(0).at(1).toInt(), 1);
    const QString id = items.edit(0).layer(2).uuid;
    EXPECT_FALSE(id.isEmpty());
    // The row and both images must hold the same identifier. Without it, later commands could not
    // match the new layer across them.
    EXPECT_EQ(rowValue(2, Role::UuidRole).toString(), id);
    // The shorter image gets the layer at its end, made current.
    ASSERT_EQ(items.edit(1).layerCount(), 2);
    EXPECT_EQ(items.edit(1).layer(1).uuid, id);
    EXPECT_EQ(items.edit(1).currentLayerIndex(), 1);
    EXPECT_EQ(lastUndo().toString(), QStringLiteral("Layer Added"));
    EXPECT_EQ(items.undoSteps.last().rows, QList<int>({0, 1}));
}

TEST_F(LayerOperationsTest, InsertingANamedLayerShiftsTheOthers)
{
    start({layeredEdit({"a", "b", "c"})});
    model->insertLayer(1, false, QStringLiteral("Sky"));
    EXPECT_EQ(rowNames(), QStringList({"a", "Sky", "b", "c"}));
    EXPECT_EQ(layerNames(items.edit(0)), rowNames());
    // A layer inserted with a name is not auto-named, so it has no number taken from its position.
    EXPECT_FALSE(items.edit(0).layer(1).autoName);
    EXPECT_EQ(model->currentLayer(), 1);
}

TEST_F(LayerOperationsTest, InsertingOutsideTheRowsDoesNothing)
{
    start({layeredEdit({"a"})});
    QSignalSpy about(model.get(), &LayersTableModel::aboutToInsertLayer);
    model->insertLayer(5);
    model->insertLayer(-1);
    // A refused insert must not be announced either: a listener would prepare for a layer that
    // does not come.
    EXPECT_EQ(about.count(), 0);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(LayerOperationsTest, AppendingFromTheClipboardCopiesTheLayerWithItsMaskRemapped)
{
    QStringList remaps;
    // The hook is set on the class and not on the model. It notes the transform on either side of
    // each remap as "from>to".
    MediaParamsServices::setMaskRemap([&remaps](QVariant &, const QString &from, const QString &to,
                                                int, const QSize &) { remaps << from + ">" + to; });
    MediaParams edit = layeredEdit({"a", "t", "b"});
    edit.setValue(1, EditKey::Transform, QStringLiteral("T"));
    edit.setValue(0, EditKey::LayerIntensity, 20);
    const StrokeList strokes(true);
    edit.setValue(0, EditKey::BrushStrokes, QVariant::fromValue(strokes));
    start({edit});

    model->copyLayer(0);
    model->appendLayerFromClipboard();

    const MediaParams result = items.edit(0);
    ASSERT_EQ(result.layerCount(), 4);
    // Appended after three layers, so at row 3, and with the source's name unchanged.
    EXPECT_EQ(result.layer(3).name, QStringLiteral("a"));
    EXPECT_EQ(result.value(EditKey::LayerIntensity, 3).toInt(), 20);
    EXPECT_EQ(result.value(EditKey::BrushStrokes, 3).value<StrokeList>(), strokes);
    EXPECT_NE(result.layer(3).uuid, result.layer(0).uuid);
    EXPECT_FALSE(result.layer(3).uuid.isEmpty());
    // The source lies before the transform row and the new layer after it, so the mask is remapped
    // once, from no transform to "T".
    EXPECT_EQ(remaps, QStringList({">T"}));
    // The hook refers to the local list, so it has to be taken out before that list goes away.
    MediaParamsServices::setMaskRemap({});
}

// The row points into the names, and the copy with the expected name is looked up at row + 1.
struct CopyNameCase
{
    QStringList names;
    int row;
    QString expected;
};

class CopyNameTest : public LayerOperationsTest, public ::testing::WithParamInterface<CopyNameCase>
{
};

TEST_P(CopyNameTest, DuplicateGetsTheNextFreeCopyName)
{
    const CopyNameCase &c = GetParam();
    start({layeredEdit(c.names)});
    ASSERT_TRUE(model->duplicateLayer(c.row));
    EXPECT_EQ(layerNames(items.edit(0)).at(c.row + 1), c.expected);
    EXPECT_EQ(rowValue(c.row + 1, Role::NameRole).toString(), c.expected);
}

// A name without the suffix gets " copy", and "Portrait copy" continues with 2. Names already in
// the image are passed over: with "Portrait copy" taken, "Portrait" becomes "Portrait copy 2", and
// with copy and copy 2 taken the next is 3.
INSTANTIATE_TEST_SUITE_P(
    Names, CopyNameTest,
    ::testing::Values(CopyNameCase{{"Portrait"}, 0, "Portrait copy"},
                      CopyNameCase{{"Portrait copy"}, 0, "Portrait copy 2"},
                      CopyNameCase{{"Portrait copy 7"}, 0, "Portrait copy 8"},
                      CopyNameCase{{"Portrait copy 1"}, 0, "Portrait copy 3"},
                      CopyNameCase{{"Portrait", "Portrait copy"}, 0, "Portrait copy 2"},
                      CopyNameCase{{"Portrait copy", "Portrait copy 2"}, 0, "Portrait copy 3"}));

TEST_F(LayerOperationsTest, DuplicatingTwoRowsPutsTheCopiesAfterThem)
{
    start({layeredEdit({"a", "b", "c", "d"}), layeredEdit({"x", "b", "c"})});
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    // Starts at row 1 and takes two rows. The copies go in as a block at rows 3 and 4, not each
    // behind its original, so the view gets one insert signal for 3 to 4.
    ASSERT_TRUE(model->duplicateLayers(1, 2));

    EXPECT_EQ(layerNames(items.edit(0)),
              QStringList({"a", "b", "c", "b copy", "c copy", "d"}));
    EXPECT_EQ(rowNames(), layerNames(items.edit(0)));
    EXPECT_EQ(rowValue(3, Role::UuidRole).toString(), items.edit(0).layer(3).uuid);
    EXPECT_EQ(rowValue(4, Role::UuidRole).toString(), items.edit(0).layer(4).uuid);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 3);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 4);
    EXPECT_EQ(lastUndo().toString(), QStringLiteral("Layer Duplicated"));
    // The other image's copies carry the identifiers of the matching copies.
    const MediaParams other = items.edit(1);
    // The second image has no "a", but "b" and "c" match, and their copies go in behind them in
    // the same order.
    EXPECT_EQ(layerNames(other), QStringList({"x", "b", "c", "b copy", "c copy"}));
    EXPECT_EQ(other.layer(3).uuid, items.edit(0).layer(3).uuid);
    EXPECT_EQ(other.layer(4).uuid, items.edit(0).layer(4).uuid);
}

TEST_F(LayerOperationsTest, DuplicatingOutsideTheRowsFails)
{
    start({layeredEdit({"a", "b"})});
    // Row 1 plus two rows would end past the two that exist. The last call fails because of its
    // parent: rows of a table have no children.
    EXPECT_FALSE(model->duplicateLayers(1, 2));
    EXPECT_FALSE(model->duplicateLayers(-1, 1));
    EXPECT_FALSE(model->duplicateLayers(0, 1, model->index(0, 0)));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(LayerOperationsTest, DeletingKeepsOneLayer)
{
    start({layeredEdit({"a", "b"}, 1)});
    // Removing both rows would leave the image without a layer, so the whole call is refused and
    // not cut down to one row.
    EXPECT_FALSE(model->removeRows(0, 2));
    ASSERT_TRUE(model->removeRows(0, 1));
    EXPECT_EQ(rowNames(), QStringList({"b"}));
    // "b" was current at row 1 and stays current at row 0, as the row before it is gone.
    EXPECT_EQ(model->currentLayer(), 0);
    EXPECT_EQ(lastUndo().toString(), QStringLiteral("Layer Deleted"));
    EXPECT_FALSE(model->removeRows(0, 1));
    model->deleteCurrentLayer();
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(LayerOperationsTest, DeletingReachesTheSelectedImages)
{
    // The deleted layer "b" is at row 1, row 0, and row 0 as the sole layer, in that order of
    // images.
    start({layeredEdit({"a", "b"}), layeredEdit({"b", "c"}), layeredEdit({"b"})});
    ASSERT_TRUE(model->removeRows(1, 1));
    EXPECT_EQ(layerNames(items.edit(1)), QStringList({"c"}));
    // The only layer of an image is emptied instead of removed.
    ASSERT_EQ(items.edit(2).layerCount(), 1);
    // The emptied layer loses its identifier as well, and its name comes from its position again.
    EXPECT_EQ(items.edit(2).layer(0).displayName(), QStringLiteral("Layer 1"));
    EXPECT_TRUE(items.edit(2).layer(0).uuid.isEmpty());
}

TEST_F(LayerOperationsTest, DeletingTheCurrentLayerNeedsTwoPlainLayers)
{
    MediaParams edit = layeredEdit({"a", "t"});
    edit.setValue(1, EditKey::Transform, QStringLiteral("T"));
    start({edit});
    model->deleteCurrentLayer();
    // Of the two rows one is a transform, which does not count as a layer that could remain, so
    // "a" is kept.
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(LayerOperationsTest, LayersWithoutIdentifierMatchOnlyOnce)
{
    MediaParams current = layeredEdit({"a", "b"});
    MediaParams::Layer plain = current.layer(1);
    plain.uuid.clear();
    current.setLayer(1, plain);
    // Two appends bring this edit to three layers without identifier. Deleting the current image's
    // layer, also without one, may take a single match, which leaves 2.
    MediaParams other;
    other.appendLayer();
    other.appendLayer();
    start({current, other});
    ASSERT_TRUE(model->removeRows(1, 1));
    EXPECT_EQ(items.edit(1).layerCount(), 2);
}

TEST_F(LayerOperationsTest, MovingRowsTellsTheViewWhereTheyLand)
{
    start({layeredEdit({"a", "b", "c"}), layeredEdit({"a", "b", "c"}), layeredEdit({"a", "b"})});
    QSignalSpy moved(model.get(), &QAbstractItemModel::rowsMoved);

    // The last argument is the row where the layer ends up, not the row it is put in front of.
    ASSERT_TRUE(model->moveRows(QModelIndex(), 0, 1, QModelIndex(), 2));
    EXPECT_EQ(rowNames(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(layerNames(items.edit(0)), rowNames());
    EXPECT_EQ(layerNames(items.edit(1)), rowNames());
    EXPECT_EQ(layerNames(items.edit(2)), QStringList({"a", "b"}));
    ASSERT_EQ(moved.count(), 1);
    // Qt's signal names the row in front of which the block is inserted, counted before the move:
    // moving down, that is 2 + 1 = 3. Moving up, as below, both ways of counting give 0.
    EXPECT_EQ(moved.at(0).at(4).toInt(), 3);
    EXPECT_EQ(model->currentLayer(), 2);
    EXPECT_EQ(lastUndo().toString(), QStringLiteral("Layer Moved"));

    ASSERT_TRUE(model->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0));
    EXPECT_EQ(rowNames(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(moved.at(1).at(4).toInt(), 0);
}

TEST_F(LayerOperationsTest, MovingABlockDownKeepsTheViewInStep)
{
    start({layeredEdit({"a", "b", "c", "d"})});
    // Two rows land at row 1, so "a" and "b" take rows 1 and 2. In Qt's counting that means in
    // front of row 3, target plus count; a wrong number would leave the view out of step with the
    // edit.
    ASSERT_TRUE(model->moveRows(QModelIndex(), 0, 2, QModelIndex(), 1));
    EXPECT_EQ(rowNames(), QStringList({"c", "a", "b", "d"}));
    EXPECT_EQ(layerNames(items.edit(0)), rowNames());
}

TEST_F(LayerOperationsTest, MovingOutsideTheRowsFails)
{
    start({layeredEdit({"a", "b"})});
    // Refused in turn: a target past the end, a start past the end, more rows than exist, and a
    // source parent that is not the root.
    EXPECT_FALSE(model->moveRows(QModelIndex(), 0, 1, QModelIndex(), 5));
    EXPECT_FALSE(model->moveRows(QModelIndex(), 3, 1, QModelIndex(), 0));
    EXPECT_FALSE(model->moveRows(QModelIndex(), 0, 3, QModelIndex(), 0));
    EXPECT_FALSE(model->moveRows(model->index(0, 0), 0, 1, QModelIndex(), 1));
    EXPECT_EQ(rowNames(), QStringList({"a", "b"}));
}

TEST_F(LayerOperationsTest, ResettingKeepsOnlyTheIdentifier)
{
    MediaParams edit = layeredEdit({"a", "Sky"});
    edit.setValue(1, EditKey::LayerIntensity, 30);
    edit.setValue(1, EditKey::BrushStrokes, QVariant::fromValue(StrokeList(true)));
    MediaParams other = layeredEdit({"Sky"});
    other.setValue(0, EditKey::LayerIntensity, 30);
    start({edit, other});
    QSignalSpy reset(model.get(), &LayersTableModel::layersReset);

    ASSERT_TRUE(model->resetLayer(1));
    const MediaParams::Layer layer = items.edit(0).layer(1);
    EXPECT_TRUE(layer.values.isEmpty());
    // The identifier stays so that the layer still matches its counterparts in other images.
    EXPECT_EQ(layer.uuid, QStringLiteral("id-Sky"));
    EXPECT_EQ(layer.displayName(), QStringLiteral("Layer 2"));
    EXPECT_EQ(rowValue(1, Role::NameRole).toString(), QStringLiteral("Layer 2"));
    EXPECT_EQ(rowValue(1, Role::IntensityRole).toInt(), 100);
    // Each image names the layer by its own position: "Layer 2" at row 1 in the first, "Layer 1"
    // at row 0 here.
    EXPECT_EQ(items.edit(1).layer(0).displayName(), QStringLiteral("Layer 1"));
    EXPECT_TRUE(items.edit(1).layer(0).values.isEmpty());
    ASSERT_EQ(reset.count(), 1);
    EXPECT_EQ(reset.at(0).at(0).toInt(), 1);
    EXPECT_EQ(reset.at(0).at(1).toInt(), 1);
    EXPECT_EQ(lastUndo().toString(), QStringLiteral("Layer Reset"));
}

TEST_F(LayerOperationsTest, AddLayerActionRecordsTheUsageEventFirst)
{
    start({layeredEdit({"a"})});
    Analytics::create();
    QStringList order;
    // Row counts are taken while the event is being sent. "at 1" therefore shows that the event
    // went out before the new row existed, as "insert" coming second also does.
    QObject::connect(Analytics::instance(), &Analytics::eventTracked, model.get(),
                     [&](const QString &category, const QString &name) {
                         order << category + "/" + name + " at " + QString::number(model->rowCount());
                     });
    QObject::connect(model.get(), &LayersTableModel::aboutToInsertLayer, model.get(),
                     [&]() { order << QStringLiteral("insert"); });

    ASSERT_NE(model->addLayerAction(), nullptr);
    model->addLayerAction()->trigger();
    // Ends the instance made for this test, so it does not stay on for the tests that follow.
    Analytics::destroyInstance();
    EXPECT_EQ(order, QStringList({"Layers/Add Layer at 1", "insert"}));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(LayerOperationsTest, ActionsAreRegisteredWithTheirShortcuts)
{
    ShortcutManager *manager = ShortcutManager::instance();
    QAction *add = manager->actionForIdentifier(QStringLiteral("addLayer"));
    ASSERT_EQ(add, model->addLayerAction());
    EXPECT_EQ(add->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_L));
    EXPECT_EQ(add->property("category").toStringList(), QStringList({"Tools"}));
    EXPECT_EQ(add->property("toolTipBase").toString(), QStringLiteral("Add an empty layer"));
    for (const char *id : {"nextLayer", "previousLayer", "resetCurrentLayer", "deleteCurrentLayer",
                           "copyCurrentLayer", "pasteCurrentLayer", "insertCurrentLayer",
                           "insertCurrentLayerFromClipboard"}) {
        QAction *action = manager->actionForIdentifier(QLatin1String(id));
        ASSERT_NE(action, nullptr) << id;
        // These actions can be found by identifier but come without a default shortcut, unlike
        // "addLayer" above.
        EXPECT_TRUE(manager->defaultShortcuts(QLatin1String(id)).isEmpty()) << id;
    }
    EXPECT_EQ(manager->actionForIdentifier(QStringLiteral("resetCurrentLayer"))->property("toolTipBase").toString(),
              QStringLiteral("Reset adjustments and mask on the current layer"));
}

TEST_F(LayerOperationsTest, ASecondModelStillHasWorkingActions)
{
    start({layeredEdit({"a"})});
    // Shares the images, renderer and brush panel with the first model, but must create an add
    // action of its own.
    LayersTableModel second(&items, &renderer, &brushPanel);
    ASSERT_NE(second.addLayerAction(), nullptr);
    EXPECT_NE(second.addLayerAction(), model->addLayerAction());
    // The second model is taken out of suspension before its action is triggered.
    second.setSuspended(false);
    second.addLayerAction()->trigger();
    // One trigger adds one layer, 1 + 1 = 2, although two models work on the same images.
    EXPECT_EQ(items.edit(0).layerCount(), 2);
}
} // namespace
