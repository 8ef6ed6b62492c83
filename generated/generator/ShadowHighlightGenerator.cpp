// Halide generator of the shadow and highlight filter: two local-Laplacian
// chains over an interleaved float RGB(A) image. Run at build time only; the
// program links the compiled objects and Halide's runtime, never libHalide.
//
// Every Func is defined in the output's global coordinates, so any output
// region (a row band, say) computes the same values as the whole image.
// Targets carry strict_float: the operation order written here is the one
// the scalar reference follows, and NaN tests must not be folded away.

#include "Halide.h"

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
};

// The serial compilation names its scalars apart from the parallel one.
struct SerialNames {
    static constexpr const char *output = "shadowHighlightFilterSerial";
    static constexpr bool serial = true;
    static const char *scalar(int i) {
        static const char *names[13] = {"p14", "p15", "p16", "p17", "p19", "p23", "p20",
                                        "p21", "p22", "p24", "p25", "p26", "p27"};
        return names[i];
    }
};

// NaN takes the upper bound, as the pipeline's clamp does.
Expr minHi(Expr v, Expr hi) { return select(v < hi, v, hi); }
Expr maxLo(Expr v, Expr lo) { return select(v > lo, v, lo); }
Expr clampNanHi(Expr v, Expr lo, Expr hi) { return maxLo(minHi(v, hi), lo); }

// Truncation toward zero; NaN and values outside int32 become INT32_MIN, the
// x86 conversion result the tone-position clamps rely on.
Expr truncToInt(Expr v) {
    return cast<int>(select(abs(v) < 2147483520.0f, v, -2147483648.0f));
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

        // Every plane of the three-plane pyramid equals the one-plane pyramid
        // of the same luma, so one pyramid serves both.
        gauss[0] = intensity;
        for (int j = 1; j <= 5; j++) {
            Func below = gauss[j - 1];
            gauss[j](x, y) = downsample([&](Expr a, Expr b) { return below(a, b); }, x, y);
        }

        {
            Expr l = 2.0f * gauss[5](x, y);
            Expr li = max(min(truncToInt(l), 1), 0);
            Expr lf = l - cast<float>(li);
            Expr g = gauss[5](x, y);
            outLevel[5](x, y) = g + (g - g) * lf;
        }

        Expr detailGain = 2.0f - p9;
        for (int j = 4; j >= 0; j--) {
            Func guide = gauss[j];
            Func coarse = gauss[j + 1];
            Func upper = outLevel[j + 1];
            Expr v = guide(x, y) + guide(x, y);
            Expr li = max(min(truncToInt(v), 1), 0);
            Expr lf = v - cast<float>(li);
            Expr lap = (guide(x, y) - upsample([&](Expr a, Expr b) { return coarse(a, b); }, x, y)) * detailGain;
            outLevel[j](x, y) = (((lap - lap) * lf + lap) * 1.2f) +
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

        {
            Expr p = nonNegative(edge(x, y, c));
            Expr colorLog = ((shadowMask(x, y) * p9) * ((logCurve(p) + 0.01f) * outLevel[0](x, y))) /
                            (intensity(x, y) + 0.01f);
            // A pass's colour needs no storage of its own: it feeds color2 directly.
            color(x, y, c) = logCurveInverse(colorLog);
        }

        // Explicit channel bound of the colour stage: channels outside 0..3 fail.
        colorChannels(c) = 0.0f;
        color2(x, y, c) = select(useColor, color(x, y, c), inputImage(x, y, c) * shadowMask(x, y)) +
                          colorChannels(c);

        // ---- Second chain: plain luma, its mask, the tone planes and their rebuild.
        // Clamped as well: a NaN here would spread through the tone pyramid.
        intensity1(x, y) = ((0.504f * nonNegative(edge(x, y, 1)) + 0.098f * nonNegative(edge(x, y, 2))) +
                            0.0627451f) +
                           0.257f * nonNegative(edge(x, y, 0));

        {
            Expr g = pow(intensity1(x, y), 0.45f);
            Expr t1 = select(g < p6 || p7 < g, 0.0f, 1.0f);
            Expr t2 = select(g < p6 && p6 < p8 + g, 1.0f, 0.0f);
            Expr upperEnd = p7 + p8;
            Expr t3 = select(p7 < g && g < upperEnd, 1.0f - clampNanHi((g - p7) / p8, 0.0f, 1.0f), 0.0f);
            Expr i = t1 + (t2 + t3);
            shadowMask1(x, y) = clampNanHi(pow(i, 2.2222223f), 0.0f, 1.0f);
        }

        Expr stepCount = cast<float>(p1 - 1);
        Expr stepInv = 1.0f / stepCount;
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

        scheduleAll(useColor);
    }

private:
    Var x{"x"}, y{"y"}, c{"c"}, k{"k"};
    Var xo{"xo"}, xi{"xi"}, yo{"yo"}, yi{"yi"};

    Func intensity{"intensity"}, shadowMask{"shadowMask"}, color{"color"}, color2{"color2"};
    Func colorChannels{"colorChannels"};
    Func gauss[6] = {Func("g0"), Func("f20"), Func("f21"), Func("f22"), Func("f23"), Func("f24")};
    Func outLevel[6] = {Func("f35"), Func("f36"), Func("f37"), Func("f38"), Func("f39"), Func("f40")};
    Func intensity1{"intensity1"}, shadowMask1{"shadowMask1"}, remap{"remap"};
    Func tonePlane{"tonePlane"}, toneSoft{"toneSoft"}, toneIndex{"toneIndex"};
    Func tone[6] = {Func("t0"), Func("f84"), Func("f85"), Func("f86"), Func("f87"), Func("f88")};
    Func intens[6] = {Func("i0"), Func("f120"), Func("f121"), Func("f122"), Func("f123"), Func("f124")};
    Func toneOut[6] = {Func("f145"), Func("f146"), Func("f147"), Func("f148"), Func("f149"), Func("f150")};
    Func shadowColor{"shadowColor"};

    // Row strips as parallel tasks (serial in the serial family), 8-wide
    // vectors. Intermediates guard their tails instead of shifting them
    // inwards: a shifted strip of a small level would start above the rows
    // its producers computed and read (discarded) uninitialised values.
    void rows(Func f, int strip) {
        f.compute_root();
        f.split(y, yo, yi, strip, TailStrategy::GuardWithIf);
        if (!Names::serial) f.parallel(yo);
        f.vectorize(x, 8, TailStrategy::GuardWithIf);
    }

    void scheduleAll(Expr useColor) {
        rows(intensity, 16);
        for (int j = 1; j <= 4; j++) rows(gauss[j], 32);
        gauss[5].compute_root();
        if (!Names::serial) gauss[5].parallel(y);
        outLevel[5].compute_root();
        for (int j = 4; j >= 0; j--) rows(outLevel[j], j == 0 ? 16 : 32);
        rows(shadowMask, 16);
        shadowMask.specialize(p10 < p11);

        colorChannels.compute_root().bound(c, 0, 4);
        color2.compute_root();
        color2.split(y, yo, yi, 16, TailStrategy::ShiftInwards);
        if (!Names::serial) color2.parallel(yo);
        color2.vectorize(x, 8, TailStrategy::ShiftInwards);
        color2.specialize(useColor);

        rows(intensity1, 16);
        rows(shadowMask1, 16);
        remap.compute_root();
        remap.split(x, xo, xi, 24, TailStrategy::GuardWithIf);
        if (!Names::serial) remap.parallel(xo);
        remap.vectorize(xi, 8);

        tonePlane.compute_at(tone[1], yo).vectorize(x, 8, TailStrategy::GuardWithIf);
        toneSoft.compute_at(tone[1], yo).vectorize(x, 8, TailStrategy::GuardWithIf);
        toneIndex.compute_at(tone[1], yo).vectorize(x, 8, TailStrategy::GuardWithIf);
        for (int j = 1; j <= 4; j++) {
            rows(tone[j], j == 1 ? 16 : 32);
            tone[j].reorder(x, k, yi, yo);
            rows(intens[j], 32);
        }
        tone[5].compute_root();
        if (!Names::serial) tone[5].parallel(k);
        intens[5].compute_root();
        if (!Names::serial) intens[5].parallel(y);
        toneOut[5].compute_root();
        if (!Names::serial) toneOut[5].parallel(y);
        for (int j = 4; j >= 0; j--) rows(toneOut[j], j == 0 ? 16 : 32);

        output.split(y, yo, yi, 8, TailStrategy::ShiftInwards);
        output.parallel(yo);
        output.vectorize(x, 8, TailStrategy::ShiftInwards);
        // RGB: all channels of a pixel in one pass over the interleaved rows.
        output.specialize(output.dim(2).extent() == 3).reorder(c, x, yi, yo).unroll(c);
    }
};

}  // namespace

HALIDE_REGISTER_GENERATOR(ShadowHighlightGenerator<ParallelNames>, shadow_highlight_parallel)
HALIDE_REGISTER_GENERATOR(ShadowHighlightGenerator<SerialNames>, shadow_highlight_serial)
