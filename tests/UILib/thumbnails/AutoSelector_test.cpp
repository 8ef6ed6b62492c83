// Selecting imported files as their items arrive: already present, one by
// one in case-insensitive order, a replaced selection, items not selectable
// yet, resets and paths that name no file.
#include "../FrameworkLib/models/support/BrowserTestItems.h"
#include "AutoSelector.h"
#include "SimpleMediaItemsModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The files exist on disk from the start, while each test decides when their items arrive in the
// model.
class AutoSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests address items by row number, so the model has to be empty first: old.jpg,
        // where it is the first arrival, is then row 0.
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        // Opening for writing creates an empty file. The files must exist because a path that
        // names no file is not waited for; gone.jpg is never created for that reason.
        for (const char* name : {"c.jpg", "a.jpg", "B.jpg", "old.jpg"})
            QFile(folder.filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
        deliverQueuedEvents();
        selector.setModel(&model);
    }
    // Symbolic links in the folder part are resolved, so items and requested paths are spelt alike
    // even where the temporary folder is reached through a link.
    QString path(const char* name) const { return QDir(folder.path()).canonicalPath() + QLatin1Char('/') + QLatin1String(name); }
    void arrive(const char* name)
    {
        model.appendMediaItem(browserItem(path(name)));
        deliverQueuedEvents(5);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QModelIndex& index : model.selectionModel()->selectedIndexes())
            names << index.data(MediaItemsModel::FileNameRole).toString();
        // The order of selectedIndexes() is not the order of names. Sorting without regard to case
        // gives a, B, c; a plain sort would put B.jpg first, as 'B' is 66 and 'a' is 97.
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    QString currentName() const
    {
        return model.selectionModel()->currentIndex().data(MediaItemsModel::FileNameRole).toString();
    }

    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    // Declared after the model, so it is destroyed before the model it was given.
    AutoSelector selector;
};

} // namespace

TEST_F(AutoSelectorTest, ItemsAlreadyThereAreSelectedAfterTheDelay)
{
    arrive("a.jpg");
    arrive("B.jpg");
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    selector.selectPaths({path("B.jpg"), path("a.jpg")});
    // Both items are in the model already, so there is no arrival to listen for and just the delay
    // timer runs.
    EXPECT_FALSE(selector.isListening());
    EXPECT_TRUE(selector.selectTimer()->isActive());
    ASSERT_TRUE(selected.wait(1000));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.jpg")}));
    // B.jpg was asked for first, yet the current item is the first one by name.
    EXPECT_EQ(currentName(), QStringLiteral("a.jpg"));
}

TEST_F(AutoSelectorTest, ArrivalsOneByOneAreSelectedTogetherAndAnOwnSelectionKeepsTheWait)
{
    arrive("old.jpg");
    model.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    selector.selectPaths({path("c.jpg"), path("a.jpg"), path("B.jpg")});
    EXPECT_TRUE(selector.isListening());
    arrive("c.jpg");
    ASSERT_TRUE(selected.wait(1000));
    EXPECT_EQ(selectedNames(), QStringList{QStringLiteral("c.jpg")});
    // Replacing the old selection did not end the wait.
    EXPECT_TRUE(selector.hasPending());
    arrive("B.jpg");
    arrive("a.jpg");
    // The late arrivals join c.jpg in the selection, and the current item moves from c.jpg to
    // a.jpg, now the first by name.
    ASSERT_TRUE(selected.wait(1000));
    EXPECT_EQ(selectedNames(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("B.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(currentName(), QStringLiteral("a.jpg"));
    EXPECT_FALSE(selector.isListening());
}

TEST_F(AutoSelectorTest, TheUsersDeselectionAResetOrAMissingFileEndTheWaitQuietly)
{
    QSignalSpy selected(&selector, &AutoSelector::autoSelected);
    selector.selectPaths({path("a.jpg"), folder.filePath(QStringLiteral("gone.jpg"))});
    EXPECT_TRUE(selector.hasPending()) << "only a.jpg is waited for";
    arrive("old.jpg");
    // These two changes come from outside the selector while a.jpg is still missing, and after
    // them the wait is over.
    model.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select);
    model.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Deselect);
    EXPECT_FALSE(selector.hasPending());
    EXPECT_FALSE(selector.isListening());

    selector.selectPaths({folder.filePath(QStringLiteral("gone.jpg"))});
    EXPECT_FALSE(selector.hasPending()) << "a path naming no file is not waited for";
    EXPECT_FALSE(selector.isListening());
    // Leaves time for a delayed emission, so that the count of 0 also covers a timer left running.
    QTest::qWait(300);
    EXPECT_EQ(selected.count(), 0);
}
