/*
 * Checks how LensProfile turns calibration tables into a model and its constants for a given focal
 * length, aperture and distance. Each test fills an XML::Calibration, wraps it with profileWith,
 * queries it through at and compares the constants with numbers worked out by hand. Those numbers
 * pin the interpolation between entries, the end entries held outside a table's range, and which
 * model wins when several tables are filled.
 */
#include "LensProfile.h"

#include <gtest/gtest.h>

namespace {

LensProfile profileWith(const XML::Calibration& calibration)
{
    auto lens = std::make_unique<XML::Lens>();
    lens->calibration = calibration;
    return LensProfile(std::move(lens), 1.0);
}

struct Models
{
    ModelParameters distortion, tca, vignetting;
};

// One call fills all three models, so a test reads just the member it filled a table for. Tests
// that omit aperture and distance query at 4 and 10.
Models at(const LensProfile& profile, float focal, float aperture = 4, float distance = 10)
{
    Models m;
    profile.modelParameters(focal, aperture, distance, m.distortion, m.tca, m.vignetting);
    return m;
}

void expectConstants(const ModelParameters& p, std::vector<double> expected)
{
    // The sizes must match before the loop indexes p.constants. ASSERT_EQ returns from this helper
    // only, so the calling test goes on to its next check.
    ASSERT_EQ(p.constants.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(p.constants[i], expected[i], 1e-6) << i;
}

TEST(LensProfileModels, DistortionInterpolatesOverFocalLengthWithoutExtrapolating)
{
    XML::Calibration c;
    c.distortionModels.ptlensDistortionForFocal[10] = {0.2, 1.8, 0.6};
    c.distortionModels.ptlensDistortionForFocal[20] = {3.1, 0.8, 1.6};
    c.distortionModels.ptlensDistortionForFocal[80] = {0.1, 2.1, 1.1};
    c.distortionModels.poly3DistortionForFocal[10] = {1.2};
    const LensProfile ptlens = profileWith(c);
    EXPECT_EQ(at(ptlens, 15).distortion.model, LensProfileModel::DistortionPTLens);
    // 15 is halfway between 10 and 20, so each constant is a mean, such as (0.2 + 3.1) / 2 = 1.65.
    // The poly3 entry at 10 must not be chosen while ptlens entries exist.
    expectConstants(at(ptlens, 15).distortion, {1.65, 1.3, 1.1});
    expectConstants(at(ptlens, 1).distortion, {0.2, 1.8, 0.6});
    expectConstants(at(ptlens, 1000).distortion, {0.1, 2.1, 1.1});

    XML::Calibration p;
    p.distortionModels.poly3DistortionForFocal[10] = {1.2};
    p.distortionModels.poly3DistortionForFocal[50] = {4.2};
    p.distortionModels.poly3DistortionForFocal[90] = {2.5};
    const LensProfile poly3 = profileWith(p);
    // At 25 the weight is 15 / 40, giving 1.2 + 0.375 * 3.0 = 2.325; at 80 it is 30 / 40, giving
    // 4.2 - 0.75 * 1.7 = 2.925. 0 and 555 lie outside the table and take its end values.
    const std::pair<float, double> cases[] = {{25, 2.325}, {80, 2.925}, {0, 1.2}, {555, 2.5}};
    for (const auto& c3 : cases)
        expectConstants(at(poly3, c3.first).distortion, {c3.second});

    // operator[] alone inserts the entry. Its presence overrides both other tables, even though
    // its focal length is 35 and the query is at 15.
    c.distortionModels.noneDistortionForFocal[35];
    EXPECT_EQ(at(profileWith(c), 15).distortion.model, LensProfileModel::None);
}

TEST(LensProfileModels, TcaTablesInterpolateEveryConstant)
{
    XML::Calibration c;
    c.tcaModels.poly3TCAForFocal[20] = {0.01, 0.02, 1.01, 0.03, 0.04, 1.02};
    c.tcaModels.poly3TCAForFocal[40] = {0.03, 0.04, 1.03, 0.05, 0.06, 1.04};
    const LensProfile profile = profileWith(c);
    EXPECT_EQ(at(profile, 30).tca.model, LensProfileModel::TCAPoly3);
    expectConstants(at(profile, 30).tca, {0.02, 0.03, 1.02, 0.04, 0.05, 1.03});
    expectConstants(at(profile, 40).tca, {0.03, 0.04, 1.03, 0.05, 0.06, 1.04});

    XML::Calibration l;
    l.tcaModels.linearTCAForFocal[35] = {1.0002, 0.9997};
    // A single entry serves any focal length, here 200 against 35.
    expectConstants(at(profileWith(l), 200).tca, {1.0002, 0.9997});
}

TEST(LensProfileModels, VignettingOverFocalApertureAndReciprocalDistance)
{
    XML::Calibration none;
    none.vignettingModels.noneVignettingForFocalApertureDistance[{24, 2.8, 10}];
    const LensProfile natural = profileWith(none);
    EXPECT_EQ(at(natural, 24, 2.8f).vignetting.model, LensProfileModel::VignettingNatural);
    expectConstants(at(natural, 24, 22).vignetting, {22, 0.800000011920929});
    // Apertures 0 and 22.5 give no model, while 2.8 and 22 do.
    EXPECT_EQ(at(natural, 24, 0).vignetting.model, LensProfileModel::None);
    EXPECT_EQ(at(natural, 24, 22.5f).vignetting.model, LensProfileModel::None);

    XML::Calibration d;
    d.vignettingModels.paVignettingForFocalApertureDistance[{24, 2.8, 10}] = {0, 0, 0};
    d.vignettingModels.paVignettingForFocalApertureDistance[{24, 2.8, 1000}] = {1, 0, 0};
    const LensProfile distance = profileWith(d);
    // The weight is linear in 1 / distance: 20 gives 0.05 / 0.099, about 0.505, where weighting by
    // distance itself would give about 0.01. 5000 is held at the entry for 1000.
    const std::pair<float, double> distances[] = {
        {10, 0}, {1000, 1}, {20, (1.0 / 20 - 1.0 / 10) / (1.0 / 1000 - 1.0 / 10)}, {5000, 1}};
    for (const auto& c : distances)
        EXPECT_NEAR(at(distance, 24, 2.8f, c.first).vignetting.constants.at(0), c.second, 1e-9) << c.first;

    XML::Calibration g;
    g.vignettingModels.paVignettingForFocalApertureDistance[{20, 2, 1000}] = {0, 0, 0};
    g.vignettingModels.paVignettingForFocalApertureDistance[{20, 4, 1000}] = {1, 0, 0};
    g.vignettingModels.paVignettingForFocalApertureDistance[{40, 2, 1000}] = {1, 0, 0};
    g.vignettingModels.paVignettingForFocalApertureDistance[{40, 4, 1000}] = {1, 0, 0};
    const LensProfile grid = profileWith(g);
    // Aperture 3 gives 0.5 at focal length 20 and 1 at 40, and their midpoint is 0.75. With one
    // distance in the table, 5 and 5000 give the same result.
    EXPECT_NEAR(at(grid, 30, 3, 5).vignetting.constants.at(0), 0.75, 1e-12);
    EXPECT_NEAR(at(grid, 30, 3, 5000).vignetting.constants.at(0), 0.75, 1e-12);
    EXPECT_NEAR(at(grid, 10, 3).vignetting.constants.at(0), 0.5, 1e-12);
}

} // namespace
