#include "BrowserTestItems.h"
#include "FilterSortSettings.h"
#include "MediaCollectionParams.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsSelectionModel.h"
#include "ScriptedGroupedModel.h"
#include "SharedSettings.h"
#include "SimpleMediaItemsModel.h"
#include "TemporaryHome.h"
#include "Undoable.h"
#include "WaitFor.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A model that can say its next reset only puts the same items in the
// default order, as the ordered model does at a source's first visit.
class ReorderingModel : public SimpleMediaItemsModel
{
public:
    bool isReorderingForDefault() const override { return reordering; }
    bool reordering = false;
};

class MediaItemsSelectionModelTest : public ::testing::Test
{
protected:
    // The models' filter and sort settings live in the shared file: an
    // earlier test's filter would hide these tests' items.
    void SetUp() override { SharedSettings::updateFilePath(); }

    // A model of `count` items; the rows in `unloaded` have no data yet.
    void fill(int count, const QSet<int>& unloaded = {})
    {
        startEmpty();
        for (int row = 0; row < count; ++row) {
            auto item = browserItem(QStringLiteral("/sel/%1.jpg").arg(row));
            item->setFilled(!unloaded.contains(row));
            items << item;
            model->appendMediaItem(item);
        }
        ASSERT_NE(selection, nullptr);
        deliverQueuedEvents(); // the first item becomes current
    }
    // A new model, as at the next start, and its selection model.
    void startEmpty()
    {
        model = std::make_unique<ReorderingModel>();
        // The model starts with what the process's pool holds: earlier
        // tests' items and copies.
        while (model->rowCount() > 0)
            model->removeMediaItemAt(model->index(0, 0));
        selection = qobject_cast<MediaItemsSelectionModel*>(model->selectionModel());
    }
    QModelIndex at(int row) const { return model->index(row, 0); }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : selection->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void selectRows(const QList<int>& rows)
    {
        selection->clear();
        for (int row : rows)
            selection->select(at(row), QItemSelectionModel::Select);
    }

    TemporaryHome home;
    MediaList items;
    std::unique_ptr<SimpleMediaItemsModel> model;
    MediaItemsSelectionModel* selection = nullptr;
};

// Images chosen before the deferred default lands (a jump to a master, a
// program's own selection) stay the selection alone: the first item used to
// be added to them and made current.
TEST_F(MediaItemsSelectionModelTest, ASelectionMadeBeforeTheDefaultCurrentLandsStaysAlone)
{
    fill(0);
    for (int row = 0; row < 3; ++row)
        model->appendMediaItem(browserItem(QStringLiteral("/sel/late%1.jpg").arg(row)));
    selection->select(at(2), QItemSelectionModel::ClearAndSelect);
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>{ 2 });
    EXPECT_FALSE(selection->currentIndex().isValid());

    // Arrivals after it leave it as well.
    model->appendMediaItem(browserItem(QStringLiteral("/sel/later.jpg")));
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>{ 2 });
}

TEST_F(MediaItemsSelectionModelTest, TheFirstItemBecomesCurrentWithoutAnUndoStep)
{
    model = std::make_unique<SimpleMediaItemsModel>();
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    selection = qobject_cast<MediaItemsSelectionModel*>(model->selectionModel());
    ASSERT_NE(selection, nullptr);
    QSignalSpy steps(selection, &MediaItemsSelectionModel::undoableChanged);
    model->appendMediaItem(browserItem(QStringLiteral("/sel/a.jpg")));
    model->appendMediaItem(browserItem(QStringLiteral("/sel/b.jpg")));
    EXPECT_FALSE(selection->currentIndex().isValid()); // deferred to the event loop
    deliverQueuedEvents();
    EXPECT_EQ(selection->currentIndex(), model->index(0, 0));
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ model->index(0, 0) });
    EXPECT_EQ(steps.count(), 0);
    // The undo's starting state is that default selection.
    selection->select(model->index(1, 0), QItemSelectionModel::ClearAndSelect);
    selection->undoable()->applyUndoState();
    EXPECT_EQ(selection->selectedIndexes(), QModelIndexList{ model->index(0, 0) });
    EXPECT_EQ(selection->currentIndex(), model->index(0, 0));
}

TEST_F(MediaItemsSelectionModelTest, SelectAllSkipsItemsStillLoadingAndReportsThem)
{
    fill(10, { 0, 3, 7 });
    QSignalSpy failed(selection, &MediaItemsSelectionModel::selectAllFailed);
    QSignalSpy steps(selection, &MediaItemsSelectionModel::undoableChanged);
    QSignalSpy changes(selection, &QItemSelectionModel::selectionChanged);
    selection->selectAll();
    EXPECT_EQ(selectedRows(), QList<int>({ 1, 2, 4, 5, 6, 8, 9 }));
    ASSERT_GE(changes.count(), 1); // the selection, then the current item joins it
    EXPECT_EQ(changes.at(0).at(0).value<QItemSelection>().size(), 3);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), 3);
    EXPECT_EQ(steps.count(), 0);
    EXPECT_EQ(selection->currentIndex(), at(1));

    fill(3);
    QSignalSpy everyStep(selection, &MediaItemsSelectionModel::undoableChanged);
    selection->selectAll();
    EXPECT_EQ(selectedRows(), QList<int>({ 0, 1, 2 }));
    EXPECT_EQ(everyStep.count(), 1);

    fill(0);
    QSignalSpy none(selection, &MediaItemsSelectionModel::undoableChanged);
    QSignalSpy noChange(selection, &QItemSelectionModel::selectionChanged);
    selection->selectAll();
    EXPECT_EQ(none.count() + noChange.count(), 0);
}

TEST_F(MediaItemsSelectionModelTest, InvertAndDeselectOthersKeepTheCurrentItemAlone)
{
    fill(4);
    selectRows({ 0, 1, 2, 3 });
    selection->setCurrentIndex(at(2), QItemSelectionModel::NoUpdate);
    selection->invertSelection();
    EXPECT_EQ(selectedRows(), QList<int>({ 2 }));
    EXPECT_EQ(selection->currentIndex(), at(2));

    selection->clear(); // nothing selected, nothing current
    selection->invertSelection();
    EXPECT_EQ(selectedRows(), QList<int>({ 0, 1, 2, 3 }));
    EXPECT_EQ(selection->currentIndex(), at(0));

    selectRows({ 1, 3 });
    selection->setCurrentIndex(at(3), QItemSelectionModel::NoUpdate);
    selection->deselectAllOthers();
    EXPECT_EQ(selectedRows(), QList<int>({ 3 }));
    // A current item that is not selected stays unselected.
    selectRows({ 1, 2 });
    selection->setCurrentIndex(at(0), QItemSelectionModel::NoUpdate);
    selection->deselectAllOthers();
    EXPECT_TRUE(selectedRows().isEmpty());
    // Deselecting the current item clears it.
    selectRows({ 1 });
    selection->setCurrentIndex(at(1), QItemSelectionModel::NoUpdate);
    selection->deselectAll();
    EXPECT_FALSE(selection->currentIndex().isValid());
}

TEST_F(MediaItemsSelectionModelTest, CaptureTimesMatchByTheChosenUnit)
{
    fill(4);
    const QDate day(2026, 6, 14);
    const QList<QDateTime> times{ QDateTime(day, QTime(14, 35, 10, 500)), QDateTime(day, QTime(0, 0)),
                                  QDateTime(day, QTime(14, 0, 0)), QDateTime(day.addDays(1), QTime(0, 0)) };
    for (int row = 0; row < 4; ++row)
        items.at(row)->setProperty(MPR_CaptureTime, times.at(row));
    const int role = MediaItemsModel::CaptureTimeRole;

    struct Case
    {
        int unit;
        QList<int> rows;
    };
    for (const Case& c : { Case{ 0, { 0, 1, 2 } }, Case{ 1, { 0, 2 } }, Case{ 2, { 0 } }, Case{ 3, { 0 } } }) {
        selection->selectByActions().at(c.unit)->trigger();
        ASSERT_EQ(selection->selectByUnit(), c.unit);
        selection->selectIf(role, QVariant(selection->truncateToSelectByUnit(times.at(0))));
        EXPECT_EQ(selectedRows(), c.rows) << "unit " << c.unit;
    }
    EXPECT_EQ(MediaItemsSelectionModel::truncateDateTime(times.at(0), 2).time(), QTime(14, 35));
    EXPECT_EQ(MediaItemsSelectionModel::truncateDateTime(times.at(0), 3).time(), QTime(14, 35, 10));
    EXPECT_EQ(MediaItemsSelectionModel::selectByUnitName(1), QStringLiteral("Hour"));
    EXPECT_TRUE(MediaItemsSelectionModel::selectByUnitName(4).isEmpty());
}

TEST_F(MediaItemsSelectionModelTest, SelectingByValue)
{
    fill(5);
    const int role = MediaItemsModel::ColorLabelRole;
    items.at(1)->setProperty(MPR_ColorLabel, QStringLiteral("Red"));
    items.at(3)->setProperty(MPR_ColorLabel, QStringLiteral("Red"));
    items.at(4)->setProperty(MPR_ColorLabel, QStringLiteral("Blue"));

    selectRows({ 0 }); // no label
    selection->selectMatching(role);
    EXPECT_EQ(selectedRows(), QList<int>({ 0, 2 }));

    selectRows({ 1, 4 });
    selection->selectMatching(role);
    EXPECT_EQ(selectedRows(), QList<int>({ 1, 3, 4 }));
    selection->setCurrentIndex(at(1), QItemSelectionModel::NoUpdate);
    selection->deselectIf(role, QVariant(QStringLiteral("Red")));
    EXPECT_EQ(selectedRows(), QList<int>({ 4 }));
    EXPECT_EQ(selection->currentIndex(), at(4)); // the deselection cleared it, the rest gives it

    selection->selectIf(role, QVariant(QStringLiteral("Green")));
    EXPECT_TRUE(selectedRows().isEmpty());
    EXPECT_FALSE(selection->currentIndex().isValid());
}

TEST_F(MediaItemsSelectionModelTest, TaggingTheCurrentOrTheSelectedItems)
{
    fill(3);
    selection->clear();
    EXPECT_TRUE(selection->setFlagState(1, false)); // nothing current: nothing written
    for (const MediaItemPtr& item : items)
        EXPECT_EQ(item->property(MPR_PickFlag).toInt(), 0);
    EXPECT_TRUE(selection->setStarRating(3, true)); // nothing selected
    EXPECT_TRUE(selection->allSelectedHaveFlagState(2));

    selectRows({ 0, 2 });
    EXPECT_TRUE(selection->setColorLabel(4, true));
    EXPECT_EQ(items.at(0)->property(MPR_ColorLabel).toString(), QStringLiteral("Blue"));
    EXPECT_EQ(items.at(2)->property(MPR_ColorLabel).toString(), QStringLiteral("Blue"));
    EXPECT_TRUE(selection->allSelectedHaveColorLabel(4));
    EXPECT_TRUE(selection->setColorLabel(7, true));
    EXPECT_EQ(items.at(0)->property(MPR_ColorLabel).toString(), QString());
    EXPECT_TRUE(selection->allSelectedHaveColorLabel(0));
    selection->setCurrentIndex(at(1), QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(selection->setFlagState(2, false));
    EXPECT_EQ(items.at(1)->property(MPR_PickFlag).toInt(), 2);
    EXPECT_FALSE(selection->allSelectedHaveFlagState(2));

    QSignalSpy dng(selection, &MediaItemsSelectionModel::convertToDNG);
    selection->convertToDNGSelected();
    ASSERT_EQ(dng.count(), 1);
    EXPECT_EQ(dng.at(0).at(0).toStringList().size(), 2);
    selection->clear();
    selection->convertToDNGSelected();
    EXPECT_EQ(dng.count(), 1);
}

TEST_F(MediaItemsSelectionModelTest, TheSelectionComesBackAfterTheNextStart)
{
    fill(5);
    selectRows({ 1, 3 });
    selection->setCurrentIndex(at(3), QItemSelectionModel::NoUpdate);
    selection->selectByActions().at(2)->trigger();
    selection->saveSettings();
    const MediaList saved = items;

    // The next start: the same items arrive after a reset of the model.
    startEmpty();
    EXPECT_EQ(selection->selectByUnit(), 2);
    QSignalSpy restored(selection, &MediaItemsSelectionModel::currentRestored);
    QSignalSpy steps(selection, &MediaItemsSelectionModel::undoableChanged);
    // The model's first reset (in its constructor) started the restore; the
    // items arrive after it.
    for (const MediaItemPtr& item : saved)
        model->appendMediaItem(item);
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 1, 3 }));
    EXPECT_EQ(selection->currentIndex(), at(3));
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(steps.count(), 0);
}

// Rows keep coming and going between the saved items' arrival and their
// selecting: exactly the saved photographs come back, not a newcomer placed
// between two of them, and not fewer when a neighbour of theirs goes.
TEST_F(MediaItemsSelectionModelTest, OnlyTheSavedItemsComeBackWhileRowsComeAndGo)
{
    struct Case
    {
        const char* name;
        QList<int> saved; // the last one is current
        int inserted;     // the row a newcomer takes, or -1
        int removed;      // the row that goes, or -1
        QList<int> expected;
    };
    const Case cases[] = {
        { "a newcomer between two saved items", { 1, 2 }, 2, -1, { 1, 2 } },
        { "a newcomer inside a run of saved items", { 0, 1, 2, 3 }, 2, -1, { 0, 1, 2, 3 } },
        { "the first of a run of saved items goes", { 1, 2, 3 }, -1, 1, { 2, 3 } },
        { "the last of a run of saved items goes", { 1, 2, 3 }, -1, 3, { 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        items.clear();
        fill(5);
        selectRows(c.saved);
        selection->setCurrentIndex(at(c.saved.last()), QItemSelectionModel::NoUpdate);
        selection->saveSettings();
        const MediaList saved = items;

        startEmpty();
        ASSERT_NE(selection, nullptr);
        model->addMediaItems(saved); // one batch: runs of saved rows
        // Before the event loop selects what came back.
        const MediaItemPtr newcomer = browserItem(QStringLiteral("/sel/newcomer.jpg"));
        if (c.inserted >= 0)
            model->insertMediaItemAtRow(c.inserted, newcomer);
        if (c.removed >= 0)
            model->removeMediaItemAt(at(c.removed));
        deliverQueuedEvents();

        QList<int> selected;
        for (const QModelIndex& index : selection->selectedIndexes()) {
            const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
            selected << int(saved.indexOf(item));
        }
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.expected);
    }
}

// The model lists its source anew while the saved items come (a catalog
// opened again, a sort chosen by the program): the saved rows went with the
// old ones, and the restore ends. The new listing starts as any listing
// where nothing is chosen.
TEST_F(MediaItemsSelectionModelTest, AResetOfTheModelEndsTheRestore)
{
    fill(5);
    selectRows({ 1, 3 });
    selection->setCurrentIndex(at(3), QItemSelectionModel::NoUpdate);
    selection->saveSettings();
    const MediaList saved = items;

    startEmpty();
    ASSERT_NE(selection, nullptr);
    QSignalSpy restored(selection, &MediaItemsSelectionModel::currentRestored);
    model->addMediaItems(saved.mid(0, 2));
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 1 }));
    model->resetModel();
    while (model->rowCount() > 0)
        model->removeMediaItemAt(model->index(0, 0));
    model->addMediaItems(saved);
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 0 }));
    EXPECT_EQ(selection->currentIndex(), at(0));
    EXPECT_EQ(restored.count(), 0);
}

// The reset that puts a first visit into the default order keeps the
// restore going: the same items come back chosen.
TEST_F(MediaItemsSelectionModelTest, TheDefaultOrdersResetKeepsTheRestoreGoing)
{
    fill(5);
    selectRows({ 1, 3 });
    selection->setCurrentIndex(at(3), QItemSelectionModel::NoUpdate);
    selection->saveSettings();
    const MediaList saved = items;

    startEmpty();
    ASSERT_NE(selection, nullptr);
    model->addMediaItems(saved.mid(0, 2));
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 1 }));
    static_cast<ReorderingModel&>(*model).reordering = true;
    model->resetModel();
    static_cast<ReorderingModel&>(*model).reordering = false;
    // The items come back all at once, in the new order (here the same).
    while (model->rowCount() > 0)
        model->removeMediaItemAt(model->index(0, 0));
    model->addMediaItems(saved);
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 1, 3 }));
    EXPECT_EQ(selection->currentIndex(), at(3));
}

// Saved items still missing a second after the restore began: the browser
// is given a current item. With none of them back yet the first item is the
// default, which ends the restore: a saved item read later stays unchosen.
// With some back, the top-most of them is current and the restore goes on:
// the saved current item read later is chosen and current again, and only
// it counts as restored.
TEST_F(MediaItemsSelectionModelTest, ACurrentItemComesASecondAfterTheRestoreBeganWhileSavedItemsAreMissing)
{
    struct Case
    {
        const char* name;
        QList<int> filled; // rows read from the start; the others are read late
        QList<int> selected;
        int current;
        QList<int> selectedAfterReading;
        int currentAfterReading;
        int currentRestored;
    };
    const Case cases[] = {
        { "no saved item is read yet", { 0, 3 }, { 0 }, 0, { 0 }, 0, 0 },
        { "one saved item is read, the current one is not", { 0, 1, 3 }, { 1 }, 1, { 1, 2 }, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaList pool;
        for (int row = 0; row < 4; ++row) {
            auto item = browserItem(QStringLiteral("/late/%1.jpg").arg(row));
            item->setFilled(c.filled.contains(row));
            pool << item;
        }
        {
            QSettings settings;
            settings.setValue("MediaItemsSelectionModel/selected",
                              pool.at(1)->id().toString() + QLatin1Char(',') + pool.at(2)->id().toString());
            settings.setValue("MediaItemsSelectionModel/current", pool.at(2)->id().toString());
        }
        startEmpty();
        QSignalSpy restored(selection, &MediaItemsSelectionModel::currentRestored);
        model->addMediaItems(pool);
        deliverQueuedEvents();
        EXPECT_FALSE(selection->currentIndex().isValid()) << "no default while the saved items come";
        ASSERT_TRUE(waitFor([&] { return selection->currentIndex().isValid(); }));
        EXPECT_EQ(selectedRows(), c.selected);
        EXPECT_EQ(selection->currentIndex(), at(c.current));
        for (int row : { 1, 2 }) {
            pool.at(row)->setFilled(true);
            emit model->dataChanged(at(row), at(row), { MediaItemsModel::ItemFilledRole });
        }
        deliverQueuedEvents();
        EXPECT_EQ(selectedRows(), c.selectedAfterReading);
        EXPECT_EQ(selection->currentIndex(), at(c.currentAfterReading));
        EXPECT_EQ(restored.count(), c.currentRestored);
    }
}

// A photograph whose capture time changed moves between two saved ones
// before they are selected, or the grid's order turns: exactly the saved
// ones come back.
TEST_F(MediaItemsSelectionModelTest, ARowMovedBetweenSavedItemsStaysOutOfTheRestore)
{
    for (const bool turned : { false, true }) {
        SCOPED_TRACE(turned ? "the order turns" : "a row moves");
        MediaList pool;
        for (int hour = 10; hour <= 12; ++hour) {
            auto item = browserItem(QStringLiteral("/moved%1/%2.jpg").arg(int(turned)).arg(hour));
            item->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 3, 1), QTime(hour, 0), Qt::UTC));
            pool << item;
        }
        {
            QSettings settings;
            settings.setValue("MediaItemsSelectionModel/selected",
                              pool.at(0)->id().toString() + QLatin1Char(',') + pool.at(1)->id().toString());
            settings.setValue("MediaItemsSelectionModel/current", pool.at(1)->id().toString());
        }
        ScriptedGroupedModel grouped(&pool);
        auto* restore = qobject_cast<MediaItemsSelectionModel*>(grouped.selectionModel());
        ASSERT_NE(restore, nullptr);
        grouped.filterSortSettings()->setSortField(MediaItemsModel::CaptureTimeRole);
        grouped.filterSortSettings()->setGroupBy(MediaCollectionParams::ByDay);
        const QString folder = QStringLiteral("/moved%1/").arg(int(turned));
        grouped.filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(folder) });
        ASSERT_EQ(grouped.mediaItemCount(), 3);
        // Before the event loop selects what came back, the 12:00 shot is
        // retimed to 10:30, or the newest comes first.
        if (turned) {
            grouped.filterSortSettings()->setSortOrder(Qt::DescendingOrder);
        } else {
            pool.at(2)->setProperty(MPR_EditedCaptureTime, QDateTime(QDate(2024, 3, 1), QTime(10, 30), Qt::UTC));
            ASSERT_EQ(grouped.repositionMediaItems({ OrderedMediaCollection::Index(0, 2) }), MediaList{ pool.at(2) });
        }
        deliverQueuedEvents();
        const auto nameAt = [](const QModelIndex& index) {
            const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
            return item ? item->filePath().fileName() : QString();
        };
        QStringList chosen;
        for (const QModelIndex& index : restore->selectedIndexes())
            chosen << nameAt(index);
        chosen.sort();
        EXPECT_EQ(chosen, (QStringList{ QStringLiteral("10.jpg"), QStringLiteral("11.jpg") }));
        EXPECT_EQ(nameAt(restore->currentIndex()), QStringLiteral("11.jpg"));
        // The settings outlive the model: later ones start in the usual order.
        grouped.filterSortSettings()->setSortOrder(Qt::AscendingOrder);
    }
}

TEST_F(MediaItemsSelectionModelTest, DamagedSavedSettingsAreForgiven)
{
    fill(3);
    const QString group = QStringLiteral("MediaItemsSelectionModel/");
    {
        QSettings settings;
        settings.setValue(group + "selectBy", 7);
        settings.setValue(group + "selected", items.at(0)->id().toString() + ",," + "junk," + items.at(2)->id().toString());
        settings.setValue(group + "current", items.at(1)->id().toString()); // not among the selected
    }
    const MediaList saved = items;
    startEmpty();
    EXPECT_EQ(selection->selectByUnit(), 0);
    QSignalSpy restored(selection, &MediaItemsSelectionModel::currentRestored);
    for (const MediaItemPtr& item : saved)
        model->appendMediaItem(item);
    deliverQueuedEvents();
    EXPECT_EQ(selectedRows(), QList<int>({ 0, 2 }));
    EXPECT_EQ(restored.count(), 0);
    EXPECT_NE(selection->currentIndex(), at(1));
}

// A start's items come from the catalog batch by batch, each day's group as
// it is read, and an item's values may come after its row. The saved choice
// waits for its items however late they come; a choice made meanwhile wins,
// a view taking the focus or a filter is none. A second after the restore
// began a current item is given where none came back. The saved current
// item comes back once.
TEST_F(MediaItemsSelectionModelTest, TheSavedChoiceWaitsForItsItemsUntilTheListingIsComplete)
{
    MediaList pool;
    for (int day = 1; day <= 4; ++day) {
        auto item = browserItem(QStringLiteral("/stream/%1.jpg").arg(day));
        item->setProperty(MPR_CaptureTime, QDateTime(QDate(2024, 1, day), QTime(12, 0), Qt::UTC));
        pool << item;
    }
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/stream/"));
    constexpr int gone = 9; // an item no longer in the folder
    enum Before { Nothing, Click, Focus, Filter };
    struct Case
    {
        const char* name;
        QList<int> saved; // the last one is current
        Before before;    // what happens before the saved items arrive
        bool loadFails;
        QList<int> unread; // rows whose values come after the listing ends
        QList<int> selected;
        int current; // -1: none
        int currentRestored;
    };
    const Case cases[] = {
        { "both saved items arrive late", { 1, 3 }, Nothing, false, {}, { 1, 3 }, 3, 1 },
        { "no saved item is in the folder any more", { gone }, Nothing, false, {}, { 0 }, 0, 0 },
        { "a click before they arrive", { 1, 3 }, Click, false, {}, { 0 }, 0, 0 },
        { "a view taking the focus before they arrive", { 1, 3 }, Focus, false, {}, { 1, 3 }, 3, 1 },
        { "a filter that hides none of them chosen before", { 1, 3 }, Filter, false, {}, { 1, 3 }, 3, 1 },
        { "the load fails and no saved item came", { gone }, Nothing, true, {}, { 0 }, 0, 0 },
        { "the load fails after the saved items came", { 1, 3 }, Nothing, true, {}, { 1, 3 }, 3, 1 },
        { "the saved items are read after the listing", { 1, 3 }, Nothing, false, { 1, 3 }, { 1, 3 }, 3, 1 },
        { "the saved current item is gone", { 1, 3, gone }, Nothing, false, {}, { 1, 3 }, 1, 0 },
        { "another saved item is gone", { gone, 1 }, Nothing, false, {}, { 1 }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int row = 0; row < pool.size(); ++row)
            pool.at(row)->setFilled(!c.unread.contains(row));
        {
            QStringList ids;
            for (int row : c.saved)
                ids << (row < pool.size() ? pool.at(row)->id() : QUuid::createUuid()).toString();
            QSettings settings;
            settings.setValue("MediaItemsSelectionModel/selected", ids.join(QLatin1Char(',')));
            settings.setValue("MediaItemsSelectionModel/current", ids.last());
        }
        ScriptedGroupedModel grouped(&pool);
        auto* restore = qobject_cast<MediaItemsSelectionModel*>(grouped.selectionModel());
        ASSERT_NE(restore, nullptr);
        QSignalSpy restored(restore, &MediaItemsSelectionModel::currentRestored);
        grouped.answered = 1;
        grouped.complete = false;
        grouped.filterSortSettings()->setSortField(MediaItemsModel::CaptureTimeRole);
        grouped.filterSortSettings()->setGroupBy(MediaCollectionParams::ByDay);
        grouped.filterSortSettings()->setPathsFilter({ folder });
        const auto rowOf = [&](const QModelIndex& index) {
            const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
            return item ? int(pool.indexOf(item)) : -1;
        };
        // Values of the items shown so far arrive again (a scan reads them).
        const auto refill = [&](const MediaList& items) {
            for (const MediaItemPtr& item : items) {
                const QModelIndex index = grouped.indexForMediaItem(item);
                if (index.isValid())
                    emit grouped.dataChanged(index, index, { MediaItemsModel::ItemFilledRole });
            }
            deliverQueuedEvents();
        };
        deliverQueuedEvents();
        ASSERT_EQ(grouped.mediaItemCount(), 1);
        // While the listing runs, the first item is no default yet.
        EXPECT_FALSE(restore->currentIndex().isValid());
        if (c.before == Click)
            restore->userSetCurrentIndex(grouped.indexForFlatRow(0), QItemSelectionModel::ClearAndSelect);
        else if (c.before == Focus)
            restore->setCurrentIndex(grouped.indexForFlatRow(0), QItemSelectionModel::NoUpdate);
        else if (c.before == Filter)
            grouped.filterSortSettings()->setFlagFilter({ 0, 1, 2 });
        for (int row = 1; row < pool.size(); ++row) {
            const bool more = row + 1 < pool.size();
            if (!more && c.loadFails)
                emit grouped.pool()->virtualPathLoadFailed(folder);
            grouped.addMoreMediaItems(folder, pool.mid(row, 1), more);
            deliverQueuedEvents();
            refill(pool.mid(0, row + 1));
        }
        ASSERT_EQ(grouped.mediaItemCount(), 4);
        ASSERT_EQ(grouped.isSourceComplete(), !c.loadFails);
        for (int row : c.unread) {
            pool.at(row)->setFilled(true);
            refill(pool.mid(row, 1));
        }
        ASSERT_TRUE(waitFor([&] { return restore->currentIndex().isValid(); }));
        QList<int> selected;
        for (const QModelIndex& index : restore->selectedIndexes())
            selected << rowOf(index);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(rowOf(restore->currentIndex()), c.current);
        // Later values of the current item leave the grid where the user
        // scrolled it.
        refill(pool);
        EXPECT_EQ(restored.count(), c.currentRestored);
    }
    for (const MediaItemPtr& item : pool)
        item->setFilled(true);
}

} // namespace

// "Convert to DNG" hands on the selected files' own paths.
TEST_F(MediaItemsSelectionModelTest, ConvertToDngNamesTheSelectedFiles)
{
    fill(3);
    selectRows({ 0, 2 });
    QSignalSpy convert(selection, &MediaItemsSelectionModel::convertToDNG);
    selection->convertToDNGSelected();
    ASSERT_EQ(convert.count(), 1);
    QStringList paths = convert.at(0).at(0).toStringList();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{ QStringLiteral("/sel/0.jpg"), QStringLiteral("/sel/2.jpg") }));
}
