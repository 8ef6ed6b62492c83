#include "BatchSpecification.h"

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
    for (const char* text : {"-bulk=a-=-b-=-jpg", "-bulk=a-=-b-=-c-=-jpg-=-e", "-bulk=", "-bulk=a"})
        EXPECT_FALSE(BatchSpecification::parse(QString::fromLatin1(text)).isValid()) << text;
    // Empty fields still count.
    EXPECT_TRUE(BatchSpecification::parse(QStringLiteral("-bulk=-=--=--=-tif")).isValid());
}

struct FormatCase
{
    const char* text;
    bool valid;
    int fileFormat;
    const char* compression;
    int bitDepthChoice;
};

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
                             return std::string(*info.param.text ? info.param.text : "empty") + "_" +
                                    std::to_string(info.index);
                         });

TEST(BatchSpecification, OutputNamesKeepTheWholeNameBeforeTheExtensionAndThePresetsName)
{
    struct Case
    {
        const char* input;
        const char* output;
    };
    for (const Case& c : {Case{"/in/IMG_1.tar.jpg", "/out/IMG_1.tar - Warm__Look 6.JPG"},
                          Case{"/in/x.y.z.tif", "/out/x.y.z - Warm__Look 6.JPG"},
                          Case{"/in/plain", "/out/plain - Warm__Look 6.JPG"}}) {
        EXPECT_EQ(BatchSpecification::outputFileName(QStringLiteral("/out"), QString::fromLatin1(c.input),
                                                     QStringLiteral("Warm__Look.r1o"), QStringLiteral("JPG"), 6),
                  QString::fromLatin1(c.output))
            << c.input;
    }
    // Only the preset file's own extension goes; a dot inside its name stays.
    EXPECT_EQ(BatchSpecification::outputFileName(QStringLiteral("/out"), QStringLiteral("/in/a.jpg"),
                                                 QStringLiteral("v1.2 Look.R1O"), QStringLiteral("tif"), 1),
              QStringLiteral("/out/a - v1.2 Look 1.tif"));
}

} // namespace
