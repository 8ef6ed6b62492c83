// The portable (SSE2) row kernels of the resamplers, forced through the
// environment before first use, against the literal transcriptions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "BFImageUtilsLanczos.h"
#include "BFImageUtilsScaling.h"
#include "BFImageUtilsTapScaling.h"
#include "ScalingReference.h"
#include "ScalingTestImages.h"

using namespace BFImageUtils;

namespace
{

// Runs before main, so before any kernel is chosen.
struct ForcePortableKernels
{
    // The last argument overwrites a value already in the environment, so the outcome does not
    // depend on how the test is started.
    ForcePortableKernels() { setenv("LV_SCALING_NO_AVX", "1", 1); }
} const forcePortableKernels;

struct Case
{
    IntRect source;
    IntRect destination;
};

// Covers an exact doubling, a reduction by about three, rectangles away from the origin, and an
// uneven enlargement whose destination has a negative coordinate.
Case const kCases[] = {
    {IntRect(0, 0, 64, 48), IntRect(0, 0, 128, 96)},
    {IntRect(0, 0, 64, 48), IntRect(0, 0, 21, 16)},
    {IntRect(3, 5, 203, 105), IntRect(10, 20, 53, 41)},
    {IntRect(0, 0, 37, 29), IntRect(-4, 7, 90, 100)},
};

template <typename T>
class PortableKernelsTest : public ::testing::Test
{
};

using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
// Runs each test below once per sample type, as the integer and float types convert their results
// differently.
TYPED_TEST_SUITE(PortableKernelsTest, SampleTypes);

}  // namespace

TYPED_TEST(PortableKernelsTest, AdaptiveLanczosMatchesTheTranscription)
{
    for (int channels : {1, 2, 3, 4})
        for (Case const& c : kCases)
        {
            Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(c.source, channels, 31);
            // Both results share layout and area, so the comparison covers every sample of the
            // destination.
            Image<TypeParam> fast(src.organization, c.destination), reference(src.organization, c.destination);
            ScaleLanczosAdapt(fast, src, c.source, c.destination);
            scaling_test::ReferenceLanczosAdapt(reference, src, c.source, c.destination);
            // The match must be exact, for float samples too: a kernel that adds its products in
            // another order can differ in the last bit and fail.
            EXPECT_TRUE(scaling_test::SamePixels(fast, reference)) << channels << " channels";
        }
}

TYPED_TEST(PortableKernelsTest, TapScalersMatchTheTranscription)
{
    for (int channels : {1, 3, 4})
        for (Case const& c : kCases)
        {
            Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(c.source, channels, 37);
            for (int taps : {4, 8})
            {
                // Eight taps go with the Lanczos table and four with the cubic one. The scaler and
                // the reference receive the same table, so a difference comes from the resampling
                // and not from the weights' source.
                std::vector<float> const kernel = taps == 8 ? LanczosKernelTable(1.2f) : CubicKernelTable();
                Image<TypeParam> fast(src.organization, c.destination), reference(src.organization, c.destination);
                if (taps == 8)
                    ScaleImage8tap(fast, src, c.source, c.destination, kernel);
                else
                    ScaleImage4tap(fast, src, c.source, c.destination, kernel);
                scaling_test::ReferenceTaps(taps, reference, src, c.source, c.destination, kernel);
                EXPECT_TRUE(scaling_test::SamePixels(fast, reference)) << channels << " channels, " << taps << " taps";
            }
        }
}
