/*
 * Renders subtrees of a keyword tree model as one line of text and compares them with expected
 * strings, first on the model itself and then through its sorting and filtering proxy. The tree
 * tests share a fixture that gives each of them a fresh model with a model tester attached, while
 * the proxy test builds its own source model. Signal spies count row and data changes beside the
 * text, so that a small update can be told from a rebuild that ends in the same tree.
 */
#include "KeywordSetModel.h"
#include "KeywordSetNode.h"
#include "KeywordSetProxyModel.h"
#include "KeywordTestPaths.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The subtree as text: children in braces, explicit keywords marked with '*'.
QString dump(const QAbstractItemModel& model, const QModelIndex& parent)
{
    // Siblings are joined by one space, and a parent without rows gives an empty string. That is
    // why a step below can expect "" once a branch is empty.
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = index.data().toString();
        // Only indexes of the source model carry a node pointer, so a proxy index is mapped back
        // before the cast below. Row counts and texts still come from the model passed in, which
        // keeps the proxy's order and filter visible in the result.
        const QModelIndex source = qobject_cast<const QSortFilterProxyModel*>(&model)
            ? static_cast<const QSortFilterProxyModel&>(model).mapToSource(index)
            : index;
        if (static_cast<KeywordSetNode*>(source.internalPointer())->isExplicit())
            text += QLatin1Char('*');
        // The mark is already in the text when the children follow, so an explicit keyword with
        // children reads "Dogs*{Terriers*}" and one that only leads to them "Dogs{Terriers*}".
        if (model.rowCount(index) > 0)
            text += QLatin1Char('{') + dump(model, index) + QLatin1Char('}');
        parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// The model must be declared before the tester: the tester is built on its address and, as members
// are destroyed in reverse order, is gone before the model is.
struct KeywordTree : ::testing::Test
{
    KeywordSetModel model;
    // Fatal mode ends the whole run at the first broken model rule, not just the current test.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };

    QString all() const { return dump(model, model.allIndex()); }
};

} // namespace

TEST_F(KeywordTree, AncestorsComeAndGoWithTheKeywordsBelowThem)
{
    // Steps run in order on one model, each starting from the tree the step before left behind, so
    // they cannot be reordered or dropped singly.
    struct Step
    {
        char op; // + insert, - remove
        QStringList levels;
        const char* after;
    };
    const QStringList terriers { "Animals", "Dogs", "Terriers" };
    // Removing a keyword clears its mark, and a node stays only while it is marked or leads to a
    // marked one. After "Animals*{Dogs{Terriers*}}", removing Animals just drops its star;
    // removing Terriers then empties the tree, because neither Dogs nor Animals has a mark left to
    // hold it.
    const Step steps[] = {
        { '+', terriers, "Animals{Dogs{Terriers*}}" },
        { '-', terriers, "" },
        { '+', { "Animals" }, "Animals*" },
        { '+', terriers, "Animals*{Dogs{Terriers*}}" },
        { '-', { "Animals" }, "Animals{Dogs{Terriers*}}" }, // still leads to Terriers
        { '-', terriers, "" },
        { '+', terriers, "Animals{Dogs{Terriers*}}" },
        { '+', { "Animals", "Dogs" }, "Animals{Dogs*{Terriers*}}" },
        { '-', { "Animals", "Dogs" }, "Animals{Dogs{Terriers*}}" },
        { '-', { "Animals", "Cats" }, "Animals{Dogs{Terriers*}}" }, // absent: nothing
        { '+', QStringList(), "Animals{Dogs{Terriers*}}" },          // no levels: never inserted
        { '+', { "animals" }, "Animals{Dogs{Terriers*}} animals*" },  // levels match exactly
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        if (step.op == '+')
            model.keywordAdded(kw(step.levels));
        else
            model.keywordRemoved(kw(step.levels));
        EXPECT_EQ(all(), QString::fromUtf8(step.after));
    }
    // The last step leaves Animals in row 0, with Dogs as its first child and no longer marked.
    const QModelIndex dogs = model.index(0, 0, model.index(0, 0, model.allIndex()));
    // A node that only leads to others still answers with its full path, not just its own level.
    EXPECT_EQ(dogs.data(KeywordSetNode::KeywordRole).value<VirtualPath>(), kw({ "Animals", "Dogs" }));
    EXPECT_EQ(dogs.data(KeywordSetNode::KindRole).toInt(), int(KeywordSetNode::KeywordKind));
    // Dogs is not selectable here because it is not explicit, whereas the fixed branch is.
    EXPECT_FALSE(model.flags(dogs) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model.flags(model.allIndex()) & Qt::ItemIsSelectable);
}

TEST_F(KeywordTree, RecentsFollowTheListGiven)
{
    model.setRecents({ kw({ "a", "b" }), kw({ "c" }) });
    const QString first = dump(model, model.recentIndex());
    EXPECT_EQ(first, QStringLiteral("a{b*} c*"));
    // The spies are attached after the first fill, so they count only what the later calls change.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The same keywords in another order must not cost a row removed and inserted again.
    model.setRecents({ kw({ "c" }), kw({ "a", "b" }) });
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    model.setRecents({ kw({ "c" }), kw({ "d" }) });
    EXPECT_EQ(dump(model, model.recentIndex()), QStringLiteral("c* d*"));
    EXPECT_EQ(removed.count(), 2); // b, then the ancestor a that only led to it
    // Only d is new. The keyword c is in both lists and keeps its row.
    EXPECT_EQ(inserted.count(), 1);
}

TEST_F(KeywordTree, MovingAKeywordTakesItsExplicitDescendants)
{
    model.setAllKeywords({ kw({ "Animals" }), kw({ "Animals", "Dogs" }), kw({ "Plants" }) });
    // The moved branch lands behind Plants, and Dogs keeps its mark below the new name.
    model.keywordMoved(kw({ "Animals" }), kw({ "Pets" }));
    EXPECT_EQ(all(), QStringLiteral("Plants* Pets*{Dogs*}"));
    // A node that only led to deeper keywords moves as a keyword of its own.
    model.setAllKeywords({ kw({ "a", "b" }) });
    // The target level y becomes explicit although a was not, while x is made only to lead to it
    // and stays unmarked.
    model.keywordMoved(kw({ "a" }), kw({ "x", "y" }));
    EXPECT_EQ(all(), QStringLiteral("x{y*{b*}}"));
    // A source that is not in the tree makes the move do nothing, so z is not created either.
    model.keywordMoved(kw({ "missing" }), kw({ "z" }));
    EXPECT_EQ(all(), QStringLiteral("x{y*{b*}}"));

    model.insertKeyword(kw({ "a", "b" }), QStringLiteral("Set"));
    model.keywordRenamed(kw({ "a" }), kw({ "c" }), QStringLiteral("Set"));
    // An unknown set name must not fall back on another set: c keeps its name in "Set".
    model.keywordRenamed(kw({ "c" }), kw({ "d" }), QStringLiteral("No such set"));
    EXPECT_EQ(dump(model, model.setIndex(QStringLiteral("Set"))), QStringLiteral("c*{b*}"));
}

TEST_F(KeywordTree, SetsNamedLikeTheFixedBranchesAreSetsOfTheirOwn)
{
    model.insertKeyword(kw({ "x" }), QStringLiteral("All"));
    model.insertKeyword(kw({ "y" }), QStringLiteral("Travel"));
    EXPECT_EQ(model.setNames(), QStringList({ "All", "Travel" }));
    // Rows 0 and 1 belong to the fixed branches, so the first set is in row 2 even when it shares
    // the name of one of them.
    EXPECT_EQ(model.setIndex(QStringLiteral("All")).row(), 2);
    EXPECT_EQ(model.setIndex(QStringLiteral("All")).data(KeywordSetNode::KeywordRole).value<VirtualPath>(),
              kw({ "All" }));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Renaming happens in place: one data change for row 2, with no row removed or inserted.
    model.renameSet(QStringLiteral("All"), QStringLiteral("Everything"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    // No set has this name, so the fixed branch called Recent must survive the call.
    model.removeSet(QStringLiteral("Recent"));
    model.removeSet(QStringLiteral("Everything"));
    EXPECT_EQ(model.setNames(), QStringList({ "Travel" }));
    // The two fixed branches plus Travel.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Recent"));
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("All"));
    EXPECT_FALSE(model.setIndex(QStringLiteral("Everything")).isValid());
    model.removeKeyword(kw({ "y" }), QStringLiteral("Nowhere"));
    EXPECT_EQ(dump(model, model.setIndex(QStringLiteral("Travel"))), QStringLiteral("y*"));
}

// Views mark rows through role 259; the views hear of it.
TEST_F(KeywordTree, MarksAreStoredAndAnnounced)
{
    model.keywordAdded(kw({ "a" }));
    const QModelIndex a = model.index(0, 0, model.allIndex());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(a, true, KeywordSetNode::MarkedRole));
    EXPECT_TRUE(a.data(KeywordSetNode::MarkedRole).toBool());
    EXPECT_EQ(changed.count(), 1);
    // A keyword's text cannot be edited through the model. This call and the one on an invalid
    // index return false and announce nothing, so the count stays at 1.
    EXPECT_FALSE(model.setData(a, QStringLiteral("b"), Qt::EditRole));
    EXPECT_FALSE(model.setData(QModelIndex(), true, KeywordSetNode::MarkedRole));
    EXPECT_EQ(changed.count(), 1);
}

TEST(KeywordSetProxyModel, SortsFixedBranchesFirstAndFiltersWithContext)
{
    // The source model owns its proxy.
    KeywordSetModel source;
    KeywordSetModel* model = &source;
    KeywordSetProxyModel& proxy = *new KeywordSetProxyModel(model);
    // Declared after the source, the tester is destroyed before the source takes the proxy down
    // with it.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->setAllKeywords({ kw({ "zebra" }), kw({ "animals", "dogs" }), kw({ "plants", "trees" }) });
    model->insertKeyword(kw({ "terriers" }), QStringLiteral("dog breeds"));
    model->insertKeyword(kw({ "poodles" }), QStringLiteral("dog breeds"));
    model->insertKeyword(kw({ "rome" }), QStringLiteral("travel"));
    model->insertKeyword(kw({ "all" }), QStringLiteral("a set"));
    model->setRecents({ kw({ "zebra" }) });

    // Fixed branches keep their own order ahead of the sets. Sorted by name alone, "a set" would
    // come before "Recent". Keywords below a branch are sorted too: zebra was given first but is
    // shown last.
    EXPECT_EQ(dump(proxy, QModelIndex()), QStringLiteral("Recent{zebra*} All{animals{dogs*} plants{trees*} zebra*} "
                                                         "a set{all*} dog breeds{poodles* terriers*} travel{rome*}"));
    EXPECT_EQ(proxy.sortedSetNames(), QStringList({ "a set", "dog breeds", "travel" }));
    EXPECT_EQ(proxy.allIndex().row(), 1);
    EXPECT_EQ(proxy.setIndex(QStringLiteral("travel")).row(), 4);

    QSignalSpy filterChanged(&proxy, &KeywordSetProxyModel::filterChanged);
    struct Case
    {
        const char* filter;
        const char* shown;
    };
    // A match keeps its ancestors for context: "dog" finds dogs and so shows animals above it. A
    // matching set or keyword also brings what is below it, so "dog breeds" shows poodles. A fixed
    // branch that matches does not: "all" leaves All without children.
    const Case cases[] = {
        { "dog", "All{animals{dogs*}} dog breeds{poodles* terriers*}" },
        { "ANIMALS", "All{animals{dogs*}}" },
        { "rec", "Recent" }, // the branch matches, its keywords do not
        { "all", "All a set{all*}" },
        { "xyz", "" },
        { "", "Recent{zebra*} All{animals{dogs*} plants{trees*} zebra*} a set{all*} dog breeds{poodles* terriers*} "
              "travel{rome*}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        proxy.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(dump(proxy, QModelIndex()), QString::fromUtf8(c.shown));
    }
    // Each of the six filters differs from the one before it, so each announces one change.
    // Setting the same empty text again announces none.
    EXPECT_EQ(filterChanged.count(), 6);
    proxy.setFilter(QStringLiteral(""));
    EXPECT_EQ(filterChanged.count(), 6);

    // A keyword added while a filter is set is shown when it matches.
    proxy.setFilter(QStringLiteral("dog"));
    // The filter hides travel until this keyword gives it a match. The set then appears with
    // dogwood alone, and rome stays hidden.
    model->insertKeyword(kw({ "dogwood" }), QStringLiteral("travel"));
    EXPECT_EQ(dump(proxy, proxy.setIndex(QStringLiteral("travel"))), QStringLiteral("dogwood*"));
}
