// The signal-independent bilateral filter of one float channel: each work
// group stages its pixels and a window border in local memory (mirrored into
// the input without repeating the edge), then every item iterates the range
// reference over the window with exact exponentials.

#ifndef LV_SHWB_CL
#define LV_SHWB_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ SHWB_BilateralSI_struct_
{
    float CvPerStop;
    float lumaStrength;
    float threshold1;
    float threshold2;
    float threshold3;
    int window;
    int isCircular;
    float blurSigma;
    int iterations;
    float argMax;
} SHWB_BilateralSI_struct;
#pragma pack(pop)

// Work groups up to this side and windows up to this size fit the local tile.
#define SHWB_GROUP_MAX 32
#define SHWB_WINDOW_MAX 7
#define SHWB_TILE_SIDE (SHWB_GROUP_MAX + SHWB_WINDOW_MAX - 1)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(SHWB_BilateralSI_struct) == 40, "bilateral record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

int shwbMirror(int u, int first, int last)
{
    if (u < first) u = 2 * first - u;
    if (u > last) u = 2 * last - u;
    return clamp(u, first, last);
}

__kernel void SHWB_Bilateral_Independent(SHWB_BilateralSI_struct rec, __global const float* input, imgDesc inDesc,
                                         __global float* output, imgDesc outDesc)
{
    __local float tile[SHWB_TILE_SIDE * SHWB_TILE_SIDE];
    __local float spatial[SHWB_WINDOW_MAX * SHWB_WINDOW_MAX];
    int const lx = get_local_id(0);
    int const ly = get_local_id(1);
    int const gw = get_local_size(0);
    int const gh = get_local_size(1);
    int const w = rec.window;
    int const h = w / 2;
    int const tw = gw + 2 * h;
    int const th = gh + 2 * h;
    int const x0 = outDesc.left + get_group_id(0) * gw - h;
    int const y0 = outDesc.top + get_group_id(1) * gh - h;
    int const inLeft = inDesc.left;
    int const inRight = inDesc.left + inDesc.width - 1;
    int const inTop = inDesc.top;
    int const inBottom = inDesc.top + inDesc.height - 1;
    int const me = ly * gw + lx;
    for (int i = me; i < tw * th; i += gw * gh)
    {
        int const yy = shwbMirror(y0 + i / tw, inTop, inBottom);
        int const xx = shwbMirror(x0 + i % tw, inLeft, inRight);
        tile[i] = input[(yy - inDesc.top) * inDesc.rowStride + (xx - inDesc.left) * inDesc.pixelStride];
    }
    float const limit = rec.isCircular ? (float)(((w - 1) / 2) * ((w - 1) / 2)) : 1000.0f;
    float const sigma = rec.blurSigma;
    for (int i = me; i < w * w; i += gw * gh)
    {
        int const r = i / w - h;
        int const c = i % w - h;
        float const q = (float)(r * r + c * c);
        spatial[i] = q <= limit ? exp(q / (-2.0f * sigma * sigma)) : 0.0f;
    }
    barrier(CLK_LOCAL_MEM_FENCE);

    int const px = get_global_id(0);
    int const py = get_global_id(1);
    if (px >= outDesc.width || py >= outDesc.height) return;
    float const g = 2.0f * rec.lumaStrength * rec.lumaStrength * rec.threshold1 * rec.threshold1;
    float rho = tile[(ly + h) * tw + lx + h];
    for (int k = 0; k < rec.iterations && g > 0.0f; ++k)
    {
        float weightSum = 0.0f;
        float valueSum = 0.0f;
        for (int r = 0; r < w; ++r)
            for (int c = 0; c < w; ++c)
            {
                float const p = tile[(ly + r) * tw + lx + c];
                float const z = (p - rho) * (p - rho) / g;
                float const weight = z > rec.argMax ? 0.0f : exp(-z) * spatial[r * w + c];
                weightSum += weight;
                valueSum += weight * p;
            }
        if (weightSum > 0.0f) rho = valueSum / weightSum;
    }
    output[py * outDesc.rowStride + px * outDesc.pixelStride] = rho;
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SHWB_CL
