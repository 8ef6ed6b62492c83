// The Gaussian passes of the separable filter: each work item computes one
// pixel of the pass's output from the taps along its row (horizontal) or
// column (vertical), read straight from the pass's input with coordinates
// mirrored about the input's first and last row or column without repeating
// them, then clamped into it. The weights exp(-0.5 ((k - w/2) / sigma)^2)
// are normalised by their sum; results are not clamped.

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

// One pass; dx, dy is the step between taps (1, 0 or 0, 1).
void dev_CNV_Gaussian(CNV_GaussianPSF_struct rec, __global const float* input, imgDesc inDesc,
                      __global float* output, imgDesc outDesc, int dx, int dy)
{
    int const tx = get_global_id(0);
    int const ty = get_global_id(1);
    if (tx >= outDesc.width || ty >= outDesc.height) return;
    int const px = tx + outDesc.left;
    int const py = ty + outDesc.top;
    int const w2 = rec.window / 2;
    float sum = 0.0f;
    for (int k = 0; k < rec.window; ++k)
    {
        float const d = (float)(k - w2) / rec.sigma;
        sum += exp(-0.5f * d * d);
    }
    for (int c = rec.oCh1; c <= rec.oCh2; ++c)
    {
        int const ic = rec.iCh1 + (c - rec.oCh1);
        float value = 0.0f;
        for (int k = 0; k < rec.window; ++k)
        {
            float const d = (float)(k - w2) / rec.sigma;
            int const x = cnvMirror(px + dx * (k - w2), inDesc.left, inDesc.left + inDesc.width - 1);
            int const y = cnvMirror(py + dy * (k - w2), inDesc.top, inDesc.top + inDesc.height - 1);
            value += exp(-0.5f * d * d) * input[memIndexPixel(x, y, inDesc) + ic];
        }
        output[memIndexPixel(px, py, outDesc) + c] = value / sum;
    }
}

__kernel void CNV_Gaussian_Horizontal(CNV_GaussianPSF_struct rec, __global const float* input, imgDesc inDesc,
                                      __global float* output, imgDesc outDesc)
{
    dev_CNV_Gaussian(rec, input, inDesc, output, outDesc, 1, 0);
}

__kernel void CNV_Gaussian_Vertical(CNV_GaussianPSF_struct rec, __global const float* input, imgDesc inDesc,
                                    __global float* output, imgDesc outDesc)
{
    dev_CNV_Gaussian(rec, input, inDesc, output, outDesc, 0, 1);
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SEPARABLE_FILTER_CL
