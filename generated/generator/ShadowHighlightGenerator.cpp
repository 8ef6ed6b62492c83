// Halide generator of the shadow and highlight filter: two local-Laplacian
// chains over an interleaved float RGB(A) image. Run at build time only; the
// program links the compiled objects and Halide's runtime, never libHalide.
//
// Every Func is defined in the output's global coordinates, so any output
// region (a row band, say) computes the same values as the whole image.
// Targets carry strict_float: the operation order written here is the one
// the scalar reference follows, no multiply-add is fused, every processor
// level gives the same bits, and NaN tests are not folded away.

#include "Halide.h"

#include <cctype>
#include <map>
#include <string>

using namespace Halide;

namespace {

struct ParallelNames {
    static constexpr const char *output = "shadowHighlightFilterParallel";
    static constexpr bool serial = false;
    static const char *scalar(int i) {
        static const char *names[13] = {"p0", "p1", "p2", "p3", "p5", "p9", "p6",
                                        "p7", "p8", "p10", "p11", "p12", "p13"};
        return names[i];
    }
    static std::string func(const std::string &name) { return name; }
};

// The serial compilation names its scalars and intermediates apart from the
// parallel one; the names show in its error messages.
struct SerialNames {
    static constexpr const char *output = "shadowHighlightFilterSerial";
    static constexpr bool serial = true;
    static const char *scalar(int i) {
        static const char *names[13] = {"p14", "p15", "p16", "p17", "p19", "p23", "p20",
                                        "p21", "p22", "p24", "p25", "p26", "p27"};
        return names[i];
    }
    static std::string func(const std::string &name) {
        if (name.size() > 1 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1])))
            return "f" + std::to_string(std::stoi(name.substr(1)) + 421);
        static const std::map<std::string, std::string> named = {
            {"intensity", "intensity$2"},   {"intensity$1", "intensity$3"}, {"shadowMask", "shadowMask$2"},
            {"shadowMask$1", "shadowMask$3"}};
        const auto found = named.find(name);
        return found != named.end() ? found->second : name + "$1";
    }
};

// NaN takes the upper bound, as the pipeline's clamp does.
Expr minHi(Expr v, Expr hi) { return select(v < hi, v, hi); }
Expr maxLo(Expr v, Expr lo) { return select(v > lo, v, lo); }
Expr clampNanHi(Expr v, Expr lo, Expr hi) { return maxLo(minHi(v, hi), lo); }

// Truncation toward zero; NaN and values outside int32 become INT32_MIN, the
// x86 conversion result the tone-position clamps rely on.
Expr truncToInt(Expr v) {
    return cast<int>(select(abs(v) < 2147483648.0f, v, -2147483648.0f));
}

// Negative and NaN samples would make the log curves NaN or -inf, and the
// plain luma NaN or zero (a divisor of the shadow colour).
Expr nonNegative(Expr v) { return select(v > 0.0f, v, 0.0f); }

Expr logCurve(Expr v) { return log(log(v + 1.0f) + 1.0f); }
Expr logCurveInverse(Expr u) { return exp(exp(u) - 1.0f) - 1.0f; }

// 2x bilinear upsample with weights 9, 3, 3, 1 over 16; the far neighbour is
// to the left of even positions and to the right of odd ones.
Expr upsample(const std::function<Expr(Expr, Expr)> &f, Expr x, Expr y) {
    Expr xc = x / 2, yc = y / 2;
    Expr xn = xc - 1 + 2 * (x % 2);
    Expr yn = yc - 1 + 2 * (y % 2);
    return ((3.0f * f(xc, yn) + (3.0f * f(xc, yc) + f(xn, yc)) * 3.0f) + f(xn, yn)) * 0.0625f;
}

// Pyramid downsample by (1, 3, 3, 1) in each direction, scaled once by 1/64.
Expr downsample(const std::function<Expr(Expr, Expr)> &f, Expr x, Expr y) {
    auto h = [&](Expr r) {
        return ((3.0f * (f(2 * x, r) + f(2 * x + 1, r))) + f(2 * x - 1, r)) + f(2 * x + 2, r);
    };
    return (((3.0f * (h(2 * y) + h(2 * y + 1))) + h(2 * y - 1)) + h(2 * y + 2)) * 0.015625f;
}

template <class Names>
class ShadowHighlightGenerator : public Generator<ShadowHighlightGenerator<Names>> {
public:
    GeneratorInput<Buffer<float>> inputImage{"inputImage", 3};
    GeneratorInput<int32_t> p0{Names::scalar(0), 6};
    GeneratorInput<int32_t> p1{Names::scalar(1), 0};
    GeneratorInput<float> p2{Names::scalar(2), 0.0f};
    GeneratorInput<float> p3{Names::scalar(3), 0.0f};
    GeneratorInput<float> p5{Names::scalar(4), 0.0f};
    GeneratorInput<float> p9{Names::scalar(5), 0.0f};
    GeneratorInput<float> p6{Names::scalar(6), 0.0f};
    GeneratorInput<float> p7{Names::scalar(7), 0.0f};
    GeneratorInput<float> p8{Names::scalar(8), 0.0f};
    GeneratorInput<float> p10{Names::scalar(9), 0.0f};
    GeneratorInput<float> p11{Names::scalar(10), 0.0f};
    GeneratorInput<float> p12{Names::scalar(11), 0.0f};
    GeneratorInput<bool> p13{Names::scalar(12), false};
    GeneratorOutput<Buffer<float>> output{Names::output, 3};

    void generate() {
        // Interleaved pixels: only the channel stride is fixed.
        inputImage.dim(0).set_stride(Expr());
        inputImage.dim(2).set_stride(1);

        Func edge = BoundaryConditions::repeat_edge(inputImage);
        Expr useColor = 1.0f > p9;

        // ---- First chain: log luma, its pyramid and the detail-boosted rebuild.
        intensity(x, y) = ((0.257f * logCurve(nonNegative(edge(x, y, 0))) +
                            0.504f * logCurve(nonNegative(edge(x, y, 1)))) +
                           0.098f * logCurve(nonNegative(edge(x, y, 2)))) +
                          0.0627451f;

        // The one-plane pyramid guides the tone position; the three-plane one
        // (planes for the tone levels 0, 0.5 and 1) carries the detail.
        gauss[0] = intensity;
        for (int j = 1; j <= 5; j++) {
            Func below = gauss[j - 1];
            gauss[j](x, y) = downsample([&](Expr a, Expr b) { return below(a, b); }, x, y);
        }
        planes[1](x, y, k) = downsample([&](Expr a, Expr b) { return intensity(a, b); }, x, y);
        for (int j = 2; j <= 5; j++) {
            Func below = planes[j - 1];
            planes[j](x, y, k) = downsample([&](Expr a, Expr b) { return below(a, b, k); }, x, y);
        }

        {
            Expr l = 2.0f * gauss[5](x, y);
            Expr li = max(min(truncToInt(l), 1), 0);
            Expr lf = l - cast<float>(li);
            Expr a = planes[5](x, y, li);
            outLevel[5](x, y) = a + (planes[5](x, y, li + 1) - a) * lf;
        }

        Expr detailGain = 2.0f - p9;
        for (int j = 4; j >= 0; j--) {
            Func guide = gauss[j];
            Func coarse = planes[j + 1];
            Func upper = outLevel[j + 1];
            Expr v = guide(x, y) + guide(x, y);
            Expr li = max(min(truncToInt(v), 1), 0);
            Expr lf = v - cast<float>(li);
            // Level 0 has no processed pyramid of its own: the intensity
            // stands for every plane.
            auto processed = [&](Expr kk) { return j == 0 ? intensity(x, y) : planes[j](x, y, kk); };
            auto lap = [&](Expr kk) {
                return (processed(kk) - upsample([&](Expr a, Expr b) { return coarse(a, b, kk); }, x, y)) *
                       detailGain;
            };
            Expr lapLo = lap(li);
            outLevel[j](x, y) = (((lap(li + 1) - lapLo) * lf + lapLo) * 1.2f) +
                                upsample([&](Expr a, Expr b) { return upper(a, b); }, x, y);
        }

        {
            Expr v = intensity(x, y);
            Expr lo = p10, hi = p11, w = p12;
            Expr h = 0.5f * p12;
            auto lowerF = [](Expr t) { return 1.0f / (exp(exp(t)) + 1.0f); };
            auto upperG = [](Expr t) { return 1.0f / (exp(t) + 1.0f); };

            Expr inLower = !(w + v < lo) && !(lo < v);
            Expr a = (v + (w - lo)) / w;
            Expr s = -1.0f / ((5.0f * pow((lo - v) / w + 1.0f, 0.5f) + 1.0f) * w);
            Expr lower = select(inLower,
                                (lowerF(15.0f * (0.5f - a) * s) - lowerF(7.5f * s)) /
                                    (lowerF(-7.5f * s) - lowerF(7.5f * s)),
                                0.0f);

            Expr inUpper = !(hi + h < v) && !(v < hi);
            Expr b = minHi((v - hi) / h, 1.0f);
            Expr s2 = -1.0f / ((5.0f * pow(1.0f - b, 0.5f) + 1.0f) * w * 0.5f);
            Expr upper = select(inUpper,
                                (upperG(15.0f * (0.5f - b) * s2) - upperG(-7.5f * s2)) /
                                    (upperG(7.5f * s2) - upperG(-7.5f * s2)),
                                0.0f);
            Expr plateau = select(lo < v && v < hi, 1.0f, 0.0f);
            Expr general = (lower + upper) + plateau;

            // With lo < hi the bands are disjoint and one of the two ramps is
            // 0, so a pixel needs only the ramp of its own band: the same
            // operations, with the band's operands selected first.
            Expr pq = select(inLower, (lo - v) / w + 1.0f, 1.0f - b);
            Expr den = (5.0f * pow(pq, 0.5f) + 1.0f) * w;
            Expr sBand = -1.0f / select(inLower, den, den * 0.5f);
            Expr position = select(inLower, a, b);
            Expr t = 7.5f * sBand;
            auto curve = [&](Expr u) { return 1.0f / (exp(select(inLower, exp(u), u)) + 1.0f); };
            Expr lowEnd = select(inLower, t, -t), highEnd = select(inLower, -t, t);
            Expr ramp = (curve(15.0f * (0.5f - position) * sBand) - curve(lowEnd)) / (curve(highEnd) - curve(lowEnd));
            Expr disjoint = select(inLower || inUpper, ramp, 0.0f) + plateau;

            shadowMask(x, y) = clampNanHi(select(lo < hi, disjoint, general), 0.0f, 1.0f);
        }

        colorLog(x, y, c) = ((shadowMask(x, y) * p9) * ((logCurve(nonNegative(edge(x, y, c))) + 0.01f) *
                                                        outLevel[0](x, y))) /
                            (intensity(x, y) + 0.01f);
        color(x, y, c) = logCurveInverse(colorLog(x, y, c));

        color2(x, y, c) = select(useColor, color(x, y, c), inputImage(x, y, c) * shadowMask(x, y));

        // ---- Second chain: plain luma, its mask, the tone planes and their rebuild.
        // The luma of the samples themselves. A luma of exactly 0 would
        // divide the shadow colour by 0, and a NaN one would spread through
        // the intensity pyramid: such a pixel takes the luma of its channels
        // clamped to 0 instead.
        auto plainLuma = [&](std::function<Expr(int)> channel) {
            return ((0.504f * channel(1) + 0.098f * channel(2)) + 0.0627451f) + 0.257f * channel(0);
        };
        Expr rawLuma = plainLuma([&](int ch) { return edge(x, y, ch); });
        intensity1(x, y) = select(rawLuma == 0.0f || is_nan(rawLuma),
                                  plainLuma([&](int ch) { return nonNegative(edge(x, y, ch)); }), rawLuma);

        {
            Expr g = pow(intensity1(x, y), 0.45f);
            Expr t1 = select(g < p6 || p7 < g, 0.0f, 1.0f);
            Expr t2 = select(g < p6 && p6 < p8 + g, 1.0f, 0.0f);
            Expr upperEnd = p7 + p8;
            Expr t3 = select(p7 < g && g < upperEnd, 1.0f - clampNanHi((g - p7) / p8, 0.0f, 1.0f), 0.0f);
            Expr i = t1 + (t2 + t3);
            shadowMask1(x, y) = clampNanHi(pow(i, 2.2222223f), 0.0f, 1.0f);
        }

        // The tone planes number max(p1, 2); the step count p1 - 1, the table
        // top and the plane split follow p1 itself, so p1 of 0 or below spaces
        // the two levels by 1 / (p1 - 1) and reads the table at position 0.
        // One level would make the spacing 1/0 and every tone plane NaN: its
        // two levels are 0 and 1.
        Expr stepCount = cast<float>(p1 - 1);
        Expr stepInv = select(p1 == 1, 1.0f, 1.0f / stepCount);
        Expr nmax = p1 * 256 - 256;
        {
            Expr e = exp(0.35f * p2);
            Expr sLo = 1.0f / (e + 1.0f);
            Expr sHi = 1.0f / (exp(-0.35000002f * p2) + 1.0f);
            Expr f = cast<float>(x);
            Expr logistic = ((1.0f / (exp((f * 0.00390625f - 0.5f) * (-p2)) + 1.0f) - sLo) * 0.70000005f) /
                                (sHi - sLo) +
                            0.15f;
            remap(x) = select(!(38.4f < f), f * 0.001953125f + 0.075f,
                              select(f < 217.6f, logistic, f * 0.001953125f + 0.425f));
        }

        {
            // The plane-independent parts, once per pixel for all planes.
            Expr i = intensity1(x, y);
            Expr e = exp(-20.0f * i);
            toneSoft(x, y) = 0.2f / (e + 1.0f) - 0.1f;
            toneIndex(x, y) = max(min(truncToInt((stepCount * i) * 256.0f), nmax), 0);
            Expr tk = cast<float>(k) * stepInv;
            Expr a = p3 * (p5 * toneSoft(x, y) - tk) + tk;
            tonePlane(x, y, k) = a + remap(toneIndex(x, y) - 256 * k);
        }

        tone[0] = tonePlane;
        intens[0] = intensity1;
        for (int j = 1; j <= 5; j++) {
            Func below = tone[j - 1];
            tone[j](x, y, k) = downsample([&](Expr a, Expr b) { return below(a, b, k); }, x, y);
            Func belowI = intens[j - 1];
            intens[j](x, y) = downsample([&](Expr a, Expr b) { return belowI(a, b); }, x, y);
        }

        auto planeSplit = [&](Expr v) { return max(min(truncToInt(v), p1 - 2), 0); };
        {
            Expr l = intens[5](x, y) * stepCount;
            Expr li = planeSplit(l);
            Expr lf = l - cast<float>(li);
            Expr a = tone[5](x, y, li);
            Expr b = tone[5](x, y, li + 1);
            toneOut[5](x, y) = (b - a) * lf + a;
        }
        for (int j = 4; j >= 1; j--) {
            Func fine = tone[j], coarse = tone[j + 1], upper = toneOut[j + 1];
            Expr v = intens[j](x, y) * stepCount;
            Expr li = planeSplit(v);
            Expr lf = v - cast<float>(li);
            Expr d0 = fine(x, y, li) - upsample([&](Expr a, Expr b) { return coarse(a, b, li); }, x, y);
            Expr a1 = fine(x, y, li + 1);
            Expr u1 = upsample([&](Expr a, Expr b) { return coarse(a, b, li + 1); }, x, y);
            toneOut[j](x, y) = ((a1 - (u1 + d0)) * lf +
                                upsample([&](Expr a, Expr b) { return upper(a, b); }, x, y)) +
                               d0;
        }
        {
            Expr i0 = intensity1(x, y);
            Expr v = i0 * stepCount;
            Expr li = planeSplit(v);
            Expr lf = v - cast<float>(li);
            Expr idx = max(min(truncToInt(v * 256.0f), nmax), 0);
            Expr s = (0.2f / (exp(-20.0f * i0) + 1.0f) + (-0.1f)) * p5;
            Func level1 = tone[1];
            auto planeValue = [&](Expr kk) {
                Expr tk = cast<float>(kk) * stepInv;
                Expr g = ((s - tk) * p3 + remap(idx - 256 * kk)) + tk;
                return g - upsample([&](Expr a, Expr b) { return level1(a, b, kk); }, x, y);
            };
            Expr dLo = planeValue(li);
            Expr dHi = planeValue(li + 1);
            Func upper = toneOut[1];
            toneOut[0](x, y) = ((dHi * lf) + upsample([&](Expr a, Expr b) { return upper(a, b); }, x, y)) +
                               ((cast<float>(li) - v) + 1.0f) * dLo;
        }
        {
            Expr q = ((edge(x, y, c) * toneOut[0](x, y)) * shadowMask1(x, y)) / intensity1(x, y);
            shadowColor(x, y, c) = select(q > 0.0f, q, 0.0f);
        }

        output(x, y, c) = shadowColor(x, y, c) +
                          (color2(x, y, c) + (1.0f - (shadowMask1(x, y) + shadowMask(x, y))) * inputImage(x, y, c));

        output.dim(0).set_stride(Expr());
        output.dim(2).set_stride(1);

        // p0 and p13 are accepted and ignored.
        (void)p0;
        (void)p13;

        scheduleFirstChain(useColor);
        scheduleSecondChain();
        scheduleOutput();
        for (Func f : {intensity, intensity1, color2, colorLog}) rgbInput(f);
    }

private:
    // Func(name) appends "$0" to a name shaped like Halide's own "f<digits>";
    // the stage names show in error messages as written.
    static Func named(const std::string &name) { return Func(Internal::Function(Names::func(name))); }

    Var x{"x"}, y{"y"}, c{"c"}, k{"k"};
    Var xo{"xo"}, xi{"xi"}, yi{"yi"}, yo{"yo"}, xb{"xb"}, xv{"xv"};

    Func intensity = named("intensity"), shadowMask = named("shadowMask");
    Func color = named("color"), colorLog = named("colorLog"), color2 = named("color2");
    Func gauss[6] = {intensity, named("f20"), named("f21"), named("f22"), named("f23"), named("f24")};
    Func planes[6] = {Func(), named("f4"), named("f5"), named("f6"), named("f7"), named("f8")};
    Func outLevel[6] = {named("f35"), named("f36"), named("f37"), named("f38"), named("f39"), named("f40")};
    Func intensity1 = named("intensity$1"), shadowMask1 = named("shadowMask$1"), remap = named("remap");
    Func tonePlane = named("tonePlane"), toneSoft = named("toneSoft"), toneIndex = named("toneIndex");
    Func tone[6] = {tonePlane, named("f84"), named("f85"), named("f86"), named("f87"), named("f88")};
    Func intens[6] = {intensity1, named("f120"), named("f121"), named("f122"), named("f123"), named("f124")};
    Func toneOut[6] = {named("f145"), named("f146"), named("f147"), named("f148"), named("f149"), named("f150")};
    Func shadowColor = named("shadowColor");

    // A row-strip stage at root: strips of `strip` rows are the tasks of one
    // parallel loop (serial in the serial family), columns run in vectors of
    // 8, and the last strip and vector are shifted inwards. The rows a
    // shifted strip adds above a short range read producer rows nobody
    // wrote; none of those values reaches a required position.
    void rows(Func f, int strip) {
        f.compute_root();
        f.split(y, y, yi, strip, TailStrategy::ShiftInwards);
        if (!Names::serial) f.parallel(y);
        f.vectorize(x, 8, TailStrategy::ShiftInwards);
    }

    // A level-5 stage: one task per row, no vectors.
    void coarsest(Func f) {
        f.compute_root();
        if (!Names::serial) f.parallel(y);
    }

    // The levels of a rebuild kept per strip task (levels[j] is level j,
    // levels[0] the full-resolution row): levels 1 to 4 slide over the
    // task's rows in rings of `fold` rows, each row made when the first
    // output row needs it; level 0 is made row by row.
    void rebuildRings(Func stage, Func levels[5], int fold) {
        for (int j = 4; j >= 1; j--) {
            levels[j].store_at(stage, yo).compute_at(stage, y).fold_storage(y, fold);
            levels[j].vectorize(x, 8, TailStrategy::ShiftInwards);
        }
        levels[0].compute_at(stage, y).vectorize(x, 8, TailStrategy::ShiftInwards);
    }

    void scheduleFirstChain(Expr useColor) {
        rows(intensity, 16);
        for (int j = 1; j <= 4; j++) {
            rows(gauss[j], 64);
            // Each row holds its three planes one after another.
            rows(planes[j], 64);
            planes[j].bound(k, 0, 3).reorder(x, k, yi, y).reorder_storage(x, k, y);
        }
        coarsest(gauss[5]);
        // Level 5 of the three-plane pyramid: one task per plane.
        planes[5].compute_root().bound(k, 0, 3);
        if (!Names::serial) planes[5].parallel(k);
        coarsest(outLevel[5]);
        rows(shadowMask, 16);
        shadowMask.specialize(p10 < p11);

        // The colour planes of all output channels are made once, in 32-row
        // tasks that keep the output levels (f36 to f39 in 64-row rings) for
        // the task and make one row of f35 for all channels and one row of
        // colorLog per channel: the levels do not depend on the channel.
        // color2 then runs one pass per output channel (c outermost, serial).
        // The colour stage's channels are bounded to 0..3: a channel outside
        // fails with the explicit-bounds error naming "color" before anything
        // is computed.
        color.compute_root().bound(c, 0, 4);
        color.split(y, yo, y, 32, TailStrategy::ShiftInwards);
        if (!Names::serial) color.parallel(yo);
        color.vectorize(x, 8, TailStrategy::ShiftInwards).reorder(x, c, y, yo);
        rebuildRings(color, outLevel, 64);
        colorLog.compute_at(color, c).vectorize(x, 8, TailStrategy::ShiftInwards);
        rows(color2, 16);
        color2.specialize(useColor);
    }

    void scheduleSecondChain() {
        rows(intensity1, 16);
        rows(shadowMask1, 16);

        // Groups of 3 entries, 8 groups to a vector, one task per 24 entries.
        remap.compute_root();
        remap.split(x, xo, xi, 3, TailStrategy::ShiftInwards).unroll(xi);
        remap.split(xo, xb, xv, 8, TailStrategy::ShiftInwards).vectorize(xv);
        if (!Names::serial) remap.parallel(xb);

        // Level 1 reads the tone planes of four full-resolution rows per row;
        // they are made once per pixel in a small sliding window of the task.
        for (int j = 1; j <= 4; j++) {
            rows(tone[j], 64);
            tone[j].reorder(x, k, yi, y).reorder_storage(x, k, y);
            rows(intens[j], 64);
        }
        for (Func f : {tonePlane, toneSoft, toneIndex})
            f.store_at(tone[1], y).compute_at(tone[1], yi).vectorize(x, 8, TailStrategy::ShiftInwards);
        tone[5].compute_root();
        if (!Names::serial) tone[5].parallel(k);
        coarsest(intens[5]);
        coarsest(toneOut[5]);

        // shadowColor: 64-row tasks keeping levels 4..1 for the task (f146 to
        // f149 in 16-row rings) and one level-0 row; each row's colour step
        // runs 8 columns at a time over all channels.
        shadowColor.compute_root();
        shadowColor.split(y, yo, y, 64, TailStrategy::ShiftInwards);
        if (!Names::serial) shadowColor.parallel(yo);
        shadowColor.split(x, xo, xi, 8, TailStrategy::ShiftInwards).reorder(xi, c, xo, y, yo).vectorize(xi);
        rebuildRings(shadowColor, toneOut, 16);
        // RGB: the three channels of a step share their loads.
        shadowColor.specialize(output.dim(2).extent() == 3).unroll(c);
    }

    // Interleaved RGB input (a column stride of 3): the per-lane channel
    // reads are formed from a constant stride. Speed only; same values.
    void rgbInput(Func f) { f.specialize(inputImage.dim(0).stride() == 3); }

    void scheduleOutput() {
        output.split(y, y, yi, 8, TailStrategy::ShiftInwards);
        output.parallel(y);
        output.vectorize(x, 8, TailStrategy::ShiftInwards);
        // RGB: all channels of a pixel in one pass over the interleaved rows.
        output.specialize(output.dim(2).extent() == 3 && output.dim(0).stride() == 3 &&
                          inputImage.dim(0).stride() == 3)
            .reorder(c, x, yi, y)
            .unroll(c);
        output.specialize(output.dim(2).extent() == 3).reorder(c, x, yi, y).unroll(c);
    }
};

}  // namespace

HALIDE_REGISTER_GENERATOR(ShadowHighlightGenerator<ParallelNames>, shadow_highlight_parallel)
HALIDE_REGISTER_GENERATOR(ShadowHighlightGenerator<SerialNames>, shadow_highlight_serial)
