#include "VirtualPathsPreset.h"

#include <gtest/gtest.h>

namespace {

VirtualPath kw(const char* levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, QString::fromUtf8(levels).split(QLatin1Char('|')));
}

QStringList texts(const VirtualPathList& paths)
{
    QStringList result;
    for (const VirtualPath& path : paths)
        result << path.fragments().join(QLatin1Char('|'));
    return result;
}

// The tree rules a preset keeps after every change: each stored path has its
// ancestors stored, the order puts a path right before its branch, and the
// level index names exactly the stored paths.
void expectTree(const VirtualPathsPreset& preset)
{
    const VirtualPathList paths = preset.paths();
    for (int i = 0; i < paths.size(); ++i) {
        const VirtualPath& path = paths.at(i);
        SCOPED_TRACE(path.toString().toStdString());
        EXPECT_EQ(path.schemeType(), preset.scheme());
        EXPECT_FALSE(path.isEmpty());
        if (path.fragments().size() > 1) {
            // Ancestors are kept without the data of a path below them.
            const VirtualPath up = path.parent();
            EXPECT_TRUE(preset.contains(up.withoutData(up)));
        }
        for (int j = i + 1; j < paths.size(); ++j) {
            // Once a later path is outside the branch, no path after it is inside.
            if (!paths.at(j).toString().startsWith(path.toString(), Qt::CaseInsensitive)) {
                for (int k = j + 1; k < paths.size(); ++k)
                    EXPECT_FALSE(paths.at(k).toString().startsWith(path.toString(), Qt::CaseInsensitive));
                break;
            }
        }
        for (const QString& level : path.fragments())
            EXPECT_TRUE(preset.pathsWithFragment(level).contains(path));
    }
}

TEST(VirtualPathsPreset, AddStoresMissingAncestorsFirst)
{
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QStringLiteral("set"));
    EXPECT_EQ(texts(preset.add(kw("a|b|c"))), (QStringList { "a", "a|b", "a|b|c" }));
    VirtualPath stored;
    EXPECT_TRUE(preset.add(kw("a|b|c"), &stored).isEmpty());
    EXPECT_EQ(stored, kw("a|b|c"));

    // Below a stored ancestor the path is kept as it is, and without its
    // data besides; the caller gets the path with its data back.
    const VirtualPath noted(QStringLiteral("kywd:||a|d;note|"));
    EXPECT_EQ(preset.add(noted, &stored), VirtualPathList { noted });
    EXPECT_EQ(stored.toString(), QStringLiteral("kywd:||a|d;note|"));
    EXPECT_TRUE(preset.contains(noted));
    EXPECT_TRUE(preset.contains(VirtualPath(QStringLiteral("kywd:||a|d|"))));
    // A smart collection keeps its query; its new parent does not take it.
    VirtualPathsPreset collections(VirtualPath::CollectionScheme, QString());
    const VirtualPath smart(QStringLiteral("coll:||Smart|Recent;?:/rating 3|"));
    ASSERT_TRUE(smart.isDynamic());
    EXPECT_EQ(texts(collections.add(smart, &stored)), (QStringList { "Smart", "Smart|Recent" }));
    EXPECT_EQ(stored, smart);
    EXPECT_EQ(texts(collections.paths()), (QStringList { "Smart", "Smart|Recent" }));
    EXPECT_FALSE(collections.paths().first().isDynamic());
    EXPECT_TRUE(collections.paths().last().isDynamic());

    // Letter case does not make a second path: the first spelling stays.
    preset.add(kw("animals"));
    EXPECT_TRUE(preset.add(kw("Animals"), &stored).isEmpty());
    EXPECT_EQ(stored, kw("animals"));

    stored = kw("untouched");
    EXPECT_TRUE(preset.add(VirtualPath(QStringLiteral("coll:||x|")), &stored).isEmpty());
    EXPECT_EQ(stored, kw("untouched"));
    EXPECT_TRUE(preset.add(VirtualPath(QStringLiteral("kywd:||"))).isEmpty());
    expectTree(preset);
}

TEST(VirtualPathsPreset, RemoveTakesTheBranchLastFirst)
{
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString(), { kw("a|b|c"), kw("ab") });
    EXPECT_EQ(texts(preset.remove(kw("a"))), (QStringList { "a|b|c", "a|b", "a" }));
    EXPECT_EQ(texts(preset.paths()), QStringList { "ab" });
    EXPECT_TRUE(preset.pathsWithFragment(QStringLiteral("b")).isEmpty());
    EXPECT_TRUE(preset.remove(kw("gone")).isEmpty());
    // The empty root names no branch.
    EXPECT_TRUE(preset.remove(VirtualPath(QStringLiteral("kywd:||"))).isEmpty());
    EXPECT_EQ(preset.size(), 1);
}

TEST(VirtualPathsPreset, OrderAndBranchesFollowOneCaseRule)
{
    // a, A|x and a|y: the branch of a holds all three, so nothing is left
    // without its ancestor.
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString());
    preset.add(kw("a"));
    preset.add(kw("A|x"));
    preset.add(kw("a|y"));
    expectTree(preset);
    EXPECT_EQ(texts(preset.remove(kw("A"))), (QStringList { "a|y", "A|x", "a" }));
    EXPECT_EQ(preset.size(), 0);
}

TEST(VirtualPathsPreset, RenameMovesTheBranch)
{
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString(), { kw("a|b") });
    const VirtualPathsPreset::Renames renames = preset.rename(kw("a"), kw("x|y"));
    ASSERT_EQ(renames.size(), 2);
    EXPECT_EQ(renames.at(0), qMakePair(kw("a|b"), kw("x|y|b")));
    EXPECT_EQ(renames.at(1), qMakePair(kw("a"), kw("x|y")));
    EXPECT_EQ(texts(preset.paths()), (QStringList { "x", "x|y", "x|y|b" }));
    expectTree(preset);

    // Onto itself, into its own branch, from the empty root or across schemes: nothing moves.
    for (const auto& move : QList<QPair<VirtualPath, VirtualPath>> {
             { kw("x"), kw("x") },
             { kw("x"), kw("x|y|z") },
             { kw("x"), kw("X|q") },
             { VirtualPath(QStringLiteral("kywd:||")), kw("z") },
             { kw("x"), VirtualPath(QStringLiteral("coll:||z|")) } }) {
        EXPECT_TRUE(preset.rename(move.first, move.second).isEmpty()) << move.second.toString().toStdString();
    }
    EXPECT_EQ(preset.size(), 3);
}

TEST(VirtualPathsPreset, ANameFindsTheFirstPathHoldingItAtAnyLevel)
{
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString(), { kw("animals|dog"), kw("pets|dog") });
    bool created = true;
    EXPECT_EQ(preset.findOrCreateByName(QStringLiteral("Dog"), &created), kw("animals|dog"));
    EXPECT_FALSE(created);
    EXPECT_EQ(preset.findOrCreateByName(QStringLiteral("PETS"), &created), kw("pets"));
    EXPECT_FALSE(created);
    EXPECT_EQ(preset.size(), 4);
    // No stored path holds the level: the one-level path is made.
    EXPECT_EQ(preset.findOrCreateByName(QStringLiteral("Cat"), &created), kw("Cat"));
    EXPECT_TRUE(created);
    EXPECT_EQ(preset.findOrCreateByName(QStringLiteral("cat"), &created), kw("Cat"));
    EXPECT_FALSE(created);
    EXPECT_EQ(texts(preset.pathsWithFragment(QStringLiteral("cat"))), QStringList { "Cat" });
    EXPECT_EQ(preset.size(), 5);
    EXPECT_TRUE(preset.findOrCreateByName(QStringLiteral(" ; "), &created).isEmpty());
    EXPECT_FALSE(created);
    expectTree(preset);
}

// A flat keyword read from a file names the catalog's keyword of that last
// level at any depth: the first in the preset's order, whatever the case,
// and the answer follows removals and renames.
TEST(VirtualPathsPreset, ANameFindsTheFirstPathEndingInItAtAnyDepth)
{
    VirtualPathsPreset preset(VirtualPath::KeywordScheme, QString(),
                              { kw("pets|Dog"), kw("animals|dog"), kw("dogs|puppy"), kw("Straße") });
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("DOG")), kw("animals|dog"));
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("straSSe")), VirtualPath());
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("STRASSE")), VirtualPath());
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("straße")), kw("Straße"));
    // An ancestor is a stored path of its own, ending in its own level.
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("Dogs")), kw("dogs"));
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("puppy")), kw("dogs|puppy"));
    EXPECT_TRUE(preset.pathEndingIn(QStringLiteral("cat")).isNull());

    preset.remove(kw("animals"));
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("dog")), kw("pets|Dog"));
    preset.rename(kw("pets"), kw("family"));
    EXPECT_EQ(preset.pathEndingIn(QStringLiteral("dog")), kw("family|Dog"));
    preset.remove(kw("family"));
    EXPECT_TRUE(preset.pathEndingIn(QStringLiteral("dog")).isNull());
    expectTree(preset);
}

TEST(VirtualPathsPreset, EqualityIgnoresTheIdAndLetterCaseOfTheOrder)
{
    const VirtualPathsPreset a(VirtualPath::KeywordScheme, QStringLiteral("A"), { kw("x|y") });
    const VirtualPathsPreset b(VirtualPath::KeywordScheme, QStringLiteral("B"), { kw("x|y") });
    EXPECT_EQ(a, b);
    EXPECT_NE(a, VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("A"), { kw("x") }));
    EXPECT_NE(a, VirtualPathsPreset(VirtualPath::CollectionScheme, QStringLiteral("A"), { VirtualPath(QStringLiteral("coll:||x|y|")) }));
    // Same order without regard to case, but the index tells the spellings apart.
    EXPECT_NE(a, VirtualPathsPreset(VirtualPath::KeywordScheme, QStringLiteral("A"), { kw("X|Y") }));
    EXPECT_EQ(VirtualPathsPreset().scheme(), VirtualPath::UnknownScheme);
}

} // namespace
