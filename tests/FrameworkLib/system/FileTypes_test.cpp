/*
 * Checks how paths and extensions map to numeric file type codes, and how the extension lists,
 * filters and comparisons agree with that mapping. Code 0 is the answer for anything unsupported.
 * Codes, list sizes and parts of the list order are fixed here, so a change to the supported types
 * has to be matched in these numbers.
 */
#include "FileTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Replaces what GoogleTest does not allow in a test name; the index added by the caller keeps
// similar paths apart.
std::string caseName(const char* text)
{
    std::string name;
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

struct TypeCase {
    const char* path;
    int code;
};

class FileTypesTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(FileTypesTest, CodeOfPath)
{
    EXPECT_EQ(fileTypeForPath(GetParam().path), GetParam().code) << GetParam().path;
}

// Only the last extension of the file name counts, in any case: "a.tar.tiff" gives 4 for tiff. A
// dot in a folder name does not count, so "/folder.jpg/README" gives 0. The marker text between
// colons has no extension and still has its own code, 6.
INSTANTIATE_TEST_SUITE_P(Paths, FileTypesTest,
                         ::testing::Values(TypeCase{"IMG_0001.JPG", 3}, TypeCase{"a.tar.tiff", 4},
                                           TypeCase{"photo.heic", 10}, TypeCase{"clip.MTS", 8},
                                           TypeCase{"scan.psd", 9}, TypeCase{"frame.R3D", 1},
                                           TypeCase{"frame.r3d", 1}, TypeCase{"/a/b.dng", 7},
                                           TypeCase{"noextension", 0}, TypeCase{"notes.txt", 0},
                                           TypeCase{"::VUDIVODER_SINGLE_IMAGE::", 6},
                                           TypeCase{"/folder.jpg/README", 0}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::to_string(info.index) + "_" + caseName(info.param.path); });

TEST(FileTypes, CodeOfExtension)
{
    EXPECT_EQ(fileTypeForExtension("NEF"), 1);
    EXPECT_EQ(fileTypeForExtension("png"), 5);
    // The dot must already be removed here, unlike in extensionsEquivalent, which accepts it.
    EXPECT_EQ(fileTypeForExtension(".png"), 0);
    EXPECT_EQ(fileTypeForExtension(""), 0);
}

} // namespace

#include "FileExtensionFilter.h"

namespace {

TEST(FileTypes, ExtensionsEquivalent)
{
    EXPECT_TRUE(extensionsEquivalent(".JPG", "jpeg"));
    EXPECT_TRUE(extensionsEquivalent("tif", "TIFF"));
    EXPECT_TRUE(extensionsEquivalent("jpeg", ".jpg"));
    EXPECT_TRUE(extensionsEquivalent(".NEF", "nef"));
    EXPECT_FALSE(extensionsEquivalent("jpg", "tif"));
    // One leading dot is dropped, which leaves ".jpg" here and so no match.
    EXPECT_FALSE(extensionsEquivalent("jpg", "..jpg"));
}

TEST(FileTypes, Cr3Path)
{
    EXPECT_TRUE(isCr3Path("/a/IMG_1.CR3"));
    EXPECT_TRUE(isCr3Path("b.cr3"));
    EXPECT_FALSE(isCr3Path("b.cr2"));
    // The extension of a folder in the path must not decide.
    EXPECT_FALSE(isCr3Path("/x.cr3/file"));
}

TEST(FileTypes, ListsInTableOrder)
{
    const QStringList extensions = supportedFileExtensions();
    ASSERT_EQ(extensions.size(), 62);
    // The list holds this entry in upper case, while the set further down holds it in lower case.
    EXPECT_TRUE(extensions.contains("R3D"));
    const QStringList filters = supportedFileNameFilters();
    ASSERT_EQ(filters.size(), 62);
    EXPECT_EQ(filters.mid(0, 3), (QStringList{"*.jpg", "*.jpeg", "*.tif"}));
    EXPECT_EQ(filters.last(), "*.psd");
    const QString regExp = supportedExtensionsRegExp();
    EXPECT_TRUE(regExp.startsWith("(jpg|jpeg|tif|tiff|png|heic|"));
    EXPECT_TRUE(regExp.endsWith("|vob|psd)"));
    EXPECT_EQ(metadataSuffixExceptions(), QStringList{".x3f"});

    // Every listed extension maps to a code, and the set is the lower-case list.
    for (const QString &extension : extensions)
        EXPECT_NE(fileTypeForExtension(extension), 0) << extension.toStdString();
    const QSet<QString> set = supportedExtensionSet();
    EXPECT_EQ(set.size(), 62);
    EXPECT_TRUE(set.contains("r3d"));
    EXPECT_FALSE(set.contains("R3D"));
}

TEST(FileTypes, FolderListingFilterTakesTheSet)
{
    // With true the filter lets every extension through; with false it checks the supported set,
    // ignoring case.
    const FileExtensionFilter all(true);
    EXPECT_TRUE(all.accepts("txt"));
    const FileExtensionFilter supported(false);
    EXPECT_TRUE(supported.accepts("CR2"));
    EXPECT_TRUE(supported.accepts("R3D"));
    EXPECT_FALSE(supported.accepts("txt"));
    EXPECT_FALSE(supported.accepts(""));
}

} // namespace
