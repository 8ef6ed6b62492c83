/*
 * Checks the tree that shows a manager's presets, with uncategorised presets first and then one
 * node per category, both sorted by name. The manager's list stays the source: nodes refer to
 * presets by their position in it, and renames, category changes, swaps and deletions there must
 * reach the tree. Edits and drops on the model go the other way and change the presets. A model
 * tester watches each step and aborts on a broken model signal or index.
 */
#include "Preset.h"
#include "PresetItemModel.h"
#include "PresetItemNode.h"
#include "PresetManager.h"

#include <QAbstractItemModelTester>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A preset with no data of its own, since the tree needs just the name, category and description.
class TextPreset : public Preset
{
public:
    void readData(const QJsonObject &) override {}
    void writeData(QJsonObject &) const override {}
};

class TextPresetManager : public PresetManager
{
public:
    explicit TextPresetManager(const QString &name = "TextPreset")
        : PresetManager(name, 1, [] { return new TextPreset; })
    {
    }
    // The preset is created first and named afterwards, so once a model is attached it sees a new
    // preset and then its changes one by one, and must move the row into place.
    Preset *add(const QString &name, const QString &category, const QString &description = {})
    {
        Preset *preset = createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        return preset;
    }
};

// The rows of the tree as "name" and "[category: child, child]".
QStringList rows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    // A node counts as a category when it has children, so an emptied category left in the tree
    // would appear as a bare name and fail the comparison.
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString text = index.data().toString();
        if (model.rowCount(index) > 0)
            texts << "[" + text + ": " + rows(model, index).join(", ") + "]";
        else
            texts << text;
    }
    return texts;
}

class PresetItemModelTest : public ::testing::Test
{
protected:
    // Loading leaves the default preset at position 0, so these four take positions 1 to 4 in the
    // order added. The tests below rely on those numbers. The model is made last and must pick up
    // presets that already exist.
    void SetUp() override
    {
        manager.load(true, QString(), QString());
        manager.add("this name", "Z");
        manager.add("A Z first name", "A");
        manager.add("A A second name", "A");
        manager.add("third thing", "", "a description");
        model = std::make_unique<PresetItemModel>(&manager);
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The order matters: members are destroyed from the last to the first, so the tester goes
    // before the model it watches and the model before its manager.
    TextPresetManager manager;
    std::unique_ptr<PresetItemModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(PresetItemModelTest, BuildsASortedTwoLevelTree)
{
    EXPECT_EQ(rows(*model), (QStringList{"third thing", "[A: A A second name, A Z first name]", "[Z: this name]"}));
    EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole).toString(), "a description");
    EXPECT_EQ(model->columnCount(model->index(1, 0)), 1);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal).isValid());
    // Preset indexes are positions in the manager's list; the default preset has none.
    EXPECT_EQ(model->rootNode()->findByPresetIndex(0), nullptr);
    EXPECT_EQ(model->nodeForIndex(model->index(0, 0))->presetIndex(), 4);
    // Only the edit role, which setData uses by default, renames a preset. The display role is
    // refused.
    EXPECT_FALSE(model->setData(model->index(0, 0), "x", Qt::DisplayRole));
}

TEST_F(PresetItemModelTest, FollowsRenamesAndCategoryChanges)
{
    Preset *third = manager.presets().at(4);
    // The new name sorts behind "A" and "Z", but the row stays on top because uncategorised
    // presets come before categories.
    ASSERT_TRUE(model->setData(model->indexForPreset(third), "zzz last"));
    EXPECT_EQ(rows(*model), (QStringList{"zzz last", "[A: A A second name, A Z first name]", "[Z: this name]"}));
    Preset *first = manager.presets().at(2);
    first->setPresetName("A 0");
    EXPECT_EQ(rows(*model).at(1), "[A: A 0, A A second name]");
    // Clearing the category lifts the preset to the top level, and Z disappears with its last
    // preset. Setting a category that does not exist yet creates its node.
    manager.presets().at(1)->setPresetCategory("");
    EXPECT_EQ(rows(*model), (QStringList{"this name", "zzz last", "[A: A 0, A A second name]"}));
    manager.presets().at(1)->setPresetCategory("New");
    EXPECT_EQ(rows(*model).last(), "[New: this name]");
}

TEST_F(PresetItemModelTest, RenamingACategoryMergesAndKeepsFactoryPresets)
{
    QSignalSpy renamed(model.get(), &PresetItemModel::categoryRenamed);
    // The name a category already has is no change: it is refused and no signal is sent.
    EXPECT_FALSE(model->setData(model->index(1, 0), "A"));
    EXPECT_EQ(renamed.count(), 0);
    // Z exists already, so the two groups become one, sorted anew, instead of two nodes with the
    // same name.
    ASSERT_TRUE(model->setData(model->index(1, 0), "Z"));
    EXPECT_EQ(rows(*model), (QStringList{"third thing", "[Z: A A second name, A Z first name, this name]"}));
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toBool(), true);
    EXPECT_EQ(renamed.at(0).at(2).toBool(), false);

    Preset *factory = manager.add("Stock", "Factory");
    factory->setFactory(true);
    const QModelIndex factoryCategory = model->indexForNode(model->rootNode()->findCategory("Factory"));
    // One factory preset is enough to block the rename. The signal is still sent, with its third
    // argument true, so a listener can tell the refusal from the merge above, where it was false.
    EXPECT_FALSE(model->setData(factoryCategory, "Mine"));
    EXPECT_EQ(renamed.last().at(2).toBool(), true);
    EXPECT_EQ(factory->presetCategory(), "Factory");
    EXPECT_EQ(model->flags(model->indexForPreset(factory)) & Qt::ItemIsDragEnabled, Qt::ItemFlags());
}

TEST_F(PresetItemModelTest, RemovingFollowsSwapsAndDropsEmptyCategories)
{
    // After the swap the deleted preset is at position 4 and "third thing" at 1, so the node must
    // carry the new position or a later lookup would hit another preset.
    manager.swapPresets(1, 4); // "third thing" and "this name" change places in the list
    Preset *thisName = manager.presets().at(4);
    ASSERT_EQ(thisName->presetName(), "this name");
    manager.deletePreset(thisName);
    EXPECT_EQ(rows(*model), (QStringList{"third thing", "[A: A A second name, A Z first name]"}));
    EXPECT_EQ(model->nodeForIndex(model->index(0, 0))->presetIndex(), 1);
    // The list closes up after a deletion, so position 2 holds the second preset of A on the next
    // call. With both gone, the category goes too.
    manager.deletePreset(manager.presets().at(2));
    manager.deletePreset(manager.presets().at(2));
    EXPECT_EQ(rows(*model), QStringList{"third thing"});
}

// Writes drag data by hand in the model's layout: the manager's name, a count, then the positions.
// A claimed count lets the header promise more than follows. The caller owns the result.
QMimeData *payload(const QString &managerName, const QList<qint32> &indexes, int claimedCount = -1)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The cast fixes the count at four bytes, whatever type size() returns.
    stream << managerName << qint32(claimedCount < 0 ? indexes.size() : claimedCount);
    for (qint32 index : indexes)
        stream << index;
    auto *data = new QMimeData;
    data->setData(PresetItemModel::mimeType(), bytes);
    return data;
}

TEST_F(PresetItemModelTest, DropsMoveThisManagersPresetsOnly)
{
    // Dropping onto a preset means dropping into its category, so "third thing" joins A.
    const QModelIndex aFirst = model->index(0, 0, model->index(1, 0));
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0, 0), model->index(1, 0)}));
    ASSERT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, aFirst));
    EXPECT_EQ(rows(*model), (QStringList{"[A: A A second name, A Z first name, third thing]", "[Z: this name]"}));
    // Row 0 is now category A itself. What was dragged is already in it, so nothing moves and the
    // drop reports false.
    EXPECT_FALSE(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, model->index(0, 0)));

    std::unique_ptr<QMimeData> other(payload("OtherPreset", {1}));
    EXPECT_FALSE(model->dropMimeData(other.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    // The count promises a million positions and one follows, so the whole drop is refused rather
    // than moving the one that can be read.
    std::unique_ptr<QMimeData> overclaimed(payload("TextPreset", {1}, 1000000));
    EXPECT_FALSE(model->dropMimeData(overclaimed.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    QMimeData text;
    text.setText("1 2 3");
    EXPECT_FALSE(model->dropMimeData(&text, Qt::MoveAction, -1, -1, QModelIndex()));
    // An ignored drop is accepted before its data is looked at, so even plain text returns true.
    EXPECT_TRUE(model->dropMimeData(&text, Qt::IgnoreAction, -1, -1, QModelIndex()));

    // Moving presets between categories does not reorder the manager's list, so position 1 is
    // still "this name". Dropped on the root it loses its category, and the empty Z goes.
    std::unique_ptr<QMimeData> zPreset(payload("TextPreset", {1}));
    ASSERT_TRUE(model->dropMimeData(zPreset.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(rows(*model), (QStringList{"this name", "[A: A A second name, A Z first name, third thing]"}));
}

} // namespace
