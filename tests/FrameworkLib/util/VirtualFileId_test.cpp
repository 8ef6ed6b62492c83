/*
 * Pins down how a VirtualFileId is written, read back, extended by children and ordered. An
 * identifier is a list of numbers leading from a root element to the item, and the root element
 * takes no part in comparing or hashing. Children come from makeChild, which also moves a counter
 * in the parent, so the order of those calls matters. The resulting order puts a parent before its
 * descendants and a newer child, with its whole family, before an older one.
 */
#include "VirtualFileId.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QHash>

#include <limits>

namespace {

// Sets the list directly, which allows roots other than 0 and extreme numbers; nextChildOffset
// keeps its default.
VirtualFileId idOf(std::initializer_list<qint64> ids)
{
    VirtualFileId id;
    id.ids = QVector<qint64>(ids);
    return id;
}

TEST(VirtualFileId, RootHasEmptyStringForm)
{
    const VirtualFileId root;
    EXPECT_TRUE(root.isRoot());
    EXPECT_EQ(root.ids, QVector<qint64>{0});
    EXPECT_EQ(root.nextChildOffset, 0);
    EXPECT_EQ(root.toString(), QString());
    EXPECT_EQ(VirtualFileId::fromString(QString()), root);
    EXPECT_TRUE(VirtualFileId::fromString(QString()).isRoot());
}

TEST(VirtualFileId, ChildAppendsId)
{
    const VirtualFileId child(5, VirtualFileId());
    const VirtualFileId grandchild(7, child);
    EXPECT_EQ(grandchild.ids, (QVector<qint64>{0, 5, 7}));
    EXPECT_EQ(grandchild.nextChildOffset, 0);
    EXPECT_EQ(grandchild.toString(), QStringLiteral("0/5/7"));
}

struct ParseCase {
    const char* text;
    QVector<qint64> ids;
};

class VirtualFileIdParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VirtualFileIdParse, ReadsEveryPart)
{
    // Parsing has no failure result: malformed text still yields a list. The last case is too
    // large for qint64 and therefore reads as 0, like a part with letters.
    const VirtualFileId id = VirtualFileId::fromString(QString::fromLatin1(GetParam().text));
    EXPECT_EQ(id.ids, GetParam().ids) << GetParam().text;
    EXPECT_EQ(id.nextChildOffset, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, VirtualFileIdParse, ::testing::Values(
    ParseCase{"0/5/7", {0, 5, 7}},
    ParseCase{"5", {5}},
    ParseCase{"0/1608000000000", {0, 1608000000000LL}},
    ParseCase{"0/-3", {0, -3}},
    // Malformed texts: every part that is not a number reads as 0, empty
    // parts are kept.
    ParseCase{"abc", {0}},
    ParseCase{"0//5", {0, 0, 5}},
    ParseCase{"0/5/", {0, 5, 0}},
    ParseCase{"/", {0, 0}},
    ParseCase{"0/x9/7", {0, 0, 7}},
    ParseCase{"0/99999999999999999999", {0, 0}}));

TEST(VirtualFileId, SinglePartIsRoot)
{
    // One element is a root whatever its number, so the 5 is lost when the identifier is written
    // as an empty string.
    const VirtualFileId id = VirtualFileId::fromString(QStringLiteral("5"));
    EXPECT_TRUE(id.isRoot());
    EXPECT_EQ(id.toString(), QString());
    EXPECT_EQ(id, VirtualFileId());
}

TEST(VirtualFileId, RoundTrip)
{
    for (const VirtualFileId& x : {idOf({0, 1}), idOf({0, 5, 7}), idOf({3, -2, 0, 9}),
                                   idOf({0, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})}) {
        const VirtualFileId back = VirtualFileId::fromString(x.toString());
        EXPECT_EQ(back, x);
        // Equality ignores the root element, so the lists are compared as well; otherwise the 3 in
        // front of {3, -2, 0, 9} could be lost unnoticed.
        EXPECT_EQ(back.ids, x.ids);
    }
}

TEST(VirtualFileId, CopiesOrderedByFamily)
{
    // With one time for all calls, siblings can differ only through the parent's counter.
    const qint64 now = 1700000000000LL;
    VirtualFileId r0;
    VirtualFileId r1;
    const VirtualFileId r0first = r0.makeChild(now);
    const VirtualFileId r0second = r0.makeChild(now);
    const VirtualFileId r1first = r1.makeChild(now);
    const VirtualFileId r1second = r1.makeChild(now);

    EXPECT_EQ(r0first, r1first);
    EXPECT_EQ(r0second, r1second);
    EXPECT_NE(r0first, r0second);
    // The counter went from 0 to 2, one step for each child made.
    EXPECT_EQ(r0.nextChildOffset, 2);

    EXPECT_TRUE(r0second < r0first);
    EXPECT_FALSE(r0first < r0second);

    // makeChild changes the parent's counter, so it needs a copy that is not const.
    VirtualFileId child = r0first;
    const VirtualFileId grandOld = child.makeChild(now);
    const VirtualFileId grandNew = child.makeChild(now);
    EXPECT_TRUE(r0 < r0first);
    EXPECT_TRUE(r0 < grandOld);
    EXPECT_TRUE(r0first < grandOld);
    EXPECT_TRUE(r0first < grandNew);
    EXPECT_TRUE(grandNew < grandOld);
    EXPECT_FALSE(grandOld < r0first);

    VirtualFileId second = r0second;
    const VirtualFileId secondChild = second.makeChild(now);
    // The newer branch comes first as a whole: even secondChild, one level deeper, sorts before
    // r0first.
    for (const VirtualFileId& later : {r0first, grandOld, grandNew}) {
        EXPECT_TRUE(r0second < later);
        EXPECT_TRUE(secondChild < later);
    }
}

TEST(VirtualFileId, RootsAndOrderingOperators)
{
    const VirtualFileId root;
    const VirtualFileId otherRoot = idOf({4});
    const VirtualFileId child = idOf({0, 3});
    EXPECT_EQ(root, otherRoot);
    EXPECT_FALSE(root < otherRoot);
    EXPECT_TRUE(root <= otherRoot);
    EXPECT_TRUE(root < child);
    EXPECT_FALSE(child < root);
    EXPECT_NE(root, child);
    EXPECT_TRUE(child <= child);
    // Identifiers that differ only in their root element compare by size.
    EXPECT_EQ(idOf({0, 3}), idOf({9, 3}));
    // Equal identifiers must have equal hashes, or a QHash would keep both {0, 3} and {9, 3} as
    // keys.
    EXPECT_EQ(qHash(idOf({0, 3})), qHash(idOf({9, 3})));
    EXPECT_EQ(qHash(root), qHash(otherRoot));
}

TEST(VirtualFileId, CompareExtremeIdsWithoutOverflow)
{
    const qint64 big = std::numeric_limits<qint64>::max();
    const qint64 small = std::numeric_limits<qint64>::min();
    // The distance between these two does not fit into a qint64, so comparing by subtraction would
    // give the wrong sign.
    const VirtualFileId a = idOf({0, small});
    const VirtualFileId b = idOf({0, big});
    // The larger id sorts first, whatever the distance between the two.
    EXPECT_GT(VirtualFileId::compare(a, b), 0);
    EXPECT_LT(VirtualFileId::compare(b, a), 0);
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
}

TEST(VirtualFileId, CompareBySize)
{
    // When one list is the beginning of the other, the shorter one sorts first, which puts
    // ancestors ahead.
    EXPECT_LT(VirtualFileId::compare(idOf({0, 5}), idOf({0, 5, 1})), 0);
    EXPECT_GT(VirtualFileId::compare(idOf({0, 5, 1}), idOf({0, 5})), 0);
    EXPECT_EQ(VirtualFileId::compare(idOf({0, 5}), idOf({1, 5})), 0);
    EXPECT_LT(VirtualFileId::compare(idOf({0}), idOf({0, 5})), 0);
}

TEST(VirtualFileId, DebugOutput)
{
    VirtualFileId id = idOf({0, 5, 7});
    id.nextChildOffset = 2;
    QString text;
    QDebug(&text) << id;
    // The counter is printed before the path; trimming drops the blank that QDebug adds after a
    // value.
    EXPECT_EQ(text.trimmed(), QStringLiteral("(2, 0/5/7)"));
}

} // namespace
