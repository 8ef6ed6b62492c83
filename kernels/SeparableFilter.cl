// The passes of the separable filter: each work item computes one pixel of
// the pass's output from the taps along its row (horizontal) or column
// (vertical), read straight from the pass's input with coordinates mirrored
// about the input's first and last row or column without repeating them,
// then clamped into it. The general passes weigh the taps by a tap table;
// the Gaussian ones compute exp(-0.5 ((k - w/2) / sigma)^2) and normalise by
// the sum. Unmasked results are not clamped.
//
// The masked passes multiply every weight by the mask sample at the tap
// (mirrored into the mask, on the scale 0..1 of the mask's maximum), divide
// by the sum of the weights and clamp into [0, maxValue]; where that sum is
// not positive the pass's input passes through unchanged.

#ifndef LV_SEPARABLE_FILTER_CL
#define LV_SEPARABLE_FILTER_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ CNV_SeparableParams_struct_
{
    int window;      // number of taps
    int iCh1;        // first input channel to process
    int iCh2;        // last input channel to process
    int oCh1;        // first output channel
    int oCh2;        // last output channel
    float minValue;  // lower limit of results (carried, not applied)
    float maxValue;  // upper limit of results (carried, not applied)
} CNV_SeparableParams_struct;

typedef struct __gpu_packed__ CNV_GaussianPSF_struct_
{
    float sigma;
    int window;
    int iCh1;
    int iCh2;
    int oCh1;
    int oCh2;
    float minValue;
    float maxValue;
} CNV_GaussianPSF_struct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(CNV_SeparableParams_struct) == 28, "separable record layout");
static_assert(sizeof(CNV_GaussianPSF_struct) == 32, "Gaussian record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

int cnvMirror(int u, int first, int last)
{
    if (u < first) u = 2 * first - u;
    if (u > last) u = 2 * last - u;
    return clamp(u, first, last);
}

// Sample (x, y) of a one-channel mask of 8-bit, 16-bit or float samples,
// mirrored into the mask, divided by the mask's maximum.
float cnvMaskAt(__global const uchar* mask, imgDesc d, int x, int y)
{
    int const u = cnvMirror(x, d.left, d.left + d.width - 1);
    int const v = cnvMirror(y, d.top, d.top + d.height - 1);
    int const i = memIndexPixel(u, v, d);
    float m;
    if (d.bytesPerChannel == 1)
        m = (float)mask[i];
    else if (d.bytesPerChannel == 2)
        m = (float)((__global const ushort*)mask)[i];
    else
        m = ((__global const float*)mask)[i];
    return m / (d.maxChannelValue > 0.0f ? d.maxChannelValue : 1.0f);
}

// Weight of tap k: from the table when there is one, else the Gaussian.
float cnvWeight(int k, int w2, float sigma, __global const float* taps)
{
    if (taps) return taps[k];
    float const d = (float)(k - w2) / sigma;
    return exp(-0.5f * d * d);
}

// One pass; dx, dy is the step between taps (1, 0 or 0, 1). Without a mask
// the weighted sum is divided by norm (1 for tap tables); with one, by the
// sum of the masked weights.
void dev_CNV_Pass(int window, int iCh1, int oCh1, int oCh2, float sigma, float maxValue,
                  __global const float* input, imgDesc inDesc, __global const float* taps,
                  __global const uchar* mask, imgDesc maskDesc, __global float* output, imgDesc outDesc, int dx, int dy)
{
    int const tx = get_global_id(0);
    int const ty = get_global_id(1);
    if (tx >= outDesc.width || ty >= outDesc.height) return;
    int const px = tx + outDesc.left;
    int const py = ty + outDesc.top;
    int const w2 = window / 2;
    float norm = 0.0f;
    for (int k = 0; k < window; ++k)
    {
        float w = cnvWeight(k, w2, sigma, taps);
        if (mask) w *= cnvMaskAt(mask, maskDesc, px + dx * (k - w2), py + dy * (k - w2));
        norm += w;
    }
    if (!mask && taps) norm = 1.0f;
    bool const passes = mask && !(norm > 0.0f);
    for (int c = oCh1; c <= oCh2; ++c)
    {
        int const ic = iCh1 + (c - oCh1);
        float value = 0.0f;
        if (passes)
        {
            value = input[memIndexPixel(px, py, inDesc) + ic];
        }
        else
        {
            for (int k = 0; k < window; ++k)
            {
                int const x = cnvMirror(px + dx * (k - w2), inDesc.left, inDesc.left + inDesc.width - 1);
                int const y = cnvMirror(py + dy * (k - w2), inDesc.top, inDesc.top + inDesc.height - 1);
                float w = cnvWeight(k, w2, sigma, taps);
                if (mask) w *= cnvMaskAt(mask, maskDesc, px + dx * (k - w2), py + dy * (k - w2));
                value += w * input[memIndexPixel(x, y, inDesc) + ic];
            }
            value /= norm;
            if (mask) value = clamp(value, 0.0f, maxValue);
        }
        output[memIndexPixel(px, py, outDesc) + c] = value;
    }
}

#define CNV_SEPARABLE(name, dx, dy)                                                                                \
    __kernel void name(CNV_SeparableParams_struct rec, __global const float* input, imgDesc inDesc,              \
                       __global const float* taps, tableDesc tapsDesc, __global float* output, imgDesc outDesc)  \
    {                                                                                                              \
        dev_CNV_Pass(rec.window, rec.iCh1, rec.oCh1, rec.oCh2, 1.0f, rec.maxValue, input, inDesc, taps, 0, outDesc, \
                     output, outDesc, dx, dy);                                                                     \
    }

#define CNV_SEPARABLE_MASKING(name, dx, dy)                                                                        \
    __kernel void name(CNV_SeparableParams_struct rec, __global const float* input, imgDesc inDesc,              \
                       __global const uchar* mask, imgDesc maskDesc, __global const float* taps,                  \
                       tableDesc tapsDesc, __global float* output, imgDesc outDesc)                               \
    {                                                                                                              \
        dev_CNV_Pass(rec.window, rec.iCh1, rec.oCh1, rec.oCh2, 1.0f, rec.maxValue, input, inDesc, taps, mask,      \
                     maskDesc, output, outDesc, dx, dy);                                                           \
    }

#define CNV_GAUSSIAN(name, dx, dy)                                                                                 \
    __kernel void name(CNV_GaussianPSF_struct rec, __global const float* input, imgDesc inDesc,                  \
                       __global float* output, imgDesc outDesc)                                                   \
    {                                                                                                              \
        dev_CNV_Pass(rec.window, rec.iCh1, rec.oCh1, rec.oCh2, rec.sigma, rec.maxValue, input, inDesc, 0, 0,      \
                     outDesc, output, outDesc, dx, dy);                                                            \
    }

#define CNV_GAUSSIAN_MASKING(name, dx, dy)                                                                         \
    __kernel void name(CNV_GaussianPSF_struct rec, __global const float* input, imgDesc inDesc,                  \
                       __global const uchar* mask, imgDesc maskDesc, __global float* output, imgDesc outDesc)     \
    {                                                                                                              \
        dev_CNV_Pass(rec.window, rec.iCh1, rec.oCh1, rec.oCh2, rec.sigma, rec.maxValue, input, inDesc, 0, mask,   \
                     maskDesc, output, outDesc, dx, dy);                                                           \
    }

CNV_SEPARABLE(CNV_Separable_Horizontal, 1, 0)
CNV_SEPARABLE(CNV_Separable_Vertical, 0, 1)
CNV_SEPARABLE_MASKING(CNV_Separable_Horizontal_masking, 1, 0)
CNV_SEPARABLE_MASKING(CNV_Separable_Vertical_masking, 0, 1)
CNV_GAUSSIAN(CNV_Gaussian_Horizontal, 1, 0)
CNV_GAUSSIAN(CNV_Gaussian_Vertical, 0, 1)
CNV_GAUSSIAN_MASKING(CNV_Gaussian_Horizontal_masking, 1, 0)
CNV_GAUSSIAN_MASKING(CNV_Gaussian_Vertical_masking, 0, 1)

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SEPARABLE_FILTER_CL
