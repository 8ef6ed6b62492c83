/*
 * Checks a flat, sorted list of strings with optional identifiers: where a new string goes, when
 * it is skipped and which signals tell views about it. The tests compare the whole list after a
 * change and, for insertions, the row numbers taken from a signal spy, so the way to a result is
 * tested along with the result. Adding skips a string that is already listed, while setting the
 * whole list keeps repeated ones. The model testers only warn here and do not end the run.
 */
#include "SortedListItemModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList rows(const SortedListItemModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.itemAt(row);
    return out;
}

// Rows of every single-row insertion, in order.
QList<int> insertedRows(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& call : spy) {
        // The signal carries the parent, the first and the last row. First and last are equal only
        // for a single row, so an insertion of several rows at once fails here.
        EXPECT_EQ(call.at(1).toInt(), call.at(2).toInt());
        out << call.at(1).toInt();
    }
    return out;
}

} // namespace

// Case-insensitive order: a string differing from a listed one only in
// letter case goes just before it; an identical one is not added again, also
// when other equal-ordered strings stand before it.
TEST(SortedListItemModel, InsertsAtTheSortedPlaceWithoutDuplicates)
{
    SortedListItemModel model(false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    struct Step
    {
        const char* item;
        const char* identifier;
        QStringList after;
    };
    // A new spelling goes to the front of its equal-ordered run: "Beta" takes row 1, ahead of
    // "BETA" and "beta". The repeated "beta" is found although "BETA" stands before it, so looking
    // at the first equal string alone would not be enough.
    const Step steps[] = {
        { "beta", "", { "beta" } },
        { "Alpha", "id-a", { "Alpha", "beta" } },
        { "delta", "", { "Alpha", "beta", "delta" } },
        { "BETA", "", { "Alpha", "BETA", "beta", "delta" } },
        { "beta", "", { "Alpha", "BETA", "beta", "delta" } },
        { "Beta", "", { "Alpha", "Beta", "BETA", "beta", "delta" } },
        { "BETA", "", { "Alpha", "Beta", "BETA", "beta", "delta" } },
        { "gamma", "", { "Alpha", "Beta", "BETA", "beta", "delta", "gamma" } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        model.addItem(QString::fromUtf8(step.item), QString::fromUtf8(step.identifier));
        EXPECT_EQ(rows(model), step.after);
    }
    // Eight additions give six insertions, as the second "beta" and the second "BETA" are skipped.
    EXPECT_EQ(insertedRows(inserted), QList<int>({ 0, 0, 2, 1, 1, 5 }));

    // Looked up only now, since each insertion further up shifts the rows below it.
    const int alpha = model.indexOfItem(QStringLiteral("Alpha"));
    EXPECT_EQ(model.data(model.index(alpha, 0), SortedListItemModel::IdentifierRole).toString(), QStringLiteral("id-a"));
    EXPECT_EQ(model.indexOfIdentifier(QStringLiteral("id-a")), alpha);
    // An empty identifier stands for the string itself.
    const QModelIndex delta = model.index(model.indexOfItem(QStringLiteral("delta")), 0);
    EXPECT_EQ(model.data(delta, SortedListItemModel::IdentifierRole).toString(), QStringLiteral("delta"));
    EXPECT_EQ(model.data(delta, Qt::ToolTipRole).toString(), QStringLiteral("delta"));
    EXPECT_FALSE(model.data(delta, Qt::DecorationRole).isValid());
    // Row 99 is out of range, so the index is invalid and the answer is an empty variant.
    EXPECT_FALSE(model.data(model.index(99, 0), Qt::DisplayRole).isValid());
}

TEST(SortedListItemModel, AddingManyMergesThemOneRowAtATime)
{
    SortedListItemModel model(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setList({ "kiwi", "cherry" });
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addItems({ "apple", "lemon", "zucchini", "kiwi" });
    EXPECT_EQ(rows(model), QStringList({ "apple", "cherry", "kiwi", "lemon", "zucchini" }));
    // Each number counts the rows already inserted: apple takes 0 and pushes cherry and kiwi to 1
    // and 2, then lemon takes 3 and zucchini 4. The listed kiwi causes no signal.
    EXPECT_EQ(insertedRows(inserted), QList<int>({ 0, 3, 4 }));
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.identifierAt(row), model.itemAt(row));
}

TEST(SortedListItemModel, SetListKeepsDuplicatesAndRemovalsTakeTheFirstMatch)
{
    SortedListItemModel model(false);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setList({ "b", "a", "b" });
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows(model), QStringList({ "a", "b", "b" }));

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeItem(QStringLiteral("missing"));
    model.removeItemByIdentifier(QStringLiteral("missing"));
    EXPECT_EQ(removed.count(), 0);
    // Only one of the two equal strings goes.
    model.removeItem(QStringLiteral("b"));
    EXPECT_EQ(rows(model), QStringList({ "a", "b" }));
    // No identifiers were given to the list, so the string serves as its own and is found by it.
    model.removeItemByIdentifier(QStringLiteral("a"));
    EXPECT_EQ(rows(model), QStringList({ "b" }));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // One signal for each of the two removals and one for clearing the last row. Clearing an empty
    // list sends none.
    EXPECT_EQ(removed.count(), 3);
    model.clear();
    EXPECT_EQ(removed.count(), 3);
}

// A flat list: no row has children, so tree views do not nest it.
TEST(SortedListItemModel, RowsHaveNoChildren)
{
    SortedListItemModel model(false);
    model.setList({ "a", "b" });
    const QModelIndex first = model.index(0, 0);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(model.rowCount(first), 0);
    EXPECT_FALSE(model.index(0, 0, first).isValid());
    EXPECT_FALSE(model.index(0, 1).isValid());
    EXPECT_FALSE(model.parent(first).isValid());
}
