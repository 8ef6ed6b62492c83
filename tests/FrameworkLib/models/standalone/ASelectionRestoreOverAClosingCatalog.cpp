// The selection saved at the last quit comes back as the browser's rows
// stream in from the catalog; the catalog closes while the restore still
// waits for a saved image to be read. The catalog opened next lists the
// browser anew, which ends the restore: that listing is the user's to
// choose in, not the old restore's. Its own program, since the media items
// pool of a process is made with its first catalog.
#include "AbstractMediaItemsPoolPrivate.h"
#include "CatalogMemberships.h"
#include "DBManager.h"
#include "GroupedMediaItemsModel.h"
#include "FilterSortSettings.h"
#include "MediaItemsSelectionModel.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"
#include "TestItems.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

bool openCatalog()
{
    return DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads)
        && AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread());
}

QString chosenNames(const MediaItemsSelectionModel& selection)
{
    QStringList names;
    for (const QModelIndex& index : selection.selectedIndexes())
        names << index.data(MediaItemsModel::FileNameRole).toString();
    names.sort();
    return names.join(' ');
}

} // namespace

TEST(SelectionRestoreOverAClosingCatalog, EndsWithTheCatalogAndLeavesALaterListingAlone)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    const MediaItemPtr first = makeItem("/k/", "a.jpg");
    const MediaItemPtr unread = makeItem("/k/", "b.jpg");
    const MediaItemPtr saved = makeItem("/k/", "c.jpg");
    // A file the scanner has found but not read yet has no content hash.
    MediaFile file = unread->mediaFile();
    file.setHash(QUuid());
    unread->setMediaFile(file);
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/k/"));

    struct Case
    {
        const char* name;
        // Whether the folder is listed before the close, or only after the
        // next opening.
        bool listedBefore;
    };
    for (const Case& c : { Case { "waiting for an unread image", true }, Case { "before any row came", false } }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(QDir(defaultProductDataFolder()).filePath(QStringLiteral("db"))).removeRecursively());
        ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
        ASSERT_TRUE(seedCatalog({ first, unread, saved }));
        ASSERT_TRUE(AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread()));
        {
            QSettings settings;
            settings.setValue("MediaItemsSelectionModel/selected", unread->id().toString() + ',' + saved->id().toString());
            settings.setValue("MediaItemsSelectionModel/current", unread->id().toString());
        }

        GroupedMediaItemsModel model;
        auto* selection = qobject_cast<MediaItemsSelectionModel*>(model.selectionModel());
        ASSERT_NE(selection, nullptr);
        if (c.listedBefore) {
            model.filterSortSettings()->setPathsFilter({ folder });
            ASSERT_TRUE(waitFor([&] { return chosenNames(*selection) == QStringLiteral("c.jpg"); }))
                << chosenNames(*selection).toStdString();
        }

        DBManager::shutdown();

        // The same images in the catalog opened next: the first becomes
        // current as in any listing where nothing is chosen yet.
        ASSERT_TRUE(openCatalog());
        if (!c.listedBefore)
            model.filterSortSettings()->setPathsFilter({ folder });
        EXPECT_TRUE(waitFor([&] {
            return model.mediaItemCount() == 3 && selection->currentIndex().isValid()
                && selection->currentIndex().data(MediaItemsModel::FileNameRole).toString() == QStringLiteral("a.jpg");
        })) << chosenNames(*selection).toStdString();
        EXPECT_EQ(chosenNames(*selection).toStdString(), "a.jpg");
        DBManager::shutdown();
    }
}
