// The order of equal keys in a QMultiMap, which the spot source search and
// its block matching take their candidates in: a new entry goes before the
// entries already held under its key, and a union puts the other map's
// entries, in their own order, before this map's under the same key. Qt 6
// orders them the other way; this pins the behaviour of the Qt in use.
#include <QMultiMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList valuesOf(const QMultiMap<int, QString>& map)
{
    QStringList values;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        values << QString::number(it.key()) + it.value();
    return values;
}

}  // namespace

TEST(QMultiMapOrder, NewEntriesComeBeforeEqualKeys)
{
    QMultiMap<int, QString> map;
    map.insert(2, QStringLiteral("a"));
    map.insert(1, QStringLiteral("b"));
    map.insert(2, QStringLiteral("c"));
    map.insert(2, QStringLiteral("d"));
    EXPECT_EQ(valuesOf(map), (QStringList{"1b", "2d", "2c", "2a"}));
    EXPECT_EQ(map.values(2), (QList<QString>{"d", "c", "a"}));
    EXPECT_EQ(map.value(2), QStringLiteral("d"));
}

TEST(QMultiMapOrder, AUnionKeepsThatOrder)
{
    QMultiMap<int, QString> first;
    first.insert(1, QStringLiteral("a"));
    first.insert(1, QStringLiteral("b"));
    QMultiMap<int, QString> second;
    second.insert(1, QStringLiteral("x"));
    second.insert(1, QStringLiteral("y"));
    second.insert(0, QStringLiteral("z"));
    first.unite(second);
    // second iterates y before x; both go before first's own entries.
    EXPECT_EQ(valuesOf(first), (QStringList{"0z", "1y", "1x", "1b", "1a"}));
}
