/*
 * Checks how FilePathString cleans a path and splits it into folder, file name and extension, and
 * how the helpers around it treat folders and variants. A folder keeps its trailing separator, so
 * folder and file name joined give the path again. Comparison is by exact letters, for paths as
 * for the folders in a FolderStringSet.
 */
#include "FilePathString.h"
#include "FolderStringSet.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cctype>
#include <string>

namespace {

// Test names may hold only letters, digits and underscores, so "name.jpg" becomes "name_jpg". The
// cast matters because isalnum is undefined for a negative char.
std::string caseName(const char* text)
{
    std::string name;
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// "." and ".." elements and doubled separators are cleaned away before the
// split, so one file has one path.
TEST(FilePathString, APathIsCleanedBeforeItIsSplit)
{
    struct Case { const char* path; const char* folder; const char* fileName; };
    // "/Photos/2020/../2021/a.jpg" loses "2020/.." and ends up in "/Photos/2021/"; "./a.jpg" is
    // left with no folder at all.
    const Case cases[] = {
        {"/Photos//2020/./IMG_1.CR2", "/Photos/2020/", "IMG_1.CR2"},
        {"/Photos/2020/../2021/a.jpg", "/Photos/2021/", "a.jpg"},
        {"./a.jpg", "", "a.jpg"},
        {"/Photos/sub/./", "/Photos/sub/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const FilePathString path{QString(c.path)};
        EXPECT_EQ(path.folder(), c.folder) << c.path;
        EXPECT_EQ(path.fileName(), c.fileName) << c.path;
    }
}

// The path is also the expected result of toString, so it has to be given in its cleaned form.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* fileName;
    const char* extension;
};

class FilePathStringSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(FilePathStringSplitTest, SplitsAtTheLastSeparator)
{
    const SplitCase& c = GetParam();
    const FilePathString path{QString(c.path)};
    EXPECT_EQ(path.folder(), c.folder);
    EXPECT_EQ(path.fileName(), c.fileName);
    EXPECT_EQ(path.extension(), c.extension);
    EXPECT_EQ(path.toString(), c.path);
}

// The extension starts after the last dot of the file name: "tiff" for "a.tar.tiff", and nothing
// for "v1.2/README", whose dot is in the folder. The index in front keeps test names unique even
// if two paths reduce to the same letters.
INSTANTIATE_TEST_SUITE_P(Paths, FilePathStringSplitTest,
                         ::testing::Values(SplitCase{"/Photos/2020/IMG_1.CR2", "/Photos/2020/", "IMG_1.CR2", "CR2"},
                                           SplitCase{"/Photos/a.tar.tiff", "/Photos/", "a.tar.tiff", "tiff"},
                                           SplitCase{"/Photos/v1.2/README", "/Photos/v1.2/", "README", ""},
                                           SplitCase{"/Photos/sub/", "/Photos/sub/", "", ""},
                                           SplitCase{"name.jpg", "", "name.jpg", "jpg"},
                                           SplitCase{"/trailing.", "/", "trailing.", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::to_string(info.index) + "_" + caseName(info.param.path); });

TEST(FilePathString, ExplicitPartsAndEquality)
{
    // The two parts are joined as given, so the folder already ends in its separator.
    const FilePathString a("/x/", "a.jpg");
    EXPECT_EQ(a, FilePathString(QString("/x/a.jpg")));
    EXPECT_NE(a, FilePathString("/x/", "A.jpg"));
    EXPECT_EQ(a.baseName(), "a");
    EXPECT_TRUE(FilePathString().isEmpty());
}

// An empty path stays empty and does not turn into the root "/".
TEST(ToFolderPath, ExactlyOneTrailingSeparator)
{
    EXPECT_EQ(toFolderPath(""), "");
    EXPECT_EQ(toFolderPath("/"), "/");
    EXPECT_EQ(toFolderPath("/a/b"), "/a/b/");
    EXPECT_EQ(toFolderPath("/a/b/"), "/a/b/");
    EXPECT_EQ(toFolderPath("/a/b///"), "/a/b/");
}

// The file-path role of the item models answers a FilePathString, which
// QVariant::toString turns into nothing.
TEST(ToFilePathText, APathValueReadsAsItsTextAndNothingElseDoes)
{
    // A path and a plain text both give their text; an empty variant and the number 12 give an
    // empty string, not "12".
    const struct
    {
        const char* what;
        QVariant value;
        QString text;
    } cases[] = {
        { "a path", QVariant::fromValue(FilePathString("/x/", "a.jpg")), "/x/a.jpg" },
        { "a text", QVariant(QStringLiteral("/y/b.jpg")), "/y/b.jpg" },
        { "nothing", QVariant(), QString() },
        { "a number", QVariant(12), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toFilePathText(c.value), c.text) << c.what;
    // Shows why the helper is needed: the plain conversion loses the path without any error.
    EXPECT_TRUE(QVariant::fromValue(FilePathString("/x/", "a.jpg")).toString().isEmpty());
}

TEST(FolderStringSet, MembershipFollowsTheFileSystemsCase)
{
    FolderStringSet set{"/a/Photos/"};
    EXPECT_TRUE(set.contains("/a/Photos/"));
    EXPECT_FALSE(set.contains("/a/photos/"));
    // Differs from the first entry only in case, so it is added as a second folder.
    set.insert("/a/photos/");
    EXPECT_EQ(set.size(), 2);
    EXPECT_TRUE(set.remove("/a/Photos/"));
    // Removing one spelling must leave the other in place.
    EXPECT_EQ(set.values(), QList<QString>{"/a/photos/"});
}

} // namespace
