/*
 * Checks an estimator of scene light on synthetic images of a single colour: the parameter set
 * chosen for a brightness, the estimated shift, white point and temperature, and the text it
 * appends to a diagnostics file. An image passes through AutoAnalysisTools, with setInputImage
 * before calc_levels, then reset hands the tools and two strengths to the estimator, and estimate
 * fills in the result members. The dump folder is static state, so the test that changes it also
 * puts the old value back.
 */
#include "IlluminantEstimator.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "ImagingAlgorithm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// All three channels of a pixel are scaled by the same k, so the ratios between them, and with
// them the chroma, are equal across the frame. k runs from 0.5 in the first column to 0.5 +
// 119/120, about 1.49, in the last.
BFImageBufferPtr grey(float r, float g, float b)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, 120, 100), 4);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x)
        {
            // A mild ramp so half the frame lies above the mean.
            float const k = 0.5f + float(x) / 120.0f;
            float* p = TypedSample<float>(*image, x, y, 0);
            p[0] = r * k, p[1] = g * k, p[2] = b * k;
        }
    return image;
}

TEST(IlluminantEstimator, BrightnessSchedule)
{
    IlluminantEstimator e;
    // The comparison is exact on purpose: at these brightnesses the schedule must hand back one
    // set unchanged, with no trace of blending. Values beyond the last step, such as 12, stay at
    // daylightSet.
    auto same = [](IlluminantParameterSet const& a, IlluminantParameterSet const& b) {
        return a.gmSigma == b.gmSigma && a.illSigma == b.illSigma && a.minWeight == b.minWeight &&
               a.highlightBlend == b.highlightBlend && a.beakRadius == b.beakRadius && a.ill_o == b.ill_o &&
               a.useBeak == b.useBeak;
    };
    EXPECT_TRUE(same(e.setForBrightness(-7.0f), e.nightSet));
    EXPECT_TRUE(same(e.setForBrightness(0.0f), e.dimSet));
    EXPECT_TRUE(same(e.setForBrightness(9.0f), e.daylightSet));
    EXPECT_TRUE(same(e.setForBrightness(12.0f), e.daylightSet));
    // Half-way blends.
    struct Case { float bv; IlluminantParameterSet const *a, *b; } const cases[] = {
        {-5.75f, &e.dimSet, &e.nightSet}, {4.5f, &e.midSet, &e.dimSet}, {7.0f, &e.brightSet, &e.midSet},
        {8.5f, &e.daylightSet, &e.brightSet}};
    for (auto const& c : cases)
    {
        // Each brightness sits in the middle of a transition, so both sets weigh one half. At 4.5,
        // for example, the result is the average of midSet and dimSet.
        IlluminantParameterSet const s = e.setForBrightness(c.bv);
        EXPECT_FLOAT_EQ(s.illSigma, 0.5f * (c.a->illSigma + c.b->illSigma)) << c.bv;
        EXPECT_FLOAT_EQ(s.beakRadius, 0.5f * (c.a->beakRadius + c.b->beakRadius)) << c.bv;
        EXPECT_FLOAT_EQ(s.highlightBlend, 0.5f * (c.a->highlightBlend + c.b->highlightBlend)) << c.bv;
    }
}

// The estimate of a scene of one colour at a white-balance strength.
struct Scene
{
    Scene(float r, float g, float b, float strength)
    {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. The order matters: the tools need their image and levels before reset
        // receives them.
        EXPECT_TRUE(tools.setInputImage(grey(r, g, b)));
        EXPECT_TRUE(tools.calc_levels());
        EXPECT_TRUE(estimator.reset(tools, strength, strength));
        EXPECT_TRUE(estimator.estimate());
    }
    AutoAnalysisTools tools;
    IlluminantEstimator estimator;
};

TEST(IlluminantEstimator, NeutralAndWarmScenes)
{
    // Equal ProPhoto channels are the ProPhoto white, D50.
    Scene neutralScene(0.18f, 0.18f, 0.18f, 0.5f);
    IlluminantEstimator const& neutral = neutralScene.estimator;
    EXPECT_NEAR(neutral.p_gm, 0.0f, 0.5f);
    EXPECT_NEAR(neutral.p_ill, 0.0f, 0.5f);
    EXPECT_NEAR(neutral.whiteX, 0.3457, 2e-3);
    EXPECT_NEAR(neutral.whiteY, 0.3585, 2e-3);
    EXPECT_NEAR(neutral.temperature, 5000.0, 60.0);

    // A warm cast (more red, less blue) reads as warmer light. Every pixel
    // has the chroma of 0.415 stops from red down to blue:
    // ill = 0.4082483 x (B - R) = -169.44 CV, strength 50 % keeping it.
    Scene warm(0.2f, 0.18f, 0.15f, 0.5f);
    // log2(0.15 / 0.2) is -0.415 stops; at 1000 CV a stop, times 0.4082483, that makes -169.44.
    // Green plays no part in this value.
    EXPECT_NEAR(warm.estimator.p_ill, -169.44f, 1.0f);
    EXPECT_LT(warm.estimator.temperature, neutral.temperature - 300.0);

    // Strength 0 takes the estimate away; 150 % doubles it (clamped at 2).
    EXPECT_EQ(Scene(0.2f, 0.18f, 0.15f, 0.0f).estimator.p_ill, 0.0f);
    // Twice -169.44 is -338.88, and the tolerance is doubled along with it.
    EXPECT_NEAR(Scene(0.2f, 0.18f, 0.15f, 1.5f).estimator.p_ill, 2.0f * -169.44f, 2.0f);
}

TEST(IlluminantEstimator, DiagnosticsAreAppendedInsideTheDumpFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkdir("dumps");
    // The closing slash is needed, because the file paths below are formed by plain concatenation.
    QString const folder = root.path() + "/dumps/";
    QString const before = ImagingAlgorithm::dumpFolder();
    ImagingAlgorithm::setDumpFolder(folder);
    {
        // The line written here must still be there at the end, which shows that the estimator
        // appends. The block closes the file before the estimator opens it.
        QFile earlier(folder + "diagnostics.txt");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    AutoAnalysisTools tools;
    ASSERT_TRUE(tools.setInputImage(grey(0.18f, 0.18f, 0.18f)));
    ASSERT_TRUE(tools.calc_levels());
    IlluminantEstimator e;
    e.diagnostics = true;
    // Each estimate appends one block, so every label has to turn up twice.
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(e.reset(tools, 0.5f, 0.5f));
        ASSERT_TRUE(e.estimate());
    }
    // Names that lead elsewhere are refused and write nothing.
    for (QString const& name : {QString("../outside.txt"), root.path() + "/absolute.txt", QString(".."), QString()})
    {
        e.diagnosticsFile = name;
        EXPECT_FALSE(e.appendDiagnostics("text\n")) << name.toStdString();
    }
    // Both "../outside.txt" and the absolute path would land directly in root. The dumps folder is
    // not listed, since only files are asked for.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList());
    // Without a dump folder even a plain file name is refused.
    ImagingAlgorithm::setDumpFolder(QString());
    e.diagnosticsFile = "diagnostics.txt";
    EXPECT_FALSE(e.appendDiagnostics("text\n"));
    ImagingAlgorithm::setDumpFolder(before);

    QFile file(folder + "diagnostics.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString const text = QString::fromUtf8(file.readAll());
    // Without capture data the estimate takes the no-capture set.
    EXPECT_TRUE(text.startsWith("earlier\nminWeight            0.100\nbeakRadius           0.400\n"));
    EXPECT_EQ(text.count("minWeight"), 2);
    EXPECT_EQ(text.count("use beak            1\n"), 2);
    EXPECT_TRUE(text.endsWith("\n\n"));
}

}  // namespace
