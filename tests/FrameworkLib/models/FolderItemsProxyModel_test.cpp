/*
 * Checks how a text filter and a chosen quick collection shape the rows a proxy shows over a tree
 * of folders and collections. The fixture fills the source model once; each test then changes the
 * proxy's filter or the source's quick collection and reads the result back through the proxy.
 * Since shown() and collections() walk the live rows on each call, consecutive checks see the
 * effect of the latest change.
 */
#include "FolderItemsProxyModel.h"

#include "FolderItemsModel.h"
#include "VolumeInfo.h"

#include <QAbstractItemModelTester>
#include <QStorageInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tree of a volume "/" with the root folder /photos and catalog folders
// below it, and three collections.
class FolderProxyTest : public ::testing::Test
{
protected:
    // The member order matters: proxy is built from model and tester from proxy. The tester is
    // attached while the model is still unfilled, so it also checks the signals sent during the
    // filling below.
    FolderProxyTest()
        : volume(StorageVolume(QStorageInfo(QStringLiteral("/"))))
        , model(new FolderItemsModel(nullptr, FolderItemsModel::ScanningOff))
        , proxy(new FolderItemsProxyModel(model.get()))
        , tester(proxy, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        model->initialize();
        const QModelIndex v = model->insertVolume(0, &volume);
        model->addRootFolder(v, QStringLiteral("/photos"));
        model->onFoldersRetrieved({ "/photos/2026/rome/day1/", "/photos/2026/rome/day2/", "/photos/2026/paris/",
                                    "/photos/2025/berlin/", "/photos/Zoo10/", "/photos/Zoo9/" });
        for (const char* name : { "Alpha", "Beta", "Gamma" })
            model->onCollectionAdded(VirtualPath(VirtualPath::CollectionScheme, QStringList { name }));
    }

    // Every shown row, depth first, indented by level.
    QStringList shown(const QModelIndex& parent = QModelIndex(), const QString& indent = QString()) const
    {
        QStringList rows;
        for (int row = 0; row < proxy->rowCount(parent); ++row) {
            const QModelIndex i = proxy->index(row, 0, parent);
            rows << indent + i.data(Qt::EditRole).toString();
            rows += shown(i, indent + QStringLiteral("  "));
        }
        return rows;
    }

    QStringList collections() const
    {
        QStringList names;
        const QModelIndex root = proxy->mapFromSource(model->collectionsRootIndex());
        for (int row = 0; row < proxy->rowCount(root); ++row)
            names << proxy->index(row, 0, root).data().toString();
        return names;
    }

    VolumeInfo volume;
    std::unique_ptr<FolderItemsModel> model;
    FolderItemsProxyModel* proxy;
    QAbstractItemModelTester tester;
};

TEST_F(FolderProxyTest, AMatchShowsItsWayUpAndEverythingBelow)
{
    proxy->setFilterText(QStringLiteral("ROME"));
    EXPECT_EQ(shown(), (QStringList { "/", "  photos", "    2026", "      rome", "        day1", "        day2" }));
    EXPECT_EQ(proxy->filterText(), QStringLiteral("ROME"));

    proxy->setFilterText(QStringLiteral("photos"));
    // The volume, photos, and the nine folders under it: 2026, rome, day1, day2, paris, 2025,
    // berlin, Zoo10 and Zoo9. The collections are filtered out.
    EXPECT_EQ(shown().size(), 1 + 1 + 9);

    proxy->setFilterText(QString());
    // An empty filter also brings back the collections' root row and its three collections, 15
    // rows in all.
    EXPECT_EQ(shown().size(), 1 + 1 + 9 + 1 + 3);
}

TEST_F(FolderProxyTest, TheQuickCollectionComesFirstAndFoldersKeepTheTreeOrder)
{
    EXPECT_EQ(collections(), (QStringList { "Alpha", "Beta", "Gamma" }));
    model->setQuickCollection(VirtualPath(VirtualPath::CollectionScheme, QStringList { "Gamma" }));
    EXPECT_EQ(collections(), (QStringList { "Gamma", "Alpha", "Beta" }));
    model->setQuickCollection(VirtualPath(VirtualPath::CollectionScheme, QStringList { "Beta" }));
    EXPECT_EQ(collections(), (QStringList { "Beta", "Alpha", "Gamma" }));

    const QModelIndex photos = proxy->mapFromSource(model->indexForPath(QStringLiteral("/photos"), 0));
    QStringList folders;
    for (int row = 0; row < proxy->rowCount(photos); ++row)
        folders << proxy->index(row, 0, photos).data().toString();
    // Numbers inside names count by value, so Zoo9 precedes Zoo10, though Zoo10 was retrieved
    // first.
    EXPECT_EQ(folders, (QStringList { "2025", "2026", "Zoo9", "Zoo10" }));
}

} // namespace
