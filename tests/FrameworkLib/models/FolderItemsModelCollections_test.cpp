/*
 * Checks the collection branch of FolderItemsModel. The onCollection functions change the tree
 * directly, while user commands such as setData(), createCollection() and moveItem() check names
 * and then emit a request. With the fixture nobody answers such a request, so spies show what was
 * asked and the tree stays as it was. One test connects a real CollectionManager and follows the
 * round trip from command to changed tree. The last test covers the naming of duplicates on its
 * own.
 */
#include "CollectionManager.h"
#include "FolderItemsModel.h"
#include "MediaItemsQuery.h"
#include "TemporaryHome.h"
#include "VirtualPathsPoolPrivate.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QActionGroup>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

VirtualPath coll(const QStringList& fragments)
{
    return VirtualPath(VirtualPath::CollectionScheme, fragments);
}

// Built like a plain collection path but with query data attached, which is what makes it a smart
// collection; the fragments alone do not tell the two apart.
VirtualPath smart(const QStringList& fragments)
{
    return VirtualPath(VirtualPath::CollectionScheme, fragments, VirtualPath::Data::fromString(QStringLiteral("?:/0:1.0&1")));
}

// The model runs without scanning and without a manager, so the tree holds just the collections a
// test adds.
class CollectionTreeTest : public ::testing::Test
{
protected:
    CollectionTreeTest()
        : model(nullptr, FolderItemsModel::ScanningOff)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        FolderPrompts prompts;
        // Collects each warning as "title / text" in place of a dialog, so that tests can compare
        // the exact wording and the run never waits for a user.
        prompts.warn = [this](const QString& title, const QString& text) { warnings << title + QStringLiteral(" / ") + text; };
        model.setPrompts(prompts);
        model.initialize();
    }

    QStringList names(const QModelIndex& parent) const
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(parent); ++row)
            result << model.index(row, 0, parent).data().toString();
        return result;
    }

    // Looks a collection up by its names alone; a smart collection is found through the plain path
    // as well.
    QModelIndex at(const QStringList& fragments) { return model.indexForCollection(coll(fragments)); }

    // The order matters: the tester takes the model's address in the constructor and, declared
    // after it, is destroyed before it. In fatal mode it ends the run on the first broken model
    // rule.
    FolderItemsModel model;
    QAbstractItemModelTester tester;
    QStringList warnings;
};

TEST_F(CollectionTreeTest, ADeepCollectionBringsItsParentsAlong)
{
    QSignalSpy added(&model, &FolderItemsModel::collectionAdded);
    model.onCollectionAdded(coll({ "Trips", "2026", "Rome" }));
    // Three nodes appear, but only the collection that was asked for is announced; its parents
    // come without a signal of their own.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(model.nodeForIndex(at({ "Trips" }))->virtualPath(), coll({ "Trips" }));
    EXPECT_EQ(model.nodeForIndex(at({ "Trips", "2026" }))->virtualPath(), coll({ "Trips", "2026" }));
    EXPECT_EQ(at({ "Trips", "2026", "Rome" }).data(FolderItemsModel::FolderPathRole).toString(), coll({ "Trips", "2026", "Rome" }).toString());
    EXPECT_EQ(at({ "Trips", "2026", "Rome" }).data(Qt::ToolTipRole).toString(), QStringLiteral("Trips/2026/Rome"));

    // Another scheme changes nothing; removing the deep one keeps its parents.
    model.onCollectionAdded(VirtualPath(VirtualPath::KeywordScheme, QStringList { "x" }));
    EXPECT_EQ(added.count(), 1);
    model.onCollectionRemoved(coll({ "Trips", "2026", "Rome" }));
    EXPECT_FALSE(at({ "Trips", "2026", "Rome" }).isValid());
    EXPECT_TRUE(at({ "Trips", "2026" }).isValid());

    const QModelIndex root = model.collectionsRootIndex();
    EXPECT_EQ(root.data(FolderItemsModel::FolderNodeKindRole).toInt(), int(Collection));
    // Enabled and nothing else: the root can be neither selected nor edited nor dragged.
    EXPECT_EQ(model.flags(root), Qt::ItemIsEnabled);
    // A path that is not in the tree leads to its deepest existing ancestor. "Trips/missing/x"
    // gives "Trips", and a path with no known part gives the collections root.
    EXPECT_EQ(model.indexForPath(coll({ "Trips", "missing", "x" }).toString(), 0), at({ "Trips" }));
    EXPECT_EQ(model.indexForPath(coll({ "nothing" }).toString(), 0), root);
}

TEST_F(CollectionTreeTest, RenamesMoveTheRowOnlyWhenTheOrderChanges)
{
    for (const char* name : { "b", "d", "f" })
        model.onCollectionAdded(coll({ name }));
    model.onCollectionAdded(coll({ "d", "inner" }));
    const QModelIndex root = model.collectionsRootIndex();
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // "e" still belongs between "b" and "f", so the row stays and only its data changes.
    model.onCollectionMoved(coll({ "d" }), coll({ "e" }));
    EXPECT_EQ(names(root), (QStringList { "b", "e", "f" }));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(changed.count(), 1);

    // "g" has to pass "f", and "a" then goes to the front. These are the two row moves counted
    // below.
    model.onCollectionMoved(coll({ "e" }), coll({ "g" }));
    EXPECT_EQ(names(root), (QStringList { "b", "f", "g" }));
    model.onCollectionMoved(coll({ "g" }), coll({ "a" }));
    EXPECT_EQ(names(root), (QStringList { "a", "b", "f" }));
    EXPECT_EQ(moved.count(), 2);
    // The child was added under "d" and has been through three renames of its parent; its path
    // must have followed each time.
    EXPECT_EQ(model.nodeForIndex(at({ "a", "inner" }))->virtualPath(), coll({ "a", "inner" }));
}

TEST_F(CollectionTreeTest, MovedCollectionsCarryTheirSubCollections)
{
    model.onCollectionAdded(coll({ "Home" }));
    model.onCollectionAdded(coll({ "Trips", "Rome", "Day 1" }));
    model.onCollectionAdded(smart({ "Trips", "Rome", "Best" }));

    // Changes parent and name in one step. The paths below are rewritten too, and the smart
    // collection has to keep its kind and its query data, not just its new fragments.
    model.onCollectionMoved(coll({ "Trips", "Rome" }), coll({ "Home", "Roma" }));
    EXPECT_EQ(names(at({ "Home" })), QStringList { "Roma" });
    EXPECT_EQ(model.nodeForIndex(at({ "Home", "Roma", "Day 1" }))->virtualPath(), coll({ "Home", "Roma", "Day 1" }));
    const FolderTreeNode* best = model.nodeForIndex(at({ "Home", "Roma", "Best" }));
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->kind(), SmartCollection);
    EXPECT_EQ(best->virtualPath(), smart({ "Home", "Roma", "Best" }));

    // A new parent that is not in the tree: the node keeps its place under
    // its new name, and still its sub-collections follow it.
    model.onCollectionMoved(coll({ "Home", "Roma" }), coll({ "Nowhere", "Rome" }));
    // From here the place in the tree and the path differ: the node is found by name under "Home",
    // while its own path says "Nowhere/Rome". Its child is therefore looked up from the node.
    const FolderTreeNode* rome = model.nodeForIndex(at({ "Home", "Rome" }));
    ASSERT_NE(rome, nullptr);
    EXPECT_EQ(rome->virtualPath(), coll({ "Nowhere", "Rome" }));
    EXPECT_EQ(rome->findChild(QStringLiteral("Day 1"), Qt::CaseSensitive)->virtualPath(), coll({ "Nowhere", "Rome", "Day 1" }));
}

// Plain collections too have a picture, their own, so that they line up
// with the quick and smart collections beside them.
TEST_F(CollectionTreeTest, EveryKindOfCollectionHasItsIcon)
{
    model.onCollectionAdded(coll({ "Quick" }));
    model.onCollectionAdded(coll({ "Plain" }));
    model.onCollectionAdded(smart({ "Smart" }));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setQuickCollection(coll({ "Quick" }));
    // There was no quick collection before, so only the new one has to be redrawn.
    EXPECT_EQ(changed.count(), 1);
    // An icon can be non-null and still have no picture, for instance when its file cannot be
    // loaded. The list of sizes shows that there is one.
    EXPECT_FALSE(at({ "Quick" }).data(Qt::DecorationRole).value<QIcon>().availableSizes().isEmpty());
    EXPECT_FALSE(at({ "Smart" }).data(Qt::DecorationRole).value<QIcon>().availableSizes().isEmpty());
    const QIcon plain = at({ "Plain" }).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(plain.availableSizes().isEmpty());
    // QIcon has no comparison of its own, so the icons are compared as images drawn at 16 pixels.
    const QImage plainImage = plain.pixmap(16).toImage();
    EXPECT_EQ(plainImage, QIcon(QStringLiteral(":/res/collection.png")).pixmap(16).toImage());
    for (const char* other : { "Quick", "Smart" })
        EXPECT_NE(at({ other }).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(), plainImage) << other;
    // Taken off as the quick collection, a collection is a plain one again.
    model.setQuickCollection(coll({ "Plain" }));
    EXPECT_EQ(at({ "Quick" }).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(), plainImage);
}

TEST_F(CollectionTreeTest, TheCollectionMenuListsPlainCollections)
{
    QMenu menu;
    QActionGroup group(&menu);
    model.onCollectionAdded(smart({ "Only smart" }));
    // Smart collections are not listed, so a tree with nothing else leaves the menu empty.
    model.fillCollectionMenu(&menu, &group, {});
    EXPECT_TRUE(menu.actions().isEmpty());

    model.onCollectionAdded(coll({ "Trips", "Rome" }));
    model.onCollectionAdded(smart({ "Trips", "Best" }));
    model.onCollectionAdded(coll({ "Work" }));
    model.fillCollectionMenu(&menu, &group, { coll({ "Trips" }) });
    QStringList entries;
    for (QAction* a : menu.actions())
        entries << (a->menu() ? QStringLiteral("menu ") + a->text() : a->text() + QStringLiteral(" = ") + a->data().toString());
    // A collection with a plain child becomes a submenu, and one without becomes an entry that
    // carries its path as data. The smart "Best" under "Trips" is left out, so the submenu has
    // "Rome" alone.
    EXPECT_EQ(entries, (QStringList { "menu Trips", "Work = " + coll({ "Work" }).toString() }));
    ASSERT_EQ(menu.actions().first()->menu()->actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->menu()->actions().first()->text(), QStringLiteral("Rome"));
    // "Rome" and "Work", the two entries that can be picked; the submenu's own action does not
    // join the group.
    EXPECT_EQ(group.actions().size(), 2);
}

TEST_F(CollectionTreeTest, CollectionCommandsCheckNamesAndAskTheManager)
{
    model.onCollectionAdded(coll({ "Trip" }));
    model.onCollectionAdded(coll({ "Trip copy" }));
    model.onCollectionAdded(coll({ "Other", "trip" }));
    model.onCollectionAdded(smart({ "Best" }));
    QSignalSpy add(&model, &FolderItemsModel::requestAddCollection);
    QSignalSpy move(&model, &FolderItemsModel::requestMoveCollection);
    QSignalSpy copy(&model, &FolderItemsModel::requestCopyCollection);
    const QModelIndex root = model.collectionsRootIndex();
    const QModelIndex trip = at({ "Trip" });

    struct Case { const char* name; bool accepted; const char* warning; };
    // "TRIP" differs from the old name only in case and is accepted, because a collection does not
    // clash with itself. "Trip copy" belongs to a sibling and is refused.
    const Case renames[] = {
        { "a|b", false, "Invalid Rename Command / A collection name cannot contain | or ;" },
        { "a;b", false, "Invalid Rename Command / A collection name cannot contain | or ;" },
        { "Trip copy", false, "Invalid Rename Command / A collection with that name already exists" },
        { "TRIP", true, nullptr },
    };
    for (const Case& c : renames) {
        warnings.clear();
        EXPECT_EQ(model.setData(trip, QString::fromUtf8(c.name)), c.accepted) << c.name;
        EXPECT_EQ(warnings, c.warning ? QStringList { c.warning } : QStringList()) << c.name;
    }
    // The refused names must not have asked for anything. The second argument of the request is
    // the new path.
    ASSERT_EQ(move.count(), 1);
    EXPECT_EQ(move[0][1].value<VirtualPath>(), coll({ "TRIP" }));

    warnings.clear();
    EXPECT_FALSE(model.createCollection(root, QStringLiteral("x;y")));
    // Names are compared without regard to case, so "trip" clashes with the existing "Trip".
    EXPECT_FALSE(model.createCollection(root, QStringLiteral("trip")));
    EXPECT_EQ(warnings, (QStringList { "Invalid Collection Name / A collection name cannot contain | or ;",
                                       "Already Exists / A collection with that name already exists" }));
    // A smart collection cannot take children.
    EXPECT_FALSE(model.createCollection(at({ "Best" }), QStringLiteral("x")));
    EXPECT_TRUE(model.createCollection(at({ "Other" }), QStringLiteral("New")));
    // The single request is the one for "Other/New", so the three refusals before it asked for
    // nothing.
    ASSERT_EQ(add.count(), 1);
    EXPECT_EQ(add[0][0].value<VirtualPath>(), coll({ "Other", "New" }));

    // Moving next to a name equal but for case is refused; onto a smart
    // collection or to the same place is no drop at all.
    warnings.clear();
    EXPECT_FALSE(model.moveItem(trip, at({ "Other" })));
    EXPECT_EQ(warnings, QStringList { "Invalid Move Command / A collection with that name already exists" });
    EXPECT_FALSE(model.moveItem(trip, at({ "Best" })));
    // "trip" lies inside "Other", so this move would put a collection into its own child.
    EXPECT_FALSE(model.moveItem(at({ "Other" }), at({ "Other", "trip" })));
    EXPECT_EQ(warnings.last(), QStringLiteral("Invalid Move Command / Cannot move a folder into its own subfolder"));
    EXPECT_TRUE(model.copyItem(at({ "Best" }), at({ "Other" })));
    ASSERT_EQ(copy.count(), 1);
    EXPECT_EQ(copy[0][1].value<VirtualPath>(), coll({ "Other", "Best" }));

    EXPECT_TRUE(model.duplicateCollection(trip));
    // "Trip copy" already exists, so the number goes on to 2. This is the second copy request,
    // after the one from copyItem().
    EXPECT_EQ(copy[1][1].value<VirtualPath>(), coll({ "Trip copy 2" }));
    // The root stands for no collection of its own and cannot be duplicated, deleted or renamed.
    EXPECT_FALSE(model.duplicateCollection(root));
    EXPECT_FALSE(model.deleteItem(root));
    EXPECT_FALSE(model.flags(root) & Qt::ItemIsEditable);
}

// With the real collection manager (no catalog: its file and smart
// collections) the tree shows what it keeps and follows what it does.
TEST(CollectionTreeWithTheManager, TheTreeMirrorsTheManager)
{
    static TemporaryHome home;
    // Reset here and again after the inner block, so that this test neither sees paths left by
    // others nor leaves its own behind.
    VirtualPathsPoolPrivate::reset();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(QDir(folder.path()).filePath(QStringLiteral("CollectionManager.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain collections are stored as arrays of fragments and smart ones as path strings. The file
    // names only "Trips/Rome"; its parent "Trips" has to come from the loading.
    file.write(QJsonDocument(QJsonObject { { "collections", QJsonArray { QJsonArray { "Trips", "Rome" } } },
                                           { "smartCollections", QJsonArray { smart({ "Best" }).toString() } } })
                   .toJson());
    // QFile buffers its writes, so the file must be closed before the manager reads it.
    file.close();
    {
        // The manager is declared first and so outlives the model that is connected to it. The
        // block ends the life of both before the pool is reset again.
        CollectionManager manager(folder.path(), nullptr);
        FolderItemsModel model(nullptr, FolderItemsModel::ScanningOff);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.initialize(&manager);
        const QModelIndex root = model.collectionsRootIndex();
        QStringList names;
        for (int row = 0; row < model.rowCount(root); ++row)
            names << model.index(row, 0, root).data().toString();
        EXPECT_EQ(names, (QStringList { "Best", "Trips" }));
        EXPECT_TRUE(model.indexForCollection(coll({ "Trips", "Rome" })).isValid());

        // A smart collection made from the tree is kept by the manager and shows.
        MediaItemsQuery query = MediaItemsQuery::decode(QStringLiteral("0:5.9&+\n1702390146:s@_/int:3"));
        query.setName(QStringLiteral("Recent"));
        QSignalSpy asked(&model, &FolderItemsModel::requestAddCollection);
        // Here the request is answered before the call returns, so the new node can be looked up
        // right away.
        ASSERT_TRUE(model.createSmartCollection(root, query));
        ASSERT_EQ(asked.count(), 1);
        const VirtualPath made = asked[0][0].value<VirtualPath>();
        EXPECT_TRUE(CollectionManager::isSmart(made));
        const QModelIndex recent = model.indexForCollection(coll({ "Recent" }));
        ASSERT_TRUE(recent.isValid());
        EXPECT_EQ(recent.data(FolderItemsModel::FolderNodeKindRole).toInt(), int(SmartCollection));
        EXPECT_TRUE(manager.containsCollection(model.nodeForIndex(recent)->virtualPath()));

        // Renamed through the tree: the manager copies and deletes it, the tree follows.
        EXPECT_TRUE(model.setData(recent, QStringLiteral("Lately")));
        EXPECT_FALSE(model.indexForCollection(coll({ "Recent" })).isValid());
        EXPECT_TRUE(model.indexForCollection(coll({ "Lately" })).isValid());

        manager.setQuickCollection(coll({ "Trips", "Rome" }));
        // The quick collection was set on the manager alone, so the model must have been told
        // about it.
        EXPECT_TRUE(model.isQuickCollection(coll({ "Trips", "Rome" })));
    }
    VirtualPathsPoolPrivate::reset();
}

TEST(DuplicateCollectionName, CountsOnFromTheCopyNumber)
{
    struct Case { const char* name; QStringList taken; const char* expected; };
    // A name without a number gets " copy" first, and a name that already ends in it counts on:
    // "Trip copy" becomes "Trip copy 2". Numbers in use are passed over, so "Trip copy 7" becomes
    // "Trip copy 9" when 8 is taken as well. "copy" alone has nothing in front of the ending and
    // is treated as an ordinary name.
    const Case cases[] = {
        { "Trip", {}, "Trip copy" },
        { "Trip", { "Trip copy" }, "Trip copy 2" },
        { "Trip copy", { "Trip copy" }, "Trip copy 2" },
        { "Trip copy 1", {}, "Trip copy 3" },
        { "Trip copy 2", { "Trip copy 2" }, "Trip copy 3" },
        { "Trip copy 7", { "Trip copy 7" }, "Trip copy 8" },
        { "Trip copy 7", { "Trip copy 7", "Trip copy 8" }, "Trip copy 9" },
        { "copy", {}, "copy copy" },
    };
    for (const Case& c : cases) {
        // The function knows no tree: the callback alone decides whether a name is taken, here
        // without regard to case.
        const QString got = FolderItemsModel::duplicateName(QString::fromUtf8(c.name),
                                                            [&](const QString& n) { return c.taken.contains(n, Qt::CaseInsensitive); });
        EXPECT_EQ(got.toStdString(), c.expected) << c.name;
    }
}

} // namespace
