// Collections put on images and taken off through the browser's item model:
// one change of the items per call, a question before removing, and the
// short notices.
#include "BrowserTestItems.h"
#include "CollectionManager.h"
#include "SimpleMediaItemsModel.h"
#include "TemporaryHome.h"
#include "VirtualPathsPoolPrivate.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a collection path from its levels: "A|B" is B inside A.
VirtualPath coll(const char* levels)
{
    return VirtualPath(VirtualPath::CollectionScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

// Three images in a model and a manager working on it. The confirmer and the two connections
// record what the manager asks, announces and changes, so a test can check that each call gives
// one change and no needless question.
class CollectionsOnImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so one home is made at the first SetUp and serves the later tests too.
        static TemporaryHome home;
        VirtualPathsPoolPrivate::reset();
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        for (const auto& item : items)
            model.appendMediaItem(item);
        // The first image starts in A and in A|B, the other two in no collection.
        items.at(0)->setVirtualPaths(VirtualPaths(VirtualPathList { coll("A"), coll("A|B") }));
        manager = new CollectionManager(folder.path(), &model);
        // Stands in for the message box: it keeps the question and replies with the answer set by
        // the test.
        manager->setConfirmer([this](const QString& title, const QString& message) {
            questions << title + QStringLiteral(": ") + message;
            return answer;
        });
        QObject::connect(manager, &CollectionManager::notificationRequested, [this](QString text) { notices << text; });
        // Connected after the images are set up, so steps counts just what a test does.
        QObject::connect(&model, &MediaItemsModel::undoableChanged, [this] { ++steps; });
    }
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    QModelIndex at(int row) const { return model.index(row, 0); }
    QModelIndexList all() const { return { at(0), at(1), at(2) }; }
    void selectAll()
    {
        for (const QModelIndex& index : all())
            model.selectionModel()->select(index, QItemSelectionModel::Select);
    }
    CollectionPaths collectionsOf(int row) const { return items.at(row)->virtualPaths().collections(); }

    QTemporaryDir folder;
    const QList<std::shared_ptr<ImageMediaItem>> items { browserItem("/c/1.jpg"), browserItem("/c/2.jpg"), browserItem("/c/3.jpg") };
    SimpleMediaItemsModel model;
    CollectionManager* manager = nullptr;
    QStringList questions;
    QStringList notices;
    bool answer = true;
    int steps = 0;
};

TEST_F(CollectionsOnImagesTest, TheQuickCollectionIsToggledOnTheSelection)
{
    const VirtualPath quick = manager->quickCollection();
    // With nothing selected there is no change and no notice.
    manager->toggleCollectionOnSelectedImages(quick);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(steps, 0);

    selectAll();
    // One of the three selected images has the collection already. With such a mix the toggle adds
    // it to the others instead of removing it, and does so in one step.
    items.at(1)->setVirtualPaths(VirtualPaths(VirtualPathList { quick }));
    manager->toggleCollectionOnSelectedImages(quick);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(collectionsOf(row).contains(quick)) << row;
    EXPECT_TRUE(collectionsOf(0).contains(coll("A|B")));
    EXPECT_EQ(notices, QStringList { "Added to Quick Collection" });
    EXPECT_EQ(steps, 1);

    // Every image has it now: it goes from all of them, without a question.
    manager->toggleCollectionOnSelectedImages(quick);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(collectionsOf(row).contains(quick)) << row;
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(notices.last(), QStringLiteral("Removed from Quick Collection"));
    EXPECT_EQ(steps, 2);
}

TEST_F(CollectionsOnImagesTest, AddingWhatEveryImageHoldsChangesNothing)
{
    // False means that nothing changed: the first image is in A already, and the next call names
    // no collection.
    EXPECT_FALSE(manager->addCollectionToImage(coll("A"), at(0)));
    EXPECT_FALSE(manager->addCollectionsToImages({}, all()));
    EXPECT_EQ(steps, 0);
    // The second argument tells whether something was added; false gives the "Already in" notice.
    manager->notifyCollectionAdded(coll("A"), false);
    EXPECT_EQ(notices, QStringList { "Already in A" });

    // The first image lacks just X|Y, the others lack both. All of it is one step, and the first
    // image does not get A twice.
    EXPECT_TRUE(manager->addCollectionsToImages({ coll("A"), coll("X|Y") }, all()));
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(collectionsOf(0), (CollectionPaths { coll("A"), coll("A|B"), coll("X|Y") }));
    EXPECT_EQ(collectionsOf(2), (CollectionPaths { coll("A"), coll("X|Y") }));
}

TEST_F(CollectionsOnImagesTest, RemovingAsksFirstAndTakesTheBranchOnlyWhenRecursive)
{
    manager->addCollectionsToImages({ coll("A|B") }, { at(1), at(2) });
    // Adding the collections counted as a step, so the count starts again before the removals.
    steps = 0;
    answer = false;
    // The answer is no, so the question is asked but both collections stay.
    manager->removeCollectionFromImage(coll("A"), at(0), true);
    EXPECT_EQ(questions, QStringList { "Remove from Collection: Are you sure you want to remove this image from this collection?" });
    EXPECT_EQ(collectionsOf(0).size(), 2);
    EXPECT_EQ(steps, 0);

    answer = true;
    // The question follows the number of images: "this image" for one, "these 3 images" here.
    manager->removeCollectionFromImages(coll("A"), all());
    EXPECT_EQ(questions.last(), QStringLiteral("Remove from Collection: Are you sure you want to remove these 3 images from this collection?"));
    // Only the exact path goes without recursion.
    EXPECT_EQ(collectionsOf(0), CollectionPaths { coll("A|B") });
    EXPECT_EQ(collectionsOf(1), CollectionPaths { coll("A|B") });
    EXPECT_EQ(steps, 1);

    // With recursion A|B goes as well, although none of the images is in A itself any more.
    manager->removeCollectionsFromImages({ coll("A") }, all(), true);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(collectionsOf(row).isEmpty()) << row;
    EXPECT_EQ(steps, 2);
    // Nothing given, nothing asked.
    manager->removeCollectionsFromImages({}, all());
    manager->removeCollectionsFromImages({ coll("A") }, {});
    // The three questions come from the refused removal, the plain one and the recursive one.
    EXPECT_EQ(questions.size(), 3);
}

TEST_F(CollectionsOnImagesTest, TheQuestionBoxOffersCancelAndRemoveWithRemoveAsDefault)
{
    // Without a confirmer the manager shows its own message box.
    manager->setConfirmer(nullptr);
    QStringList seen;
    // The removal below blocks while its box is open, so the timer is started first and fires in
    // the box's event loop. It may write to seen by reference because this function has not
    // returned yet.
    QTimer::singleShot(50, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen << box->windowTitle() << box->text() << box->defaultButton()->text();
        // The style decides the order on screen.
        QStringList buttons;
        // Each button is noted with its role, as in "Cancel=" and the number of NoRole, and the
        // list is sorted to be the same under each style.
        for (QAbstractButton* button : box->buttons())
            buttons << button->text() + QStringLiteral("=") + QString::number(box->buttonRole(button));
        buttons.sort();
        seen += buttons;
        // A picture of the box is saved just when this variable names a folder.
        const QString shot = qEnvironmentVariable("LV_SCREENSHOT_DIR");
        if (!shot.isEmpty())
            box->grab().save(shot + QStringLiteral("/remove-from-collection.png"));
        // Clicking the button with NoRole, which is Cancel, closes the box and lets the blocked
        // call return.
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::NoRole)
                button->click();
        }
    });
    manager->removeCollectionFromImage(coll("A"), at(0));
    EXPECT_EQ(seen, (QStringList { "Remove from Collection", "Are you sure you want to remove this image from this collection?",
                                   "Remove from Collection", QStringLiteral("Cancel=%1").arg(QMessageBox::NoRole),
                                   QStringLiteral("Remove from Collection=%1").arg(QMessageBox::YesRole) }));
    // Cancelled: the image keeps its collections.
    EXPECT_EQ(collectionsOf(0).size(), 2);
}

} // namespace
