/*
 * Tests which variant of a filter is chosen for the processor, and that the variants agree with
 * one another. The first test replaces the runtime's feature check with FakeProcessor, whose
 * static fields it sets for each choice, and then puts the old check back. The second runs the
 * supported variants of both families against a reference within a tolerance, and against each
 * other bit by bit. The last one forces variants, a setting that outlasts the call, and so ends by
 * selecting the best supported one again.
 */
#include "ShadowHighlightDispatcher.h"
#include "ShadowHighlightReference.h"
#include "ShadowHighlightTestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Answers the runtime's feature questions from an injected processor and
// records them in the order they were asked.
struct FakeProcessor {
    // Static because the runtime takes canUse as a plain function pointer, which leaves no object
    // to carry the answers.
    static bool avx, avx2;
    static std::vector<int> asked;

    static int canUse(int count, const uint64_t *features) {
        // The count is in 64-bit words, so two words make the 128 bits scanned below; bit 70, say,
        // is bit 6 of word 1. Refusing other lengths keeps the index within the array.
        if (count != 2) return 0;
        for (int bit = 0; bit < 128; bit++) {
            if (!(features[bit / 64] >> (bit % 64) & 1)) continue;
            // Recorded before the answer, so that refused features appear in the list too. The
            // scan stops at the first refusal, and later bits of the same request are then not
            // recorded.
            asked.push_back(bit);
            if (bit == halide_target_feature_avx && !avx) return 0;
            if (bit == halide_target_feature_avx2 && !avx2) return 0;
            if (bit != halide_target_feature_avx && bit != halide_target_feature_avx2) return 0;
        }
        return 1;
    }
};
bool FakeProcessor::avx = false, FakeProcessor::avx2 = false;
std::vector<int> FakeProcessor::asked;

// The cases below fill this by position: a lone true after p1 sets overlappingBands, while false,
// true leaves that off and sets dark. Fields left out keep their defaults.
struct Case {
    int x0, y0, width, height, channels;
    float p9;
    int p1;
    bool overlappingBands = false;  // the first mask's ramps overlap and add
    bool dark = false;              // a tenth of the pattern: the second mask is not 0
};

double maxRelativeError(const ShadowHighlightImage &a, const ShadowHighlightImage &b) {
    double worst = 0;
    for (size_t i = 0; i < a.data.size(); i++) {
        // The 1e-3 keeps the quotient finite where the reference is 0: a difference of 1e-6 counts
        // as 1e-3 there, but as about 1e-6 where the reference is 1. Both images must have the
        // same shape, as samples are paired by index.
        const double d = std::fabs(double(a.data[i]) - b.data[i]) / (1e-3 + std::fabs(double(b.data[i])));
        if (!(d <= worst)) worst = d;
    }
    return worst;
}

const ShadowHighlightVariant allVariants[] = {ShadowHighlightVariant::Baseline, ShadowHighlightVariant::Avx,
                                              ShadowHighlightVariant::Avx2};

}  // namespace

TEST(ShadowHighlightDispatcher, ChoiceFollowsTheProcessorsFeatures) {
    struct Choice {
        bool avx, avx2;
        ShadowHighlightVariant expected;
    };
    // The last row, AVX2 without AVX, shows that the AVX2 answer alone decides for that variant.
    const Choice choices[] = {{false, false, ShadowHighlightVariant::Baseline},
                              {true, false, ShadowHighlightVariant::Avx},
                              {true, true, ShadowHighlightVariant::Avx2},
                              {false, true, ShadowHighlightVariant::Avx2}};
    const halide_can_use_target_features_t previous =
        halide_set_custom_can_use_target_features(FakeProcessor::canUse);
    for (const Choice &c : choices) {
        FakeProcessor::avx = c.avx;
        FakeProcessor::avx2 = c.avx2;
        // The list grows with each question, so without this the second choice would be compared
        // with the first one's questions as well.
        FakeProcessor::asked.clear();
        // These checks must not leave the test early: the fake would then stay installed for
        // whatever runs later in the process.
        EXPECT_EQ(ShadowHighlightDispatcher::bestSupportedVariant(), c.expected) << c.avx << c.avx2;
        // AVX first, then AVX2, also when AVX is answered no.
        EXPECT_EQ(FakeProcessor::asked, (std::vector<int>{halide_target_feature_avx, halide_target_feature_avx2}));
    }
    halide_set_custom_can_use_target_features(previous);
}

TEST(ShadowHighlightDispatcher, EveryVariantGivesTheSameBitsAndMatchesTheReference) {
    const Case cases[] = {
        {0, 0, 8, 8, 3, 0.775f, 4},      {0, 0, 13, 37, 3, 0.775f, 4}, {-21, -9, 64, 64, 3, 0.775f, 4},
        {5, -3, 100, 70, 4, 0.5f, 4},    {0, 0, 13, 37, 3, 1.2f, 4},   {-3, 1, 9, 33, 3, 1.0f, 2},
        {7, 0, 40, 17, 3, std::nanf(""), 3}, {-40, -33, 31, 9, 4, 0.0f, 5}, {1, 2, 45, 20, 3, 0.6f, 4, true},
        {3, -70, 70, 150, 3, 0.775f, 1, false, true}, {0, 0, 33, 40, 3, 0.775f, 0, false, true},
        {-8, 4, 20, 12, 3, 1.1f, -7, false, true},
    };
    for (const Case &cs : cases) {
        // The input reaches 5 columns to the left of the output, 4 to the right, 20 rows above and
        // 7 below. For the first case, 8 by 8 at 0,0, it spans columns -5 to 11 and rows -20 to
        // 14.
        ShadowHighlightImage input(cs.x0 - 5, cs.y0 - 20, cs.width + 9, cs.height + 27, cs.channels);
        fillTestPattern(input);
        if (cs.dark)
            for (float &v : input.data) v *= 0.1f;
        ShadowHighlightArguments args;
        args.p9 = cs.p9;
        args.p1 = cs.p1;
        if (cs.overlappingBands) {
            args.p10 = 0.5f;
            args.p11 = 0.3f;
        }
        ShadowHighlightImage expected(cs.x0, cs.y0, cs.width, cs.height, cs.channels);
        ShadowHighlightReference::run(input, args, expected);
        // Declared outside both loops, so the serial family is held to the parallel family's bits
        // as well, not just to its own.
        ShadowHighlightImage first(cs.x0, cs.y0, cs.width, cs.height, cs.channels);
        bool haveFirst = false;
        for (auto family : {ShadowHighlightFamily::Parallel, ShadowHighlightFamily::Serial})
            for (auto variant : allVariants) {
                // Code built for instructions that the processor lacks would end the process
                // rather than fail the test.
                if (!ShadowHighlightDispatcher::isSupported(variant)) continue;
                ShadowHighlightImage actual(cs.x0, cs.y0, cs.width, cs.height, cs.channels);
                // The arguments go by position, with p9 between p5 and p6 and no p4. The order
                // must match the one the test data's other callers use.
                const int result = ShadowHighlightDispatcher::function(family, variant)(
                    input.buffer(), args.p0, args.p1, args.p2, args.p3, args.p5, args.p9, args.p6, args.p7, args.p8,
                    args.p10, args.p11, args.p12, args.p13, actual.buffer());
                ASSERT_EQ(result, 0);
                // With the 1e-3 in the divisor, this limit allows a difference of 5e-8 where the
                // reference is 0 and about 5e-5 where it is 1.
                EXPECT_LT(maxRelativeError(actual, expected), 5e-5)
                    << cs.width << "x" << cs.height << " at " << cs.x0 << "," << cs.y0 << " variant "
                    << int(variant) << " family " << int(family);
                // strict_float: no fused multiply-adds, the same bits everywhere.
                if (!haveFirst) first = actual;
                haveFirst = true;
                // Comparing bytes is stricter than comparing floats for zeros, as 0 and -0 differ,
                // and it lets equal NaN patterns match, which float equality would not.
                EXPECT_EQ(0, std::memcmp(actual.data.data(), first.data.data(), actual.data.size() * sizeof(float)))
                    << cs.width << "x" << cs.height << " variant " << int(variant) << " family " << int(family);
            }
    }
}

TEST(ShadowHighlightDispatcher, ForcedVariantServesTheEntryPoint) {
    ShadowHighlightImage input(0, 0, 24, 40, 3);
    fillTestPattern(input, 2);
    const ShadowHighlightArguments a;
    auto call = [&](ShadowHighlightFunction fn, ShadowHighlightImage &out) {
        return fn(input.buffer(), a.p0, a.p1, a.p2, a.p3, a.p5, a.p9, a.p6, a.p7, a.p8, a.p10, a.p11, a.p12,
                  a.p13, out.buffer());
    };
    // Holds only while no earlier code has left another variant forced for this family.
    EXPECT_EQ(ShadowHighlightDispatcher::selected(ShadowHighlightFamily::Parallel),
              ShadowHighlightDispatcher::function(ShadowHighlightFamily::Parallel,
                                                  ShadowHighlightDispatcher::bestSupportedVariant()));
    for (auto variant : allVariants) {
        // A false result means the variant could not be forced, so there is nothing to compare on
        // this processor.
        if (!ShadowHighlightDispatcher::forceVariant(ShadowHighlightFamily::Parallel, variant)) continue;
        ShadowHighlightImage viaEntry(0, 0, 24, 40, 3), direct(0, 0, 24, 40, 3);
        ASSERT_EQ(call(ShadowHighlightDispatcher::selected(ShadowHighlightFamily::Parallel), viaEntry), 0);
        ASSERT_EQ(call(ShadowHighlightDispatcher::function(ShadowHighlightFamily::Parallel, variant), direct), 0);
        EXPECT_EQ(viaEntry.data, direct.data);
    }
    ShadowHighlightDispatcher::forceVariant(ShadowHighlightFamily::Parallel,
                                            ShadowHighlightDispatcher::bestSupportedVariant());
}
