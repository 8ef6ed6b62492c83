/*
 * Exercises a list model whose rows are SpotFixInfo values, through its own methods, through the
 * item-model interface and through Qt's meta-object calls. Entries are identified by id, while
 * comparing two entries looks at their content and ignores the id, so many tests check both.
 * Changes must be announced with the matching model signal, and refused ones must be silent. The
 * meta types have to be registered before a spot can travel by name or through a queued call.
 */
#include "SpotFixModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A stroke of a single point, enough for a valid entry. Two calls with the same position give
// equal entries with different ids, which the tests use to tell a kept entry from a replaced one.
SpotFixInfo spotAt(double x, double y)
{
    BrushStroke stroke(QPolygonF(QVector<QPointF>{{x, y}}));
    stroke.setWidth(0.01);
    SpotFixInfo info;
    info.setStroke(stroke, QPointF(x + 0.1, y), QSize(100, 100));
    return info;
}

// Reaches rows that index() refuses to make.
class ExposedSpotFixModel : public SpotFixModel
{
public:
    // createIndex() is protected and does no range check, so this can make the row numbers that
    // index() would turn into an invalid index.
    QModelIndex rawIndex(int row) const { return createIndex(row, 0); }
};

class SpotFixModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done before the model is used, since the tests look the type up by name and copy it
        // through the meta-type system.
        SpotFixInfoList::registerMetaTypes();
        model = std::make_shared<ExposedSpotFixModel>();
        for (const SpotFixInfo &spot : spots)
            model->appendOne(spot);
    }

    // The reference copy. The model is filled from it, so ids as well as contents can be compared
    // later.
    SpotFixInfoList spots{spotAt(0.1, 0.1), spotAt(0.5, 0.5), spotAt(0.9, 0.9)};
    std::shared_ptr<ExposedSpotFixModel> model;
};

TEST_F(SpotFixModelTest, RowsShowTheEntries)
{
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->spotFixes(), spots);
    const QModelIndex second = model->index(1);
    const QVariant shown = model->data(second, Qt::DisplayRole);
    EXPECT_EQ(shown.userType(), qMetaTypeId<SpotFixInfo>());
    EXPECT_EQ(shown.value<SpotFixInfo>().id(), spots.at(1).id());
    // The role makes no difference to what data() returns; 1234 stands for a role nobody defined.
    for (int role : {int(Qt::EditRole), int(Qt::UserRole), 1234})
        EXPECT_EQ(model->data(second, role), shown);
    EXPECT_FALSE(model->spotFixData(QModelIndex()).isValid());
    // 35 is 1 + 2 + 32: selectable, editable and enabled. An invalid index has no flags.
    EXPECT_EQ(int(model->flags(second)), 35);
    EXPECT_EQ(int(model->flags(QModelIndex())), 0);
}

TEST_F(SpotFixModelTest, AppendOneThroughTheMetaObject)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    bool result = false;
    const SpotFixInfo added = spotAt(0.3, 0.7);
    ASSERT_TRUE(QMetaObject::invokeMethod(model.get(), "appendOne", Q_RETURN_ARG(bool, result),
                                          Q_ARG(SpotFixInfo, added)));
    EXPECT_TRUE(result);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. The model had rows 0 to 2,
    // so both are 3.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(inserted.first().at(2).toInt(), 3);
    EXPECT_EQ(model->spotFixes().last().id(), added.id());

    // Callers that name the type as it travels find the same method.
    const SpotFixInfo named = spotAt(0.6, 0.2);
    // The type name is matched as text against the method's signature, and the argument is a bare
    // pointer. The spot must therefore outlive the call, which it does because the call is direct.
    ASSERT_TRUE(QMetaObject::invokeMethod(model.get(), "appendOne", Q_RETURN_ARG(bool, result),
                                          QGenericArgument("OneSpotFix", &named)));
    EXPECT_EQ(model->spotFixes().last().id(), named.id());
}

// A queued call copies its argument through the meta-type system, as a call
// from another thread does.
TEST_F(SpotFixModelTest, AppendOneQueued)
{
    const SpotFixInfo added = spotAt(0.3, 0.7);
    // A queued call cannot hand back a return value, so none is asked for here.
    ASSERT_TRUE(QMetaObject::invokeMethod(model.get(), "appendOne", Qt::QueuedConnection,
                                          Q_ARG(SpotFixInfo, added)));
    // Nothing has been appended yet; the call waits as an event until processEvents() delivers it.
    EXPECT_EQ(model->rowCount(), 3);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->spotFixes().last().id(), added.id());
    EXPECT_EQ(model->spotFixes().last(), added);
}

TEST_F(SpotFixModelTest, SetDataReplacesOneRow)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    const SpotFixInfo replacement = spotAt(0.2, 0.8);
    EXPECT_TRUE(model->setData(model->index(2), QVariant::fromValue(replacement), Qt::EditRole));
    EXPECT_EQ(model->spotFixes().at(2).id(), replacement.id());
    ASSERT_EQ(changed.count(), 1);
    // The arguments of dataChanged are the top left index, the bottom right index and the list of
    // roles.
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed.first().at(2).value<QVector<int>>(), QVector<int>{Qt::EditRole});
}

TEST_F(SpotFixModelTest, SetDataRefusesRowsOutOfRangeAndOtherValues)
{
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    const QVariant value = QVariant::fromValue(spotAt(0.2, 0.8));
    // One past the last row, and a negative row.
    EXPECT_FALSE(model->setData(model->rawIndex(3), value));
    EXPECT_FALSE(model->setData(model->rawIndex(-1), value));
    // The row exists but the value is no spot, so the value is checked as well as the index.
    EXPECT_FALSE(model->setData(model->index(0), QVariant(5)));
    EXPECT_FALSE(model->setData(model->index(0), QVariant()));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->spotFixes(), spots);
    // Equality ignores ids, so this catches a first entry that was replaced by an equal one.
    EXPECT_EQ(model->spotFixes().first().id(), spots.first().id());
}

TEST_F(SpotFixModelTest, RemoveSpotFixRemovesEveryEntryWithTheId)
{
    SpotFixInfo twin = spotAt(0.3, 0.3);
    // Equal ids are not prevented by the model, which is why removal cannot stop at the first
    // match.
    twin.setId(spots.at(0).id());
    model->appendOne(twin);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    EXPECT_TRUE(model->removeSpotFix(spots.at(0).id()));
    ASSERT_EQ(removed.count(), 2);
    // The rows go one at a time, from the front. The twin was appended as row 3, but once row 0 is
    // gone it is row 2, and that is the number reported.
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(removed.at(1).at(1).toInt(), 2);
    EXPECT_EQ(model->spotFixes(), (SpotFixInfoList{spots.at(1), spots.at(2)}));
    // An unknown id returns false and emits nothing.
    EXPECT_FALSE(model->removeSpotFix(QUuid::createUuid()));
    EXPECT_EQ(removed.count(), 2);
}

TEST_F(SpotFixModelTest, SetSpotFixes)
{
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    SpotFixInfoList equal;
    // Rebuilds the entries from their positions, which gives equal content under new ids.
    for (const SpotFixInfo &spot : spots)
        equal.append(spotAt(spot.stroke().points().first().x(), spot.stroke().points().first().y()));
    ASSERT_EQ(equal, spots);

    // An equal list is skipped unless the second argument forces a reset.
    model->setSpotFixes(equal, false);
    EXPECT_EQ(reset.count(), 0);
    // Forcing makes views reload, but the stored entries are not exchanged for the equal ones.
    model->setSpotFixes(equal, true);
    EXPECT_EQ(reset.count(), 1);
    // The entries and their ids stay.
    EXPECT_EQ(model->spotFixes().first().id(), spots.first().id());

    const SpotFixInfoList other{spotAt(0.4, 0.4)};
    model->setSpotFixes(other, false);
    // A list that differs resets the model without being forced.
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->spotFixes().first().id(), other.first().id());
}
} // namespace
