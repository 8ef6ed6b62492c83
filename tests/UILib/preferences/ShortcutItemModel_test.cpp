// The shortcut tree over the registry and its search filter.
#include "ShortcutItemModel.h"
#include "ShortcutItemProxyModel.h"
#include "ShortcutManager.h"
#include "UiTestApplication.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Works on the one registry shared by the whole process, so it is emptied both before and after
// each test. Actions left behind would show up as extra rows in the next tree.
class ShortcutTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = ShortcutManager::instance();
        manager->clear();
    }
    void TearDown() override { manager->clear(); }

    // Registers an action and then files it under a category path, outermost name first. An empty
    // path leaves the action at the top level.
    QAction* add(const QString& identifier, const QString& description, const QList<QKeySequence>& keys,
                 const QStringList& category = {})
    {
        QAction* action = manager->addAction(identifier, description, keys);
        manager->setDefaultCategory(identifier, category);
        return action;
    }

    // Every row's text, depth first, indented by two blanks a level.
    static QStringList outline(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex(),
                               const QString& indent = QString())
    {
        // Reads column 0 only, so keys do not appear. It works through the abstract model
        // interface, so the same walk serves the tree and its filtered proxy.
        QStringList lines;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            lines << indent + index.data().toString();
            lines += outline(model, index, indent + "  ");
        }
        return lines;
    }

    ShortcutManager* manager = nullptr;
};

TEST_F(ShortcutTree, ActionsUnderTheirCategoriesWithTheirKeys)
{
    // Added out of order on purpose: action 2 comes before action 1, so the expected outline can
    // only come from sorting.
    add("testAction2", "Test Action 2", {QKeySequence(Qt::CTRL | Qt::Key_B)});
    add("testAction1", "Test Action 1", {});
    add("testAction3", "Test Action 3", {QKeySequence(Qt::CTRL | Qt::Key_V)});
    add("deep", "Deep", {QKeySequence(Qt::Key_F2), QKeySequence(Qt::SHIFT | Qt::Key_F2)}, {"X", "Y"});
    add("shallow", "Shallow", {}, {"X"});
    add("another", "Zeta", {}, {"X"});
    ShortcutItemModel model(manager);
    EXPECT_EQ(model.columnCount(), 2);
    // Actions and categories are sorted together by their text, so under X the category Y stands
    // between the actions Shallow and Zeta.
    EXPECT_EQ(outline(model),
              (QStringList{"Test Action 1", "Test Action 2", "Test Action 3", "X", "  Shallow", "  Y", "    Deep",
                           "  Zeta"}));
    const QModelIndex third = model.index(2, 0);
    EXPECT_EQ(third.data(ShortcutItemModel::ShortcutIdentifierRole).toString(), "testAction3");
    EXPECT_EQ(third.data().toString(), "Test Action 3");
    // Only the letter is compared, because the way Ctrl is written depends on the platform.
    EXPECT_TRUE(model.index(2, 1).data().toString().endsWith("V"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QString());

    const QModelIndex deep = model.indexForIdentifier("deep");
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(deep.parent().data().toString(), "Y");
    EXPECT_EQ(deep.parent().parent().data().toString(), "X");
    EXPECT_FALSE(deep.parent().parent().parent().isValid());
    // Several keys share one cell in the action's own order, with six blanks between them.
    EXPECT_EQ(deep.sibling(deep.row(), 1).data().toString(),
              QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText) + "      "
                  + QKeySequence(Qt::SHIFT | Qt::Key_F2).toString(QKeySequence::NativeText));
    const QModelIndex category = deep.parent();
    EXPECT_TRUE(category.data(ShortcutItemModel::ShortcutIsCategoryRole).toBool());
    // The missing identifier is what sets a category apart from an action, and its second column
    // holds no data either.
    EXPECT_FALSE(category.data(ShortcutItemModel::ShortcutIdentifierRole).isValid());
    EXPECT_FALSE(category.sibling(category.row(), 1).data().isValid());

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Action");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Shortcuts");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(ShortcutTree, WritingTheShortcutsRoleSetsTheActionsKeys)
{
    QAction* action = add("editMe", "Edit Me", {QKeySequence(Qt::Key_F4)}, {"Tools"});
    ShortcutItemModel model(manager);
    const QModelIndex row = model.indexForIdentifier("editMe");
    // Three writes are refused: to an invalid index, through another role, and to a category row.
    // The spy is created after them, so it counts only the accepted write.
    EXPECT_FALSE(model.setData(QModelIndex(), QStringList{"Ctrl+J"}, ShortcutItemModel::ShortcutShortcutsRole));
    EXPECT_FALSE(model.setData(row, QStringList{"Ctrl+J"}, Qt::EditRole));
    EXPECT_FALSE(model.setData(row.parent(), QStringList{"Ctrl+J"}, ShortcutItemModel::ShortcutShortcutsRole));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The list replaces the old keys, so F4 goes. Text that is no key sequence is dropped without
    // failing the write, and Ctrl+J and F6 keep their order.
    EXPECT_TRUE(model.setData(row, QStringList{"Ctrl+J", "not a key ++", "F6"}, ShortcutItemModel::ShortcutShortcutsRole));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(action->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_J), QKeySequence(Qt::Key_F6)}));
    EXPECT_TRUE(model.index(row.row(), 1, row.parent()).data().toString().startsWith(
        QKeySequence(Qt::CTRL | Qt::Key_J).toString(QKeySequence::NativeText)));
    // An empty list is a valid write and leaves the action without a key.
    EXPECT_TRUE(model.setData(row, QStringList(), ShortcutItemModel::ShortcutShortcutsRole));
    EXPECT_TRUE(action->shortcuts().isEmpty());
}

TEST_F(ShortcutTree, AWholesaleChangeRebuildsTheTree)
{
    add("before", "Before", {});
    ShortcutItemModel model(manager);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy reloaded(&model, &ShortcutItemModel::reloaded);
    // Adding an action does not reset a model that already exists: the one reset counted below
    // comes from applyJson, for which an empty object is enough.
    add("after", "After", {});
    manager->applyJson(QJsonObject());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(outline(model), (QStringList{"After", "Before"}));
}

TEST_F(ShortcutTree, TheSearchKeepsCategoriesOfMatchesAndEverythingUnderAMatchingCategory)
{
    add("t1", "test one", {}, {"Organizing", "Files"});
    add("t2", "Other", {}, {"Organizing", "Files"});
    add("t3", "TEST two", {}, {"Navigating"});
    add("n1", "Next Image", {}, {"Navigating"});
    // An action without a category, to show that a top-level row is filtered like the others.
    add("top", "Quit", {});
    ShortcutItemModel model(manager);
    ShortcutItemProxyModel proxy(&model);
    struct Case
    {
        const char* filter;
        QStringList expected;
    };
    // The match ignores case. For "tEsT" the categories above a match stay but its sibling Other
    // goes. For "organizing" the category itself matches, so everything below it stays, Other
    // included. For "files" the matching category is a nested one, and its parent stays only as
    // the way to it.
    const Case cases[] = {
        {"", {"Navigating", "  Next Image", "  TEST two", "Organizing", "  Files", "    Other", "    test one",
              "Quit"}},
        {"tEsT", {"Navigating", "  TEST two", "Organizing", "  Files", "    test one"}},
        {"organizing", {"Organizing", "  Files", "    Other", "    test one"}},
        {"files", {"Organizing", "  Files", "    Other", "    test one"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        // The same proxy serves all the cases, so each filter also has to bring back the rows that
        // the one before it hid.
        proxy.setFilter(c.filter);
        EXPECT_EQ(proxy.filter(), c.filter);
        EXPECT_EQ(outline(proxy), c.expected) << c.filter;
    }
    EXPECT_EQ(proxy.sourceItemModel(), &model);
}

} // namespace
