// A browser model made over one opening of the catalog shows the folder as
// the catalog opened after it holds it: another catalog in the same place,
// as a second run of a batch in one process has. Its own program, since the
// media items pool of a process is made with its first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"
#include "TestItems.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QStringList shownNames(const GroupedMediaItemsModel& model)
{
    QStringList names;
    for (int group = 0; group < model.rowCount(); ++group) {
        const QModelIndex parent = model.index(group, 0);
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data(MediaItemsModel::FileNameRole).toString();
    }
    names.sort();
    return names;
}

bool openCatalogWith(const MediaItemPtr& item)
{
    return DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads) && seedCatalog({ item })
        && AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
}

} // namespace

TEST(CatalogOpenedAgain, AModelMadeBeforeShowsTheFolderAsTheNewCatalogHoldsIt)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    ASSERT_TRUE(openCatalogWith(makeItem("/k/", "first.jpg")));
    GroupedMediaItemsModel model;
    model.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/k/")) });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList{ "first.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    DBManager::shutdown();
    ASSERT_TRUE(QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively());

    ASSERT_TRUE(openCatalogWith(makeItem("/k/", "second.jpg")));
    EXPECT_TRUE(waitFor([&] { return shownNames(model) == QStringList{ "second.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    DBManager::shutdown();
}
