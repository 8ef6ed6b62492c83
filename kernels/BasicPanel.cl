// The basic panel's pixel pass on a compute device: the same steps, in the
// same single-precision order, as the processor's pixel kernels, over the
// same tables. One work item per output pixel; float RGB images, with an
// alpha channel copied through when both images have one.
//
// Steps: soft clip through its curve, the gain-curve tone pair with kept
// ratios and unit, (raw) the exposure ramp, saturation, then (raw, linear)
// the RGB tone table with kept ratios and the baseline table, or (rendered)
// the 16-bit tone curve and (linear) the baseline table.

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
} BasicPanelPass_Struct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(BasicPanelPass_Struct) == 44, "basic panel pass record layout");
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

    if (s.raw && s.rampActive)
        for (int c = 0; c < 3; ++c)
            v[c] = bpDngTable(ramp, v[c]);

    if (s.saturationActive)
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

    __global float* out = output + memIndexPixel(x, y, outDesc);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    if (s.outAlpha >= 0)
        out[s.outAlpha] = s.inAlpha >= 0 ? in[s.inAlpha] : 1.0f;
}

// Writes the pass record's size and field offsets as the device compiler
// lays them out.
__kernel void BasicPanelRecordLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 12 * sizeof(int)) return;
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
}

#endif
#endif
