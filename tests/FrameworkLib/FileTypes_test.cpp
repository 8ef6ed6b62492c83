/*
 * Checks the numeric type codes given for whole paths, through a parameterised test, and for bare
 * extensions.
 */
#include "FileTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Makes a path usable in a googletest name by replacing everything but letters and digits:
// "a.tar.tiff" becomes "a_tar_tiff".
std::string caseName(const char* text)
{
    std::string name;
    // The cast is needed because isalnum is undefined for negative char values.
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

// Only the final extension of the last path component counts, so "/folder.jpg/README" gives 0. The
// index in front keeps the generated names unique.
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
    // The extension is expected without its dot; with the dot it matches nothing.
    EXPECT_EQ(fileTypeForExtension(".png"), 0);
    EXPECT_EQ(fileTypeForExtension(""), 0);
}

} // namespace
