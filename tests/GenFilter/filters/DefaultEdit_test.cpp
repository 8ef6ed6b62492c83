// A default edit gives back its input: through the full-edit pipeline,
// through the whole-edit render with its output conversion into every
// standard destination space, and through each stage of the edit alone.
//
// Grey keeps its place on every tone scale, so grey ramps are pinned to the
// published tone curves of the spaces: sRGB (IEC 61966-2-1), Adobe RGB
// (gamma 563/256), ProPhoto RGB (gamma 1.8) and linear ProPhoto. Colours are
// compared with the colour manager's own direct conversion of the source.

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BasicPanelStage.h"
#include "ColorManager.h"
#include "DetailTestStage.h"
#include "DummyProgressUpdateSink.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "LumivaneRenderStage.h"
#include "MediaParams.h"
#include "PackStage.h"
#include "PipelineRunHelpers.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "RunCreativePipeline.h"
#include "RunPipelineInBlocks.h"
#include "ShadowsHighlightsBasicPanelStage.h"
#include "TempTintDetailStage.h"
#include "UnpackStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {
using BufferPtr = std::shared_ptr<BFImageBuffer>;

IntRect const kArea(0, 0, 64, 24);

// How source samples are stored.
struct SampleKind
{
    const char* name;
    int bytes;
    int maxValue;
};
SampleKind const k8Bit{"8bit", 1, 255};
SampleKind const k16Bit{"16bit", 2, 32768};
SampleKind const kFull16Bit{"16bit65535", 2, 65535};
SampleKind const kFloat{"float", 4, 1};

enum class Picture { GreyRamp, Photo };

// Encoded sample value 0..1 of the picture at (x, y) in channel c. The
// photograph-like picture: smooth colour gradients with a fine texture on
// top, from deep shadows to near white.
double pictureValue(Picture picture, int x, int y, int c)
{
    if (picture == Picture::GreyRamp)
        return double(x) / double(kArea.Width() - 1);
    double const base = 0.5 + 0.45 * std::sin(x * 0.11 * (c + 1) + y * 0.07 * (3 - c));
    double const texture = 0.03 * std::sin(x * 1.7 + y * 2.3 + c);
    return std::min(1.0, std::max(0.0, base + texture));
}

BufferPtr makePicture(Picture picture, SampleKind kind, int colorSpace)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, kArea, kind.bytes, false);
    image->maxValue = kind.maxValue;
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const v = pictureValue(picture, x, y, c);
                if (kind.bytes == 1)
                    *TypedSample<unsigned char>(*image, x, y, c) = static_cast<unsigned char>(std::lround(v * 255));
                else if (kind.bytes == 2)
                    *TypedSample<unsigned short>(*image, x, y, c) =
                        static_cast<unsigned short>(std::lround(v * kind.maxValue));
                else
                    *TypedSample<float>(*image, x, y, c) = float(v);
            }
    return image;
}

double sampleOf(const BFImageBuffer& image, int x, int y, int c)
{
    if (image.bytesPerSample == 1)
        return *TypedSample<unsigned char>(image, x, y, c);
    if (image.bytesPerSample == 2)
        return *TypedSample<unsigned short>(image, x, y, c);
    return *TypedSample<float>(image, x, y, c);
}

double normalised(const BFImageBuffer& image, int x, int y, int c)
{
    double const scale = image.bytesPerSample == 4 ? 1.0 : double(image.maxValue);
    return sampleOf(image, x, y, c) / scale;
}

// Published tone curves: encoded value to linear light, and back.
double toLinear(double v, int colorSpace)
{
    switch (colorSpace)
    {
    case ColorManager::kSRGB:
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    case ColorManager::kAdobeRGB:
        return std::pow(v, 563.0 / 256.0);
    case ColorManager::kProPhotoRGB:
        return std::pow(v, 1.8);
    default:
        return v;
    }
}

double fromLinear(double l, int colorSpace)
{
    switch (colorSpace)
    {
    case ColorManager::kSRGB:
        return l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
    case ColorManager::kAdobeRGB:
        return std::pow(l, 256.0 / 563.0);
    case ColorManager::kProPhotoRGB:
        return std::pow(l, 1.0 / 1.8);
    default:
        return l;
    }
}

BufferPtr destinationImage(int colorSpace, int bytes, int maxValue)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, kArea, bytes, false);
    image->maxValue = maxValue;
    return image;
}

// The grey ramp's expected value in a destination, in its sample units.
double expectedGrey(const BFImageBuffer& source, const BFImageBuffer& destination, int x)
{
    double const linear = toLinear(normalised(source, x, 0, 0), source.organization.colorSpace);
    double const scale = destination.bytesPerSample == 4 ? 1.0 : double(destination.maxValue);
    return fromLinear(linear, destination.organization.colorSpace) * scale;
}

// The colour manager's direct conversion of the source into the
// destination's space and format.
BufferPtr directConversion(const BufferPtr& source, int colorSpace, int bytes, int maxValue)
{
    BufferPtr destination = destinationImage(colorSpace, bytes, maxValue);
    ColorManager& manager = ColorManager::instance();
    ColorManager::ColorTransformPtr const transform = manager.getColorTransform(
        manager.profileFor(source->organization), source->bytesPerSample, source->maxValue, false,
        manager.standardProfile(colorSpace), bytes, maxValue, false, 0, false);
    EXPECT_TRUE(ColorManager::transformImage(transform, *source, *destination));
    return destination;
}

// Every sample of actual within tolerance of expected(x, y, c).
void expectPicture(const BFImageBuffer& actual, const std::function<double(int, int, int)>& expected,
                   double tolerance)
{
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const difference = std::fabs(sampleOf(actual, x, y, c) - expected(x, y, c));
                ASSERT_LE(difference, tolerance) << "at " << x << "," << y << " channel " << c << ": "
                                                 << sampleOf(actual, x, y, c) << " for " << expected(x, y, c);
            }
}

// What a default edit must give of the source in the destination: the
// published tone curves for the grey ramp, the direct conversion otherwise.
void expectSourceIn(Picture picture, const BufferPtr& source, const BFImageBuffer& destination, double tolerance)
{
    if (picture == Picture::GreyRamp)
    {
        expectPicture(destination, [&](int x, int, int) { return expectedGrey(*source, destination, x); },
                      tolerance);
        return;
    }
    BufferPtr const reference = directConversion(source, destination.organization.colorSpace,
                                                 destination.bytesPerSample, destination.maxValue);
    expectPicture(destination, [&](int x, int y, int c) { return sampleOf(*reference, x, y, c); }, tolerance);
}

int renderFullEdit(const BufferPtr& source, const BufferPtr& destination, int taskCount)
{
    PipelineRunRequest request(nullptr, 1, 0, nullptr, taskCount, MediaParams(), false, false, true, kArea, kArea,
                               kArea, kArea, 1, 0, source, nullptr, destination, nullptr);
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
    return RunPipelineInBlocks(request, pipeline);
}

std::string kindName(const SampleKind& kind)
{
    return kind.name;
}

// ---- The full-edit pipeline into its own destinations.

struct PipelineCase
{
    SampleKind source;
    Picture picture;
    int destinationSpace;
    int destinationBytes;
};

class DefaultEditPipeline : public FullEditTest, public ::testing::WithParamInterface<PipelineCase>
{
};

TEST_P(DefaultEditPipeline, GivesBackTheSource)
{
    PipelineCase const& c = GetParam();
    BufferPtr const source = makePicture(c.picture, c.source, ColorManager::kSRGB);
    int const maxValue = c.destinationBytes == 1 ? 255 : 32768;
    BufferPtr const destination = destinationImage(c.destinationSpace, c.destinationBytes, maxValue);
    ASSERT_EQ(renderFullEdit(source, destination, 3), 0);
    // Rounding of the 16-bit or 8-bit result, and Little CMS's own
    // precision on the way into ProPhoto.
    expectSourceIn(c.picture, source, *destination, c.destinationBytes == 1 ? 1.0 : 3.0);
}

std::vector<PipelineCase> pipelineCases()
{
    std::vector<PipelineCase> cases;
    for (SampleKind kind : {k8Bit, k16Bit, kFull16Bit, kFloat})
        for (Picture picture : {Picture::GreyRamp, Picture::Photo})
            for (int space : {ColorManager::kSRGB, ColorManager::kAdobeRGB, ColorManager::kProPhotoRGB,
                              ColorManager::kLinearProPhotoRGB})
                for (int bytes : {1, 2})
                    cases.push_back({kind, picture, space, bytes});
    return cases;
}

std::string pictureName(Picture picture)
{
    return picture == Picture::GreyRamp ? "_ramp" : "_photo";
}

INSTANTIATE_TEST_SUITE_P(Sources, DefaultEditPipeline, ::testing::ValuesIn(pipelineCases()),
                         [](const ::testing::TestParamInfo<PipelineCase>& info) {
                             return kindName(info.param.source) + pictureName(info.param.picture) + "_to_" +
                                    std::to_string(info.param.destinationSpace) + "_" +
                                    std::to_string(info.param.destinationBytes * 8) + "bit";
                         });

// The figures of a plain sRGB grey: 128 of 255 is linear 0.21586, so
// 13981 of 32768 in ProPhoto and 7073 in linear ProPhoto.
TEST_F(FullEditTest, SrgbMiddleGreyLandsWhereTheToneCurvesPutIt)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kSRGB);
    auto source = std::make_shared<BFImageBuffer>(organization, kArea, 1, false);
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<unsigned char>(*source, x, y, c) = 128;
    struct Expected
    {
        int space;
        int value;
    };
    for (Expected e : {Expected{ColorManager::kProPhotoRGB, 13981}, Expected{ColorManager::kLinearProPhotoRGB, 7073}})
    {
        BufferPtr const destination = destinationImage(e.space, 2, 32768);
        ASSERT_EQ(renderFullEdit(source, destination, 2), 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(*TypedSample<unsigned short>(*destination, 5, 5, c), e.value, 2) << e.space;
    }
}

// ---- The whole-edit render with its output conversion.

struct RenderCase
{
    SampleKind source;
    Picture picture;
    int outputSpace;
};

class DefaultEditRender : public FullEditTest, public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P(DefaultEditRender, GivesBackTheSourceInTheOutputSpace)
{
    RenderCase const& c = GetParam();
    BufferPtr const source = makePicture(c.picture, c.source, ColorManager::kSRGB);
    BufferPtr const rendered =
        RunCreativePipeline(nullptr, 4, MediaParams(), kArea, kArea, 0, 1, source, nullptr, kArea, nullptr, nullptr);
    ASSERT_TRUE(rendered);
    PixelOrganization target(ColorModelRGB, 3, false);
    target.SetColorSpace(c.outputSpace);
    ColorManager::ColorProfilePtr profile = ColorManager::instance().standardProfile(c.outputSpace);
    BufferPtr const output = RunOutputPipeline(rendered, kArea, 1, 32768, target, profile, 4, false);
    ASSERT_TRUE(output);
    ASSERT_EQ(output->organization.colorSpace, c.outputSpace);
    // The edit hands on 16-bit ProPhoto: its rounding, grown by the matrix
    // from ProPhoto's wide primaries into the output's, stays far below one
    // step of an 8-bit output (128 of 32768): the darkest saturated samples
    // differ by up to about 20.
    expectSourceIn(c.picture, source, *output, 24.0);
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (SampleKind kind : {k8Bit, k16Bit, kFull16Bit, kFloat})
        for (Picture picture : {Picture::GreyRamp, Picture::Photo})
            for (int space : {ColorManager::kSRGB, ColorManager::kAdobeRGB, ColorManager::kProPhotoRGB,
                              ColorManager::kLinearProPhotoRGB})
                cases.push_back({kind, picture, space});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Outputs, DefaultEditRender, ::testing::ValuesIn(renderCases()),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                             return kindName(info.param.source) + pictureName(info.param.picture) + "_to_" +
                                    std::to_string(info.param.outputSpace);
                         });

// ---- Each stage alone, with neutral settings.

// A stage run on one input: its output (or, when it writes none, its input
// handed on), read back through the label it carries.
struct StageRun : detailtest::TestRun
{
    StageRun() : TestRun(kArea, 3) { parameters.kind = 2; }

    BufferPtr run(RenderStage& stage, const BufferPtr& input)
    {
        parameters.currentInput = input;
        parameters.inputImage = input;
        parameters.currentOutput.reset();
        EXPECT_EQ(stage.Process(parameters, std::make_shared<DummyProgressUpdateSink>(), cache).code, 0);
        return parameters.currentOutput ? parameters.currentOutput : input;
    }
};

enum class Stage { Unpack, UnpackLinear, TempTint, BasicPanel, ShadowsHighlights, FilmLook, Pack, PackLinear };

struct StageCase
{
    Stage stage;
    int inputSpace;
    SampleKind input;
    Picture picture;
};

class NeutralStage : public FullEditTest, public ::testing::WithParamInterface<StageCase>
{
};

// The output, read as linear light through its own label, is the input read
// the same way: no stage may change the picture or lose track of what its
// samples are.
TEST_P(NeutralStage, KeepsThePicture)
{
    StageCase const& c = GetParam();
    BufferPtr const input = makePicture(c.picture, c.input, c.inputSpace);
    StageRun run;
    BufferPtr output;
    switch (c.stage)
    {
    case Stage::Unpack:
    case Stage::UnpackLinear:
    {
        UnpackStage stage(nullptr);
        if (c.stage == Stage::UnpackLinear)
            stage.workingColorSpace = ColorManager::kLinearProPhotoRGB;
        output = run.run(stage, input);
        EXPECT_EQ(output->organization.colorSpace, stage.workingColorSpace);
        break;
    }
    case Stage::TempTint:
    {
        TempTintDetailStage stage(nullptr, 0, false);
        run.params.setValue(fourCharCode("CFsh"), false);
        output = run.run(stage, input);
        EXPECT_EQ(output->organization.colorSpace, ColorManager::kLinearProPhotoRGB);
        break;
    }
    case Stage::BasicPanel:
    {
        BasicPanelStage stage(nullptr, 0);
        output = run.run(stage, input);
        EXPECT_EQ(output->organization.colorSpace, ColorManager::kProPhotoRGB);
        break;
    }
    case Stage::ShadowsHighlights:
    {
        // The early engine's stage is inactive with its sliders at 0.
        run.params.setValue(fourCharCode("DPbv"), 2);
        ShadowsHighlightsBasicPanelStage stage(nullptr, 0);
        output = run.run(stage, input);
        EXPECT_EQ(output, input);
        break;
    }
    case Stage::FilmLook:
    {
        LumivaneRenderStage stage(nullptr, 0);
        output = run.run(stage, input);
        EXPECT_EQ(output, input);
        break;
    }
    case Stage::Pack:
    case Stage::PackLinear:
    {
        int const space =
            c.stage == Stage::Pack ? ColorManager::kProPhotoRGB : ColorManager::kLinearProPhotoRGB;
        output = destinationImage(space, 2, 32768);
        PackStage stage(nullptr);
        run.parameters.currentInput = input;
        run.parameters.currentOutput = output;
        ASSERT_EQ(stage.Process(run.parameters, std::make_shared<DummyProgressUpdateSink>(), run.cache).code, 0);
        break;
    }
    }
    ASSERT_TRUE(output);
    double const scale = output->bytesPerSample == 4 ? 1.0 : double(output->maxValue);
    // Float results are exact but for float rounding and Little CMS's
    // precision; 16-bit results are rounded.
    double const tolerance = output->bytesPerSample == 4 ? 2e-4 : 1.5;
    int const space = output->organization.colorSpace;
    expectPicture(*output,
                  [&](int x, int y, int ch) {
                      double const linear = toLinear(normalised(*input, x, y, ch), c.inputSpace);
                      return fromLinear(linear, space) * scale;
                  },
                  tolerance);
}

std::vector<StageCase> stageCases()
{
    int const proPhoto = ColorManager::kProPhotoRGB;
    int const linear = ColorManager::kLinearProPhotoRGB;
    std::vector<StageCase> cases;
    for (Picture picture : {Picture::GreyRamp, Picture::Photo})
    {
        for (SampleKind kind : {k8Bit, k16Bit, kFull16Bit, kFloat})
        {
            cases.push_back({Stage::Unpack, proPhoto, kind, picture});
            cases.push_back({Stage::UnpackLinear, proPhoto, kind, picture});
            cases.push_back({Stage::UnpackLinear, linear, kind, picture});
        }
        cases.push_back({Stage::TempTint, proPhoto, kFloat, picture});
        cases.push_back({Stage::TempTint, linear, kFloat, picture});
        cases.push_back({Stage::BasicPanel, linear, kFloat, picture});
        cases.push_back({Stage::ShadowsHighlights, linear, kFloat, picture});
        cases.push_back({Stage::FilmLook, proPhoto, kFloat, picture});
        cases.push_back({Stage::Pack, proPhoto, kFloat, picture});
        cases.push_back({Stage::Pack, linear, kFloat, picture});
        cases.push_back({Stage::PackLinear, proPhoto, kFloat, picture});
    }
    return cases;
}

const char* stageName(Stage stage)
{
    switch (stage)
    {
    case Stage::Unpack: return "Unpack";
    case Stage::UnpackLinear: return "UnpackLinear";
    case Stage::TempTint: return "TempTint";
    case Stage::BasicPanel: return "BasicPanel";
    case Stage::ShadowsHighlights: return "ShadowsHighlights";
    case Stage::FilmLook: return "FilmLook";
    case Stage::Pack: return "Pack";
    case Stage::PackLinear: return "PackLinear";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Stages, NeutralStage, ::testing::ValuesIn(stageCases()),
                         [](const ::testing::TestParamInfo<StageCase>& info) {
                             return std::string(stageName(info.param.stage)) + "_from_" +
                                    std::to_string(info.param.inputSpace) + "_" + kindName(info.param.input) +
                                    pictureName(info.param.picture) + "_" +
                                    std::to_string(info.index);
                         });
}  // namespace
