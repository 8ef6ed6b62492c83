/*
 * These tests call the compiled Halide pipeline through its parallel and serial entry points and
 * judge it by return code, error text, rewritten bounds, output samples and allocation requests.
 * The fixture installs an error handler before each test, and the failure tests read the text it
 * stores. Tests that must prove nothing was written fill the output with 7 first and compare
 * exactly afterwards. The allocation tests swap the runtime's malloc and free hooks, which are
 * process-wide, for allocators with static counters, so they reset the counters before each
 * measured call and put the old hooks back at the end.
 */
#include "ShadowHighlightDispatcher.h"
#include "ShadowHighlightFilter.h"
#include "ShadowHighlightTestData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Text of the latest runtime error, copied into a string so that it outlives the handler call. It
// is overwritten by the next error and not cleared between tests.
std::string lastMessage;
void keepMessage(const char *message) { lastMessage = message; }

// The scalars go in the pipeline's own order, where p9 stands between p5 and p6 and there is no
// p4. Several neighbours are floats, so a swapped pair would still compile and just give other
// pixels.
int callParallel(halide_buffer_t *in, halide_buffer_t *out, const ShadowHighlightArguments &a = {}) {
    return shadowHighlightFilterParallel(in, a.p0, a.p1, a.p2, a.p3, a.p5, a.p9, a.p6, a.p7, a.p8, a.p10, a.p11,
                                         a.p12, a.p13, out);
}

class ShadowHighlightFilterTest : public ::testing::Test {
protected:
    // Halide's default error handler ends the process; with this one the failing call can return
    // its code to the test.
    void SetUp() override { ShadowHighlightDispatcher::installErrorHandler(keepMessage); }
};

// Strides count elements, not bytes. EXPECT rather than ASSERT, so a wrong region shows all its
// differing numbers at once.
void expectDim(const halide_dimension_t &d, int min, int extent, int stride) {
    EXPECT_EQ(d.min, min);
    EXPECT_EQ(d.extent, extent);
    EXPECT_EQ(d.stride, stride);
}

}  // namespace

TEST_F(ShadowHighlightFilterTest, BoundsQueryReportsTheWidenedRegions) {
    ShadowHighlightImage in(0, 0, 5, 5, 3), out(0, 0, 5, 5, 3);
    halide_buffer_t *ib = in.buffer(), *ob = out.buffer();
    // A null host pointer turns the call into a bounds query: it rewrites the dimensions and
    // computes no pixels.
    ib->host = nullptr;
    ob->host = nullptr;
    ASSERT_EQ(callParallel(ib, ob), 0);
    // The 5 columns 0 to 4 grow to 8 by moving the start, giving -3 to 4. Rows grow the same way,
    // and the input needs 8 more above them: -11 to 4 is 16 rows. The row stride is the widened
    // width, 8.
    expectDim(ib->dim[0], -3, 8, 1);
    expectDim(ib->dim[1], -11, 16, 8);
    expectDim(ib->dim[2], 0, 3, 1);
    expectDim(ob->dim[0], -3, 8, 1);
    expectDim(ob->dim[1], -3, 8, 8);

    // Only the input asked: the output keeps its description.
    ShadowHighlightImage in2(0, 0, 1, 1, 3), out2(1000, 2000, 64, 64, 3);
    // The 1 x 1 input description is replaced by the output's region, 1000 to 1063 and 2000 to
    // 2063. Nothing is added here, unlike in the 5 x 5 case.
    halide_buffer_t *ib2 = in2.buffer();
    ib2->host = nullptr;
    ASSERT_EQ(callParallel(ib2, out2.buffer()), 0);
    expectDim(ib2->dim[0], 1000, 64, 1);
    expectDim(ib2->dim[1], 2000, 64, 64);
}

TEST_F(ShadowHighlightFilterTest, UnfitBuffersFailWithHalideCodesAndLeaveTheOutput) {
    struct Case {
        const char *name;
        int inX, inY, inW, inH, inC;
        int outX, outY, outW, outH, outC;
        int expected;
        const char *message;  // part of the runtime's message
    };
    // The 60 x 60 input at -20 covers -20 to 39, wide enough for an 8 x 8 output, so those cases
    // fail for the one reason they name. An output of 5 rows is widened to rows -3 to 4, and row
    // -3 lies before its min of 0.
    const Case cases[] = {
        {"5x5 input for 5x5 output", 0, 0, 5, 5, 3, 0, 0, 5, 5, 3, halide_error_code_access_out_of_bounds,
         "Input buffer inputImage is accessed at -3, which is before the min (0) in dimension 0"},
        {"output of 5 rows", -20, -20, 60, 60, 3, 0, 0, 8, 5, 3, halide_error_code_access_out_of_bounds,
         "Output buffer shadowHighlightFilterParallel is accessed at -3, which is before the min (0) in dimension 1"},
        {"input of only the 8 output rows", 0, 0, 8, 8, 3, 0, 0, 8, 8, 3, halide_error_code_access_out_of_bounds,
         "in dimension 1"},
        {"one channel less", -20, -20, 60, 60, 2, 0, 0, 8, 8, 3, halide_error_code_access_out_of_bounds,
         "in dimension 2"},
        {"five channels", -20, -20, 60, 60, 5, 0, 0, 8, 8, 5, halide_error_code_explicit_bounds_too_small,
         "Bounds given for color in c (from 0 to 3)"},
        {"channels from -1", -20, -20, 60, 60, 3, 0, 0, 8, 8, 2, halide_error_code_explicit_bounds_too_small,
         "Bounds given for color in c (from 0 to 3)"},
    };
    for (const Case &cs : cases) {
        // The first channel is chosen by the case's name, so renaming that case also means
        // changing this comparison. With -1 the input holds channels -1 to 1, and the output
        // starts at the same channel with its two, -1 and 0.
        ShadowHighlightImage in(cs.inX, cs.inY, cs.inW, cs.inH, cs.inC, std::string(cs.name) == "channels from -1" ? -1 : 0);
        ShadowHighlightImage out(cs.outX, cs.outY, cs.outW, cs.outH, cs.outC, in.c0);
        fillTestPattern(in);
        std::fill(out.data.begin(), out.data.end(), 7.0f);
        // Without this a message left by the previous case could satisfy the search below.
        lastMessage.clear();
        EXPECT_EQ(callParallel(in.buffer(), out.buffer()), cs.expected) << cs.name;
        EXPECT_NE(lastMessage.find(cs.message), std::string::npos) << cs.name << ": " << lastMessage;
        for (float v : out.data) ASSERT_EQ(v, 7.0f) << cs.name;
    }
}

TEST_F(ShadowHighlightFilterTest, ChecksStrideSizeAndNullPointers) {
    ShadowHighlightImage out(0, 0, 8, 8, 3);

    ShadowHighlightImage planar(-20, -20, 60, 60, 3);
    halide_buffer_t *pb = planar.buffer();
    // The same 60 x 60 x 3 samples described plane by plane: 3600 elements lie between channels.
    // The pipeline wants interleaved samples with a channel stride of 1, hence the complaint about
    // stride.2.
    pb->dim[0].stride = 1;
    pb->dim[1].stride = 60;
    pb->dim[2].stride = 3600;
    EXPECT_EQ(callParallel(pb, out.buffer()), halide_error_code_constraint_violated);
    EXPECT_NE(lastMessage.find("inputImage.stride.2"), std::string::npos);

    // A descriptor only: the size check comes before any pixel is read.
    ShadowHighlightImage tiny(0, 0, 1, 1, 3);
    halide_buffer_t *huge = tiny.buffer();
    // 40000 x 40000 x 3 is 4.8 billion elements, beyond the 2147483647 of a signed 32-bit integer.
    // The row stride 120000 is 40000 x 3, so the layout is a proper interleaved one, and the min
    // of -20 covers the output, which leaves the size as the reason to refuse.
    huge->dim[0] = {-20, 40000, 3, 0};
    huge->dim[1] = {-20, 40000, 120000, 0};
    EXPECT_EQ(callParallel(huge, out.buffer()), halide_error_code_buffer_allocation_too_large);

    EXPECT_EQ(callParallel(planar.buffer(), nullptr), halide_error_code_buffer_argument_is_null);
    EXPECT_EQ(callParallel(nullptr, out.buffer()), halide_error_code_buffer_argument_is_null);
}

TEST_F(ShadowHighlightFilterTest, FourChannelsSucceedAndNoChannelsWriteNothing) {
    // Channels 0 to 3 are just inside the range the pipeline declares for colour; the table above
    // shows five being refused.
    ShadowHighlightImage in(-20, -20, 60, 60, 4);
    fillTestPattern(in);
    ShadowHighlightImage out(0, 0, 8, 8, 4);
    EXPECT_EQ(callParallel(in.buffer(), out.buffer()), 0);

    ShadowHighlightImage none(0, 0, 8, 8, 1);
    none.data.assign(none.data.size(), 7.0f);
    halide_buffer_t *nb = none.buffer();
    // The image is made with one channel and only the descriptor is cut to none, so there is real
    // storage in which a stray write would show.
    nb->dim[2].extent = 0;
    EXPECT_EQ(callParallel(in.buffer(), nb), 0);
    for (float v : none.data) EXPECT_EQ(v, 7.0f);
}

TEST_F(ShadowHighlightFilterTest, IgnoredArgumentsAndArgvFormGiveTheSameResult) {
    ShadowHighlightImage in(0, 0, 40, 30, 3);
    fillTestPattern(in, 3);
    ShadowHighlightArguments args;
    ShadowHighlightImage direct(0, 0, 40, 30, 3);
    ASSERT_EQ(callParallel(in.buffer(), direct.buffer(), args), 0);

    ShadowHighlightArguments other = args;
    // p0 and p13 are accepted but must not influence a single sample. The vectors are compared
    // exactly, with no tolerance.
    other.p0 = -77;
    other.p13 = true;
    ShadowHighlightImage ignored(0, 0, 40, 30, 3);
    ASSERT_EQ(callParallel(in.buffer(), ignored.buffer(), other), 0);
    EXPECT_EQ(ignored.data, direct.data);

    // Both argv wrappers are held against the direct parallel call, so this also requires the
    // serial pipeline to give exactly the same samples as the parallel one.
    for (auto argv : {shadowHighlightFilterParallel_argv, shadowHighlightFilterSerial_argv}) {
        ShadowHighlightImage viaArgv(0, 0, 40, 30, 3);
        // Buffers are passed as they are and scalars by address, in the order of the direct call:
        // 1 input, 13 scalars, 1 output. The pointers lead into args, which must stay alive and of
        // the right types during the call.
        void *argsArray[15] = {in.buffer(), &args.p0,  &args.p1, &args.p2,  &args.p3,  &args.p5,
                               &args.p9,    &args.p6,  &args.p7, &args.p8,  &args.p10, &args.p11,
                               &args.p12,   &args.p13, viaArgv.buffer()};
        ASSERT_EQ(argv(argsArray), 0);
        EXPECT_EQ(viaArgv.data, direct.data);
    }
}

TEST_F(ShadowHighlightFilterTest, MetadataListsTheFifteenArguments) {
    // The two pipelines name their scalars differently: the serial number is 14 higher, as in p0
    // and p14 or p13 and p27. A bool is described as an unsigned integer of 1 bit.
    struct Expected {
        const char *parallel, *serial;
        int kind;
        halide_type_code_t code;
        int bits;
    };
    const Expected expected[15] = {
        {"inputImage", "inputImage", halide_argument_kind_input_buffer, halide_type_float, 32},
        {"p0", "p14", halide_argument_kind_input_scalar, halide_type_int, 32},
        {"p1", "p15", halide_argument_kind_input_scalar, halide_type_int, 32},
        {"p2", "p16", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p3", "p17", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p5", "p19", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p9", "p23", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p6", "p20", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p7", "p21", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p8", "p22", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p10", "p24", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p11", "p25", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p12", "p26", halide_argument_kind_input_scalar, halide_type_float, 32},
        {"p13", "p27", halide_argument_kind_input_scalar, halide_type_uint, 1},
        {"shadowHighlightFilterParallel", "shadowHighlightFilterSerial", halide_argument_kind_output_buffer,
         halide_type_float, 32},
    };
    // Record 0 is the parallel pipeline and record 1 the serial one; the name check in the loop
    // picks its column by this index.
    const halide_filter_metadata_t *records[2] = {shadowHighlightFilterParallel_metadata(),
                                                  shadowHighlightFilterSerial_metadata()};
    EXPECT_STREQ(records[0]->name, "shadowHighlightFilterParallel");
    EXPECT_STREQ(records[1]->name, "shadowHighlightFilterSerial");
    for (int r = 0; r < 2; r++) {
        EXPECT_STREQ(records[r]->target, "x86-64-linux-no_bounds_query-no_runtime");
        // ASSERT, because the loop below would read past the argument array if the count were
        // smaller.
        ASSERT_EQ(records[r]->num_arguments, 15);
        for (int i = 0; i < 15; i++) {
            const halide_filter_argument_t &arg = records[r]->arguments[i];
            EXPECT_STREQ(arg.name, r == 0 ? expected[i].parallel : expected[i].serial);
            EXPECT_EQ(arg.kind, expected[i].kind) << arg.name;
            EXPECT_EQ(arg.type.code, expected[i].code) << arg.name;
            EXPECT_EQ(arg.type.bits, expected[i].bits) << arg.name;
            EXPECT_EQ(arg.dimensions, arg.kind == halide_argument_kind_input_scalar ? 0 : 3) << arg.name;
        }
        // Index 0 is the input buffer, so the scalars start at 1: these are the defaults of p0, p1
        // and p13.
        EXPECT_EQ(records[r]->arguments[1].scalar_def->u.i32, 6);
        EXPECT_EQ(records[r]->arguments[2].scalar_def->u.i32, 0);
        EXPECT_EQ(records[r]->arguments[13].scalar_def->u.b, false);
    }
}

TEST_F(ShadowHighlightFilterTest, NegativeAndNanSamplesStayInTheirOwnPixel) {
    ShadowHighlightImage in(0, 0, 70, 70, 3);
    fillTestPattern(in, 4);
    in.at(30, 30, 1) = std::nanf("");
    in.at(40, 20, 0) = -3.0f;
    in.at(41, 20, 2) = -0.7f;
    // A luma of exactly 0 under a positive sample.
    in.at(50, 50, 0) = -1.0f;
    // The luma is 0.0627451 + 0.257 r + 0.504 g + a blue term. With r = -1 and b = 0 this g adds
    // 0.1942549, which cancels 0.0627451 - 0.257.
    in.at(50, 50, 1) = 0.385426372f;
    in.at(50, 50, 2) = 0.0f;
    // 0.775 runs the colour stage and 1.2 skips it, so both paths meet the odd samples.
    for (float p9 : {0.775f, 1.2f}) {
        ShadowHighlightArguments args;
        args.p9 = p9;
        ShadowHighlightImage out(0, 0, 70, 70, 3);
        ASSERT_EQ(callParallel(in.buffer(), out.buffer(), args), 0);
        // The blend weights the raw sample, so only the NaN sample itself stays NaN.
        int nonFinite = 0;
        // Infinities count too, so a division by the zero luma that leaked into the output would
        // raise the number above 1.
        for (float v : out.data) nonFinite += std::isfinite(v) ? 0 : 1;
        EXPECT_EQ(nonFinite, 1) << p9;
        EXPECT_TRUE(std::isnan(out.at(30, 30, 1)));
    }
}

TEST_F(ShadowHighlightFilterTest, FewerThanTwoToneLevelsKeepTheirOwnSpacing) {
    // Two tone planes each time, but p1 - 1 spaces them: 0 and -7 give other
    // levels and table positions than two levels; one level stays finite.
    // A dark image, so that the second mask is not 0.
    ShadowHighlightImage in(0, 0, 40, 40, 3);
    fillTestPattern(in, 6);
    for (float &v : in.data) v *= 0.1f;
    ShadowHighlightArguments args;
    args.p1 = 2;
    ShadowHighlightImage two(0, 0, 40, 40, 3);
    ASSERT_EQ(callParallel(in.buffer(), two.buffer(), args), 0);
    // The spacing p1 - 1 is 0, -1 and -8 here, against 1 for the two-level image.
    for (int p1 : {1, 0, -7}) {
        args.p1 = p1;
        ShadowHighlightImage out(0, 0, 40, 40, 3);
        ASSERT_EQ(callParallel(in.buffer(), out.buffer(), args), 0) << p1;
        // This has to come before the comparison below: a NaN is unequal to everything, so an
        // image with one would pass as different.
        for (float v : out.data) ASSERT_TRUE(std::isfinite(v)) << p1;
        EXPECT_NE(out.data, two.data) << p1;
    }
}

TEST_F(ShadowHighlightFilterTest, ZeroOrNonFiniteToneGainIsRefused) {
    // p2 = 0 makes the tone curve's middle piece 0/0.
    ShadowHighlightImage in(0, 0, 16, 16, 3), out(0, 0, 16, 16, 3);
    fillTestPattern(in);
    std::fill(out.data.begin(), out.data.end(), 7.0f);
    ShadowHighlightArguments args;
    // Both signs of zero, NaN and both infinities have to be refused. The output is filled once
    // before the loop and checked once after it, so a write by any of the five calls would show.
    for (float p2 : {0.0f, -0.0f, std::nanf(""), INFINITY, -INFINITY}) {
        args.p2 = p2;
        EXPECT_EQ(callParallel(in.buffer(), out.buffer(), args), halide_error_code_generic_error) << p2;
    }
    for (float v : out.data) ASSERT_EQ(v, 7.0f);
}

// Flat images make every pyramid flat and every detail term 0, so the output
// follows from the per-pixel definitions alone; the values below were worked
// out from them (in double precision) for the render stage's arguments.
// Second chain: intensity$1 I1, its mask M, the two tone planes around
// I1 * 3 blended at the coarsest level into the rebuilt O0, shadow colour
// v * O0 * M / I1. First chain: log luma I, its mask m, colour
// L^-1(m p9 (L(v) + 0.01) I / (I + 0.01)) or v m when p9 >= 1.
// Grey 0.05: I1 = 0.1056951, M = 0.04049658, O0 = 0.3709115, I = 0.1036655,
// m = 0.1371705. Black: I1 = 0.0627451, M = 0.1972462, m = 0.0659566.
TEST_F(ShadowHighlightFilterTest, FlatImagesGiveTheHandWorkedValues) {
    struct Case {
        float rgb[3];
        float p9;
        float expected[3];
    };
    // Grey 0.05 without the colour stage: the raw sample keeps 0.05 * (1 - 0.04049658) =
    // 0.0479752, and the shadow colour adds 0.05 * 0.3709115 * 0.04049658 / 0.1056951 = 0.0071056,
    // together 0.0550808. Black with it: 0.0659566 * 0.775 * 0.01 * 0.0627451 / 0.0727451 is about
    // 0.000441, which L^-1 hardly moves.
    const Case cases[] = {
        {{0.05f, 0.05f, 0.05f}, 1.2f, {0.05508082f, 0.05508082f, 0.05508082f}},
        {{0.05f, 0.05f, 0.05f}, 0.775f, {0.05384186f, 0.05384186f, 0.05384186f}},
        // Black stays black without the colour stage; with it, L(0) = 0 still
        // leaves 0.01 of the rebuilt intensity.
        {{0, 0, 0}, 1.2f, {0, 0, 0}},
        {{0, 0, 0}, 0.775f, {0.0004410903f, 0.0004410903f, 0.0004410903f}},
        // I1 = 0.1079251, M = 0.03639726, O0 = 0.3725577, I = 0.1052501, m = 0.1407189.
        {{0.02f, 0.06f, 0.1f}, 1.2f, {0.02178492f, 0.06535477f, 0.1089246f}},
        {{0.02f, 0.06f, 0.1f}, 0.775f, {0.02192817f, 0.06359235f, 0.1050176f}},
        // Grey 0.5 lies above the second mask (M = 0) and in the first one (m = 0.9999995).
        {{0.5f, 0.5f, 0.5f}, 1.2f, {0.5f, 0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, 0.775f, {0.3529083f, 0.3529083f, 0.3529083f}},
    };
    for (const Case &cs : cases) {
        // The image starts at (5, -9), so code that took the origin for the first pixel would read
        // or write the wrong place.
        ShadowHighlightImage in(5, -9, 40, 70, 3);
        for (int y = in.y0; y < in.y0 + in.height; y++)
            for (int x = in.x0; x < in.x0 + in.width; x++)
                for (int c = 0; c < 3; c++) in.at(x, y, c) = cs.rgb[c];
        ShadowHighlightArguments args;
        args.p9 = cs.p9;
        for (auto entry : {shadowHighlightFilterParallel, shadowHighlightFilterSerial}) {
            ShadowHighlightImage out(5, -9, 40, 70, 3);
            ASSERT_EQ(entry(in.buffer(), args.p0, args.p1, args.p2, args.p3, args.p5, args.p9, args.p6, args.p7,
                            args.p8, args.p10, args.p11, args.p12, args.p13, out.buffer()),
                      0);
            for (size_t i = 0; i < out.data.size(); i++) {
                // Samples are interleaved, so the index modulo 3 is the channel.
                const float expected = cs.expected[i % 3];
                // The relative part allows for float rounding, about 1e-5 at 0.5. The absolute
                // part keeps the tolerance above zero where black is expected to be 0.
                ASSERT_NEAR(out.data[i], expected, 1e-7 + 2e-5 * expected)
                    << cs.rgb[0] << "," << cs.rgb[1] << "," << cs.rgb[2] << " p9 " << cs.p9 << " at " << i;
            }
        }
    }
}

namespace {

// Fails the n-th non-empty allocation of the pipeline and counts the live ones.
struct FailingAllocator {
    // Atomic, because the strip tasks of the parallel pipeline may allocate from several threads
    // at once.
    static std::atomic<int> countdown, live;

    static void *allocate(void *, size_t size) {
        // fetch_sub returns the value before the subtraction. From 3 the requests see 3, 2 and 1,
        // so the third fails; later ones see 0 and less and succeed, which makes it one failure
        // per call. Empty requests leave the countdown alone, and a refused one is not counted as
        // live.
        if (size > 0 && countdown.fetch_sub(1) == 1) return nullptr;
        live++;
        // aligned_alloc wants a size that is a multiple of the alignment, so 130 bytes become 256.
        return std::aligned_alloc(128, (size + 127) / 128 * 128);
    }
    static void release(void *, void *p) {
        live--;
        std::free(p);
    }
};
std::atomic<int> FailingAllocator::countdown{0}, FailingAllocator::live{0};

}  // namespace

TEST_F(ShadowHighlightFilterTest, AFailedAllocationFailsTheCallAndFreesEveryBuffer) {
    // Every allocation in turn, from the driver's images to the rows and
    // rings of the strip tasks, in both chains.
    ShadowHighlightImage in(0, 0, 24, 40, 3);
    fillTestPattern(in, 8);
    // The setters return the hooks they replace, kept here for putting back after the loops.
    const halide_malloc_t previousMalloc = halide_set_custom_malloc(FailingAllocator::allocate);
    const halide_free_t previousFree = halide_set_custom_free(FailingAllocator::release);
    for (auto entry : {shadowHighlightFilterSerial, shadowHighlightFilterParallel}) {
        int failures = 0;
        // There is no upper limit on n. The loop ends once the pipeline makes fewer than n
        // requests: with k of them, n = k + 1 leaves the countdown at 1 and nothing has failed.
        for (int n = 1;; n++) {
            ShadowHighlightImage out(0, 0, 24, 40, 3);
            std::fill(out.data.begin(), out.data.end(), 7.0f);
            FailingAllocator::countdown = n;
            FailingAllocator::live = 0;
            const ShadowHighlightArguments a;
            const int result = entry(in.buffer(), a.p0, a.p1, a.p2, a.p3, a.p5, a.p9, a.p6, a.p7, a.p8, a.p10,
                                     a.p11, a.p12, a.p13, out.buffer());
            // Tested before the result is looked at, so leaks are caught in the successful last
            // run as well as in the failed ones.
            ASSERT_EQ(FailingAllocator::live, 0) << n;
            if (FailingAllocator::countdown > 0) {
                ASSERT_EQ(result, 0) << n;  // fewer than n allocations: done
                break;
            }
            ASSERT_EQ(result, halide_error_code_out_of_memory) << n;
            // Holds for late failures too: no output sample may be written while an allocation can
            // still fail.
            for (float v : out.data) ASSERT_EQ(v, 7.0f) << n;
            failures++;
        }
        // Guards against a loop that ends early and proves little, for example if the hooks were
        // not reached.
        EXPECT_GT(failures, 40);
    }
    halide_set_custom_malloc(previousMalloc);
    halide_set_custom_free(previousFree);
}

namespace {

// Adds up the bytes the pipeline asks for.
struct CountingAllocator {
    // Total of the requested sizes, before rounding. Releases do not lower it, so it measures all
    // requests of a call and not the peak.
    static std::atomic<size_t> bytes;

    static void *allocate(void *, size_t size) {
        bytes += size;
        return std::aligned_alloc(128, (size + 127) / 128 * 128);
    }
    static void release(void *, void *p) { std::free(p); }
};
std::atomic<size_t> CountingAllocator::bytes{0};

}  // namespace

namespace {

// Keeps the size of every request.
struct RecordingAllocator {
    static std::mutex lock;
    // Sorted, so the test can look up the smallest request that is large enough; duplicates are
    // kept.
    static std::multiset<size_t> sizes;

    static void *allocate(void *, size_t size) {
        {
            // The set is not made for concurrent inserts, and tasks may allocate at the same time.
            // The inner block ends the lock before the memory itself is fetched.
            std::lock_guard<std::mutex> hold(lock);
            sizes.insert(size);
        }
        return std::aligned_alloc(128, (size + 127) / 128 * 128);
    }
    static void release(void *, void *p) { std::free(p); }
};
std::mutex RecordingAllocator::lock;
std::multiset<size_t> RecordingAllocator::sizes;

}  // namespace

TEST_F(ShadowHighlightFilterTest, BuffersHaveTheExtentsOfTheirRegions) {
    // Output 64 x 64 x 3 at the origin: columns x rows x planes, 4 bytes
    // each and a few more per request.
    ShadowHighlightImage in(0, 0, 64, 64, 3);
    fillTestPattern(in, 3);
    const halide_malloc_t previousMalloc = halide_set_custom_malloc(RecordingAllocator::allocate);
    const halide_free_t previousFree = halide_set_custom_free(RecordingAllocator::release);
    struct Case {
        int p1;
        std::initializer_list<size_t> floats;  // elements of buffers the call must request
    };
    // The remap table runs over position - 256 k. For p1 = 4 the position reaches 256 * 3 = 768
    // and k reaches 3, so the range is -768 to 768, or 1537 entries. One level or none has
    // position 0 and planes 0 and 1, so -256 to 0, or 257 entries.
    const Case cases[] = {
        // intensity; f4 .. f8; f20 .. f23; remap of 1537 entries; f84, f88;
        // the colour tasks' rings f39, f38, f37, f36 of 64 rows.
        {4,
         {254 * 254, 126 * 130 * 3, 62 * 130 * 3, 30 * 130 * 3, 14 * 64 * 3, 6 * 6 * 3, 126 * 130, 62 * 130,
          30 * 130, 14 * 64, 1537, 126 * 130 * 4, 6 * 6 * 4, 8 * 64, 12 * 64, 20 * 64, 34 * 64}},
        // One level or none: remap from -256 to 0.
        {1, {257, 126 * 130 * 2}},
        {0, {257, 126 * 130 * 2}},
    };
    for (const Case &c : cases) {
        ShadowHighlightImage out(0, 0, 64, 64, 3);
        ShadowHighlightArguments a;
        a.p1 = c.p1;
        // Drops the requests of the previous case, which could otherwise stand in for a missing
        // one.
        RecordingAllocator::sizes.clear();
        ASSERT_EQ(callParallel(in.buffer(), out.buffer(), a), 0) << c.p1;
        for (size_t n : c.floats) {
            // Finds the smallest request of at least n floats and accepts fewer than 16 bytes on
            // top: 257 floats match 1028 to 1043 bytes. The test asks for such a request to exist,
            // not how many there are.
            const auto first = RecordingAllocator::sizes.lower_bound(n * 4);
            // The end test comes first, since the end iterator must not be dereferenced.
            EXPECT_TRUE(first != RecordingAllocator::sizes.end() && *first < n * 4 + 16)
                << "p1 " << c.p1 << ": " << n << " floats";
        }
    }
    halide_set_custom_malloc(previousMalloc);
    halide_set_custom_free(previousFree);
}

TEST_F(ShadowHighlightFilterTest, TheColourStageRunsOnlyBelowFullStrength) {
    // With p9 >= 1 (or NaN) the first chain and its four colour planes of
    // W x max(H, 32) floats are never made.
    const int w = 64, h = 48;
    ShadowHighlightImage in(-20, -20, w + 40, h + 40, 3);
    fillTestPattern(in, 8);
    const halide_malloc_t previousMalloc = halide_set_custom_malloc(CountingAllocator::allocate);
    const halide_free_t previousFree = halide_set_custom_free(CountingAllocator::release);
    // Runs the pipeline once on a fresh output and returns the bytes it asked for; only p9 differs
    // between runs.
    auto bytesFor = [&](float p9) {
        ShadowHighlightImage out(0, 0, w, h, 3);
        ShadowHighlightArguments a;
        a.p9 = p9;
        CountingAllocator::bytes = 0;
        EXPECT_EQ(callParallel(in.buffer(), out.buffer(), a), 0) << p9;
        return size_t(CountingAllocator::bytes);
    };
    // 64 * 48 * 4 planes * 4 bytes = 49152. The height of 48 is above 32, so it is the larger of
    // the two in W x max(H, 32).
    const size_t colourPlanes = size_t(w) * h * 4 * sizeof(float);
    const size_t withColour = bytesFor(0.99f);
    // The planes are added on the left rather than subtracted on the right, where an unsigned
    // difference could wrap. NaN belongs with the large values because it fails a test for being
    // below 1.
    for (float p9 : {1.0f, 1.2f, NAN}) EXPECT_LE(bytesFor(p9) + colourPlanes, withColour) << p9;
    halide_set_custom_malloc(previousMalloc);
    halide_set_custom_free(previousFree);
}
