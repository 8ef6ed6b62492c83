/*
 * Tests the perspective correction from its slider values up to a full render. Most tests fill a
 * Panel, turn it into edit parameters with edit() and look at the 3 by 3 homography that
 * ComputeTransform makes of them, by mapping points through it. Others compare the constrained
 * crop with a slow search, run the stage block by block against a formula picture, and send an
 * edit through the whole pipeline. Random cases use fixed seeds, so a failing index names the same
 * case on the next run.
 */
#include "PerspectiveCorrectionStage.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "FullEditTestSupport.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"
#include "RenderParameters.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The defaults are the neutral setting: scale is a percentage, so its neutral value is 100 and not
// 0. A test changes only the fields it is about.
struct Panel
{
    int vertical = 0;
    int horizontal = 0;
    double rotate = 0;
    int aspect = 0;
    int scale = 100;
    double offsetX = 0;
    double offsetY = 0;
    bool constrain = false;
    bool enabled = true;
};

// Writes each field under its parameter key, neutral ones included, so no test relies on what a
// missing key would mean.
MediaParams edit(const Panel& p)
{
    MediaParams params;
    params.setValue(fourCharCode("Tfel"), p.enabled);
    params.setValue(fourCharCode("Tfvp"), p.vertical);
    params.setValue(fourCharCode("Tfhp"), p.horizontal);
    params.setValue(fourCharCode("Tfrt"), p.rotate);
    params.setValue(fourCharCode("Tfas"), p.aspect);
    params.setValue(fourCharCode("Tfsc"), p.scale);
    params.setValue(fourCharCode("Tfxo"), p.offsetX);
    params.setValue(fourCharCode("Tfyo"), p.offsetY);
    params.setValue(fourCharCode("Tfcc"), p.constrain);
    return params;
}

// Goes through the stage's own MapPoints, which works on lists, so the division by the
// homography's third coordinate is not repeated here.
QPointF mapped(const cv::Mat& g, QPointF p)
{
    return PerspectiveCorrectionStage::MapPoints(g, {p}).first();
}

cv::Mat transformOf(double w, double h, const Panel& p)
{
    return PerspectiveCorrectionStage::ComputeTransform(QRectF(0, 0, w, h), edit(p));
}

// A smooth picture, so that bicubic resampling reproduces it closely.
BFImageBufferPtr smoothImage(const IntRect& area, int colorSpace)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(colorSpace);
    auto image = std::make_shared<BFImageBuffer>(organization, area, 4);
    // Values stay between 0.1 and 0.9, so nothing clips and black can only come from outside the
    // picture. They depend on absolute coordinates, which lets a test compute the expected colour
    // at any position, even between pixels.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*image, x, y, c) =
                    float(0.5 + 0.4 * std::sin(x * 0.02 + c) * std::cos(y * 0.015 - c));
    return image;
}

// pointPolygonTest gives 1 inside, 0 on the edge and -1 outside when no distance is asked for, so
// a point on the outline counts as inside.
bool insideConvex(const std::vector<cv::Point2f>& quad, cv::Point2f p)
{
    return cv::pointPolygonTest(quad, p, false) >= 0;
}

class PerspectiveTest : public FullEditTest
{
};

}  // namespace

TEST_F(PerspectiveTest, NeutralValuesGiveTheIdentityAndNoActivity)
{
    cv::Mat const g = transformOf(3000, 2000, Panel());
    EXPECT_LE(cv::norm(g, cv::Mat::eye(3, 3, CV_64F)), 1e-12);
    Panel constrained;
    // Constraining the crop changes nothing by itself: with no correction there is nothing to
    // crop.
    constrained.constrain = true;
    EXPECT_FALSE(PerspectiveCorrectionStage::IsActive(edit(constrained)));

    // Each case moves one value away from neutral, except the disabled one, where a vertical of 40
    // must have no effect. The two rotations stand on either side of the smallest angle that
    // counts.
    const struct { const char* what; Panel panel; bool active; } cases[] = {
        {"rotation below a hundredth", [] { Panel p; p.rotate = 0.004; return p; }(), false},
        {"rotation of a hundredth", [] { Panel p; p.rotate = 0.01; return p; }(), true},
        {"disabled", [] { Panel p; p.vertical = 40; p.enabled = false; return p; }(), false},
        {"scale", [] { Panel p; p.scale = 101; return p; }(), true},
        {"offset", [] { Panel p; p.offsetY = -0.5; return p; }(), true},
        {"aspect", [] { Panel p; p.aspect = -3; return p; }(), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerspectiveCorrectionStage::IsActive(edit(c.panel)), c.active) << c.what;

    Panel vertical;
    vertical.vertical = 30;
    MediaParams inspecting = edit(vertical);
    // The display mode alone switches the correction off here, despite a vertical of 30.
    inspecting.displayParams().setDisplayMode(0x4000);
    EXPECT_FALSE(PerspectiveCorrectionStage::IsActive(inspecting));
}

TEST_F(PerspectiveTest, KeystoneMovesTheCornersAndKeepsTheCentre)
{
    Panel vertical;
    vertical.vertical = 100;
    // The distance between two mapped corners is the length of that edge. The top shrinks from
    // 3000 to 900 and the bottom grows to 5100, while the centre may move by a pixel at most.
    cv::Mat const g = transformOf(3000, 2000, vertical);
    // About 1050 pixels in at the top and out at the bottom, on each side.
    double const top = mapped(g, QPointF(3000, 0)).x() - mapped(g, QPointF(0, 0)).x();
    double const bottom = mapped(g, QPointF(3000, 2000)).x() - mapped(g, QPointF(0, 2000)).x();
    EXPECT_NEAR(top, 3000 - 2 * 1050, 2);
    EXPECT_NEAR(bottom, 3000 + 2 * 1050, 2);
    QPointF const centre = mapped(g, QPointF(1500, 1000));
    EXPECT_NEAR(centre.x(), 1500, 1);
    EXPECT_NEAR(centre.y(), 1000, 1);

    // Both at 100 on a square: the cap brings each displacement to about 155.
    Panel both;
    both.vertical = 100;
    both.horizontal = 100;
    // Vertical shortens the top edge and horizontal the left one, each from 1000 to 690.
    cv::Mat const s = transformOf(1000, 1000, both);
    EXPECT_NEAR(mapped(s, QPointF(1000, 0)).x() - mapped(s, QPointF(0, 0)).x(), 1000 - 2 * 155, 2);
    EXPECT_NEAR(mapped(s, QPointF(0, 1000)).y() - mapped(s, QPointF(0, 0)).y(), 1000 - 2 * 155, 2);
}

TEST_F(PerspectiveTest, OffsetMovesTheCentreByHalfTheSizeAtMost)
{
    std::mt19937 random(3);
    for (int i = 0; i < 20; ++i)
    {
        // The remainder is cast to int before the subtraction, since an unsigned result would wrap
        // instead of going below zero. Sliders run from -100 to 100, rotation from -20 to 20
        // degrees and scale from 50 to 150.
        Panel p;
        p.vertical = int(random() % 201) - 100;
        p.horizontal = int(random() % 201) - 100;
        p.rotate = double(int(random() % 4001) - 2000) / 100.0;
        p.aspect = int(random() % 201) - 100;
        p.scale = 50 + int(random() % 101);
        p.offsetX = 100;
        p.offsetY = -50;
        // The shift must be the same whatever the other values are, which requires them to leave
        // the centre in place. An offset of 100 moves it by 0.49 * 3000 = 1470 to x = 2970, and
        // -50 moves it by -490 to y = 510.
        QPointF const centre = mapped(transformOf(3000, 2000, p), QPointF(1500, 1000));
        EXPECT_NEAR(centre.x(), 1500 + 0.49 * 3000, 2) << i;
        EXPECT_NEAR(centre.y(), 1000 - 0.49 * 0.5 * 2000, 2) << i;
    }
}

TEST_F(PerspectiveTest, PointsMappedForwardAndBackComeBack)
{
    std::mt19937 random(5);
    QRectF const rect(0, 0, 1200, 900);
    for (int i = 0; i < 30; ++i)
    {
        Panel p;
        p.vertical = int(random() % 201) - 100;
        p.horizontal = int(random() % 201) - 100;
        p.rotate = double(int(random() % 4001) - 2000) / 100.0;
        p.scale = 50 + int(random() % 101);
        p.offsetX = double(int(random() % 2001) - 1000) / 100.0;
        p.constrain = random() % 2 == 0;
        MediaParams const params = edit(p);
        QList<QPointF> points;
        for (int k = 0; k < 10; ++k)
            points << QPointF(double(random() % 1200), double(random() % 900));
        // Backward has to undo forward to a twentieth of a pixel, with the crop constraint on or
        // off.
        QList<QPointF> const back = PerspectiveCorrectionStage::MapPointsBackward(
            rect, params, PerspectiveCorrectionStage::MapPointsForward(rect, params, points));
        // The normalised variant takes and returns fractions of the rectangle's size, so the
        // mapped points are divided by 1200 and 900 going in, and the result is multiplied by 1200
        // to compare in pixels.
        QList<QPointF> normalised;
        for (const QPointF& q : PerspectiveCorrectionStage::MapPointsForward(rect, params, points))
            normalised << QPointF(q.x() / 1200, q.y() / 900);
        QList<QPointF> const backNormalised =
            PerspectiveCorrectionStage::MapNormalizedPointsBackward(rect, params, normalised);
        for (int k = 0; k < points.size(); ++k)
        {
            EXPECT_NEAR(back[k].x(), points[k].x(), 0.05) << i;
            EXPECT_NEAR(back[k].y(), points[k].y(), 0.05) << i;
            EXPECT_NEAR(backNormalised[k].x() * 1200, points[k].x(), 0.05) << i;
        }
        QPolygonF outline;
        // An inactive correction leaves the outline empty, and an active one gives its four
        // corners.
        PerspectiveCorrectionStage::SourceOutline(outline, rect, params);
        ASSERT_EQ(outline.size(), PerspectiveCorrectionStage::IsActive(params) ? 4 : 0);
    }
}

TEST_F(PerspectiveTest, ConstrainedCropOfTheIdentityAndOfNothing)
{
    cv::Mat const identity = cv::Mat::eye(3, 3, CV_64F);
    // Even the identity loses a narrow border. The crop keeps the image's aspect of 1.25: 996 /
    // 1.25 is 796.8, and the height is 796.
    EXPECT_EQ(PerspectiveCorrectionStage::FindConstrainedCrop(identity, 1000, 800, 0, 0), cv::Rect(2, 1, 996, 796));
    // A side of 1 or 1.5 pixels is too small to crop and gives the empty rectangle.
    EXPECT_EQ(PerspectiveCorrectionStage::FindConstrainedCrop(identity, 1, 800, 0, 0), cv::Rect());
    EXPECT_EQ(PerspectiveCorrectionStage::FindConstrainedCrop(identity, 1000, 1.5f, 0, 0), cv::Rect());
    // An outline folded over itself holds no rectangle.
    cv::Mat const folded = (cv::Mat_<double>(3, 3) << -1, 0, 1000, 0, 1, 0, 0, 0, 1);
    // This matrix sends x to 1000 - x, so the left and right corners change places and the outline
    // runs the other way round.
    EXPECT_EQ(PerspectiveCorrectionStage::FindConstrainedCrop(folded, 1000, 800, 0, 0).area(), 0);
    cv::Mat const wild = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 1, 1, -1e-30);
    // The divisor is x + y - 1e-30, which all but vanishes at the origin corner. No particular
    // crop is expected, only that the call returns.
    EXPECT_NO_THROW(PerspectiveCorrectionStage::FindConstrainedCrop(wild, 1000, 800, 0, 0));
}

TEST_F(PerspectiveTest, ConstrainedCropMatchesABruteForceSearch)
{
    std::mt19937 random(9);
    for (int i = 0; i < 25; ++i)
    {
        Panel p;
        p.vertical = int(random() % 121) - 60;
        p.horizontal = int(random() % 121) - 60;
        p.rotate = double(int(random() % 2001) - 1000) / 100.0;
        p.offsetX = double(int(random() % 41) - 20);
        float const w = 1000, h = 800;
        cv::Mat const g = transformOf(w, h, p);
        // The horizontal shift in pixels, by the same 0.49 rule as the transform: an offset of 20
        // gives 98.
        float const ox = float(p.offsetX / 100.0 * w * 0.49);
        cv::Rect const found = PerspectiveCorrectionStage::FindConstrainedCrop(g, w, h, ox, 0);

        // Reference: the smallest whole left edge whose centred rectangle of
        // the image's aspect (and the line 2 pixels above it) lies inside the
        // warped outline.
        std::vector<cv::Point2f> corners{{0, 0}, {w, 0}, {w, h}, {0, h}, {w / 2, h / 2}}, quad;
        // The image centre travels as a fifth point, so it gets the same mapping as the corners.
        // It has to leave the list before the polygon tests, which expect the outline alone.
        cv::perspectiveTransform(corners, quad, g);
        // The crop is centred where the picture's middle would be without the offset, so the shift
        // is taken off again. The vertical offset is zero in this test and needs no such step.
        float const cx = quad[4].x - ox;
        float const cy = quad[4].y;
        quad.pop_back();
        // Stays at -1 if no rectangle fits.
        int reference = -1;
        // Goes from just outside the outline towards the centre, so the first left edge that fits
        // belongs to the widest rectangle, and the search can stop there.
        for (int x = int(std::floor(std::min(quad[0].x, quad[3].x))) - 1; x < int(cx); ++x)
        {
            // Half width and half height follow from the left edge: with the centre at 500, an
            // edge at 100 gives 400 and 400 / 1.25 = 320.
            float const hw = cx - float(x);
            float const hh = hw / (w / h);
            bool ok = true;
            // The outline is convex, so four corners inside it mean that the whole rectangle is
            // inside.
            for (cv::Point2f q : {cv::Point2f(float(x), cy - hh - 2), cv::Point2f(cx + hw, cy - hh - 2),
                                  cv::Point2f(cx + hw, cy + hh), cv::Point2f(float(x), cy + hh)})
                ok = ok && insideConvex(quad, q);
            if (ok)
            {
                reference = x;
                break;
            }
        }
        ASSERT_GE(reference, 0) << i;
        // The tolerances cover rounding to whole pixels. The width gets more room because an edge
        // that is off by one changes it by two.
        EXPECT_NEAR(found.x, reference, 2) << i;
        EXPECT_NEAR(found.width, 2 * (cx - float(reference)), 5) << i;
        EXPECT_NEAR(found.y + found.height / 2.0, cy, 2) << i;
    }
}

TEST_F(PerspectiveTest, StageWarpsTheWholeImageAndPassesOthersOn)
{
    IntRect const image(0, 0, 240, 180);
    Panel p;
    p.vertical = 25;
    p.rotate = 4;
    p.scale = 90;
    MediaParams params = edit(p);
    DummyAbortTester never;
    ActiveItemRenderCacheInterface cache;
    BFImageBufferPtr const input = smoothImage(image, ColorManager::kProPhotoRGB);
    PerspectiveCorrectionStage stage(nullptr, 0);

    RenderParameters run;
    run.params = &params;
    run.abortTester = &never;
    run.orientedArea = image;
    Vector2<int> size(240, 180);
    IntRect needed;
    // A small output block may draw on any part of the source once the picture is rotated and
    // warped, so the stage must ask for the whole image.
    stage.RequiredInputArea(IntRect(100, 100, 140, 120), image, run, size, needed);
    EXPECT_EQ(needed, image);

    // Two blocks give the same pixels as one.
    cv::Mat const g = transformOf(240, 180, p);
    BFImageBufferPtr whole;
    // The full image has to come first, because the two halves are compared with its result.
    for (const IntRect& block : {image, IntRect(0, 0, 240, 90), IntRect(0, 90, 240, 180)})
    {
        run.currentInput = input;
        // Clearing the output keeps the previous block's buffer from passing as this block's
        // result.
        run.currentOutput.reset();
        run.stageOutputArea = block;
        ASSERT_EQ(stage.Process(run, nullptr, cache).code, BFResult::kSuccess);
        ASSERT_TRUE(run.currentOutput);
        if (block == image)
        {
            whole = run.currentOutput;
            continue;
        }
        // Equality is exact: a pixel must not depend on which block it was rendered in.
        for (int y = block.top; y < block.bottom; ++y)
            for (int x = 0; x < 240; ++x)
                ASSERT_EQ(*TypedSample<float>(*run.currentOutput, x, y, 1), *TypedSample<float>(*whole, x, y, 1));
    }
    // Every output pixel shows the source at the inverse of the homography.
    cv::Mat inverse;
    // Warping looks up a source position for each output pixel, so the expected value needs the
    // inverse matrix. A step of 7 samples the picture in both directions without testing every
    // pixel.
    cv::invert(g, inverse, cv::DECOMP_LU);
    for (int y = 0; y < 180; y += 7)
        for (int x = 0; x < 240; x += 7)
        {
            QPointF const s = mapped(inverse, QPointF(x, y));
            float const out = *TypedSample<float>(*whole, x, y, 0);
            // Positions more than 2 pixels outside must be exactly black, and those well inside
            // must match the formula for channel 0. The band between is left out, since bicubic
            // weights mix picture and black there.
            if (s.x() < -2 || s.y() < -2 || s.x() > 242 || s.y() > 182)
            {
                ASSERT_EQ(out, 0.0f) << x << "," << y;
            }
            else if (s.x() > 2 && s.y() > 2 && s.x() < 237 && s.y() < 177)
            {
                ASSERT_NEAR(out, 0.5 + 0.4 * std::sin(s.x() * 0.02) * std::cos(s.y() * 0.015), 0.002) << x << "," << y;
            }
        }

    // Another colour space or layout: handed on uncorrected.
    for (BFImageBufferPtr other : {smoothImage(image, ColorManager::kSRGB),
                                   std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), image, 4)})
    {
        // The single-channel image gets the accepted colour space, so its layout is the only thing
        // left to turn it away.
        if (other->organization.colorChannels == 1)
            other->organization.SetColorSpace(ColorManager::kProPhotoRGB);
        run.currentInput = other;
        run.currentOutput.reset();
        run.stageOutputArea = image;
        // Passing an image on counts as success. The missing output, not the return code, tells
        // that nothing was done.
        ASSERT_EQ(stage.Process(run, nullptr, cache).code, BFResult::kSuccess);
        EXPECT_FALSE(run.currentOutput);
    }
}

TEST_F(PerspectiveTest, HostileValuesGiveAFiniteTransform)
{
    // Set key by key because Panel could not carry a string or a number too large for its fields.
    // Infinity and NaN matter most, as both would spread through each matrix product they enter.
    MediaParams params;
    params.setValue(fourCharCode("Tfel"), true);
    params.setValue(fourCharCode("Tfvp"), 1000000000);
    params.setValue(fourCharCode("Tfhp"), QStringLiteral("-99999999999"));
    params.setValue(fourCharCode("Tfrt"), std::numeric_limits<double>::infinity());
    params.setValue(fourCharCode("Tfas"), -500);
    params.setValue(fourCharCode("Tfsc"), 0);
    params.setValue(fourCharCode("Tfxo"), std::nan(""));
    params.setValue(fourCharCode("Tfyo"), 1e300);
    params.setValue(fourCharCode("Tfcc"), true);
    cv::Mat const g = PerspectiveCorrectionStage::ComputeTransform(QRectF(0, 0, 800, 600), params);
    // checkRange with its defaults is true only if no element is NaN or infinite. The 1 by 1
    // rectangle repeats this where the image size gives the least to divide by.
    EXPECT_TRUE(cv::checkRange(g));
    EXPECT_TRUE(cv::checkRange(PerspectiveCorrectionStage::ComputeTransform(QRectF(0, 0, 1, 1), params)));
}

TEST_F(PerspectiveTest, TheFullEditOfAnEarlyEngineEditCorrectsThePerspective)
{
    IntRect const area(0, 0, 160, 120);
    BFImageBufferPtr const source = makeTestImage(area, 2, ColorManager::kSRGB);
    // Renders the same source with only the vertical value changed, so any difference between two
    // results comes from the correction.
    auto render = [&](int vertical) {
        Panel p;
        p.vertical = vertical;
        MediaParams params = edit(p);
        params.setValue(EditKey::ProcessEngineVersion, 3);
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kSRGB);
        auto destination = std::make_shared<BFImageBuffer>(organization, area, 2, false);
        destination->maxValue = 32768;
        PipelineRunRequest request(nullptr, 1, 0, nullptr, 3, params, false, false, true, area, area, area, area, 1, 0,
                                   source, nullptr, destination, nullptr);
        std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a lambda that returns one.
        EXPECT_EQ(RunPipelineInBlocks(request, pipeline), 0);
        return destination;
    };
    // Vertical 0 leaves the correction inactive and serves as the reference.
    BFImageBufferPtr const plain = render(0);
    BFImageBufferPtr const corrected = render(60);
    // The top corners move inward: black outside the warped image, the
    // picture in the middle.
    for (int c = 0; c < 3; ++c)
    {
        // Columns 1 and 158 of row 1 sit in the top corners of the 160 by 120 image, which the
        // narrowed top edge uncovers. The check on the plain render shows that the source is not
        // black there itself.
        EXPECT_EQ(*TypedSample<unsigned short>(*corrected, 1, 1, c), 0) << c;
        EXPECT_EQ(*TypedSample<unsigned short>(*corrected, 158, 1, c), 0) << c;
        EXPECT_GT(*TypedSample<unsigned short>(*plain, 1, 1, c) + *TypedSample<unsigned short>(*plain, 158, 1, c), 0);
    }
    // The keystone keeps the centre in place, so pixel (80, 60) still shows the picture. The
    // channels are summed because one of them alone may be zero in the test image.
    int middle = 0;
    for (int c = 0; c < 3; ++c)
        middle += *TypedSample<unsigned short>(*corrected, 80, 60, c);
    EXPECT_GT(middle, 0);
}
