// Keywords and collections from metadata: the program's own paths,
// hierarchical keywords, flat subjects and IPTC keywords, from memory and
// from a file written by exiftool.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "MetaDataIO.h"
#include "MetadataTestFiles.h"
#include "VirtualCopiesFromSidecar.h"
#include "VirtualPathsFromMetadata.h"
#include "VirtualPathsPoolPrivate.h"
#include "XMPLibInitContainer.h"

#include <QTemporaryDir>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

// How gtest shows a path in a failure.
void PrintTo(const VirtualPath& path, std::ostream* out)
{
    *out << path.toString().toStdString();
}

namespace {

VirtualPath keyword(const QStringList& levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, levels);
}

// Asks the pool itself rather than a result, so a test can see what a read registered and not only
// what it returned.
VirtualPathList storedKeywords()
{
    return VirtualPathsPoolPrivate::paths(VirtualPath::KeywordScheme, VirtualPathsPoolPrivate::allPathsPresetId());
}

void setArray(Exiv2::XmpData& xmp, const char* key, Exiv2::TypeId type, const QStringList& texts)
{
    Exiv2::XmpArrayValue value(type);
    // Each read() call on an XmpArrayValue appends one item and does not split it, so "a,b|c" goes
    // in as a single item and any splitting seen later is done by readVirtualPaths.
    for (const QString& text : texts)
        value.read(text.toStdString());
    xmp.add(Exiv2::XmpKey(key), &value);
}

class VirtualPathsFromMetadata : public ::testing::Test
{
protected:
    // The function-local static is built once, before the first test of the suite, and lives until
    // the process ends. The tests need it because an XmpKey with the program's own prefix throws
    // while that prefix is not registered.
    static void SetUpTestSuite() { static XMPLibInitContainer init; }
    // The pool is shared by the whole process. Emptying it before a test keeps earlier keywords
    // from matching flat names, and emptying it afterwards keeps this suite's keywords from other
    // tests.
    void SetUp() override { VirtualPathsPoolPrivate::reset(); }
    void TearDown() override { VirtualPathsPoolPrivate::reset(); }

    Exiv2::XmpData xmp_;
    Exiv2::IptcData iptc_;
};

// The flat "Paris" is dropped because the hierarchy in the same packet already has a level of that
// name, while "Travel" becomes a keyword of one level. The single item "a,b|c" is cut at the comma
// and at the bar into three separate keywords, not into a branch b with c below it.
TEST_F(VirtualPathsFromMetadata, FlatKeywordsEqualToAHierarchyLevelAreNotTakenAlone)
{
    setArray(xmp_, "Xmp.lr.hierarchicalSubject", Exiv2::xmpBag, {QStringLiteral("Places|Europe|Paris")});
    setArray(xmp_, "Xmp.dc.subject", Exiv2::xmpBag, {QStringLiteral("Paris"), QStringLiteral("Travel"),
                                                     QStringLiteral("a,b|c")});
    const VirtualPaths paths = readVirtualPaths(xmp_, iptc_);
    const QSet<VirtualPath> expected = {
        keyword({"Places", "Europe", "Paris"}), keyword({"Travel"}), keyword({"a"}), keyword({"b"}), keyword({"c"})};
    EXPECT_EQ(paths.keywords(), expected);
    EXPECT_TRUE(paths.collections().isEmpty());
    // Registered with the ancestors of the hierarchy.
    const VirtualPathList stored = storedKeywords();
    for (const VirtualPath& path : expected)
        EXPECT_TRUE(stored.contains(path)) << path.toString().toStdString();
    // No metadata entry names this middle level on its own, so it can only have come from
    // registering Places, Europe, Paris.
    EXPECT_TRUE(stored.contains(keyword({"Places", "Europe"})));
}

// The pool is filled before the read, and "paris" then resolves to the stored three-level path
// despite its lower-case p. "Sea" and "Sun" match nothing and become keywords of one level.
TEST_F(VirtualPathsFromMetadata, FlatNamesFindTheCatalogsKeywordAtAnyLevel)
{
    VirtualPathsPoolPrivate::addVirtualPath(keyword({"Places", "Europe", "Paris"}),
                                            VirtualPathsPoolPrivate::allPathsPresetId());
    Exiv2::Iptcdatum entry(Exiv2::IptcKey("Iptc.Application2.Keywords"));
    for (const char* word : {"paris", "Sea", "Sun"}) {
        entry.setValue(word);
        // IPTC keywords are a repeatable dataset and add() stores a copy, so reusing one datum
        // leaves three separate entries.
        iptc_.add(entry);
    }
    const VirtualPaths paths = readVirtualPaths(xmp_, iptc_);
    const QSet<VirtualPath> expected = {keyword({"Places", "Europe", "Paris"}), keyword({"Sea"}), keyword({"Sun"})};
    EXPECT_EQ(paths.keywords(), expected);
}

TEST_F(VirtualPathsFromMetadata, OwnPathsKeepCollectionsAndSkipFolders)
{
    const VirtualPath collection(VirtualPath::CollectionScheme, QStringList{"Trips", "2024"});
    const VirtualPath folder = VirtualPath::parseFolder(QStringLiteral("/photos/2024/"));
    // Of the four stored strings, one is a collection and one a keyword, and both must come back
    // equal to the paths they were written from. The folder path and the text that is no path must
    // show up in neither set.
    setArray(xmp_, "Xmp.brackenfoldlumivane.virtualpaths", Exiv2::xmpBag,
             {collection.toString(), folder.toString(), keyword({"People", "family"}).toString(),
              QStringLiteral("nonsense")});
    // A subject stored as plain text is no array and gives nothing.
    Exiv2::XmpTextValue plain("Plain");
    xmp_.add(Exiv2::XmpKey("Xmp.dc.subject"), &plain);
    const VirtualPaths paths = readVirtualPaths(xmp_, iptc_);
    EXPECT_EQ(paths.collections(), QSet<VirtualPath>{collection});
    EXPECT_EQ(paths.keywords(), QSet<VirtualPath>{keyword({"People", "family"})});
}

// An empty read registers nothing even in the default mode. With LookOnly the result is still
// complete, but neither path reaches the pool, whereas the same call without that argument
// registers what it finds, as the first test shows.
TEST_F(VirtualPathsFromMetadata, LookingOnlyLeavesTheTreesAlone)
{
    EXPECT_TRUE(readVirtualPaths(xmp_, iptc_).isEmpty());
    EXPECT_TRUE(storedKeywords().isEmpty());
    setArray(xmp_, "Xmp.lr.hierarchicalSubject", Exiv2::xmpBag, {QStringLiteral("Places|Rome")});
    setArray(xmp_, "Xmp.dc.subject", Exiv2::xmpBag, {QStringLiteral("Travel")});
    const VirtualPaths paths = readVirtualPaths(xmp_, iptc_, KeywordRegistration::LookOnly);
    EXPECT_EQ(paths.keywords(), (QSet<VirtualPath>{keyword({"Places", "Rome"}), keyword({"Travel"})}));
    EXPECT_TRUE(storedKeywords().isEmpty());
}

TEST_F(VirtualPathsFromMetadata, KeywordsWrittenByExiftool)
{
    if (!ExternalTools::present(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is needed";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.jpg"));
    ASSERT_TRUE(MetadataTestFiles::writeFile(path, MetadataTestFiles::jpegOf(8, 8, 1, 2, 3)));
    ASSERT_TRUE(ExternalTools::exiftoolWrite(
        path, {QStringLiteral("-XMP-lr:HierarchicalSubject=Animals|Birds|Owl"), QStringLiteral("-XMP-dc:Subject=Owl"),
               QStringLiteral("-XMP-dc:Subject=Night"), QStringLiteral("-IPTC:Keywords=Forest"),
               QStringLiteral("-IPTC:Keywords=Birds")}));
    MetaDataIO::ImagePtr image = MetaDataIO::OpenExiv(path);
    ASSERT_TRUE(image);
    const VirtualPaths paths = readVirtualPaths(image->xmpData(), image->iptcData());
    // "Owl" from XMP and "Birds" from IPTC are both levels of the Animals hierarchy and vanish
    // into it, so flat names from either block are checked against the hierarchical ones. "Night"
    // and "Forest" are left as keywords of their own.
    EXPECT_EQ(paths.keywords(), (QSet<VirtualPath>{keyword({"Animals", "Birds", "Owl"}), keyword({"Night"}),
                                                    keyword({"Forest"})}));
}

// The whole text has to match apart from letter case: nothing is trimmed, so " Red" is refused,
// and "Orange" is none of the five names.
TEST(NormalizedColorLabel, FiveNamesInAnyLetterCase)
{
    const struct {
        const char* stored;
        const char* name;
    } cases[] = {{"red", "Red"},      {"Red", "Red"},   {"RED", "Red"},   {"purple", "Purple"}, {"yellow", "Yellow"},
                 {"GREEN", "Green"}, {"bLuE", "Blue"}, {"Orange", ""},   {"None", ""},         {"", ""},
                 {" Red", ""}};
    for (const auto& c : cases) {
        const QString name = normalizedColorLabel(QString::fromLatin1(c.stored));
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.stored;
        // QString compares a null string equal to an empty one, so the line above cannot tell them
        // apart. This one requires a refused label to be null.
        EXPECT_EQ(name.isNull(), *c.name == 0) << c.stored;
    }
}

} // namespace
