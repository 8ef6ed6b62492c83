// A keyword manager made over one opening of the catalog (a window kept
// open while another catalog opens in its place, as a second run of a batch
// in one process has) shows the keywords of the catalog it now serves: the
// earlier catalog's go, the new one's come, and the keywords of the user's
// own sets, which live in the manager's file beside no catalog, stay. Its
// own program, since the media items pool of a process is made with its
// first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "KeywordManager.h"
#include "KeywordSetModel.h"
#include "KeywordSetNode.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "SortedListItemModel.h"
#include "TemporaryHome.h"
#include "TestItems.h"
#include "VirtualPathsPoolPrivate.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool openCatalogWith(const MediaItemPtr& item)
{
    return DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads) && seedCatalog({ item })
        && AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
}

QStringList texts(const VirtualPathList& keywords)
{
    QStringList out;
    for (const VirtualPath& keyword : keywords)
        out << keyword.fragments().join(QLatin1Char('|'));
    out.sort();
    return out;
}

// What each place a window shows keywords from holds, one line each.
QStringList shown(const KeywordManager& manager)
{
    QStringList completions;
    for (int row = 0; row < manager.autocompleteModel()->rowCount(); ++row)
        completions << manager.autocompleteModel()->itemAt(row);
    completions.sort();
    const auto* all = static_cast<KeywordSetNode*>(manager.keywordSetModel()->allIndex().internalPointer());
    return { QStringLiteral("store: ") + texts(manager.allKeywords()).join(' '),
             QStringLiteral("tree: ") + texts(KeywordSetModel::explicitKeywords(all)).join(' '),
             QStringLiteral("completion: ") + completions.join(' '),
             QStringLiteral("set: ") + texts(manager.keywordsOfSet(KeywordManager::kDefaultSetId).values()).join(' ') };
}

} // namespace

TEST(CatalogOpenedAgain, TheKeywordTreeShowsTheNewCatalogsKeywordsAndKeepsTheUsersSets)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(openCatalogWith(makeItem("/k/", "first.jpg", { kw("trees|oak"), kw("shared") })));
    KeywordManager manager(folder.path(), nullptr);
    // A keyword the user made goes into the default set.
    manager.createKeywords({ kw("mine") });
    const QStringList before { "store: mine shared trees trees|oak", "tree: mine shared trees trees|oak",
                               "completion: mine shared trees trees > oak", "set: mine" };
    ASSERT_TRUE(waitFor([&] { return shown(manager) == before; })) << shown(manager).join('\n').toStdString();
    DBManager::shutdown();
    ASSERT_TRUE(QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively());
    // One made while no catalog is open stays the user's too.
    manager.createKeywords({ kw("between") });

    ASSERT_TRUE(openCatalogWith(makeItem("/k/", "second.jpg", { kw("rivers"), kw("shared") })));
    const QStringList after { "store: between mine rivers shared", "tree: between mine rivers shared",
                              "completion: between mine rivers shared", "set: between mine" };
    EXPECT_TRUE(waitFor([&] { return shown(manager) == after; })) << shown(manager).join('\n').toStdString();
    DBManager::shutdown();
}
