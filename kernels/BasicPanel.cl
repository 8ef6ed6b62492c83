// The basic panel's pixel pass on a compute device: the same steps, in the
// same single-precision order, as the processor's pixel kernels, over the
// same tables. One work item per output pixel; float RGB images, with an
// alpha channel copied through when both images have one.
//
// Steps: soft clip through its curve, the gain-curve tone pair with kept
// ratios and unit, (raw) the exposure ramp, dehaze, saturation, then (raw,
// linear) the RGB tone table with kept ratios and the baseline table, or
// (rendered) the 16-bit tone curve and (linear) the baseline table. A launch
// runs any of four groups of steps: the soft clip and the gain curves, the
// exposure ramp and dehaze, saturation, and those from the tone tables on, so
// that a camera profile's hue/saturation map can run after the first group,
// the tone scale and the profile's look table after the second, and
// vibrancy after saturation.

#ifndef LV_BASIC_PANEL_CL
#define LV_BASIC_PANEL_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ BasicPanelPass_Struct_
{
    int softClip;           // the soft clip runs
    float headroom;         // soft-clip headroom; at most 1 only clamps
    int raw;                // a camera-raw base layer
    int linear;             // the input is linear ProPhoto
    int rampActive;         // (raw) the exposure ramp is not the identity
    int saturationActive;   // |saturation - 1| >= 1e-6
    float saturation;
    int toneCurve16Active;  // (rendered, linear) the white-balance tone curve
    int baselineActive;     // the baseline table is not the identity
    int inAlpha;            // input alpha channel, or -1
    int outAlpha;           // output alpha channel, or -1
    int steps;              // bits: 1 soft clip and gain curves (with alpha), 8 ramp and dehaze, 4 saturation,
                            // 2 from the tone tables on
    int dehazeActive;       // the hue-preserving offset runs
    float dehazeStrength;   // the offset in units of dehazeMax: negative takes a veil away
    float dehazeMax;        // the input's full scale
} BasicPanelPass_Struct;

// Argument records of the basic panel's step kernels; every field 4 bytes.
typedef struct __gpu_packed__ BasicPanel_SoftClipStruct_
{
    float clip_scale;
    float clip_point;
    int applySoftClip;  // non-zero: clip
} BasicPanel_SoftClipStruct;

typedef struct __gpu_packed__ BasicPanel_ExposureGainStruct_
{
    float raw;  // 1 for a raw image
    float ev;
    float gain;
    float contrast;  // carried, not read
    float negEV_X0;
    float negEV_A;
    float negEV_a;
    float negEV_B;
    float negEV_y0;
    float negEV_y0d;
    float negEV_a1;
    float negEV_y1;
    float negEV_y1d;
    float negEV_slope;
    float pos_a;
    float pos_b;
} BasicPanel_ExposureGainStruct;

typedef struct __gpu_packed__ BasicPanel_ContrastStruct_
{
    float contrast;  // the slider value / 100
    float high_scale;  // carried, not read
    float cross_point;
    float useLegacyContrast;
    float clip_scale;
    float clip_point;
} BasicPanel_ContrastStruct;

typedef struct __gpu_packed__ BasicPanel_BlacksAndWhitesStruct_
{
    float m_BlackPoint;
    float m_HalfwayPoint;
    float m_WhitePoint;
    float m_Range;
    float m_RangeReciprocal;
    float m_UnitBlack;
    float m_UnitWhite;
} BasicPanel_BlacksAndWhitesStruct;

typedef struct __gpu_packed__ BasicPanel_KeepRatioAndUnitStruct_
{
    float dummy;
} BasicPanel_KeepRatioAndUnitStruct;

typedef struct __gpu_packed__ BasicPanel_ExposureRampStruct_
{
    float expRamp_fSlope;
    float expRamp_fBlack;
    float expRamp_fRadius;
    float expRamp_fQScale;
} BasicPanel_ExposureRampStruct;

typedef struct __gpu_packed__ BasicPanel_deHazeStruct_
{
    float deHaze;
    float chromeGainMax;  // carried, not read: the limit is 1.5
} BasicPanel_deHazeStruct;

typedef struct __gpu_packed__ BasicPanel_SaturationStruct_
{
    float saturation;
} BasicPanel_SaturationStruct;

typedef struct __gpu_packed__ BasicPanel_VibrancyStruct_
{
    float vibrancy;
    float c00, c01, c02, c10, c11, c12, c20, c21, c22;
} BasicPanel_VibrancyStruct;

typedef struct __gpu_packed__ BasicPanel_ToneStruct_
{
    float dummy;
} BasicPanel_ToneStruct;

typedef struct __gpu_packed__ BasicPanel_AcrStruct_
{
    float dummy;
} BasicPanel_AcrStruct;

typedef struct __gpu_packed__ BasicPanel_GammaStruct_
{
    float dummy;
} BasicPanel_GammaStruct;

typedef struct __gpu_packed__ BasicPanel_ClarityStruct_
{
    float sigma_ratio;
    float Vcoef;
    float shscale;
} BasicPanel_ClarityStruct;

typedef struct __gpu_packed__ BasicPanel_ApplyLUTKeepRatio_2018_
{
    float dummy;
} BasicPanel_ApplyLUTKeepRatio_2018;

typedef struct __gpu_packed__ BasicPanel_HSVParameters_
{
    unsigned int hueDivisions;
    unsigned int satDivisions;
    unsigned int valDivisions;
    float hScale;
    float sScale;
    float vScale;
} BasicPanel_HSVParameters;

// One entry of a hue/saturation/value table.
typedef struct __gpu_packed__ HSBModify_GPU_
{
    float fHueShift;  // degrees
    float fSatScale;
    float fValScale;
} HSBModify_GPU;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(BasicPanelPass_Struct) == 60, "basic panel pass record layout");
static_assert(sizeof(BasicPanel_SoftClipStruct) == 12, "soft clip record layout");
static_assert(sizeof(BasicPanel_ExposureGainStruct) == 64, "exposure gain record layout");
static_assert(sizeof(BasicPanel_ContrastStruct) == 24, "contrast record layout");
static_assert(sizeof(BasicPanel_BlacksAndWhitesStruct) == 28, "blacks and whites record layout");
static_assert(sizeof(BasicPanel_KeepRatioAndUnitStruct) == 4, "keep ratio record layout");
static_assert(sizeof(BasicPanel_ExposureRampStruct) == 16, "exposure ramp record layout");
static_assert(sizeof(BasicPanel_deHazeStruct) == 8, "dehaze record layout");
static_assert(sizeof(BasicPanel_SaturationStruct) == 4, "saturation record layout");
static_assert(sizeof(BasicPanel_VibrancyStruct) == 40, "vibrancy record layout");
static_assert(sizeof(BasicPanel_ToneStruct) == 4, "tone record layout");
static_assert(sizeof(BasicPanel_AcrStruct) == 4, "cubic curve record layout");
static_assert(sizeof(BasicPanel_GammaStruct) == 4, "gamma record layout");
static_assert(sizeof(BasicPanel_ClarityStruct) == 12, "clarity record layout");
static_assert(sizeof(BasicPanel_ApplyLUTKeepRatio_2018) == 4, "gain table record layout");
static_assert(sizeof(BasicPanel_HSVParameters) == 24, "hue/saturation/value parameters layout");
static_assert(sizeof(HSBModify_GPU) == 12, "hue/saturation/value entry layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

#define DNG_TABLE_SIZE 4096

// v limited to [lo, hi]; NaN gives lo.
float bpClamp(float v, float lo, float hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}

float bpReadTable(__global const float* table, float p)
{
    int const i0 = (int)p;
    float const f0 = (float)i0;
    if (f0 == p)
        return table[i0];
    float const f1 = f0 + 1.0f;
    return (f1 - p) * table[i0] + (p - f0) * table[i0 + 1];
}

float bpReadIntTable(__global const int* table, float p)
{
    int const i0 = (int)p;
    float const f0 = (float)i0;
    if (f0 == p)
        return (float)table[i0];
    float const f1 = f0 + 1.0f;
    return (f1 - p) * (float)table[i0] + (p - f0) * (float)table[i0 + 1];
}

// A DNG 1-D table of 4097 values over [0, 1].
float bpDngTable(__global const float* values, float x)
{
    float const position = !(x > 0.0f) ? 0.0f : (x < 1.0f ? x * (float)DNG_TABLE_SIZE : (float)DNG_TABLE_SIZE);
    int const index = (int)position;
    if (index >= DNG_TABLE_SIZE)
        return values[DNG_TABLE_SIZE];
    float const fraction = position - (float)index;
    return values[index] + (values[index + 1] - values[index]) * fraction;
}

void bpKeepRatio(float r, float g, float b, float* R, float* G, float* B)
{
    if (r == g && g == b)
        return;
    bool const rg = r > g;
    bool const gb = g > b;
    bool const br = b > r;
    if (rg && gb)
        *G = *B + (g - b) / (r - b) * (*R - *B);
    else if (gb && br)
        *B = *R + (b - r) / (g - r) * (*G - *R);
    else if (br && rg)
        *R = *G + (r - g) / (b - g) * (*B - *G);
    else if (!rg && !gb)
        *G = *R + (g - r) / (b - r) * (*B - *R);
    else if (!gb && !br)
        *B = *G + (b - g) / (r - g) * (*R - *G);
    else
        *R = *B + (r - b) / (g - b) * (*G - *B);
}

void bpKeepUnit(float* R, float* G, float* B)
{
    if (!(*R > 1.0f || *G > 1.0f || *B > 1.0f))
        return;
    float const L = bpClamp(0.3f * *R + 0.6f * *G + 0.1f * *B, 0.0f, 1.0f);
    float t = 1.0f;
    float const c[3] = {*R, *G, *B};
    for (int i = 0; i < 3; ++i)
        if (c[i] > L)
        {
            float const q = (1.0f - L) / (c[i] - L);
            if (q < t)
                t = q;
        }
    *R = L + t * (*R - L);
    *G = L + t * (*G - L);
    *B = L + t * (*B - L);
}

float bpGain(float v, __global const float* low, __global const float* high, float last)
{
    bool const lower = v <= 1.0f;
    __global const float* table = lower ? low : high;
    float const position = (lower ? v : v - 1.0f) * last;
    return v * bpReadTable(table, bpClamp(position, 0.0f, last));
}

// Dehaze: the processor's hue-preserving offset (its CIELAB over linear
// ProPhoto, L in 0..1, and LCh) in the same steps. The processor reads its
// curves from tables of 65536 entries, interpolated; the entries are
// computed here as it computes them, so both give the same values.
#define BP_LAB_ENTRIES 65536

float bpOffsetLabCurve(float v)
{
    return v > 0.0088564f ? pow(v, 0.333333f) : 7.787037f * v + 0.13793f;
}

float bpOffsetLabInverseCurve(float v)
{
    return v > 0.206896f ? v * v * v : (v - 0.137931f) * 0.1284185f;
}

// A curve's table over 0..1 read at x, as the processor reads it.
float bpOffsetLookup(float x, int inverse)
{
    if (!(x > 0.0f))
        x = 0.0f;
    float const step = 1.0f / (float)(BP_LAB_ENTRIES - 1);
    float const p = min(x, 1.0f) * (float)(BP_LAB_ENTRIES - 1);
    int const i = min((int)p, BP_LAB_ENTRIES - 2);
    float const t = p - (float)i;
    float const x0 = (float)i * step;
    float const x1 = (float)(i + 1) * step;
    float const y0 = inverse ? bpOffsetLabInverseCurve(x0) : bpOffsetLabCurve(x0);
    float const y1 = inverse ? bpOffsetLabInverseCurve(x1) : bpOffsetLabCurve(x1);
    return x >= 1.0f ? y1 : (1.0f - t) * y0 + t * y1;
}

// The chroma from a^2 + b^2: exact near 0, otherwise the processor's
// quadratic steps over 0..16.
float bpOffsetChroma(float squares)
{
    if (!(squares > 0.0f))
        return 0.0f;
    if (squares <= 0.000488f)
        return sqrt(squares);
    if (squares >= 16.0f)
        return 4.0f;
    float const step = 16.0f / (float)(BP_LAB_ENTRIES - 1);
    float const p = squares / step;
    int const i = min((int)p, BP_LAB_ENTRIES - 2);
    float const u = p - (float)i;
    float const w = sqrt((float)i * step);
    float const F = sqrt((float)(i + 1) * step);
    float const m = sqrt(((float)i + 0.5f) * step);
    float const G = (F - w) - 2.0f * (m - w);
    return w + u * ((F - w) - 2.0f * G) + u * u * (2.0f * G);
}

void bpOffsetToLch(float R, float G, float B, float* lch)
{
    float const X = 0.7976749f * R + 0.1351917f * G + 0.0313534f * B;
    float const Y = 0.2880402f * R + 0.7118741f * G + 0.0000857f * B;
    float const Z = 0.82521f * B;
    float const fx = bpOffsetLookup(X / 0.966797f, 0);
    float const fy = bpOffsetLookup(Y, 0);
    float const fz = bpOffsetLookup(Z / 0.82518f, 0);
    float const a = 5.0f * (fx - fy);
    float const b = 2.0f * (fy - fz);
    float h = 0.0f;
    if (a != 0.0f || isnan(a))
    {
        h = atan(b / a);
        if (a < 0.0f)
            h += 3.14159f;
        else if (b < 0.0f)
            h += 6.28318f;
    }
    else if (b != 0.0f)
    {
        h = b < 0.0f ? 4.712385f : 1.570795f;
    }
    lch[0] = min(1.0f, max(0.0f, 1.16f * fy - 0.16f));
    lch[1] = bpOffsetChroma(a * a + b * b);
    lch[2] = h;
}

void bpOffsetFromLch(float L, float C, float h, float* rgb)
{
    float const step = 6.2831855f / (float)(BP_LAB_ENTRIES - 1);
    float cosine = 1.0f;
    float sine = 0.0f;
    if (h >= 6.2831855f)
    {
        cosine = cos((float)(BP_LAB_ENTRIES - 1) * step);
        sine = sin((float)(BP_LAB_ENTRIES - 1) * step);
    }
    else if (h >= 0.0f)
    {
        float const p = h * (1.0f / step);
        int const i = min((int)p, BP_LAB_ENTRIES - 2);
        float const u = p - (float)i;
        cosine = (1.0f - u) * cos((float)i * step) + u * cos((float)(i + 1) * step);
        sine = (1.0f - u) * sin((float)i * step) + u * sin((float)(i + 1) * step);
    }
    float const a = C * cosine;
    float const b = C * sine;
    float const fy = (L + 0.16f) / 1.16f;
    float const fx = a / 5.0f + fy;
    float const fz = fy - b * 0.5f;
    float const X = bpOffsetLookup(fx, 1) * 0.966797f;
    float const Y = bpOffsetLookup(fy, 1);
    float const Z = bpOffsetLookup(fz, 1) * 0.82518f;
    rgb[0] = 1.3459433f * X - 0.2556075f * Y - 0.0511118f * Z;
    rgb[1] = -0.5445989f * X + 1.5081673f * Y + 0.0205351f * Z;
    rgb[2] = 1.2118129f * Z;
}

// offset added to the pixel, each channel held to 0..maximum; the result
// takes the shifted lightness and chroma (at most maxChromaRatio times the
// pixel's own) at the pixel's own hue.
void bpHuePreservingOffset(float* v, float maximum, float offset, float maxChromaRatio)
{
    float before[3];
    float after[3];
    float out[3];
    bpOffsetToLch(v[0], v[1], v[2], before);
    bpOffsetToLch(bpClamp(v[0] + offset, 0.0f, maximum), bpClamp(v[1] + offset, 0.0f, maximum),
                  bpClamp(v[2] + offset, 0.0f, maximum), after);
    float const ratio = before[1] > 0.0f ? after[1] / before[1] : 1.0f;
    if (ratio > maxChromaRatio)
        after[1] = before[1] * maxChromaRatio;
    bpOffsetFromLch(after[0], after[1], before[2], out);
    for (int c = 0; c < 3; ++c)
        v[c] = bpClamp(out[c], 0.0f, maximum);
}

__kernel void BasicPanelColor_Pass(BasicPanelPass_Struct s, __global const float* input, imgDesc inDesc,
                                   __global const float* softClipCurve, uint softClipBytes,
                                   __global const float* gainLow, uint gainLowBytes, __global const float* gainHigh,
                                   uint gainHighBytes, __global const float* ramp, uint rampBytes,
                                   __global const float* tone, uint toneBytes, __global const float* baseline,
                                   uint baselineBytes, __global const int* toneCurve16, uint toneCurve16Bytes,
                                   __global float* output, imgDesc outDesc)
{
    int const gx = get_global_id(0);
    int const gy = get_global_id(1);
    if (gx >= outDesc.width || gy >= outDesc.height)
        return;
    int const x = outDesc.left + gx;
    int const y = outDesc.top + gy;
    __global const float* in = input + memIndexPixel(x, y, inDesc);
    float v[3] = {in[0], in[1], in[2]};

    if (s.steps & 1)
    {
        if (s.softClip)
        {
            if (s.headroom <= 1.0f)
            {
                for (int c = 0; c < 3; ++c)
                    v[c] = bpClamp(v[c], 0.0f, 1.0f);
            }
            else if (softClipBytes == 65536 * sizeof(float))
            {
                float const scale = 65535.0f / s.headroom;
                for (int c = 0; c < 3; ++c)
                    v[c] = bpClamp(bpReadTable(softClipCurve, bpClamp(v[c] * scale, 0.0f, 65535.0f)), 0.0f, 1.0f);
            }
        }

        // The gain curves, with the ratios and the unit kept.
        {
            float const last = (float)(gainLowBytes / sizeof(float)) - 1.0f;
            float r = isfinite(v[0]) ? bpClamp(v[0], 0.0f, 2.0f) : 0.0f;
            float g = isfinite(v[1]) ? bpClamp(v[1], 0.0f, 2.0f) : 0.0f;
            float b = isfinite(v[2]) ? bpClamp(v[2], 0.0f, 2.0f) : 0.0f;
            float R = bpGain(r, gainLow, gainHigh, last);
            float G = bpGain(g, gainLow, gainHigh, last);
            float B = bpGain(b, gainLow, gainHigh, last);
            bpKeepRatio(r, g, b, &R, &G, &B);
            bpKeepUnit(&R, &G, &B);
            v[0] = bpClamp(R, 0.0f, 1.0f);
            v[1] = bpClamp(G, 0.0f, 1.0f);
            v[2] = bpClamp(B, 0.0f, 1.0f);
        }
    }

    if (s.steps & 8)
    {
        if (s.raw && s.rampActive)
            for (int c = 0; c < 3; ++c)
                v[c] = bpDngTable(ramp, v[c]);

        if (s.dehazeActive)
            bpHuePreservingOffset(v, s.dehazeMax, s.dehazeStrength * s.dehazeMax, 1.5f);
    }

    if ((s.steps & 4) && s.saturationActive)
    {
        float const r = v[0];
        float const g = v[1];
        float const b = v[2];
        float const c = (r + g + b) / 3.0f;
        float f = s.saturation;
        for (int i = 0; i < 3; ++i)
        {
            float const xi = v[i];
            if (xi > c)
            {
                float const limit = (1.0f - c) / (xi - c);
                if (limit < f)
                    f = limit;
            }
            else if (xi < c)
            {
                float const limit = c / (c - xi);
                if (limit < f)
                    f = limit;
            }
        }
        v[0] = bpClamp(c + f * (r - c), 0.0f, 1.0f);
        v[1] = bpClamp(c + f * (g - c), 0.0f, 1.0f);
        v[2] = bpClamp(c + f * (b - c), 0.0f, 1.0f);
    }

    if (s.steps & 2)
    {
        if (s.raw && s.linear)
        {
            float const r = bpClamp(v[0], 0.0f, 1.0f);
            float const g = bpClamp(v[1], 0.0f, 1.0f);
            float const b = bpClamp(v[2], 0.0f, 1.0f);
            float R = bpDngTable(tone, r);
            float G = bpDngTable(tone, g);
            float B = bpDngTable(tone, b);
            bpKeepRatio(r, g, b, &R, &G, &B);
            v[0] = R;
            v[1] = G;
            v[2] = B;
        }
        else if (!s.raw && s.toneCurve16Active)
        {
            float const last = (float)(toneCurve16Bytes / sizeof(int)) - 1.0f;
            float const r = bpClamp(v[0], 0.0f, 1.0f);
            float const g = bpClamp(v[1], 0.0f, 1.0f);
            float const b = bpClamp(v[2], 0.0f, 1.0f);
            float R = bpReadIntTable(toneCurve16, r * last) / 65535.0f;
            float G = bpReadIntTable(toneCurve16, g * last) / 65535.0f;
            float B = bpReadIntTable(toneCurve16, b * last) / 65535.0f;
            bpKeepRatio(r, g, b, &R, &G, &B);
            v[0] = bpClamp(R, 0.0f, 1.0f);
            v[1] = bpClamp(G, 0.0f, 1.0f);
            v[2] = bpClamp(B, 0.0f, 1.0f);
        }
        if (s.linear && s.baselineActive)
            for (int c = 0; c < 3; ++c)
                v[c] = bpDngTable(baseline, v[c]);
    }

    __global float* out = output + memIndexPixel(x, y, outDesc);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    if ((s.steps & 1) && s.outAlpha >= 0)
        out[s.outAlpha] = s.inAlpha >= 0 ? in[s.inAlpha] : 1.0f;
}

// ---- The basic panel's step kernels: one work item per pixel of the image
// written; images are float, addressed at the same absolute position.

#define BP_PIXEL_OR_RETURN(desc)                         \
    int const gx = get_global_id(0);                     \
    int const gy = get_global_id(1);                     \
    if (gx >= (desc).width || gy >= (desc).height)       \
        return;                                          \
    int const x = (desc).left + gx;                      \
    int const y = (desc).top + gy;

// 0 below 0, 1 above 1; NaN passes.
float floatBoundToUnit(float v)
{
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    return v;
}

float bpClipCurve(float x, float c)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x > c)
        return 1.0f;
    return 1.0f - pow(fabs(1.0f - x / c), c);
}

float bpSoftClip(float x, float s, float p)
{
    if (s > 1.0f && x > p)
        x = p + (1.0f - p) * bpClipCurve(s * (x - p) / (s - p), s);
    return floatBoundToUnit(x);
}

__kernel void BasicPanelColor_SoftClip(BasicPanel_SoftClipStruct s, __global const float* input, imgDesc inDesc,
                                       __global float* output, imgDesc outDesc)
{
    BP_PIXEL_OR_RETURN(outDesc)
    __global const float* in = input + memIndexPixel(x, y, inDesc);
    __global float* out = output + memIndexPixel(x, y, outDesc);
    for (int c = 0; c < outDesc.channels; ++c)
        out[c] = s.applySoftClip ? bpSoftClip(in[c], s.clip_scale, s.clip_point) : in[c];
}

__kernel void BasicPanelColor_SoftClip_withTransparency(BasicPanel_SoftClipStruct s, __global const float* input,
                                                        imgDesc inDesc, __global float* transparency,
                                                        imgDesc alphaDesc, __global float* output, imgDesc outDesc)
{
    BP_PIXEL_OR_RETURN(outDesc)
    __global const float* in = input + memIndexPixel(x, y, inDesc);
    __global float* out = output + memIndexPixel(x, y, outDesc);
    for (int c = 0; c < 3; ++c)
        out[c] = s.applySoftClip ? bpSoftClip(in[c], s.clip_scale, s.clip_point) : in[c];
    transparency[memIndexPixel(x, y, alphaDesc)] = in[3];
}

__kernel void BasicPanelColor_addTransparencyBack(BasicPanel_SoftClipStruct s, __global const float* transparency,
                                                  imgDesc alphaDesc, __global float* output, imgDesc outDesc)
{
    BP_PIXEL_OR_RETURN(outDesc)
    output[memIndexPixel(x, y, outDesc) + 3] = transparency[memIndexPixel(x, y, alphaDesc)];
}

float bpExcurve(float x, float a)
{
    return 1.0f - exp(-a * x);
}

float bpExposure(float x, BasicPanel_ExposureGainStruct s)
{
    float v;
    if (s.ev >= 0.0f)
    {
        if (x > 1.0f)
            v = x;
        else if (s.raw == 1.0f)
            v = 1.0f - pow(1.0f - x, s.gain);
        else
            v = bpExcurve(x, s.pos_a) * (1.0f - x) + (bpExcurve(x, s.pos_b) / bpExcurve(1.0f, s.pos_b)) * x;
    }
    else if (x < 1.0f)
    {
        v = x <= s.negEV_X0 ? x * s.negEV_slope + s.negEV_A * pow(x, s.negEV_a)
                            : s.negEV_y0 + s.negEV_y0d * (x - s.negEV_X0) + s.negEV_B * pow(x - s.negEV_X0, s.negEV_a1);
    }
    else
    {
        v = s.negEV_y1 + s.negEV_y1d * (x - 1.0f);
    }
    return floatBoundToUnit(v);
}

__kernel void BasicPanelColor_ExpGain(BasicPanel_ExposureGainStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
        p[c] = bpExposure(p[c], s);
}

float bpOnePow(float t, float a)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f + pow(t - 1.0f, a);
    return 1.0f - pow(1.0f - t, a);
}

float bpSymmetryPow(float t, float a)
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 0.5f * (pow(t, a) + 1.0f + pow(t - 1.0f, 1.0f / a));
    return 0.5f * (pow(t, a) + 1.0f - pow(1.0f - t, 1.0f / a));
}

float bpRaisingContrast(float x, float x0)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    if (x <= x0)
    {
        float const A = 0.2f;
        float const a = (1.8f - A) / (1.0f - A);
        return A * x + (1.0f - A) * pow(x, a) * pow(x0, 1.0f - a);
    }
    return x0 + bpOnePow((x - x0) / (1.0f - x0), 1.8f) * (1.0f - x0);
}

float bpLoweringContrast(float x, float x0)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x <= x0)
    {
        float const A = 6.0f;
        float const a = (1.0f / 1.8f - A) / (1.0f - A);
        return A * x + (1.0f - A) * pow(x, a) * pow(x0, 1.0f - a);
    }
    return x0 + bpSymmetryPow((x - x0) / (1.0f - x0), 1.4f) * (1.0f - x0);
}

float bpContrast(float x, float k, float x0)
{
    if (k > 0.0f)
        return floatBoundToUnit(bpRaisingContrast(x, x0) * k + x * (1.0f - k));
    return floatBoundToUnit(bpLoweringContrast(x, x0) * (-k) + x * (1.0f + k));
}

__kernel void BasicPanelColor_Contrast(BasicPanel_ContrastStruct s, __global const float* input, imgDesc inDesc,
                                       __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global const float* in = input + memIndexPixel(x, y, inDesc);
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
    {
        if (s.useLegacyContrast == 1.0f)
        {
            float const v = bpSoftClip(in[c], s.clip_scale, s.clip_point);
            p[c] *= v == 0.0f ? 1.0f : bpContrast(v, s.contrast, s.cross_point) / v;
        }
        else
        {
            p[c] = bpContrast(p[c], s.contrast, s.cross_point);
        }
    }
}

float bpBlackWhiteCurve(float t, float p, float c)
{
    float const E = 2.0f / (1.0f - c) - 1.0f;
    return pow(t, E) / pow(p, E - 1.0f);
}

__kernel void BasicPanelColor_BlacksAndWhites(BasicPanel_BlacksAndWhitesStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
    {
        float const v = p[c];
        float const k = (v - s.m_BlackPoint) * s.m_RangeReciprocal;
        float r;
        if (v < s.m_BlackPoint)
            r = 0.0f;
        else if (v < s.m_HalfwayPoint)
            r = s.m_Range * bpBlackWhiteCurve(k, 0.25f, -max(0.0f, s.m_UnitBlack) * 0.5f * 0.5f) +
                (1.0f - s.m_Range) * bpBlackWhiteCurve(k, 0.25f, 0.5f);
        else if (v <= s.m_WhitePoint)
            r = 1.0f - bpBlackWhiteCurve(1.0f - k, 0.75f, 0.5f * ((1.0f - s.m_WhitePoint) + min(0.0f, s.m_UnitWhite)));
        else
            r = 1.0f;
        p[c] = floatBoundToUnit(r);
    }
}

// The unit step of keep ratio and unit, with the bound that passes NaN.
void bpKeepUnitBound(float* R, float* G, float* B)
{
    if (!(*R > 1.0f || *G > 1.0f || *B > 1.0f))
        return;
    float const L = floatBoundToUnit(0.3f * *R + 0.6f * *G + 0.1f * *B);
    float t = 1.0f;
    float const c[3] = {*R, *G, *B};
    for (int i = 0; i < 3; ++i)
        if (c[i] > L)
            t = min(t, (1.0f - L) / (c[i] - L));
    *R = L + t * (*R - L);
    *G = L + t * (*G - L);
    *B = L + t * (*B - L);
}

// Acts on channels 0..2, so a work image with transparency is toned as one without.
__kernel void BasicPanelColor_KeepRatioAndUnit(BasicPanel_KeepRatioAndUnitStruct s, __global const float* input,
                                               imgDesc inDesc, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    if (desc.channels < 3 || inDesc.channels < 3)
        return;
    __global const float* in = input + memIndexPixel(x, y, inDesc);
    __global float* p = image + memIndexPixel(x, y, desc);
    float r = p[0], g = p[1], b = p[2];
    bpKeepRatio(in[0], in[1], in[2], &r, &g, &b);
    bpKeepUnitBound(&r, &g, &b);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

__kernel void BasicPanelColor_ExpRamp(BasicPanel_ExposureRampStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
    {
        float const v = p[c];
        float r;
        if (v <= s.expRamp_fBlack - s.expRamp_fRadius)
            r = 0.0f;
        else if (v >= s.expRamp_fBlack + s.expRamp_fRadius)
            r = min(1.0f, (v - s.expRamp_fBlack) * s.expRamp_fSlope);
        else
        {
            float const d = v - (s.expRamp_fBlack - s.expRamp_fRadius);
            r = s.expRamp_fQScale * d * d;
        }
        p[c] = r;
    }
}

float bpGainTable2018(float v, __global const float* t, __global const float* h)
{
    bool const low = v <= 1.0f;
    __global const float* table = low ? t : h;
    float const i = clamp((low ? v : v - 1.0f) * 65535.0f, 0.0f, 65535.0f);
    float const i0 = floor(i);
    float const i1 = ceil(i);
    if (i0 == i1)
        return v * table[(int)i0];
    return v * ((i1 - i) * table[(int)i0] + (i - i0) * table[(int)i1]);
}

// Acts on channels 0..2 (see keep ratio and unit).
__kernel void ApplyLUTKeepRatio_2018(BasicPanel_ApplyLUTKeepRatio_2018 s, __global const float* input, imgDesc inDesc,
                                     __global const float* toneGain, uint toneBytes, __global const float* highGain,
                                     uint highBytes, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    if (desc.channels < 3 || toneBytes < 65536 * sizeof(float) || highBytes < 65536 * sizeof(float))
        return;
    __global float* p = image + memIndexPixel(x, y, desc);
    float const R = clamp(p[0], 0.0f, 2.0f);
    float const G = clamp(p[1], 0.0f, 2.0f);
    float const B = clamp(p[2], 0.0f, 2.0f);
    float r = bpGainTable2018(R, toneGain, highGain);
    float g = bpGainTable2018(G, toneGain, highGain);
    float b = bpGainTable2018(B, toneGain, highGain);
    bpKeepRatio(R, G, B, &r, &g, &b);
    bpKeepUnitBound(&r, &g, &b);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

#define BP_TONE_ENTRIES 4097

// The tone table's 4097 entries are the curve at i / 4096.
float bpToneInterpolate(__local const float* table, float x)
{
    if (x < 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    float const yv = x * (float)(BP_TONE_ENTRIES - 1);
    int const i = (int)yv;
    float const f = yv - (float)i;
    return table[i] * (1.0f - f) + table[i + 1] * f;
}

// (a, m, z): largest, middle, smallest.
void bpRgbTone(__local const float* table, float a, float m, float z, float* A, float* M, float* Z)
{
    *A = bpToneInterpolate(table, a);
    *Z = bpToneInterpolate(table, z);
    *M = *Z + (*A - *Z) * (m - z) / (a - z);
}

__kernel void BasicPanelColor_Tone(BasicPanel_ToneStruct s, __global const float* tone, uint toneBytes,
                                   __global float* image, imgDesc desc)
{
    __local float table[BP_TONE_ENTRIES];
    event_t copied = async_work_group_copy(table, tone, BP_TONE_ENTRIES, 0);
    wait_group_events(1, &copied);
    BP_PIXEL_OR_RETURN(desc)
    if (toneBytes < BP_TONE_ENTRIES * sizeof(float))
        return;
    __global float* p = image + memIndexPixel(x, y, desc);
    float const r = p[0], g = p[1], b = p[2];
    float R, G, B;
    if (r >= g)
    {
        if (g > b)
            bpRgbTone(table, r, g, b, &R, &G, &B);
        else if (b > r)
            bpRgbTone(table, b, r, g, &B, &R, &G);
        else if (b > g)
            bpRgbTone(table, r, b, g, &R, &B, &G);
        else
        {
            R = bpToneInterpolate(table, r);
            G = bpToneInterpolate(table, g);
            B = G;
        }
    }
    else if (r >= b)
        bpRgbTone(table, g, r, b, &G, &R, &B);
    else if (b > g)
        bpRgbTone(table, b, g, r, &B, &G, &R);
    else
        bpRgbTone(table, g, b, r, &G, &B, &R);
    p[0] = R;
    p[1] = G;
    p[2] = B;
}

__kernel void BasicPanelColor_Acr(BasicPanel_AcrStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
    {
        float const v = p[c];
        float r;
        if (v < 0.0f)
            r = 0.0f;
        else if (v > 1.0f)
            r = 1.0f;
        else if (v < 0.196078f)
            r = v + 14.841116f * v * v - 46.0381775f * v * v * v;
        else
            r = -0.0430912f + 2.87626f * v - 2.829453f * v * v + 0.996283f * v * v * v;
        p[c] = r;
    }
}

float bpGamma18(float v)
{
    float const gamma = 1.0f / 1.8f;
    float const slope0 = 32.0f;
    float const x1 = 8.2118790552e-4f;
    float const y1 = 0.019310851f;
    float const slope1 = 13.064306598f;
    if (v <= x1)
    {
        float const u = v / x1;
        float const w = (x1 - v) / x1;
        return slope0 * x1 * u * w * w + (y1 * (2.0f - u + w) - slope1 * x1 * w) * u * u;
    }
    return pow(v, gamma);
}

__kernel void BasicPanelColor_Gamma(BasicPanel_GammaStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    for (int c = 0; c < desc.channels; ++c)
        p[c] = bpGamma18(p[c]);
}

// ---- Colour kernels

// The dehaze step's scaled L*a*b* (L 0..1) over linear ProPhoto.
float bpHazeF(float t)
{
    return t > 0.0088564f ? pow(t, 0.333333f) : 7.787037f * t + 0.13793f;
}

float bpHazeInverse(float t)
{
    return t > 0.206896f ? t * t * t : 0.1284185f * (t - 0.137931f);
}

float bpHue(float a, float b)
{
    if (b == 0.0f)
        return a >= 0.0f ? 0.0f : 3.14159265f;
    if (a == 0.0f)
        return b > 0.0f ? 1.57079633f : 4.71238898f;
    float const v = fabs(b / a);
    float h = v <= 1.0f ? atan(v) : 1.57079633f - atan(1.0f / v);
    if (a > 0.0f && b < 0.0f)
        h = 6.28318531f - h;
    else if (a < 0.0f && b < 0.0f)
        h = h + 3.14159265f;
    else if (a < 0.0f)
        h = 3.14159265f - h;
    return h;
}

void bpHazeLch(float R, float G, float B, float* L, float* C, float* H)
{
    float const X = 0.7976749f * R + 0.1351917f * G + 0.0313534f * B;
    float const Y = 0.2880402f * R + 0.7118741f * G + 0.0000857f * B;
    float const Z = 0.8252100f * B;
    float const fx = bpHazeF(X / 0.966797f);
    float const fy = bpHazeF(Y);
    float const fz = bpHazeF(Z / 0.82518f);
    *L = clamp(1.16f * fy - 0.16f, 0.0f, 1.0f);
    float const a = 5.0f * (fx - fy);
    float const b = 2.0f * (fy - fz);
    *C = sqrt(a * a + b * b);
    *H = bpHue(a, b);
}

void bpHazeRgb(float L, float C, float H, float* R, float* G, float* B)
{
    float const a = C * cos(H);
    float const b = C * sin(H);
    float const t = (L + 0.16f) / 1.16f;
    float const Y = bpHazeInverse(t);
    float const X = 0.966797f * bpHazeInverse(t + a / 5.0f);
    float const Z = 0.82518f * bpHazeInverse(t - b / 2.0f);
    *R = 1.3459433f * X - 0.2556075f * Y - 0.0511118f * Z;
    *G = -0.5445989f * X + 1.5081673f * Y + 0.0205351f * Z;
    *B = 1.2118128f * Z;
}

__kernel void BasicPanelColor_deHaze(BasicPanel_deHazeStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    float L0, C0, H0, L1, C1, H1;
    bpHazeLch(p[0], p[1], p[2], &L0, &C0, &H0);
    bpHazeLch(clamp(p[0] + s.deHaze, 0.0f, 1.0f), clamp(p[1] + s.deHaze, 0.0f, 1.0f),
              clamp(p[2] + s.deHaze, 0.0f, 1.0f), &L1, &C1, &H1);
    if (C0 > 0.0f && C1 / C0 > 1.5f)
        C1 = 1.5f * C0;
    float R, G, B;
    bpHazeRgb(L1, C1, H0, &R, &G, &B);
    p[0] = clamp(R, 0.0f, 1.0f);
    p[1] = clamp(G, 0.0f, 1.0f);
    p[2] = clamp(B, 0.0f, 1.0f);
}

__kernel void BasicPanelColor_Saturation(BasicPanel_SaturationStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    float const L = (p[0] + p[1] + p[2]) / 3.0f;
    float k = s.saturation;
    for (int c = 0; c < 3; ++c)
    {
        float const v = p[c];
        if (v > L)
            k = min(k, (1.0f - L) / (v - L));
        else if (v < L)
            k = min(k, -L / (v - L));
    }
    for (int c = 0; c < 3; ++c)
        p[c] = L + k * (p[c] - L);
}

// Skin-tone guard of vibrancy: rows (k, L range, hue range, chroma range),
// first match wins; bounds open unless the row says otherwise.
float bpSkinScale(float L, float h, float c)
{
    bool const inChroma7_18 = c > 7.0f && c < 18.0f;
    // Transition tier.
    if (L >= 92.0f && h > -0.1f && h < 1.65f && inChroma7_18)
        return 0.6f;
    if (L >= 85.0f && L < 92.0f && h > 0.0f && h < 1.65f && c > 7.0f && c < 43.0f)
        return 0.6f;
    if (L > 20.0f && L < 85.0f && h > -0.18f && h < 1.65f && c > 7.0f && c < 63.0f)
        return 0.6f;
    if (L < 20.0f && h > -0.18f && h < 1.60f && c > 7.0f && c < 50.0f)
        return 0.6f;
    // Close tier.
    if (L >= 92.0f && h > 0.8f && h < 1.65f && c > 7.0f && c < 15.0f)
        return 0.4f;
    if (L >= 85.0f && L < 92.0f && h > 0.70f && h < 1.4f && c > 7.0f && c < 34.0f)
        return 0.4f;
    if (L > 20.0f && L < 85.0f && h > -0.18f && h < 1.5f && c > 7.0f && c < 56.0f)
        return 0.4f;
    if (L < 20.0f && h > -0.18f && h < 1.0f && c > 7.0f && c < 40.0f)
        return 0.4f;
    // Core tier.
    if (L >= 85.0f && h > 0.73f && h < 1.23f && c > 8.0f && c < 22.0f)
        return 0.3f;
    if (L >= 70.0f && L < 85.0f && h > 0.4f && h < 1.29f && c > 8.0f && c < 50.0f)
        return 0.3f;
    if (L >= 52.0f && L < 70.0f && h > 0.3f && h < 1.37f && c > 11.0f && c < 47.0f)
        return 0.3f;
    if (L >= 35.0f && L < 52.0f && h > 0.3f && h < 1.27f && c > 13.0f && c < 44.0f)
        return 0.3f;
    if (L >= 20.0f && L < 35.0f && h > 0.3f && h < 1.22f && c > 7.0f && c < 40.0f)
        return 0.3f;
    if (L > 10.0f && L < 20.0f && h > -0.2f && h < 1.05f && c > 8.0f && c < 28.0f)
        return 0.3f;
    if (L < 10.0f && h > -0.18f && h < 1.00f && c > 8.0f && c < 28.0f)
        return 0.3f;
    return 1.0f;
}

float bpVibrancyChroma(float c, float g)
{
    if (c <= 6.0f || c >= 110.0f)
        return c;
    if (c >= 20.0f && c <= 90.0f)
        return 90.0f * pow((c - 10.0f) / 90.0f, g) + 10.0f;
    if (c < 20.0f)
    {
        float const at20 = 90.0f * pow(10.0f / 90.0f, g) + 10.0f;
        return 6.0f + (at20 - 6.0f) * (c - 6.0f) / 14.0f;
    }
    float const at90 = 90.0f * pow(80.0f / 90.0f, g) + 10.0f;
    return at90 + (110.0f - at90) * (c - 90.0f) / 20.0f;
}

// The cube root, as pow(t, 1/3) but cheaper.
float bpLabF(float t)
{
    return t > 0.008856f ? cbrt(t) : (903.3f * t + 16.0f) / 116.0f;
}

float bpLabInverse(float f)
{
    float const cube = f * f * f;
    return cube <= 0.008856f ? (116.0f * f - 16.0f) / 903.3f : cube;
}

__kernel void BasicPanelColor_Vibrancy(BasicPanel_VibrancyStruct s, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    __global float* p = image + memIndexPixel(x, y, desc);
    float const R = p[0], G = p[1], B = p[2];
    float const hi = max(R, max(G, B));
    float const lo = min(R, min(G, B));
    if (hi == lo)
        return;
    float const X = 0.7976749f * R + 0.1351917f * G + 0.0313534f * B;
    float const Y = 0.2880402f * R + 0.7118741f * G + 0.0000857f * B;
    float const Z = 0.8252100f * B;
    float const fx = bpLabF(X / 0.96422f);
    float const fy = bpLabF(Y);
    float const fz = bpLabF(Z / 0.82521f);
    float const L = clamp(116.0f * fy - 16.0f, 0.0f, 100.0f);
    float const a = 500.0f * (fx - fy);
    float const b = 200.0f * (fy - fz);
    float chroma = sqrt(a * a + b * b);
    float const hue = (a != 0.0f && b != 0.0f) ? atan2(b, a) : 0.0f;
    float const feather = chroma <= 9.0f ? sqrt(max(0.0f, (chroma - 2.5f) / 6.5f)) : 1.0f;
    if (s.vibrancy < 0.0f)
    {
        if (chroma >= 10.0f && chroma <= 140.0f)
            chroma = 130.0f * pow((chroma - 10.0f) / 130.0f, 1.0f - 1.5f * s.vibrancy) + 10.0f;
    }
    else
    {
        float const sat = (hi - lo) / hi;
        float const satscale = clamp(5.0f * sat * (1.0f - sat), 0.0f, 1.0f);
        float const k = bpSkinScale(L, hue, chroma);
        chroma = bpVibrancyChroma(chroma, 1.0f - satscale * k * s.vibrancy * 0.5f);
    }
    float cosHue;
    float const sinHue = sincos(hue, &cosHue);
    float const na = chroma * cosHue;
    float const nb = chroma * sinHue;
    float const fl = (L + 16.0f) / 116.0f;
    float const yr = L > 7.9996248f ? fl * fl * fl : L / 903.3f;
    float const xr = bpLabInverse(fl + na / 500.0f);
    float const zr = bpLabInverse(fl - nb / 200.0f);
    float const X1 = 0.96422f * xr;
    float const Z1 = 0.82521f * zr;
    float const c0 = 1.3459433f * X1 - 0.2556075f * yr - 0.0511118f * Z1;
    float const c1 = -0.5445989f * X1 + 1.5081673f * yr + 0.0205351f * Z1;
    float const c2 = 1.2118128f * Z1;
    float const m0 = s.c00 * c0 + s.c01 * c1 + s.c02 * c2;
    float const m1 = s.c10 * c0 + s.c11 * c1 + s.c12 * c2;
    float const m2 = s.c20 * c0 + s.c21 * c1 + s.c22 * c2;
    p[0] = clamp(feather * m0 + (1.0f - feather) * c0, 0.0f, 1.0f);
    p[1] = clamp(feather * m1 + (1.0f - feather) * c1, 0.0f, 1.0f);
    p[2] = clamp(feather * m2 + (1.0f - feather) * c2, 0.0f, 1.0f);
}

// Hue/saturation/value maps, the processor's map step for step: HSV, the
// table's shifts interpolated at the colour's position, back to RGB. The
// value axis is looked up (and scaled) in the map's encoding when the two
// encoding tables are given; values are held to 1, except that a colour
// brighter than 1 reads the top of the grid and keeps its excess as a ratio.
void bpHsvEntry(__global const HSBModify_GPU* table, uint index, float w, float* hue, float* sat, float* val)
{
    *hue += w * table[index].fHueShift;
    *sat += w * table[index].fSatScale;
    *val += w * table[index].fValScale;
}

void bpHsvMap(BasicPanel_HSVParameters s, __global const HSBModify_GPU* table, uint tableBytes,
              __global const float* encode, uint encodeBytes, __global const float* decode, uint decodeBytes,
              bool full, __global float* p)
{
    uint const hueN = s.hueDivisions;
    uint const satN = s.satDivisions;
    uint const valN = full ? s.valDivisions : 1;
    if (hueN == 0 || satN < 2 || valN == 0 || (full && valN < 2) ||
        (ulong)hueN * satN * valN * sizeof(HSBModify_GPU) > tableBytes)
        return;
    bool const encoded =
        encodeBytes >= (DNG_TABLE_SIZE + 1) * sizeof(float) && decodeBytes >= (DNG_TABLE_SIZE + 1) * sizeof(float);

    float const r = p[0], g = p[1], b = p[2];
    float const v = max(r, max(g, b));
    float const gap = v - min(r, min(g, b));
    float h = 0.0f, sat = 0.0f;
    if (gap > 0.0f && v > 0.0f)
    {
        sat = gap / v;
        if (r == v)
            h = (g - b) / gap;
        else if (g == v)
            h = 2.0f + (b - r) / gap;
        else
            h = 4.0f + (r - g) / gap;
        if (h < 0.0f)
            h += 6.0f;
    }
    float vIn = min(max(v, 0.0f), 1.0f);
    if (encoded)
        vIn = bpDngTable(encode, vIn);

    float const hs = h * s.hScale;
    int hi = (int)hs;
    int hj = hi + 1;
    if (hi >= (int)hueN - 1)
    {
        hi = (int)hueN - 1;
        hj = 0;
    }
    float const hf = hs - (float)hi;
    float const ss = min(sat, 1.0f) * s.sScale;
    int const si = min((int)ss, (int)satN - 2);
    float const sf = ss - (float)si;
    float const vs = vIn * s.vScale;
    int const vi = full ? min((int)vs, (int)valN - 2) : 0;
    float const vf = full ? vs - (float)vi : 0.0f;
    uint const plane = hueN * satN;

    // Value, then hue, then saturation, as the processor sums them.
    float hueShift = 0.0f, satScale = 0.0f, valScale = 0.0f;
    for (int dv = 0; dv < 2; ++dv)
    {
        float const wv = dv == 0 ? 1.0f - vf : vf;
        if (wv == 0.0f)
            continue;
        uint const vIndex = (uint)(dv == 0 ? vi : vi + 1);
        for (int dh = 0; dh < 2; ++dh)
        {
            float const wh = dh == 0 ? 1.0f - hf : hf;
            uint const hIndex = (uint)(dh == 0 ? hi : hj);
            for (int ds = 0; ds < 2; ++ds)
            {
                float const w = wv * wh * (ds == 0 ? 1.0f - sf : sf);
                bpHsvEntry(table, vIndex * plane + hIndex * satN + (uint)(si + ds), w, &hueShift, &satScale,
                           &valScale);
            }
        }
    }
    h += hueShift * (6.0f / 360.0f);
    sat = min(sat * satScale, 1.0f);
    float value = min(vIn * valScale, 1.0f);
    if (encoded)
        value = bpDngTable(decode, value);
    if (v > 1.0f)
        value *= v;

    float R = value, G = value, B = value;
    if (sat > 0.0f)
    {
        h = fmod(h, 6.0f);
        if (h < 0.0f)
            h += 6.0f;
        int const i = min((int)h, 5);
        float const f = h - (float)i;
        float const pp = value * (1.0f - sat);
        float const q = value * (1.0f - sat * f);
        float const t = value * (1.0f - sat * (1.0f - f));
        switch (i)
        {
        case 0: R = value; G = t; B = pp; break;
        case 1: R = q; G = value; B = pp; break;
        case 2: R = pp; G = value; B = t; break;
        case 3: R = pp; G = q; B = value; break;
        case 4: R = t; G = pp; B = value; break;
        default: R = value; G = pp; B = q; break;
        }
    }
    p[0] = R;
    p[1] = G;
    p[2] = B;
}

__kernel void BasicPanel_HSVMap25D(BasicPanel_HSVParameters s, __global const HSBModify_GPU* table, uint tableBytes,
                                   __global const float* encode, uint encodeBytes, __global const float* decode,
                                   uint decodeBytes, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    bpHsvMap(s, table, tableBytes, encode, encodeBytes, decode, decodeBytes, false, image + memIndexPixel(x, y, desc));
}

__kernel void BasicPanel_HSVMapFull(BasicPanel_HSVParameters s, __global const HSBModify_GPU* table, uint tableBytes,
                                    __global const float* encode, uint encodeBytes, __global const float* decode,
                                    uint decodeBytes, __global float* image, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    bpHsvMap(s, table, tableBytes, encode, encodeBytes, decode, decodeBytes, true, image + memIndexPixel(x, y, desc));
}

// ---- Clarity: four one-channel images of the work image's area, addressed
// through the first one's descriptor.

#define BP_UTIL(image, xx, yy) (image)[memIndexPixel((xx), (yy), utilDesc)]

__kernel void BasicPanelColor_Clarity_LumaLoad(BasicPanel_ClarityStruct s, __global const float* work, imgDesc desc,
                                               __global float* luma, imgDesc utilDesc, __global float* xgrad,
                                               imgDesc xDesc, __global float* ygrad, imgDesc yDesc,
                                               __global float* sharp, imgDesc sharpDesc)
{
    BP_PIXEL_OR_RETURN(utilDesc)
    __global const float* p = work + memIndexPixel(x, y, desc);
    float const L = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    BP_UTIL(luma, x, y) = L;
    BP_UTIL(xgrad, x, y) = 0.0f;
    BP_UTIL(ygrad, x, y) = 0.0f;
    BP_UTIL(sharp, x, y) = L;
}

__kernel void BasicPanelColor_Clarity_CalcGradients(BasicPanel_ClarityStruct s, __global const float* luma,
                                                    imgDesc utilDesc, __global float* xgrad, imgDesc xDesc,
                                                    __global float* ygrad, imgDesc yDesc, __global float* sharp,
                                                    imgDesc sharpDesc)
{
    BP_PIXEL_OR_RETURN(utilDesc)
    int const right = gx + 1 < utilDesc.width ? x + 1 : x;
    int const below = gy + 1 < utilDesc.height ? y + 1 : y;
    float const here = BP_UTIL(luma, x, y);
    BP_UTIL(xgrad, x, y) = 1.0f + s.sigma_ratio * fabs(BP_UTIL(luma, right, y) - here);
    BP_UTIL(ygrad, x, y) = 1.0f + s.sigma_ratio * fabs(BP_UTIL(luma, x, below) - here);
}

__kernel void BasicPanelColor_Clarity_BlurH(BasicPanel_ClarityStruct s, __global const float* luma, imgDesc utilDesc,
                                            __global const float* xgrad, imgDesc xDesc, __global const float* ygrad,
                                            imgDesc yDesc, __global float* sharp, imgDesc sharpDesc)
{
    int const r = get_global_id(0);
    int const W = utilDesc.width;
    if (r > utilDesc.height - 1)
        return;
    int const y = utilDesc.top + r;
    int const x0 = utilDesc.left;
    for (int c = 1; c <= W - 2; ++c)
    {
        float const w = exp(-BP_UTIL(xgrad, x0 + c, y) * s.Vcoef);
        BP_UTIL(sharp, x0 + c, y) += w * (BP_UTIL(sharp, x0 + c - 1, y) - BP_UTIL(sharp, x0 + c, y));
    }
    for (int c = W - 2; c >= 2; --c)
    {
        float const w = exp(-BP_UTIL(xgrad, x0 + c, y) * s.Vcoef);
        BP_UTIL(sharp, x0 + c, y) += w * (BP_UTIL(sharp, x0 + c + 1, y) - BP_UTIL(sharp, x0 + c, y));
    }
}

__kernel void BasicPanelColor_Clarity_BlurV(BasicPanel_ClarityStruct s, __global const float* luma, imgDesc utilDesc,
                                            __global const float* xgrad, imgDesc xDesc, __global const float* ygrad,
                                            imgDesc yDesc, __global float* sharp, imgDesc sharpDesc)
{
    int const c = get_global_id(0);
    int const H = utilDesc.height;
    if (c > utilDesc.width - 1)
        return;
    int const x = utilDesc.left + c;
    int const y0 = utilDesc.top;
    for (int r = 1; r <= H - 2; ++r)
    {
        float const w = exp(-BP_UTIL(ygrad, x, y0 + r) * s.Vcoef);
        BP_UTIL(sharp, x, y0 + r) += w * (BP_UTIL(sharp, x, y0 + r - 1) - BP_UTIL(sharp, x, y0 + r));
    }
    for (int r = H - 2; r >= 2; --r)
    {
        float const w = exp(-BP_UTIL(ygrad, x, y0 + r) * s.Vcoef);
        BP_UTIL(sharp, x, y0 + r) += w * (BP_UTIL(sharp, x, y0 + r + 1) - BP_UTIL(sharp, x, y0 + r));
    }
}

__kernel void BasicPanelColor_Clarity_Final(BasicPanel_ClarityStruct s, __global const float* luma, imgDesc utilDesc,
                                            __global const float* xgrad, imgDesc xDesc, __global const float* ygrad,
                                            imgDesc yDesc, __global const float* sharp, imgDesc sharpDesc,
                                            __global float* work, imgDesc desc)
{
    BP_PIXEL_OR_RETURN(desc)
    if (x >= utilDesc.left + utilDesc.width || y >= utilDesc.top + utilDesc.height)
        return;
    float const d = (BP_UTIL(luma, x, y) - BP_UTIL(sharp, x, y)) * s.shscale;
    __global float* p = work + memIndexPixel(x, y, desc);
    for (int c = 0; c < 3; ++c)
        p[c] = clamp(p[c] + d, 0.0f, 1.0f);
}

// Writes the pass record's size and field offsets as the device compiler
// lays them out.
__kernel void BasicPanelRecordLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 16 * sizeof(int)) return;
    int i = 0;
    out[i++] = sizeof(BasicPanelPass_Struct);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, softClip);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, headroom);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, raw);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, linear);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, rampActive);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, saturationActive);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, saturation);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, toneCurve16Active);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, baselineActive);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, inAlpha);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, outAlpha);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, steps);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, dehazeActive);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, dehazeStrength);
    out[i++] = __builtin_offsetof(BasicPanelPass_Struct, dehazeMax);
}

// Writes, for each step record in turn, its size and the offset of its last
// field as the device compiler lays them out.
__kernel void BasicPanelStepRecordLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 32 * sizeof(int)) return;
    int i = 0;
    out[i++] = sizeof(BasicPanel_SoftClipStruct);
    out[i++] = __builtin_offsetof(BasicPanel_SoftClipStruct, applySoftClip);
    out[i++] = sizeof(BasicPanel_ExposureGainStruct);
    out[i++] = __builtin_offsetof(BasicPanel_ExposureGainStruct, pos_b);
    out[i++] = sizeof(BasicPanel_ContrastStruct);
    out[i++] = __builtin_offsetof(BasicPanel_ContrastStruct, clip_point);
    out[i++] = sizeof(BasicPanel_BlacksAndWhitesStruct);
    out[i++] = __builtin_offsetof(BasicPanel_BlacksAndWhitesStruct, m_UnitWhite);
    out[i++] = sizeof(BasicPanel_KeepRatioAndUnitStruct);
    out[i++] = __builtin_offsetof(BasicPanel_KeepRatioAndUnitStruct, dummy);
    out[i++] = sizeof(BasicPanel_ExposureRampStruct);
    out[i++] = __builtin_offsetof(BasicPanel_ExposureRampStruct, expRamp_fQScale);
    out[i++] = sizeof(BasicPanel_deHazeStruct);
    out[i++] = __builtin_offsetof(BasicPanel_deHazeStruct, chromeGainMax);
    out[i++] = sizeof(BasicPanel_SaturationStruct);
    out[i++] = __builtin_offsetof(BasicPanel_SaturationStruct, saturation);
    out[i++] = sizeof(BasicPanel_VibrancyStruct);
    out[i++] = __builtin_offsetof(BasicPanel_VibrancyStruct, c22);
    out[i++] = sizeof(BasicPanel_ToneStruct);
    out[i++] = __builtin_offsetof(BasicPanel_ToneStruct, dummy);
    out[i++] = sizeof(BasicPanel_AcrStruct);
    out[i++] = __builtin_offsetof(BasicPanel_AcrStruct, dummy);
    out[i++] = sizeof(BasicPanel_GammaStruct);
    out[i++] = __builtin_offsetof(BasicPanel_GammaStruct, dummy);
    out[i++] = sizeof(BasicPanel_ClarityStruct);
    out[i++] = __builtin_offsetof(BasicPanel_ClarityStruct, shscale);
    out[i++] = sizeof(BasicPanel_ApplyLUTKeepRatio_2018);
    out[i++] = __builtin_offsetof(BasicPanel_ApplyLUTKeepRatio_2018, dummy);
    out[i++] = sizeof(BasicPanel_HSVParameters);
    out[i++] = __builtin_offsetof(BasicPanel_HSVParameters, vScale);
    out[i++] = sizeof(HSBModify_GPU);
    out[i++] = __builtin_offsetof(HSBModify_GPU, fValScale);
}

#endif
#endif
