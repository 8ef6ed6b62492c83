/*
 * Checks how a "-bulk=" argument is split at "-=-" into input, preset folder, output folder and
 * format, how the format picks the export settings, and how output names are built. The parsing
 * tests go through BatchSpecification::parse and look at the fields of the result after isValid.
 * The format table drives one parameterized test, while the naming test calls outputFileName
 * directly and needs no parsed specification.
 */
#include "BatchSpecification.h"
#include "SettingsManager.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

TEST(BatchSpecification, FourFieldsAreTakenInOrder)
{
    const BatchSpecification s = BatchSpecification::parse(QStringLiteral("-bulk=/in/a.jpg-=-/presets-=-/out-=-jpg"));
    ASSERT_TRUE(s.isValid()) << s.error.toStdString();
    EXPECT_EQ(s.input, QStringLiteral("/in/a.jpg"));
    EXPECT_EQ(s.presetFolder, QStringLiteral("/presets"));
    EXPECT_EQ(s.outputFolder, QStringLiteral("/out"));
    EXPECT_EQ(s.formatText, QStringLiteral("jpg"));
}

TEST(BatchSpecification, AnythingButFourFieldsIsRefused)
{
    // Split at "-=-" these give three, five, one and one parts. The bare "-bulk=" counts as a
    // single empty field, so it is refused for its number of fields and not for being empty.
    for (const char* text : {"-bulk=a-=-b-=-jpg", "-bulk=a-=-b-=-c-=-jpg-=-e", "-bulk=", "-bulk=a"})
        EXPECT_FALSE(BatchSpecification::parse(QString::fromLatin1(text)).isValid()) << text;
    // Empty fields still count.
    EXPECT_TRUE(BatchSpecification::parse(QStringLiteral("-bulk=-=--=--=-tif")).isValid());
}

// One row of the format table. When valid is false the last three members are not looked at, so
// their values in such rows carry no meaning.
struct FormatCase
{
    const char* text;
    bool valid;
    int fileFormat;
    const char* compression;
    int bitDepthChoice;
};

// GoogleTest finds this by argument-dependent lookup and prints the quoted text instead of the raw
// bytes of the struct. It has to stay in the same namespace as FormatCase to be found.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << "\"" << c.text << "\"";
}


class BatchFormat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(BatchFormat, ChoosesTheExportSettings)
{
    const FormatCase& c = GetParam();
    // The first three fields are the same for each row, so a difference in the outcome can come
    // from the format text alone.
    const BatchSpecification s =
        BatchSpecification::parse(QStringLiteral("-bulk=i-=-p-=-o-=-") + QString::fromLatin1(c.text));
    ASSERT_EQ(s.isValid(), c.valid) << c.text;
    if (!c.valid)
        return;
    EXPECT_EQ(s.fileFormat, c.fileFormat);
    EXPECT_EQ(s.compression, QString::fromLatin1(c.compression));
    EXPECT_EQ(s.bitDepthChoice, c.bitDepthChoice);
    // Kept as written: it becomes the file extension.
    EXPECT_EQ(s.formatText, QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, BatchFormat,
                         ::testing::Values(FormatCase{"jpg", true, 3, "", 1}, FormatCase{"JPG", true, 3, "", 1},
                                           FormatCase{"tif", true, 4, "ZIP", 1}, FormatCase{"Psd", true, 9, "", 2},
                                           FormatCase{"png", false, 0, "", 1}, FormatCase{"", false, 0, "", 1},
                                           FormatCase{"jpeg", false, 0, "", 1}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             // GoogleTest wants test names that are unique and not empty. The
                             // index keeps rows apart, and the empty text is spelled out, so the
                             // sixth row is named "empty_5".
                             return std::string(*info.param.text ? info.param.text : "empty") + "_" +
                                    std::to_string(info.index);
                         });

// The image's name without its last extension, then the preset's file name as the
// settings manager builds it, then the running number and the format as
// written.
TEST(BatchSpecification, OutputNamesTakeTheImagesBaseNameAndThePresetsFileName)
{
    struct Case
    {
        const char* input;
        const char* preset;
        const char* format;
        int sequence;
        const char* output;
    };
    for (const Case& c : {Case{"/in/a.jpg", "Warm__Look.r1o", "jpg", 1, "/out/a - Warm__Look.r1o 1.jpg"},
                          Case{"/in/a.v2.jpg", "Warm__Look.r1o", "JPG", 6, "/out/a.v2 - Warm__Look.r1o 6.JPG"},
                          Case{"/in/x.y.z.tif", "v1.2 Look.r1o", "tif", 3, "/out/x.y.z - v1.2 Look.r1o 3.tif"},
                          Case{"/in/plain", "Look.r1o", "psd", 12, "/out/plain - Look.r1o 12.psd"}}) {
        // The folder of the input is dropped and the output folder put in front. The number is not
        // padded, and "/in/plain" has no extension to lose, which gives "plain - Look.r1o 12.psd".
        EXPECT_EQ(BatchSpecification::outputFileName(QStringLiteral("/out"), QString::fromLatin1(c.input),
                                                     QString::fromLatin1(c.preset), QString::fromLatin1(c.format),
                                                     c.sequence),
                  QString::fromLatin1(c.output))
            << c.input;
    }
    // The preset's part as the batch makes it from the preset's category and name.
    EXPECT_EQ(BatchSpecification::outputFileName(QStringLiteral("/out"), QStringLiteral("/in/a.v2.jpg"),
                                                 SettingsManager::presetFileName(QStringLiteral("Tests"),
                                                                                 QStringLiteral("Same")),
                                                 QStringLiteral("jpg"), 2),
              QStringLiteral("/out/a.v2 - Tests__Same.r1o 2.jpg"));
}

} // namespace
