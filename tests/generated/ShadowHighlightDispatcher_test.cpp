#include "ShadowHighlightDispatcher.h"
#include "ShadowHighlightReference.h"
#include "ShadowHighlightTestData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    int x0, y0, width, height, channels;
    float p9;
    int p1;
    bool overlappingBands = false;  // the first mask's ramps overlap and add
};

double maxRelativeError(const ShadowHighlightImage &a, const ShadowHighlightImage &b) {
    double worst = 0;
    for (size_t i = 0; i < a.data.size(); i++) {
        const double d = std::fabs(double(a.data[i]) - b.data[i]) / (1e-3 + std::fabs(double(b.data[i])));
        if (!(d <= worst)) worst = d;
    }
    return worst;
}

}  // namespace

TEST(ShadowHighlightDispatcher, EveryVariantMatchesTheReference) {
    const Case cases[] = {
        {0, 0, 8, 8, 3, 0.775f, 4},      {0, 0, 13, 37, 3, 0.775f, 4}, {-21, -9, 64, 64, 3, 0.775f, 4},
        {5, -3, 100, 70, 4, 0.5f, 4},    {0, 0, 13, 37, 3, 1.2f, 4},   {-3, 1, 9, 33, 3, 1.0f, 2},
        {7, 0, 40, 17, 3, std::nanf(""), 3}, {-40, -33, 31, 9, 4, 0.0f, 5}, {1, 2, 45, 20, 3, 0.6f, 4, true},
    };
    for (const Case &cs : cases) {
        ShadowHighlightImage input(cs.x0 - 5, cs.y0 - 20, cs.width + 9, cs.height + 27, cs.channels);
        fillTestPattern(input);
        ShadowHighlightArguments args;
        args.p9 = cs.p9;
        args.p1 = cs.p1;
        if (cs.overlappingBands) {
            args.p10 = 0.5f;
            args.p11 = 0.3f;
        }
        ShadowHighlightImage expected(cs.x0, cs.y0, cs.width, cs.height, cs.channels);
        ShadowHighlightReference::run(input, args, expected);
        for (auto family : {ShadowHighlightFamily::Parallel, ShadowHighlightFamily::Serial})
            for (auto variant :
                 {ShadowHighlightVariant::Baseline, ShadowHighlightVariant::Sse41, ShadowHighlightVariant::Avx2}) {
                if (!ShadowHighlightDispatcher::isSupported(variant)) continue;
                ShadowHighlightImage actual(cs.x0, cs.y0, cs.width, cs.height, cs.channels);
                const int result = ShadowHighlightDispatcher::function(family, variant)(
                    input.buffer(), args.p0, args.p1, args.p2, args.p3, args.p5, args.p9, args.p6, args.p7, args.p8,
                    args.p10, args.p11, args.p12, args.p13, actual.buffer());
                ASSERT_EQ(result, 0);
                EXPECT_LT(maxRelativeError(actual, expected), 5e-5)
                    << cs.width << "x" << cs.height << " at " << cs.x0 << "," << cs.y0 << " variant "
                    << int(variant) << " family " << int(family);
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
    EXPECT_EQ(ShadowHighlightDispatcher::selected(ShadowHighlightFamily::Parallel),
              ShadowHighlightDispatcher::function(ShadowHighlightFamily::Parallel,
                                                  ShadowHighlightDispatcher::bestSupportedVariant()));
    ShadowHighlightImage first(0, 0, 24, 40, 3);
    for (auto variant : {ShadowHighlightVariant::Baseline, ShadowHighlightVariant::Sse41, ShadowHighlightVariant::Avx2}) {
        if (!ShadowHighlightDispatcher::forceVariant(ShadowHighlightFamily::Parallel, variant)) continue;
        ShadowHighlightImage viaEntry(0, 0, 24, 40, 3), direct(0, 0, 24, 40, 3);
        ASSERT_EQ(call(ShadowHighlightDispatcher::selected(ShadowHighlightFamily::Parallel), viaEntry), 0);
        ASSERT_EQ(call(ShadowHighlightDispatcher::function(ShadowHighlightFamily::Parallel, variant), direct), 0);
        EXPECT_EQ(viaEntry.data, direct.data);
        // strict_float keeps every variant to the same operations.
        if (variant == ShadowHighlightVariant::Baseline) first = direct;
        EXPECT_EQ(direct.data, first.data) << int(variant);
    }
    ShadowHighlightDispatcher::forceVariant(ShadowHighlightFamily::Parallel,
                                            ShadowHighlightDispatcher::bestSupportedVariant());
}
