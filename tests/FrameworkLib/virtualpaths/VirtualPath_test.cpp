/*
 * Checks paths made of a scheme, levels and optional data, and the container that groups such
 * paths by scheme. Many tests go from text to path and back, because the encoded text must read
 * back as the same path. The others cover relations in the tree, display text, typed lists, moves
 * to another parent and comparisons that ignore letter case. Tables hold the parsing cases, with a
 * trace naming the text that failed.
 */
#include "VirtualPath.h"
#include "VirtualPaths.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds this overload through the namespace of QString, the global one, so it has to stand
// outside the unnamed namespace below. It makes a failed comparison show readable, quoted text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The three flags are separate. An unknown scheme gives a path that is neither null nor valid, and
// "coll:||Best;?:/" counts as empty although it has a level.
struct Parsed
{
    const char* text;
    bool null;
    bool valid;
    bool empty;
    VirtualPath::SchemeType scheme;
    QStringList fragments;
    const char* data;
    const char* encoded;
};

TEST(VirtualPath, ParsesEncodedTexts)
{
    // The encoded text is a normal form: the scheme in lower case and a closing "|" after the last
    // level or the data. So "kywd:||abc" comes back as "kywd:||abc|". Without the "||" after the
    // scheme the text gives a null path.
    const Parsed cases[] = {
        { "kywd:", true, false, true, VirtualPath::UnknownScheme, {}, "", "" },
        { ":||abc", true, false, true, VirtualPath::UnknownScheme, {}, "", "" },
        { "kywd:||", false, true, true, VirtualPath::KeywordScheme, {}, "", "kywd:||" },
        { "kywd:||abc", false, true, false, VirtualPath::KeywordScheme, { "abc" }, "", "kywd:||abc|" },
        { "KYWD:||abc|def|ghi|", false, true, false, VirtualPath::KeywordScheme, { "abc", "def", "ghi" }, "", "kywd:||abc|def|ghi|" },
        { "kywd:||abc|def|ghi;data", false, true, false, VirtualPath::KeywordScheme, { "abc", "def", "ghi" }, "data",
          "kywd:||abc|def|ghi;data|" },
        { "kywd:||abc|def|ghi;data|", false, true, false, VirtualPath::KeywordScheme, { "abc", "def", "ghi" }, "data",
          "kywd:||abc|def|ghi;data|" },
        { "coll:||Best;?:/", false, true, true, VirtualPath::CollectionScheme, { "Best" }, "?:/", "coll:||Best;?:/|" },
        { "fldr:|||Users|none|", false, true, false, VirtualPath::FolderScheme, { "", "Users", "none" }, "", "fldr:|||Users|none|" },
        // A folder name may hold ";": folder paths have no data part.
        { "fldr:||a|;x|", false, true, false, VirtualPath::FolderScheme, { "a", ";x" }, "", "fldr:||a|;x|" },
        { "abcd:||x|", false, false, true, VirtualPath::UnknownScheme, {}, "", "abcd:||" },
    };
    for (const Parsed& c : cases) {
        const VirtualPath path { QString::fromUtf8(c.text) };
        SCOPED_TRACE(c.text);
        EXPECT_EQ(path.isNull(), c.null);
        EXPECT_EQ(path.isValid(), c.valid);
        EXPECT_EQ(path.isEmpty(), c.empty);
        EXPECT_EQ(path.schemeType(), c.scheme);
        EXPECT_EQ(path.fragments(), c.fragments);
        EXPECT_EQ(path.data().toString(), QString::fromUtf8(c.data));
        EXPECT_EQ(path.toString(), QString::fromUtf8(c.encoded));
        // The hash is taken from the normal form with a fixed seed of 0, so texts that differ only
        // in the closing "|" hash alike. Paths that are not valid hash to 0.
        EXPECT_EQ(path.hash(), path.isValid() ? qHash(path.toString(), 0) : 0u);
    }
}

TEST(VirtualPath, ConstructorsSanitiseAndEncode)
{
    EXPECT_EQ(VirtualPath(VirtualPath::KeywordScheme, { "abc", "def", "ghi" }).toString(), QStringLiteral("kywd:||abc|def|ghi|"));
    EXPECT_EQ(VirtualPath(VirtualPath::KeywordScheme, { "abc", "def", "ghi" }, VirtualPath::Data::fromString("data")).toString(),
              QStringLiteral("kywd:||abc|def|ghi;data|"));
    // The single-string form makes one level: the ";" and the outer blanks go, while " > " is kept
    // as part of the name.
    EXPECT_EQ(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral(";People > family ")).fragments(),
              QStringList { "People > family" });
    // Data needs a level to belong to, so it is dropped from the bare root.
    EXPECT_EQ(VirtualPath(VirtualPath::KeywordScheme, {}, VirtualPath::Data::fromString("data")).toString(),
              QStringLiteral("kywd:||"));
    // Equality minds letter case, and the data counts as well.
    EXPECT_NE(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("cow")), VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("Cow")));
    EXPECT_NE(VirtualPath(QStringLiteral("kywd:||abc|def|ghi;data")), VirtualPath(QStringLiteral("kywd:||abc|def|ghi")));
    // One character after "?:/" is too short to be valid data; two are enough.
    EXPECT_FALSE(VirtualPath::Data::fromString("?:/x").isValid());
    EXPECT_TRUE(VirtualPath::Data::fromString("?:/xy").isValid());
    EXPECT_TRUE(VirtualPath(QStringLiteral("coll:||Smart;?:/stars>3|")).isDynamic());
}

TEST(VirtualPath, FoldersRoundTrip)
{
    // Folder texts must come back character for character, with doubled slashes, "..", blanks and
    // "|" inside names included.
    for (const char* folder : { "/", "/Users/none/", "//Network/Shared/", "////Network/Shared/../Not Shared/", "C:/|/", " /", "",
                                "/|Users/none|/", "//Net|work/Shared|/" }) {
        const QString text = QString::fromUtf8(folder);
        const VirtualPath path = VirtualPath::parseFolder(text);
        EXPECT_EQ(path.toFolder(), text) << folder;
        // The second trip goes through the encoded text, where a "|" in a folder name could be
        // taken for the end of a level.
        EXPECT_EQ(VirtualPath(path.toString()).toFolder(), text) << folder;
    }
    EXPECT_TRUE(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("x")).toFolder().isEmpty());
}

TEST(VirtualPath, TreeRelations)
{
    const VirtualPath abc(VirtualPath::KeywordScheme, QStringLiteral("abc"));
    const VirtualPath deep(QStringLiteral("kywd:||abc|def|ghi|"));
    EXPECT_TRUE(abc.isAncestorOf(deep));
    EXPECT_FALSE(deep.isAncestorOf(abc));
    // The relation is strict: a path is not its own ancestor.
    EXPECT_FALSE(abc.isAncestorOf(abc));
    // Levels are compared whole, so "ab" is no ancestor of "abc" although its text is a prefix.
    EXPECT_FALSE(VirtualPath(VirtualPath::KeywordScheme, QStringLiteral("ab")).isAncestorOf(abc));
    EXPECT_EQ(deep.parent().parent(), abc);
    // Walking up from a one-level path gives the root of its scheme and then a null path, which is
    // where a loop over parents ends.
    EXPECT_EQ(abc.parent().toString(), QStringLiteral("kywd:||"));
    EXPECT_TRUE(abc.parent().parent().isNull());
    EXPECT_EQ(abc.child(QStringLiteral("def")).child(QStringLiteral("ghi")), deep);
    // The parent keeps the data of the path it was taken from. A caller that wants the plain
    // ancestor has to strip it.
    EXPECT_EQ(VirtualPath(QStringLiteral("kywd:||a|b;note|")).parent().toString(), QStringLiteral("kywd:||a;note|"));
}

TEST(VirtualPath, LevelsWithSeparatorsSurviveTheEncodedText)
{
    // A level holding "|" or ";" must read back as the same single level.
    const VirtualPath keyword(VirtualPath::KeywordScheme, QStringList { "AC|DC", "x;y" });
    // Keyword levels give up their separators on construction, "|" becoming "/" and ";" a blank,
    // so what is stored is already stable when encoded. A folder name keeps its ";".
    EXPECT_EQ(keyword.fragments(), (QStringList { "AC/DC", "x y" }));
    EXPECT_EQ(VirtualPath(keyword.toString()), keyword);
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/photos/a;b/"));
    EXPECT_EQ(VirtualPath(folder.toString()).toFolder(), QStringLiteral("/photos/a;b/"));
    // Non-ASCII levels keep every character.
    const VirtualPath word(VirtualPath::KeywordScheme, QStringList { QString::fromUtf8("Ärger"), QString::fromUtf8("東京") });
    EXPECT_EQ(VirtualPath(word.toString()).fragments(), word.fragments());
}

TEST(VirtualPath, DisplayTextAndTypedLists)
{
    const VirtualPath oneLevel(QStringLiteral("kywd:||People > family|"));
    // A ">" inside a level is written as a character reference, because " > " separates levels in
    // display text. Without it, this one level would read back as two.
    EXPECT_EQ(oneLevel.displayString(), QStringLiteral("People &#x3e family"));
    EXPECT_EQ(VirtualPath::fromDisplayString(oneLevel.displayString(), VirtualPath::KeywordScheme), oneLevel);
    const VirtualPath twoLevels(QStringLiteral("kywd:||People|family|"));
    EXPECT_EQ(twoLevels.displayString(), QStringLiteral("People > family"));
    EXPECT_EQ(VirtualPath::fromDisplayString(QStringLiteral("People > family"), VirtualPath::KeywordScheme), twoLevels);
    // Only a ">" with blanks around it separates levels.
    EXPECT_EQ(VirtualPath::fromDisplayString(QStringLiteral("a>b"), VirtualPath::KeywordScheme).fragments(),
              QStringList { "a>b" });

    // The comma ends a path, and both " > " and "|" separate levels within one.
    const QSet<VirtualPath> typed = VirtualPath::parseList(VirtualPath::KeywordScheme, QStringLiteral("People > family, Places|Paris"));
    EXPECT_EQ(typed, (QSet<VirtualPath> { twoLevels, VirtualPath(QStringLiteral("kywd:||Places|Paris|")) }));
    // Repeated entries and pieces made only of blanks and separators vanish, which leaves the
    // single path a.
    EXPECT_EQ(VirtualPath::parseList(VirtualPath::CollectionScheme, QStringLiteral(" a ;a; ,> | ,")),
              QSet<VirtualPath> { VirtualPath(QStringLiteral("coll:||a|")) });
    EXPECT_TRUE(VirtualPath::parseList(VirtualPath::KeywordScheme, QString()).isEmpty());
}

TEST(VirtualPath, RebasedAndWithoutData)
{
    const VirtualPath from(QStringLiteral("kywd:||a|"));
    const VirtualPath to(QStringLiteral("kywd:||x|y|"));
    // The prefix a is replaced by x|y, the rest of the levels is kept and the data is dropped.
    EXPECT_EQ(VirtualPath(QStringLiteral("kywd:||a|b;note|")).rebased(from, to).toString(), QStringLiteral("kywd:||x|y|b|"));
    EXPECT_EQ(from.rebased(from, to), to);
    const VirtualPath other(QStringLiteral("kywd:||ab|c|"));
    // The level "ab" only begins like "a", so the path lies outside the moved branch and comes
    // back unchanged.
    EXPECT_EQ(other.rebased(from, to), other);
    EXPECT_EQ(VirtualPath(QStringLiteral("kywd:||")).rebased(from, to).toString(), QStringLiteral("kywd:||"));

    const VirtualPath noted(QStringLiteral("kywd:||a|b;note|"));
    // Data is stripped when the path lies in the branch given. Here a holds a|b, whereas a|b|c in
    // the next check does not, so the note stays.
    EXPECT_EQ(noted.withoutData(from).toString(), QStringLiteral("kywd:||a|b|"));
    EXPECT_EQ(noted.withoutData(VirtualPath(QStringLiteral("kywd:||a|b|c|"))), noted);
}

TEST(VirtualPath, ListsIgnoringCase)
{
    VirtualPathList list { VirtualPath(QStringLiteral("kywd:||Dog|")), VirtualPath(QStringLiteral("kywd:||cat|")),
                           VirtualPath(QStringLiteral("kywd:||DOG|")) };
    EXPECT_TRUE(containsIgnoringCase(list, VirtualPath(QStringLiteral("kywd:||dog|"))));
    // Only letter case is ignored; the scheme still has to agree.
    EXPECT_FALSE(containsIgnoringCase(list, VirtualPath(QStringLiteral("coll:||dog|"))));
    // The result is the number of entries removed, here Dog and DOG.
    EXPECT_EQ(removeAllIgnoringCase(list, VirtualPath(QStringLiteral("kywd:||dog|"))), 2);
    EXPECT_EQ(list, VirtualPathList { VirtualPath(QStringLiteral("kywd:||cat|")) });
}

TEST(VirtualPaths, GroupsBySchemeAndMatches)
{
    const VirtualPath people(QStringLiteral("kywd:||People|"));
    const VirtualPath family(QStringLiteral("kywd:||People|family|"));
    const VirtualPath best(QStringLiteral("coll:||Best|"));
    VirtualPaths item(VirtualPathList { family, best });
    EXPECT_EQ(item.keywords(), KeywordPaths { family });
    EXPECT_EQ(item.collections(), CollectionPaths { best });
    EXPECT_EQ(item.toSet().size(), 2);
    EXPECT_TRUE(item.contains(family));
    EXPECT_FALSE(item.contains(people));
    // The item holds only People|family, so People itself is found just when descendants count.
    EXPECT_TRUE(item.contains(people, VirtualPaths::DescendantMatch));
    EXPECT_TRUE(item.containsDescendantOf(people));
    EXPECT_FALSE(item.containsAncestorOf(people));
    EXPECT_FALSE(item.contains(VirtualPath(QStringLiteral("coll:||People|")), VirtualPaths::DescendantMatch));

    const VirtualPaths wanted(VirtualPathList { people, best });
    EXPECT_TRUE(item.matches(wanted, 0, 5));
    EXPECT_TRUE(item.matches(wanted, 1, 5));
    EXPECT_FALSE(item.matches(wanted, 2, 5));
    EXPECT_FALSE(item.matches(wanted, 0, 1));
    EXPECT_TRUE(VirtualPaths().matches(wanted, 2, 5));
    // Holding nothing fails against two wanted paths, but with the same numbers it passes when
    // nothing is wanted.
    EXPECT_FALSE(VirtualPaths().matches(wanted, 0, 5));
    EXPECT_TRUE(VirtualPaths().matches(VirtualPaths(), 0, 5));

    // Replacing the keywords leaves the other schemes alone, so the collection is still there.
    item.setKeywords({});
    EXPECT_EQ(item.toSet(), VirtualPathSet { best });
    // The null string in the list is skipped and does not become a keyword.
    EXPECT_TRUE(VirtualPaths(QStringList { QString(), QStringLiteral("kywd:||x|") }).keywords().size() == 1);
}

} // namespace
