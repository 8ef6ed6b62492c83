// A browser model over a real catalog shows a keyword's images, which the
// pool loads first, a smart collection that follows edits the catalog has
// not written yet, and a folder with or without its subfolders; the
// watcher the model hands over sees the loads. Its
// own program, since the media items pool of a process is made once.
#include "CatalogMemberships.h"
#include "AbstractMediaItemHandler.h"
#include "DBManager.h"
#include "FilterSortSettings.h"
#include "GroupedMediaItemsModel.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolPrivate.h"
#include "MediaItemsQuery.h"
#include "SharedSettings.h"
#include "TemporaryHome.h"
#include "TestItems.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Counts the lists of items it is shown.
class CountingWatcher : public QObject
{
    Q_OBJECT
public:
    int lists = 0;

public slots:
    void inspect(const MediaList&) { ++lists; }
};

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

} // namespace

TEST(PathSourcesOverTheCatalog, KeywordsAndSmartCollectionsShowTheirImages)
{
    TemporaryHome home;
    SharedSettings::updateFilePath();
    ASSERT_TRUE(DBManager::initialize(DBManager::NoMediaItemsPool | DBManager::WaitForThreads));
    const VirtualPath people(VirtualPath::KeywordScheme, QStringList { "People" });
    auto a = makeItem("/k/a/", "1.jpg", { people });
    auto b = makeItem("/k/b/", "2.jpg", { people });
    auto c = makeItem("/k/a/", "3.jpg");
    a->setStarRating(5);
    ASSERT_TRUE(seedCatalog({ a, b, c }));
    ASSERT_TRUE(waitFor([&] { return catalogMemberships({ a, b }).size() == 2; }));
    ASSERT_TRUE(AbstractMediaItemsPoolPrivate::instance(DBManager::mediaItemsPoolThread()));

    GroupedMediaItemsModel model;
    auto* watcher = new CountingWatcher;
    model.setItemsWatcher(watcher);
    QPointer<CountingWatcher> kept(watcher);
    ASSERT_TRUE(watcher->parent());

    // The keyword's images are not in memory: they come with the load.
    model.filterSortSettings()->setPathsFilter({ people });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg", "2.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
    // The watcher hears of the load on its own schedule.
    EXPECT_TRUE(waitFor([&] { return watcher->lists > 0; }));

    // A smart collection of five-star images takes in an image whose new
    // rating the catalog has not written yet, and lets it go again.
    const VirtualPath best =
        MediaItemsQuery({ { MPR_StarRating, SearchValue::fromText(QStringLiteral("s@_/int:5")) } }, 1, QStringLiteral("Best"))
            .toVirtualPath();
    model.filterSortSettings()->setPathsFilter({ best });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    MediaItemsPool reader(QStringLiteral("Reader"));
    MediaItemPtr third;
    for (const MediaItemPtr& item : reader.folderMediaItems(QStringLiteral("/k/a/"), false))
        if (item->filePath().fileName() == QLatin1String("3.jpg"))
            third = item;
    ASSERT_TRUE(third);
    waitFor([] { return false; }, 200); // the uncommitted-change cache takes up the watch
    third->setStarRating(5);
    AbstractMediaItemHandler::notifyItemsUpdated(99, { third });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg", "3.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    third->setStarRating(0);
    AbstractMediaItemHandler::notifyItemsUpdated(99, { third });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg" }; }))
        << shownNames(model).join(' ').toStdString();

    // A folder shows its subfolders' images while the settings ask for them.
    FilterSortSettings* settings = model.filterSortSettings();
    settings->setRecursive(true);
    settings->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/k/")) });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg", "2.jpg", "3.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    EXPECT_EQ(model.totalMediaItemsCount(), 3);
    settings->setRecursive(false);
    EXPECT_TRUE(shownNames(model).isEmpty()) << shownNames(model).join(' ').toStdString();
    settings->setPathsFilter({ VirtualPath::parseFolder(QStringLiteral("/k/a/")) });
    ASSERT_TRUE(waitFor([&] { return shownNames(model) == QStringList { "1.jpg", "3.jpg" }; }))
        << shownNames(model).join(' ').toStdString();
    // Narrowed and widened again over the pool's items.
    settings->setRating(5);
    EXPECT_EQ(shownNames(model), QStringList { "1.jpg" });
    settings->setRating(0);
    EXPECT_EQ(shownNames(model), (QStringList { "1.jpg", "3.jpg" }));
    EXPECT_EQ(model.totalMediaItemsCount(), 2);
    DBManager::shutdown();
}

#include "PathSourcesOverTheCatalog.moc"
