/*
 * Checks that the rows of LiteMediaItemsModel and SimpleMediaItemsModel keep step with media items
 * that arrive, change and leave. Items reach a model through the pool, whose notices are let
 * through with deliverQueuedEvents before rows are read, or through direct calls such as
 * appendMediaItem and addMediaItems. Changed values arrive as updater or handler calls and show up
 * as dataChanged signals, which lambdas record. The longest test runs scripted steps on a model
 * and on a plain list side by side and compares the two after each step. Where a
 * QAbstractItemModelTester in Fatal mode is attached, a broken model contract aborts the run.
 */
#include "BrowserTestItems.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsUpdaterPrivate.h"
#include "SimpleMediaItemsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Tester = QAbstractItemModelTester;

TEST(LiteMediaItemsModel, ShowsThePoolsItemsInArrivalOrderAndFollowsItsAdditions)
{
    MediaItemsPool facade(QStringLiteral("LiteTest"));
    ASSERT_TRUE(facade.pool());
    const MediaItemPtr first = browserItem("/lite/1.jpg");
    const MediaItemPtr second = browserItem("/lite/2.jpg");
    facade.pool()->addVirtualCopies(nullptr, { first, second });
    deliverQueuedEvents();

    LiteMediaItemsModel model;
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    // The model may start with more than these two items, so rows are counted from start instead
    // of from 0. The newest arrivals come last: with start at 5, first is at row 3 and second at
    // row 4.
    const int start = model.rowCount();
    ASSERT_GE(start, 2);
    EXPECT_EQ(model.totalMediaItemsCount(), start);
    EXPECT_EQ(model.mediaItem(model.index(start - 2, 0)), first);
    EXPECT_EQ(model.mediaItem(model.index(start - 1, 0)), second);
    // The list is flat: a row has no children, and a parent passed to index() is ignored instead
    // of making the result invalid.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(1, 0, model.index(0, 0)), model.index(1, 0));
    EXPECT_FALSE(model.acceptsItemsWatcher(&model));

    const MediaItemPtr third = browserItem("/lite/3.jpg");
    facade.pool()->addVirtualCopies(nullptr, { third });
    deliverQueuedEvents();
    ASSERT_EQ(model.rowCount(), start + 1);
    EXPECT_EQ(model.mediaItem(model.index(start, 0)), third);

    // An item the pool drops leaves its row: no command may act on it.
    AbstractMediaItemHandler::notifyBatch(9, { second }, AbstractMediaItemHandler::ItemsRemoved);
    deliverQueuedEvents();
    // third raised the count to start + 1; dropping second brings it back to start, and the total
    // goes down with the rows.
    EXPECT_EQ(model.rowCount(), start);
    EXPECT_FALSE(model.indexOfMediaItem(second).isValid());
    EXPECT_EQ(model.totalMediaItemsCount(), start);
}

TEST(LiteMediaItemsModel, ChangesOfShownItemsAreAnnouncedOnceTheValuesAreStored)
{
    SimpleMediaItemsModel model;
    // A new model may already show what its pool holds, so it is emptied first; the fixed row
    // numbers below depend on that. Row 0 is removed until no row is left, since later rows move
    // up each time.
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const MediaItemPtr a = browserItem("/s/a.jpg");
    const MediaItemPtr b = browserItem("/s/b.jpg");
    const MediaItemPtr hidden = browserItem("/s/hidden.jpg");
    model.appendMediaItem(a);
    // Inserting at row 0 pushes a down: b is now row 0 and a is row 1.
    model.insertMediaItemAtRow(0, b);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.mediaItem(model.index(0, 0)), b);

    // The rating is read inside the slot, at the moment of the signal. Reading it after the loop
    // would also give 4 for a model that announced the change too early.
    struct Seen { int row; int rating; QVector<int> roles; };
    QVector<Seen> seen;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& index, const QModelIndex&, const QVector<int>& roles) {
                         seen.append({ index.row(), model.mediaItem(index)->starRating(), roles });
                     });
    // The order a, hidden, b must give rows 1 and then 0. The hidden item was never put in the
    // model, so its change gives no signal, and two signals are expected for three updates.
    for (const MediaItemPtr& item : { a, hidden, b })
        MediaItemsUpdaterPrivate::updateMediaItemProperty(nullptr, item, MPR_StarRating, 4);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.at(0).row, 1);
    EXPECT_EQ(seen.at(1).row, 0);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.rating, 4);
        EXPECT_EQ(s.roles, (QVector<int> { MediaItemsModel::StarRatingRole }));
    }
}

TEST(LiteMediaItemsModel, SeveralFieldsOfOneItemChangedTogetherRefreshItsRowWithTheirRoles)
{
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const MediaItemPtr item = browserItem("/s/several.jpg");
    model.appendMediaItem(item);
    QVector<QVector<int>> seen;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) { seen.append(roles); });
    // Properties and values are matched by position: the rating becomes 3 and the title "Harbour".
    // Both changes must come in one dataChanged that carries both roles, not in one signal per
    // field.
    MediaItemsUpdaterPrivate::updateMediaItemProperties(nullptr, item, { MPR_StarRating, MPR_Title },
                                                        { 3, QStringLiteral("Harbour") });
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().contains(MediaItemsModel::StarRatingRole));
    EXPECT_TRUE(seen.first().contains(MediaItemsModel::TitleRole));
}

TEST(LiteMediaItemsModel, ARenameOrMoveOfSeveralItemsRefreshesTheirRows)
{
    // A file renamed or a folder moved is told for a list of items at once.
    struct Case { const char* name; bool oneValue; int property; };
    // The two cases take different notices: a moved folder sends one value that holds for the
    // whole list, renamed files send one value per item in the order of the list.
    const Case cases[] = { { "folder moved", true, MPR_Path }, { "files renamed", false, MPR_FilePath } };
    for (const Case& c : cases) {
        SimpleMediaItemsModel model;
        while (model.rowCount() > 0)
            model.removeMediaItemAt(model.index(0, 0));
        const MediaItemPtr a = browserItem("/m/a.jpg");
        const MediaItemPtr b = browserItem("/m/b.jpg");
        const MediaItemPtr hidden = browserItem("/m/hidden.jpg");
        model.appendMediaItem(a);
        model.appendMediaItem(b);
        QVector<int> rows;
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex& index, const QModelIndex&, const QVector<int>& roles) {
                             EXPECT_FALSE(roles.isEmpty()) << c.name;
                             rows.append(index.row());
                         });
        // The list order differs from the row order on purpose. b is row 1 and a is row 0, so the
        // expected refreshes are 1, 0, with nothing for hidden in between.
        const MediaList items { b, hidden, a };
        if (c.oneValue)
            AbstractMediaItemHandler::notifyItemsPropertyChanged(9, items, c.property, QStringLiteral("/n/"));
        else
            AbstractMediaItemHandler::notifyItemsPropertyValuesChanged(
                9, items, c.property, { QStringLiteral("/m/b2.jpg"), QStringLiteral("/m/h2.jpg"), QStringLiteral("/m/a2.jpg") });
        // The property notice comes ahead of the stored value, so a view refreshed now would read
        // the old one. The rows may be announced no earlier than notifyItemsUpdated.
        EXPECT_TRUE(rows.isEmpty()) << c.name << ": announced before the values are stored";
        AbstractMediaItemHandler::notifyItemsUpdated(9, items);
        EXPECT_EQ(rows, (QVector<int> { 1, 0 })) << c.name;
    }
}

TEST(LiteMediaItemsModel, LookupsByIdAndByIdentityDiffer)
{
    SimpleMediaItemsModel model;
    while (model.rowCount() > 0)
        model.removeMediaItemAt(model.index(0, 0));
    Tester tester(&model, Tester::FailureReportingMode::Fatal);
    const MediaItemPtr item = browserItem("/s/a.jpg");
    model.appendMediaItem(item);
    // appendMediaItem does not look for duplicates, so the same item now has rows 0 and 1.
    // addMediaItems does look, and leaves the count at 2.
    model.appendMediaItem(item);
    // A second arrival of the same item keeps one row.
    model.addMediaItems({ item });
    EXPECT_EQ(model.rowCount(), 2);
    // The clone carries the same id but is another object. indexForMediaItem compares ids and
    // finds row 0; indexOfMediaItem compares the objects themselves and finds nothing.
    const MediaItemPtr sameId = item->clone();
    EXPECT_EQ(model.indexForUuid(item->id()).row(), 0);
    EXPECT_EQ(model.indexForMediaItem(sameId).row(), 0);
    EXPECT_FALSE(model.indexOfMediaItem(sameId).isValid());
    EXPECT_EQ(model.indexOfMediaItem(item).row(), 0);
    QSignalSpy total(&model, &MediaItemsModel::totalMediaItemsCountChanged);
    // An invalid index removes nothing and must not announce a new total either.
    model.removeMediaItemAt(QModelIndex());
    EXPECT_EQ(total.count(), 0);
    model.removeMediaItemAt(model.index(1, 0));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.totalMediaItemsCount(), 1);
    // For an invalid index the model hands back an item whose isNull() is true, not an empty
    // pointer, so the result can be dereferenced without a check.
    EXPECT_TRUE(model.mediaItem(QModelIndex())->isNull());
}

// Joins the file names with spaces, which makes a failed comparison of two lists readable in the
// test output.
QString namesOf(const MediaList& items)
{
    QStringList names;
    for (const MediaItemPtr& item : items)
        names << item->filePath().fileName();
    return names.join(QLatin1Char(' '));
}

// The rows after any mix of additions, insertions, removals and resets are
// those a plain list gives: an arriving item is shown once unless already
// shown (by an earlier arrival, an insertion or the pool's reset), and one
// that left may come back. An item is found at its first row.
TEST(LiteMediaItemsModel, RowsFollowEverySequenceOfChangesAsAPlainListDoes)
{
    MediaItemsPool facade(QStringLiteral("LiteSequences"));
    ASSERT_TRUE(facade.pool());
    struct Case
    {
        const char* what;
        // A step is a verb followed by item names; insert and removeAt take a row number first.
        // "insert 1 c" puts c at row 1, and "add a b a c b" on an empty list gives a, b, c.
        QStringList steps;
    } cases[] = {
        { "one batch repeating an item", { "add a b a c b" } },
        { "batches meeting shown items", { "add a b", "add b c a", "add d" } },
        { "an inserted item is shown", { "insert 0 a", "add a b", "insert 1 c", "add c b d" } },
        { "a removed item may come back", { "add a b c", "remove b", "add b a", "removeAt 0", "add a c" } },
        { "an item shown twice stays shown until both rows go",
          { "append a", "append a", "removeAt 0", "add a", "removeAt 0", "add a b" } },
        { "removal by id takes every row of the item", { "append a", "add b", "append a", "remove a", "add a" } },
        { "rows shift under an insertion and a removal",
          { "add a b c", "insert 0 d", "removeAt 2", "add b", "insert 1 c" } },
        { "scattered rows go in one removal", { "add a b c d p q", "remove a c p", "add a c" } },
        { "neighbouring rows go in one removal, the last ones too",
          { "add a b c d p q", "remove b c d", "remove q p", "add p" } },
        { "a removal of scattered and neighbouring rows, one item shown twice",
          { "add a b c", "append a", "add d", "insert 2 p", "remove a b d", "add b" } },
        { "a reset shows the pool's items, and only those count as shown",
          { "add a b", "pool p", "reset", "add a p q", "remove p", "add p" } },
    };
    // The items are made once and shared by the cases, because identity decides whether an item
    // counts as shown; fresh objects per step would never match.
    QHash<QString, MediaItemPtr> items;
    for (const char* name : { "a", "b", "c", "d", "p", "q" })
        items.insert(QLatin1String(name), browserItem(QStringLiteral("/seq/%1.jpg").arg(QLatin1String(name))));

    for (const Case& c : cases) {
        SimpleMediaItemsModel model;
        Tester tester(&model, Tester::FailureReportingMode::Fatal);
        // The plain list starts with what the pool holds, as the model does, so items already in
        // the pool do not upset the comparison.
        MediaList expected = model.pool()->watchAllMediaItems();
        // Plain-list twin of addMediaItems. The check runs against the growing list, so an item
        // repeated within one batch is also added once.
        const auto arrive = [&](const MediaList& batch) {
            for (const MediaItemPtr& item : batch)
                if (!expected.contains(item))
                    expected.append(item);
        };
        for (const QString& step : c.steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.first();
            MediaList named;
            // Words that name no item are skipped, which keeps the row number of "insert 1 c" out
            // of the list; the insert branch reads it from words.at(1).
            for (const QString& word : words.mid(1))
                if (items.contains(word))
                    named.append(items.value(word));
            if (verb == "add") {
                model.addMediaItems(named);
                arrive(named);
            } else if (verb == "append") {
                model.appendMediaItem(named.first());
                expected.append(named.first());
            } else if (verb == "insert") {
                const int row = words.at(1).toInt();
                model.insertMediaItemAtRow(row, named.first());
                expected.insert(row, named.first());
            } else if (verb == "removeAt") {
                const int row = words.at(1).toInt();
                model.removeMediaItemAt(model.index(row, 0));
                expected.removeAt(row);
            } else if (verb == "remove") {
                // Each run of neighbouring rows that go is announced once.
                int runs = 0;
                // A run starts at a row that goes when the row before it stays. With a b p c a d
                // and "remove a b d", runs start at row 0 and row 4, so two rowsRemoved signals
                // are expected and p c remains. This must be counted before the plain list is
                // changed.
                for (int row = 0; row < expected.size(); ++row)
                    runs += named.contains(expected.at(row)) && (row == 0 || !named.contains(expected.at(row - 1)));
                QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
                model.removeMediaItems(named);
                for (const MediaItemPtr& item : qAsConst(named))
                    expected.removeAll(item);
                EXPECT_EQ(removed.count(), runs) << c.what << ", after \"" << step.toStdString() << "\"";
            } else if (verb == "pool") {
                // The pool's notice of a new item reaches the model too.
                facade.pool()->addVirtualCopies(nullptr, named);
                deliverQueuedEvents();
                arrive(named);
            } else if (verb == "reset") {
                model.resetModel();
                // The expected list is replaced, not merged: items the pool does not hold stop
                // counting as shown and may arrive again.
                expected = model.pool()->watchAllMediaItems();
            }
            MediaList rows;
            for (int row = 0; row < model.rowCount(); ++row)
                rows.append(model.mediaItem(model.index(row, 0)));
            // A mismatch ends the whole test, since the two lists would differ in the following
            // steps as well.
            ASSERT_EQ(rows, expected) << c.what << ", after \"" << step.toStdString() << "\": "
                                      << namesOf(rows).toStdString() << " instead of "
                                      << namesOf(expected).toStdString();
            // The total counts rows, not distinct items. The lookup below also covers items that
            // have left: an invalid index has row -1, the same value indexOf gives for an absent
            // item.
            EXPECT_EQ(model.totalMediaItemsCount(), expected.size()) << c.what;
            // An item's index is its first row, or none once it left.
            for (auto named = items.cbegin(); named != items.cend(); ++named)
                EXPECT_EQ(model.indexOfMediaItem(named.value()).row(), expected.indexOf(named.value()))
                    << c.what << ", after \"" << step.toStdString() << "\", item " << named.key().toStdString();
        }
    }
}

} // namespace

// A virtual copy the model makes is registered with the pool by its id.
TEST(LiteMediaItemsModel, ItsOwnCopiesAreRegisteredWithThePool)
{
    MediaItemsPool facade(QStringLiteral("LiteRegisterTest"));
    ASSERT_TRUE(facade.pool());
    const MediaItemPtr master = browserItem("/lite/register.jpg");
    facade.pool()->addVirtualCopies(nullptr, { master });
    deliverQueuedEvents();
    LiteMediaItemsModel model;
    // The master reached this model through the pool, not through a call on the model itself.
    const QModelIndex shown = model.indexOfMediaItem(master);
    ASSERT_TRUE(shown.isValid());
    const MediaItemPtr copy = model.createVirtualCopy(shown, false);
    ASSERT_TRUE(copy && !copy->isNull());
    deliverQueuedEvents();
    EXPECT_EQ(facade.pool()->registeredItem(copy->id()), copy);
    // The pool holds the master and the model shows it, yet its id is not registered: being listed
    // in the pool and being registered there are separate things.
    EXPECT_FALSE(facade.pool()->registeredItem(master->id()));
}
