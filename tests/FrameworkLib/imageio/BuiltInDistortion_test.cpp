#include "BuiltInDistortion.h"

#include "LensCorrection.h"
#include "RawImageIO.h"

#include <gtest/gtest.h>

namespace {

struct Lookup {
    BuiltInDistortionKind kind;
    CameraDistortionRecord record;
    LensDistortionModel model;
    std::vector<std::pair<float, float>> distorted, corrected;
};

Lookup lookUp(const QString& maker, const QString& camera, float focal, const QString& lensName = QString())
{
    Lookup result;
    LensInfo lens;
    GetLensInfo(lensName, lens, focal);
    EXPECT_EQ(lens.maker, QStringLiteral("GetLensInfo - not initialized"));
    result.kind = GetBuiltInDistortion(lens, maker, camera, result.record, result.model, result.distorted, focal,
                                       result.corrected);
    return result;
}

TEST(BuiltInDistortion, InterpolatesBetweenTheCalibratedFocalLengths)
{
    // RX100 at 11 mm: 0.75 of the 10.4 mm row and 0.25 of the 12.8 mm row.
    const Lookup between = lookUp("Sony", "DSC-RX100", 11);
    ASSERT_EQ(between.kind, BuiltInCameraRecord);
    EXPECT_FLOAT_EQ(between.record.focalLength, 11);
    EXPECT_NEAR(between.record.fx, 0.75 * 0.784254 + 0.25 * 0.949729, 1e-6);
    EXPECT_NEAR(between.record.cx, 0.75 * 0.5 + 0.25 * 0.49775, 1e-6);
    EXPECT_NEAR(between.record.kr0, 0.75 + 0.25 * 1.035434, 1e-6);
    EXPECT_NEAR(between.record.kr1, 0.75 * -0.24 + 0.25 * -0.11571, 1e-6);
    EXPECT_NEAR(between.record.kr3, 0.25 * 0.005204, 1e-7);
    EXPECT_EQ(between.record.width, 5504);
    EXPECT_FLOAT_EQ(between.record.cropFactor, 2.6923079f);

    // Exactly on the last row, and above it: that row unchanged.
    for (float focal : {37.1f, 50.0f}) {
        const Lookup edge = lookUp("Sony", "DSC-RX100", focal);
        EXPECT_EQ(edge.kind, BuiltInCameraRecord);
        EXPECT_FLOAT_EQ(edge.record.focalLength, 37.1f) << focal;
    }
    // Exactly on a row inside the range: that row.
    const Lookup exact = lookUp("Sony", "DSC-RX100", 10.4f);
    EXPECT_FLOAT_EQ(exact.record.kr1, -0.24f);

    // Samsung WB2000 rows are compared at 35 mm focal / crop: the 24 mm row
    // sits at 4.218 mm, the 28 mm row at 4.921 mm.
    const Lookup samsung = lookUp("Samsung", "WB2000", 4.22f);
    ASSERT_EQ(samsung.kind, BuiltInLensModel);
    const double low = 24 / 5.69, high = 28 / 5.69, wl = (high - 4.22) / (high - low);
    EXPECT_NEAR(samsung.model.a, wl * 0.025289, 2e-6);
    EXPECT_NEAR(samsung.model.b, wl * -0.097418, 2e-6);
    EXPECT_FLOAT_EQ(samsung.model.focalLength, 4.22f);
    EXPECT_FLOAT_EQ(samsung.model.cropFactor, 5.69f);
    EXPECT_EQ(samsung.model.model, LensProfileModel::DistortionPTLens);
}

TEST(BuiltInDistortion, PicksTheRightTableForTheCamera)
{
    struct Case {
        const char* maker;
        const char* camera;
        float focal;
        const char* lens;
        BuiltInDistortionKind kind;
        float rowFocal;  // of the record or model output; 0: not checked
    };
    const Case cases[] = {
        {"Canon", "PowerShot S120", 18, "", NoBuiltInDistortion, 0},   // a model 0 row
        {"Canon", "PowerShot S110", 12, "", BuiltInCameraRecord, 12},  // the S120's rows
        {"Panasonic", "DMC-LX7", 6.9f, "", NoBuiltInDistortion, 0},    // Panasonic never
        {"Nikon", "COOLPIX P330", 18, "", BuiltInLensModel, 18.2f},    // lens row nearer
        {"Nikon", "COOLPIX P330", 10, "", BuiltInCameraRecord, 10},    // camera rows nearer
        {"Nikon", "1 J5", 20.3f, "", BuiltInLensModel, 20.3f},         // the CX mount
        {"Nikon", "D750", 35, "", BuiltInCameraRecord, 35},            // a Nikon at 35 mm
        {"Canon", "EOS 5D", 35, "", NoBuiltInDistortion, 0},           // not a Nikkor
        {"Sony", "ILCE-7", 35, "Nikkor 35mm f/1.4G ED", BuiltInCameraRecord, 35},
        {"Nikon", "D610", 24, "", NoBuiltInDistortion, 0},             // model 0 lens rows
        {"Nikon", "D610", 24, "Nikkor 24-70mm f/2.8G ED", BuiltInLensModel, 24},
        {"Fujifilm", "X-T1", 20, "", BuiltInCameraRecord, 20},
        {"Fujifilm", "X-T100", 20, "", NoBuiltInDistortion, 0},        // another camera
        {"Samsung", "NX300", 24, "", BuiltInCameraRecord, 24},
        {"Samsung", "NX3000", 24, "", NoBuiltInDistortion, 0},
        {"Samsung", "NX2000", 24, "", BuiltInLensModel, 24},           // before NX20
        {"Pentax", "Q10", 5, "", BuiltInCameraRecord, 5},              // before Pentax Q
        {"Pentax", "Q", 8.5f, "", BuiltInCameraRecord, 8.5f},
        {"Pentax", "K-3", 36, "", NoBuiltInDistortion, 0},             // a lens name no row has
        {"Pentax", "K-3 II", 36, "", NoBuiltInDistortion, 0},
        {"Pentax", "MX-1", 6, "", BuiltInLensModel, 6},
        {"Sony", "NEX-7", 0, "", NoBuiltInDistortion, 0},              // no focal length
        {"Fujifilm", "S1", 8, "", NoBuiltInDistortion, 0},             // outside the points' range
    };
    for (const Case& c : cases) {
        const Lookup found = lookUp(c.maker, c.camera, c.focal, c.lens);
        EXPECT_EQ(found.kind, c.kind) << c.camera << " " << c.focal;
        if (c.rowFocal > 0) {
            const float rowFocal = found.kind == BuiltInCameraRecord ? found.record.focalLength : found.model.focalLength;
            EXPECT_FLOAT_EQ(rowFocal, c.rowFocal) << c.camera;
        }
    }

    // Fujifilm focal scale: one rule whether the row is copied or
    // interpolated (X-E2 at 20 mm lies between the 19.6 and 23.3 mm rows).
    for (float focal : {19.6f, 20.0f, 60.0f}) {
        const Lookup fuji = lookUp("Fujifilm", "X-E2", focal);
        EXPECT_EQ(fuji.kind, BuiltInCameraRecord);
        EXPECT_FLOAT_EQ(fuji.record.fx, 0.70710677f) << focal;
        EXPECT_FLOAT_EQ(fuji.record.fy, 0.70710677f) << focal;
    }
    EXPECT_FLOAT_EQ(lookUp("Fujifilm", "XF1", 6.4f).record.fx, 0.77f);
    EXPECT_FLOAT_EQ(lookUp("Fujifilm", "XQ1", 6.4f).record.fx, 1.0f);
}

TEST(BuiltInDistortion, FujifilmS1PointsFitAModelThatMovesThemIntoPlace)
{
    const Lookup points = lookUp("Fujifilm", "S1", 5);
    ASSERT_EQ(points.kind, BuiltInPointsToFit);
    ASSERT_EQ(points.distorted.size(), 10u);
    ASSERT_EQ(points.corrected.size(), 10u);
    EXPECT_EQ(points.distorted[3], std::make_pair(4421.0f, 2863.0f));
    EXPECT_EQ(points.corrected[9], std::make_pair(2227.0f, 2643.0f));
    EXPECT_FLOAT_EQ(points.model.focalLength, 4.3f);
    EXPECT_EQ(points.model.model, LensProfileModel::DistortionPTLens);

    // Raw decoding's correction: fitted on the 4608 x 3456 frame. The
    // coefficients are those of a double-precision least-squares solve, and
    // corrected positions map to within 13 px of their distorted points
    // (they lie 20 to 145 px apart).
    const std::shared_ptr<LensCorrection> fitted =
        RawImageIO::BuiltInLensCorrection("Fujifilm", "S1", QString(), 5, QSize(4608, 3456));
    ASSERT_TRUE(fitted);
    EXPECT_TRUE(fitted->fitted);
    EXPECT_NEAR(fitted->lensModel.a, 0.144922, 1e-3);
    EXPECT_NEAR(fitted->lensModel.b, -0.428713, 2e-3);
    EXPECT_NEAR(fitted->lensModel.c, 0.268752, 1e-3);
    std::vector<std::pair<float, float>> mapped;
    for (size_t i = 0; i < 10; ++i) {
        const auto [x, y] = points.corrected[i];
        // A position between pixels: map the pixel and add the remainder.
        fitted->MapRow(int(y), int(x), int(x), mapped);
        EXPECT_LT(std::hypot(mapped[0].first - points.distorted[i].first, mapped[0].second - points.distorted[i].second),
                  13.0f)
            << i;
    }

    // The other forms, and none.
    const auto record = RawImageIO::BuiltInLensCorrection("Sony", "DSC-RX100", QString(), 12.8f, QSize(5504, 3672));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->usesLensModel);
    EXPECT_FLOAT_EQ(record->cameraRecord.kr0, 1.035434f);
    const auto lens = RawImageIO::BuiltInLensCorrection("Sony", "NEX-7", QString(), 18, QSize(6000, 4000));
    ASSERT_TRUE(lens);
    EXPECT_TRUE(lens->usesLensModel);
    EXPECT_FLOAT_EQ(lens->lensModel.a, 0.02897f);
    EXPECT_FALSE(RawImageIO::BuiltInLensCorrection("Canon", "PowerShot S120", QString(), 18, QSize(4048, 3048)));
}

TEST(BuiltInDistortion, DecodedImagesWithoutAMosaicAreCorrectedInPlace)
{
    const auto image = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 240, 160), 2);
        b->maxValue = 65535;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<uint16_t>(*b, x, y, c) = uint16_t(x * 250 + y * 3 + c);
        return b;
    };
    // No built-in data: untouched.
    const auto panasonic = image();
    EXPECT_FALSE(RawImageIO::ApplyBuiltInLensCorrection(*panasonic, "Panasonic", "DMC-LX7", QString(), 6.9f));
    const auto reference = image();
    EXPECT_EQ(*TypedSample<uint16_t>(*panasonic, 3, 3, 0), *TypedSample<uint16_t>(*reference, 3, 3, 0));

    // The RX100 at 12.8 mm: the same as a warp of a copy.
    const auto corrected = image();
    ASSERT_TRUE(RawImageIO::ApplyBuiltInLensCorrection(*corrected, "Sony", "DSC-RX100", QString(), 12.8f));
    BFImageBuffer expected(reference->organization, reference->area, 2);
    RawImageIO::BuiltInLensCorrection("Sony", "DSC-RX100", QString(), 12.8f, QSize(240, 160))
        ->Warp(*reference, expected, reference->area);
    int changed = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            ASSERT_EQ(*TypedSample<uint16_t>(*corrected, x, y, 0), *TypedSample<uint16_t>(expected, x, y, 0));
            changed += *TypedSample<uint16_t>(*corrected, x, y, 0) != *TypedSample<uint16_t>(*reference, x, y, 0);
        }
    EXPECT_GT(changed, 1000);
}

} // namespace
