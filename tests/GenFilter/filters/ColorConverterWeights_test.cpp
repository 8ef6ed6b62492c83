/*
 * Checks that ColorConverterWeights reads eight values from a blank-separated text and writes them
 * back as text. The parse cases start from values of -7, so an expected -7 means that the parser
 * wrote nothing there.
 */
#include "ColorConverterWeights.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ParseCase
{
    const char *text;
    // Needs eight entries, because the test reads indices 0 to 7 without asking for the size.
    std::vector<double> expected;
};

class ColorConverterWeightsTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ColorConverterWeightsTest, ParsesTheConverterText)
{
    ColorConverterWeights weights;
    for (double &v : weights.values)
        v = -7; // shows which values were left alone
    weights.parseNumberList(QString::fromLatin1(GetParam().text));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(weights.values[i], GetParam().expected[i]) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColorConverterWeightsTest,
    ::testing::Values(
        ParseCase{"0 40 -10 0 -40 10 0 0", {0, 40, -10, 0, -40, 10, 0, 0}},
        ParseCase{"1 2 3 4 5 6 7 8", {1, 2, 3, 4, 5, 6, 7, 8}},
        // Seven numbers: the six colours only.
        ParseCase{"1 2 3 4 5 6 7", {1, 2, 3, 4, 5, 6, -7, -7}},
        // Two blanks after the first number make an empty second part.
        ParseCase{"1  2 3 4 5 6", {1, 0, 2, 3, 4, 5, -7, -7}},
        ParseCase{"1 x 3 4 5 6", {1, 0, 3, 4, 5, 6, -7, -7}},
        ParseCase{"1 2 3 4 5", {-7, -7, -7, -7, -7, -7, -7, -7}},
        ParseCase{"", {-7, -7, -7, -7, -7, -7, -7, -7}}));

TEST(ColorConverterWeights, TextOfEightNumbers)
{
    ColorConverterWeights weights;
    // Six numbers set only values 0 to 5, so the two zeros at the end of the text are what a new
    // object starts with.
    weights.parseNumberList(QStringLiteral("10 20 30 40 50 60.5"));
    EXPECT_EQ(weights.toText(), QStringLiteral("10 20 30 40 50 60.5 0 0"));
}

} // namespace
