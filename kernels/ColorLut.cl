// Colour lookup tables applied to float images: a 3-D table (trilinear or
// tetrahedral) or three 1-D curves, blended with the input by the intensity.
// The arithmetic is the processor kernels' in the same order, without fused
// multiply-adds, so both give the same results.

#ifndef LV_COLOR_LUT_CL
#define LV_COLOR_LUT_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ ColorLutStruct_
{
    int dimensions;      // 1 or 3
    int lutSize;         // entries per axis
    int interpolation;   // 0 trilinear, 1 tetrahedral
    int clampResult;     // results clamped to 0..output maximum; the top entry reachable
    int components;      // floats per table entry
    int stride1;         // floats per green step
    int stride2;         // floats per blue step
    int inColorStart;    // channel of red in the input
    int outColorStart;
    int inAlpha;         // alpha channel, or -1
    int outAlpha;
    float intensity;
    float domainMin[3];
    float domainMax[3];
} ColorLutStruct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(ColorLutStruct) == 72, "colour LUT record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

// The table cell below u and the fraction within it; NaN and values below
// the domain go to the first cell.
void lutCell(float u, float minValue, float maxValue, int n, int clampTop, int* cell, float* fraction)
{
    float const top = (float)(n - 1);
    float p = (u - minValue) * top / (maxValue - minValue);
    float const highest = clampTop ? top : top - 1e-5f;
    if (!(p > 0.0f))
        p = 0.0f;
    else if (p > highest)
        p = highest;
    int i = (int)p;
    if (i > n - 2)
        i = n - 2;
    *cell = i;
    *fraction = p - (float)i;
}

float lutCellValue(__global const float* base, int r, int g, int b, int c, int interpolation, float fr, float fg,
                   float fb)
{
    float const c000 = base[c];
    float const c111 = base[r + g + b + c];
    if (interpolation == 0)
    {
        float const c100 = base[r + c];
        float const c010 = base[g + c];
        float const c110 = base[r + g + c];
        float const c001 = base[b + c];
        float const c101 = base[r + b + c];
        float const c011 = base[g + b + c];
        return c000 * (1 - fr) * (1 - fg) * (1 - fb) + c100 * fr * (1 - fg) * (1 - fb) +
               c010 * (1 - fr) * fg * (1 - fb) + c110 * fr * fg * (1 - fb) + c001 * (1 - fr) * (1 - fg) * fb +
               c101 * fr * (1 - fg) * fb + c011 * (1 - fr) * fg * fb + c111 * fr * fg * fb;
    }
    if (fr > fg)
    {
        if (fb >= fg && fb >= fr)
            return c000 + fb * (base[b + c] - c000) + fr * (base[r + b + c] - base[b + c]) +
                   fg * (c111 - base[r + b + c]);
        if (fb >= fg)
            return c000 + fr * (base[r + c] - c000) + fb * (base[r + b + c] - base[r + c]) +
                   fg * (c111 - base[r + b + c]);
        return c000 + fr * (base[r + c] - c000) + fg * (base[r + g + c] - base[r + c]) + fb * (c111 - base[r + g + c]);
    }
    if (fb >= fr && fb >= fg)
        return c000 + fb * (base[b + c] - c000) + fg * (base[g + b + c] - base[b + c]) + fr * (c111 - base[g + b + c]);
    if (fb >= fr)
        return c000 + fg * (base[g + c] - c000) + fb * (base[g + b + c] - base[g + c]) + fr * (c111 - base[g + b + c]);
    return c000 + fg * (base[g + c] - c000) + fr * (base[r + g + c] - base[g + c]) + fb * (c111 - base[r + g + c]);
}

// One pixel per work item, over the output's area.
__kernel void ApplyColorLut(ColorLutStruct s, __global const float* input, imgDesc inDesc, __global const float* lut,
                            uint lutBytes, __global float* output, imgDesc outDesc)
{
    int const column = get_global_id(0);
    int const row = get_global_id(1);
    if (column >= outDesc.width || row >= outDesc.height)
        return;
    int const x = outDesc.left + column;
    int const y = outDesc.top + row;
    int const in = memIndexPixel(x, y, inDesc);
    int const out = memIndexPixel(x, y, outDesc);

    float source[3];
    float f[3];
    int cell[3];
    for (int c = 0; c < 3; ++c)
    {
        source[c] = input[in + s.inColorStart + c];
        lutCell(source[c] / inDesc.maxChannelValue, s.domainMin[c], s.domainMax[c], s.lutSize, s.clampResult,
                &cell[c], &f[c]);
    }
    float looked[3];
    if (s.dimensions == 3)
    {
        int const offset = s.components * cell[0] + s.stride1 * cell[1] + s.stride2 * cell[2];
        if ((uint)(offset + s.components + s.stride1 + s.stride2 + 3) * sizeof(float) > lutBytes)
            return;
        __global const float* base = lut + offset;
        for (int c = 0; c < 3; ++c)
            looked[c] = lutCellValue(base, s.components, s.stride1, s.stride2, c, s.interpolation, f[0], f[1], f[2]);
    }
    else
    {
        for (int c = 0; c < 3; ++c)
        {
            if ((uint)((cell[c] + 1) * s.components + c + 1) * sizeof(float) > lutBytes)
                return;
            float const low = lut[cell[c] * s.components + c];
            float const high = lut[(cell[c] + 1) * s.components + c];
            looked[c] = (1 - f[c]) * low + f[c] * high;
        }
    }
    float const maxOut = outDesc.maxChannelValue;
    float const a = s.intensity;
    for (int c = 0; c < 3; ++c)
    {
        float const v = looked[c] * maxOut * a + source[c] * (1.0f - a);
        output[out + s.outColorStart + c] = s.clampResult ? (v > 0.0f ? (v < maxOut ? v : maxOut) : 0.0f) : v;
    }
    if (s.inAlpha >= 0 && s.outAlpha >= 0)
        output[out + s.outAlpha] = input[in + s.inAlpha];
}

#endif
#endif
