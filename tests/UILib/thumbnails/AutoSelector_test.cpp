// Imported files are selected as their items arrive in the browser's model:
// in path order without regard to case, the first current, only once each is
// selectable, and never against the user's own change of selection.
#include "AutoSelector.h"

#include "SimpleMediaItemsModel.h"
#include "TestItems.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AutoSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
        for (const char* name : {"b.jpg", "A.jpg", "c.jpg"}) {
            QFile file(folder + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        selector.setModel(&model);
    }

    std::shared_ptr<ImageMediaItem> add(const char* name, bool filled = true)
    {
        auto item = makeItem(folder, QLatin1String(name));
        item->setFilled(filled);
        model.appendMediaItem(item);
        return item;
    }

    QStringList selectedNames() const
    {
        QStringList names;
        const QModelIndexList rows = model.selectionModel()->selectedIndexes();
        for (const QModelIndex& index : rows)
            names << model.mediaItem(index)->filePath().fileName();
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    QString currentName() const
    {
        const QModelIndex current = model.selectionModel()->currentIndex();
        return current.isValid() ? model.mediaItem(current)->filePath().fileName() : QString();
    }

    QTemporaryDir dir;
    QString folder;
    SimpleMediaItemsModel model;
    AutoSelector selector;
};

TEST_F(AutoSelectorTest, ItemsAlreadyThereAndItemsArrivingLaterAreSelectedTogether)
{
    add("c.jpg");
    add("b.jpg");
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    selector.selectPaths({folder + "b.jpg", folder + "A.jpg"});
    EXPECT_TRUE(selector.hasPending());
    add("A.jpg");
    EXPECT_FALSE(selector.hasPending());
    ASSERT_TRUE(selected.wait(2000));
    EXPECT_EQ(selectedNames(), (QStringList{"A.jpg", "b.jpg"}));
    // Path order without regard to case: "A" comes before "b".
    EXPECT_EQ(currentName(), QStringLiteral("A.jpg"));
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(AutoSelectorTest, AnItemNotYetReadIsPrioritisedAndSelectedOnceItIsFilled)
{
    QSignalSpy prioritized(&selector, &AutoSelector::prioritizeForScanning);
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    std::shared_ptr<ImageMediaItem> item = add("c.jpg", false);
    selector.selectPaths({folder + "c.jpg"});
    EXPECT_EQ(prioritized.count(), 1);
    EXPECT_FALSE(selected.wait(400));
    item->setFilled(true);
    const QModelIndex index = model.index(0, 0);
    emit model.dataChanged(index, index, {MediaItemsModel::ItemFilledRole});
    ASSERT_TRUE(selected.wait(2000));
    EXPECT_EQ(currentName(), QStringLiteral("c.jpg"));
}

// Some files are selected while others are still on their way: the
// selector's own selection does not end the wait, the user's does.
TEST_F(AutoSelectorTest, OnlyTheUsersOwnChangeOfSelectionEndsTheWait)
{
    add("b.jpg");
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    selector.selectPaths({folder + "b.jpg", folder + "c.jpg", folder + "A.jpg"});
    ASSERT_TRUE(selected.wait(2000));
    EXPECT_TRUE(selector.hasPending());
    add("c.jpg");
    ASSERT_TRUE(selected.wait(2000));
    EXPECT_EQ(selectedNames(), (QStringList{"b.jpg", "c.jpg"}));

    // The user picks another item: the file still awaited is not selected.
    model.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(selector.hasPending());
    add("A.jpg");
    EXPECT_FALSE(selected.wait(400));
    EXPECT_EQ(selectedNames(), QStringList{"b.jpg"});
}

TEST_F(AutoSelectorTest, AFileThatIsGoneIsNotWaitedFor)
{
    selector.selectPaths({folder + "gone.jpg"});
    EXPECT_FALSE(selector.hasPending());
}

} // namespace
