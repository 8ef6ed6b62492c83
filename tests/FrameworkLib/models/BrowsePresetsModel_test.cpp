/*
 * Checks a tree model that lists a manager's presets under category rows, and a proxy that narrows
 * that tree by search text and by a predicate. Each test fills the manager through add() first,
 * builds the model on it and compares the tree, flattened to strings by rows(), with what it
 * expects. Edits go in through setData and are read back from the preset itself. A
 * QAbstractItemModelTester in fatal mode watches the model or proxy during these steps, so an
 * inconsistent row signal ends the run.
 */
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class TextPreset : public Preset
{
public:
    void readData(const QJsonObject &) override {}
    void writeData(QJsonObject &) const override {}
};

class BrowseTest : public ::testing::Test
{
protected:
    BrowseTest() : manager("BrowsePreset", 1, [] { return new TextPreset; }) {}

    Preset *add(const QString &name, const QString &category, const QString &description = {})
    {
        Preset *preset = manager.createPreset(true);
        preset->setPresetName(name);
        preset->setPresetCategory(category);
        preset->setPresetDescription(description);
        return preset;
    }

    // Recurses: a row with children becomes "[text: child, child]", a leaf just its text. A
    // category left without children would therefore print without brackets.
    static QStringList rows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.rowCount(index) > 0)
                texts << "[" + index.data().toString() + ": " + rows(model, index).join(", ") + "]";
            else
                texts << index.data().toString();
        }
        return texts;
    }

    PresetManager manager;
};

TEST_F(BrowseTest, GroupsVisiblePresetsByExactCategory)
{
    add("Velvia", "Film");
    add("Astia", "film");
    add("Loose", "");
    Preset *hidden = add("Hidden", "Film");
    // Made a factory preset and hidden before the model is built, so the Film group lists Velvia
    // alone.
    hidden->setFactory(true);
    manager.setPresetHidden(hidden, true);
    BrowsePresetsModel model(&manager);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Film and film stay two groups because case counts, and the empty category gets a group with
    // a text of its own.
    EXPECT_EQ(rows(model), (QStringList{"[Film: Velvia]", "[film: Astia]", "[Missing Category: Loose]"}));
    const QModelIndex velvia = model.index(0, 0, model.index(0, 0));
    EXPECT_EQ(velvia.data(BrowsePresetsModel::PresetRole).value<Preset *>(), manager.presets().at(0));
    EXPECT_EQ(velvia.data(BrowsePresetsModel::IdRole).toString(), manager.presets().at(0)->uuid().toString());

    PresetManager empty("Empty", 1, [] { return new TextPreset; });
    EXPECT_EQ(BrowsePresetsModel(&empty).rowCount(), 0);
}

TEST_F(BrowseTest, RenamesMoveRowsAndMissingPresetsAreRefused)
{
    add("Alpha", "Looks");
    add("Beta", "Looks");
    Preset *gamma = add("Gamma", "Looks");
    add("Solo", "Other");
    BrowsePresetsModel model(&manager);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QModelIndex looks = model.index(0, 0);
    // Gamma at row 2 becomes Aardvark and moves to row 0, as the new name sorts before Alpha.
    ASSERT_TRUE(model.setData(model.index(2, 0, looks), "Aardvark", BrowsePresetsModel::NameRole));
    EXPECT_EQ(rows(model, looks), (QStringList{"Aardvark", "Alpha", "Beta"}));
    EXPECT_EQ(gamma->presetName(), "Aardvark");
    ASSERT_TRUE(model.setData(model.index(0, 0, model.index(1, 0)), "Zed", BrowsePresetsModel::NameRole));
    ASSERT_TRUE(model.setData(model.index(0, 0, looks), "new words", BrowsePresetsModel::DescriptionRole));
    EXPECT_EQ(gamma->presetDescription(), "new words");
    // The search text is the name and the description joined by a space.
    EXPECT_EQ(model.index(0, 0, looks).data(BrowsePresetsModel::SearchTextRole).toString(), "Aardvark new words");

    // The model still has a row for the deleted preset until reload(): its old name can be read,
    // but a rename is refused.
    manager.deletePreset(gamma);
    EXPECT_FALSE(model.setData(model.index(0, 0, looks), "Again", BrowsePresetsModel::NameRole));
    EXPECT_EQ(model.index(0, 0, looks).data().toString(), "Aardvark");
    // A category row accepts the revealed state but no name.
    EXPECT_TRUE(model.setData(looks, false, BrowsePresetsModel::RevealedRole));
    EXPECT_FALSE(looks.data(BrowsePresetsModel::RevealedRole).toBool());
    EXPECT_FALSE(model.setData(looks, "x", BrowsePresetsModel::NameRole));
    model.reload();
    EXPECT_EQ(rows(model), (QStringList{"[Looks: Alpha, Beta]", "[Other: Zed]"}));
}

TEST_F(BrowseTest, SearchKeepsCategoriesAndChildrenAndThePredicateHides)
{
    add("Sports", "Misc");
    add("Studio", "Portraits");
    add("Window", "Portraits");
    add("Beach", "Travel", "a report of summer");
    add("City", "Travel");
    BrowsePresetsModel model(&manager);
    BrowsePresetsProxyModel proxy(&model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // "port" is inside Sports, inside the category Portraits, which keeps both its children, and
    // inside "report" in Beach's description. City has it nowhere and drops out.
    proxy.setFilterText("port");
    EXPECT_EQ(rows(proxy), (QStringList{"[Misc: Sports]", "[Portraits: Studio, Window]", "[Travel: Beach]"}));
    EXPECT_FALSE(proxy.indexForUuid(manager.presets().at(4)->uuid().toString()).isValid());
    EXPECT_EQ(proxy.indexForUuid(manager.presets().at(3)->uuid().toString()).data().toString(), "Beach");

    proxy.setFilterText(QString());
    // True just for rows with a parent, so the categories are refused and their children vanish
    // with them.
    proxy.setFilterPredicate([](BrowsePresetsModel *, const QModelIndex &index) { return index.parent().isValid(); });
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.setFilterPredicate([](BrowsePresetsModel *, const QModelIndex &index) {
        return index.data().toString() != "Window";
    });
    EXPECT_EQ(rows(proxy), (QStringList{"[Misc: Sports]", "[Portraits: Studio]", "[Travel: Beach, City]"}));
    // Row 1 is Portraits, where Window is back.
    proxy.clearFilterPredicate();
    EXPECT_EQ(proxy.rowCount(proxy.index(1, 0)), 2);
}

} // namespace
