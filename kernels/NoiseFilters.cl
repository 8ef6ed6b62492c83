// The pill-box sigma filter: each work item iterates the mean of the
// samples of its window (the positions of a window x window membership table
// that are not 0: a square or a disc) that lie closer to the current
// estimate than the channel's admission distance. Where the window reaches
// past the input it is the whole square, as on the processor, read with
// coordinates mirrored about the first and last row and column (not
// repeated), then clamped into the input.

#ifndef LV_NOISE_FILTERS_CL
#define LV_NOISE_FILTERS_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ NF_Sigma_PillBoxStruct_
{
    int window;      // side of the square window, odd
    int iterations;  // averaging iterations
    float Rdelta;    // admission distances of channels 0, 1 and 2
    float Gdelta;
    float Bdelta;
} NF_Sigma_PillBoxStruct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(NF_Sigma_PillBoxStruct) == 20, "pill-box record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

int nfMirror(int u, int first, int last)
{
    if (u < first) u = 2 * first - u;
    if (u > last) u = 2 * last - u;
    return clamp(u, first, last);
}

void dev_SigmaPillBox(NF_Sigma_PillBoxStruct rec, __global const float* input, imgDesc inDesc,
                      __global const float* members, __global float* output, imgDesc outDesc)
{
    int const tx = get_global_id(0);
    int const ty = get_global_id(1);
    if (tx >= outDesc.width || ty >= outDesc.height) return;
    int const px = tx + outDesc.left;
    int const py = ty + outDesc.top;
    int const w2 = rec.window / 2;
    int const channels = min(outDesc.channels, 3);
    int const inRight = inDesc.left + inDesc.width - 1;
    int const inBottom = inDesc.top + inDesc.height - 1;
    bool const border = px - w2 < inDesc.left || px + w2 > inRight || py - w2 < inDesc.top || py + w2 > inBottom;
    for (int c = 0; c < channels; ++c)
    {
        float const delta = c == 0 ? rec.Rdelta : (c == 1 ? rec.Gdelta : rec.Bdelta);
        float m = input[memIndexPixel(px, py, inDesc) + c];
        for (int i = 0; i < rec.iterations; ++i)
        {
            float weightSum = 0.0f;
            float valueSum = 0.0f;
            for (int r = -w2; r <= w2; ++r)
            {
                int const y = nfMirror(py + r, inDesc.top, inBottom);
                for (int q = -w2; q <= w2; ++q)
                {
                    if (!border && members[(r + w2) * rec.window + q + w2] == 0.0f) continue;
                    int const x = nfMirror(px + q, inDesc.left, inRight);
                    float const s = input[memIndexPixel(x, y, inDesc) + c];
                    float const w = fabs(s - m) < delta ? 1.0f : 0.0f;
                    weightSum += w;
                    valueSum += w * s;
                }
            }
            if (weightSum > 0.0f) m = valueSum / weightSum;
        }
        output[memIndexPixel(px, py, outDesc) + c] = m;
    }
}

__kernel void NF_SigmaFilter_PillBox(NF_Sigma_PillBoxStruct rec, __global const float* input, imgDesc inDesc,
                                     __global const float* members, tableDesc membersDesc, __global float* output,
                                     imgDesc outDesc)
{
    dev_SigmaPillBox(rec, input, inDesc, members, output, outDesc);
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_NOISE_FILTERS_CL
