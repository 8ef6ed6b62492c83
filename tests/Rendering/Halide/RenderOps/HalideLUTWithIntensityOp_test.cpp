#include "ColorLutTransform.h"
#include "CubeLUT.h"
#include "HalideCPURenderOpSet.h"
#include "HalideLUTWithIntensityOp.h"
#include "RenderOpType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Rgb = std::array<float, 3>;
using Outcome = HalideLUTWithIntensityOp::Outcome;

// A smooth but strongly non-linear colour mapping, so that the two
// interpolations differ.
Rgb curvedColor(float r, float g, float b)
{
    return {r * r, std::sqrt(g) * (0.5f + 0.5f * b), 0.2f + 0.6f * std::sin(3.0f * b) * r};
}

CubeLUTPtr makeLut3D(unsigned n, std::function<Rgb(float, float, float)> const& f)
{
    auto lut = std::make_shared<CubeLUT>(3, n, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    for (unsigned b = 0; b < n; ++b)
        for (unsigned g = 0; g < n; ++g)
            for (unsigned r = 0; r < n; ++r)
            {
                Rgb const v = f(float(r) / float(n - 1), float(g) / float(n - 1), float(b) / float(n - 1));
                size_t const at = 3 * ((size_t(b) * n + g) * n + r);
                std::copy(v.begin(), v.end(), lut->table.begin() + std::ptrdiff_t(at));
            }
    return lut;
}

// Entry (r, g, b) of the test's own copy of the lattice.
Rgb entry(CubeLUT const& lut, unsigned r, unsigned g, unsigned b)
{
    unsigned const n = lut.lutSize;
    size_t const at = 3 * ((size_t(b) * n + g) * n + r);
    return {lut.table[at], lut.table[at + 1], lut.table[at + 2]};
}

// Direct reference lookup: trilinear as a weighted sum over the eight
// corners, tetrahedral as a walk along the axes in falling order of their
// fractions.
Rgb referenceLookup(CubeLUT const& lut, Rgb u, bool tetrahedral)
{
    unsigned const n = lut.lutSize;
    unsigned cell[3];
    float f[3];
    for (int c = 0; c < 3; ++c)
    {
        float const p = std::min(std::max(u[c], 0.0f), 1.0f) * float(n - 1);
        cell[c] = std::min(unsigned(std::floor(p)), n - 2);
        f[c] = p - float(cell[c]);
    }
    Rgb result{0, 0, 0};
    if (!tetrahedral)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            unsigned step[3] = {unsigned(corner & 1), unsigned((corner >> 1) & 1), unsigned((corner >> 2) & 1)};
            float w = 1;
            for (int c = 0; c < 3; ++c)
                w *= step[c] ? f[c] : 1 - f[c];
            Rgb const e = entry(lut, cell[0] + step[0], cell[1] + step[1], cell[2] + step[2]);
            for (int c = 0; c < 3; ++c)
                result[c] += w * e[c];
        }
        return result;
    }
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
    unsigned at[3] = {cell[0], cell[1], cell[2]};
    Rgb previous = entry(lut, at[0], at[1], at[2]);
    result = previous;
    for (int axis : order)
    {
        ++at[axis];
        Rgb const next = entry(lut, at[0], at[1], at[2]);
        for (int c = 0; c < 3; ++c)
            result[c] += f[axis] * (next[c] - previous[c]);
        previous = next;
    }
    return result;
}

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

BFImageBufferPtr makeImage(int colorChannels, bool alpha, int bytesPerSample, IntRect const& area)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(colorChannels == 1 ? ColorModelGray : ColorModelRGB,
                                                             colorChannels,
                                                             alpha),
                                           area,
                                           bytesPerSample);
}

float& sample(BFImageBuffer const& image, int x, int y, int c)
{
    return *static_cast<float*>(image(Vector2<int>(x, y), c));
}

// Values across the whole unit cube, a few just outside it.
void fillFloatImage(BFImageBuffer const& image)
{
    int k = 0;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x, ++k)
            for (int c = 0; c < image.organization.totalChannels; ++c)
                sample(image, x, y, c) = float((k * 37 + c * 53) % 29) / 25.0f - 0.08f;
}

std::shared_ptr<IRenderOp> makeOperation()
{
    static HalideCPURenderOpSet set;
    return set.createOperation(RenderOpType::LUTWithIntensity);
}

void connect(IRenderOp& op, BFImageBufferPtr const& image, CubeLUTPtr const& lut, QVariant intensity, QVariant method)
{
    op.setInputValue(0, ValueNode(QVariant::fromValue(image)));
    op.setInputValue(1, ValueNode(QVariant::fromValue(lut)));
    op.setInputValue(2, ValueNode(intensity));
    op.setInputValue(3, ValueNode(method));
}

Outcome outcomeOf(IRenderOp const& op)
{
    return dynamic_cast<HalideLUTWithIntensityOp const&>(op).outcome();
}
}  // namespace

struct LutCase
{
    int interpolation;
    float intensity;
};

class LutWithIntensityAgainstDirectComputation : public ::testing::TestWithParam<LutCase>
{
};

TEST_P(LutWithIntensityAgainstDirectComputation, RgbImage)
{
    LutCase const c = GetParam();
    CubeLUTPtr const lut = makeLut3D(5, curvedColor);
    IntRect const area(3, 2, 10, 7);
    BFImageBufferPtr image = makeImage(3, false, 4, area);
    fillFloatImage(*image);
    BFImageBufferPtr const before = makeImage(3, false, 4, area);
    before->CopyFrom(area, *image);

    auto op = makeOperation();
    connect(*op, image, lut, QVariant(c.intensity), QVariant(c.interpolation));
    op->evaluate();
    ASSERT_EQ(outcomeOf(*op), Outcome::Applied);

    float const a = std::max(0.0f, c.intensity);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            Rgb const input{sample(*before, x, y, 0), sample(*before, x, y, 1), sample(*before, x, y, 2)};
            Rgb const looked = referenceLookup(*lut, input, c.interpolation != 0);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(sample(*image, x, y, ch), clamp01(looked[ch] * a + input[ch] * (1 - a)), 2e-6f)
                    << "pixel " << x << "," << y << " channel " << ch;
        }
}

INSTANTIATE_TEST_SUITE_P(Methods,
                         LutWithIntensityAgainstDirectComputation,
                         ::testing::Values(LutCase{1, 1.0f},
                                           LutCase{0, 1.0f},
                                           LutCase{1, 0.35f},
                                           LutCase{0, 0.35f},
                                           LutCase{7, 1.0f},
                                           LutCase{1, 0.0f},
                                           LutCase{1, -0.5f}));

TEST(HalideLUTWithIntensityOp, TrilinearAndTetrahedralDifferOnACurvedLut)
{
    CubeLUTPtr const lut = makeLut3D(3, curvedColor);
    auto run = [&](int method) {
        BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 1, 1));
        sample(*image, 0, 0, 0) = 0.3f;
        sample(*image, 0, 0, 1) = 0.7f;
        sample(*image, 0, 0, 2) = 0.55f;
        auto op = makeOperation();
        connect(*op, image, lut, QVariant(1.0f), QVariant(method));
        op->evaluate();
        return sample(*image, 0, 0, 0) + sample(*image, 0, 0, 1) + sample(*image, 0, 0, 2);
    };
    EXPECT_GT(std::fabs(run(0) - run(1)), 1e-3f);
}

TEST(HalideLUTWithIntensityOp, GreyImageGetsTheLumaOfTheLookedUpColour)
{
    CubeLUTPtr const lut = makeLut3D(4, curvedColor);
    BFImageBufferPtr image = makeImage(1, true, 4, IntRect(0, 0, 3, 1));
    float const greys[3] = {0.1f, 0.5f, 0.9f};
    for (int x = 0; x < 3; ++x)
    {
        sample(*image, x, 0, 0) = greys[x];
        sample(*image, x, 0, 1) = 0.25f * float(x + 1);
    }
    auto op = makeOperation();
    connect(*op, image, lut, QVariant(0.8), QVariant(1));
    op->evaluate();

    for (int x = 0; x < 3; ++x)
    {
        Rgb const looked = referenceLookup(*lut, {greys[x], greys[x], greys[x]}, true);
        float const luma = 0.299f * looked[0] + 0.587f * looked[1] + 0.114f * looked[2];
        EXPECT_NEAR(sample(*image, x, 0, 0), clamp01(luma * 0.8f + greys[x] * 0.2f), 2e-6f);
        EXPECT_EQ(sample(*image, x, 0, 1), 0.25f * float(x + 1)) << "alpha untouched";
    }
}

TEST(HalideLUTWithIntensityOp, OneDimensionalLutAppliesACurvePerChannel)
{
    auto lut = std::make_shared<CubeLUT>(1, 3, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    // Red falling, green rising, blue constant.
    float const values[9] = {1.0f, 0.0f, 0.4f, 0.5f, 0.2f, 0.4f, 0.0f, 1.0f, 0.4f};
    std::copy(values, values + 9, lut->table.begin());
    BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 1, 1));
    sample(*image, 0, 0, 0) = 0.25f;
    sample(*image, 0, 0, 1) = 0.75f;
    sample(*image, 0, 0, 2) = 0.9f;
    auto op = makeOperation();
    connect(*op, image, lut, QVariant(1), QVariant(1));
    op->evaluate();

    EXPECT_NEAR(sample(*image, 0, 0, 0), 0.75f, 1e-6f);
    EXPECT_NEAR(sample(*image, 0, 0, 1), 0.6f, 1e-6f);
    EXPECT_NEAR(sample(*image, 0, 0, 2), 0.4f, 1e-6f);
}

TEST(HalideLUTWithIntensityOp, AfterSuccessOutputZeroIsTheVeryInputBuffer)
{
    BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 2, 2));
    fillFloatImage(*image);
    auto op = makeOperation();
    connect(*op, image, makeLut3D(2, curvedColor), QVariant(1.0f), QVariant(1));
    op->evaluate();

    EXPECT_TRUE(op->evaluated);
    ASSERT_EQ(op->outputs.size(), 1);
    EXPECT_EQ(op->outputs[0]->value<BFImageBufferPtr>(), image);
    EXPECT_FALSE(op->outputs[0]->firstFlag());
    EXPECT_FALSE(op->outputs[0]->secondFlag());
    EXPECT_FALSE(op->output(0).isValid());
}

class LutWithIntensityIntegerImages : public ::testing::TestWithParam<int>
{
};

TEST_P(LutWithIntensityIntegerImages, PassThroughUnchangedWithTheOutputPublished)
{
    int const bytes = GetParam();
    BFImageBufferPtr image = makeImage(3, false, bytes, IntRect(0, 0, 4, 1));
    std::vector<unsigned char> pattern(size_t(image->rowStride));
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<unsigned char>(i * 7 + 3);
    std::copy(pattern.begin(), pattern.end(), static_cast<unsigned char*>(image->data));

    auto op = makeOperation();
    connect(*op, image, makeLut3D(3, curvedColor), QVariant(1.0f), QVariant(1));
    op->evaluate();

    EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), static_cast<unsigned char*>(image->data)));
    ASSERT_EQ(op->outputs.size(), 1);
    EXPECT_EQ(op->outputs[0]->value<BFImageBufferPtr>(), image);
    EXPECT_EQ(outcomeOf(*op), Outcome::ImageNotSupported);
}

INSTANTIATE_TEST_SUITE_P(SampleSizes, LutWithIntensityIntegerImages, ::testing::Values(1, 2));

struct UnusableInputCase
{
    char const* what;
    int inputCount;
    int imageKind;  // 0 image, 1 empty image, 2 not an image
    bool withLut;
    QVariant intensity;
    QVariant method;
    Outcome outcome;
};

class LutWithIntensityUnusableInputs : public ::testing::TestWithParam<UnusableInputCase>
{
};

TEST_P(LutWithIntensityUnusableInputs, LeaveImageAndOutputsAloneButCountAsEvaluated)
{
    UnusableInputCase const& c = GetParam();
    BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 2, 2));
    fillFloatImage(*image);
    BFImageBufferPtr const before = makeImage(3, false, 4, image->area);
    before->CopyFrom(image->area, *image);

    auto op = makeOperation();
    QVariant imageValue = c.imageKind == 0   ? QVariant::fromValue(image)
                          : c.imageKind == 1 ? QVariant::fromValue(BFImageBufferPtr())
                                             : QVariant(QStringLiteral("picture"));
    QVariant lutValue = c.withLut ? QVariant::fromValue(makeLut3D(2, curvedColor)) : QVariant::fromValue(CubeLUTPtr());
    QVariant const values[4] = {imageValue, lutValue, c.intensity, c.method};
    for (int i = 0; i < c.inputCount; ++i)
        op->setInputValue(i, ValueNode(values[i]));
    op->evaluate();

    EXPECT_TRUE(op->evaluated);
    EXPECT_TRUE(op->outputs.isEmpty());
    EXPECT_EQ(outcomeOf(*op), c.outcome);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(sample(*image, x, y, ch), sample(*before, x, y, ch));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    LutWithIntensityUnusableInputs,
    ::testing::Values(
        UnusableInputCase{"three inputs", 3, 0, true, QVariant(1.0f), QVariant(1), Outcome::WrongInputCount},
        UnusableInputCase{"empty image", 4, 1, true, QVariant(1.0f), QVariant(1), Outcome::NoImage},
        UnusableInputCase{"not an image", 4, 2, true, QVariant(1.0f), QVariant(1), Outcome::NoImage},
        UnusableInputCase{"no LUT", 4, 0, false, QVariant(1.0f), QVariant(1), Outcome::NoLut},
        UnusableInputCase{"intensity unset", 4, 0, true, QVariant(), QVariant(1), Outcome::BadIntensity},
        UnusableInputCase{"method unset", 4, 0, true, QVariant(1.0f), QVariant(), Outcome::BadInterpolation}));

TEST(HalideLUTWithIntensityOp, UnconnectedMiddleInputStillCountsTowardsTheInputs)
{
    BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 1, 1));
    auto op = makeOperation();
    op->setInputValue(0, ValueNode(QVariant::fromValue(image)));
    op->setInputValue(3, ValueNode(QVariant(1)));
    op->evaluate();
    EXPECT_EQ(outcomeOf(*op), Outcome::NoLut);
}

TEST(HalideLUTWithIntensityOp, LutOfUnsupportedShapeIsReportedAfterPublishing)
{
    BFImageBufferPtr image = makeImage(3, false, 4, IntRect(0, 0, 1, 1));
    sample(*image, 0, 0, 0) = 0.5f;
    auto lut = std::make_shared<CubeLUT>(3, 1, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f);
    auto op = makeOperation();
    connect(*op, image, lut, QVariant(1.0f), QVariant(1));
    op->evaluate();

    EXPECT_EQ(outcomeOf(*op), Outcome::LutRefused);
    EXPECT_EQ(op->outputs.size(), 1);
    EXPECT_EQ(sample(*image, 0, 0, 0), 0.5f);
}
