// Lanczos resampling with three lobes: separable horizontal and vertical
// passes that stage their input in work-group memory, and a one-pass kernel
// that reads the input directly. Every image is addressed relative to its
// descriptor's top and left.

#ifndef LV_RESIZE_CL
#define LV_RESIZE_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ ResizeStruct_
{
    float numberOfTapsX;
    float numberOfTapsY;
    float scaledOffsetX;  // tile left minus the output centre x
    float scaleX;         // source width / output width
    float scaledOffsetY;
    float scaleY;
    float unscaledOffsetX;  // source centre x
    float unscaledOffsetY;
} ResizeStruct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(ResizeStruct) == 32, "resize record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

// The CPU resize's edge rule: before the first pixel the taps mirror about
// it (not repeated), after the last about the edge between it and the next
// (repeated); then clamped.
int resizeMirror(int a, int first, int last)
{
    if (a < first) a = 2 * first - a;
    if (a > last) a = 2 * last + 1 - a;
    return clamp(a, first, last);
}

// The window weight of a tap at distance d: the three lobes spread over the
// taps' half width h, read from the CPU resize's 8192-entry table at the
// entry the CPU reads, so that tiles rendered here and on the CPU join
// without seams.
float lanczosWeight(float d, int taps, __global const float* lut)
{
    float const h = (float)(taps / 2);
    d = fabs(d);
    if (!(d < h)) return 0.0f;
    int const index = (int)floor((d * 8191.0f) / h + 0.5f);
    return lut[min(index, 8191)];
}

// Sample index of absolute pixel (x, y), channel c.
int resizeIndex(int x, int y, int c, imgDesc d)
{
    return (y - d.top) * d.rowStride + (x - d.left) * d.pixelStride + c;
}

// The CPU resize's conversion: below 0 gives 0; integer samples below the
// maximum round half up; anything else (NaN included) gives the maximum.
float storeValue(float v, float maxValue, bool integer)
{
    if (v < 0.0f) return 0.0f;
    if (!(v < maxValue)) return maxValue;
    return integer ? floor(v + 0.5f) : v;
}

// The window of each output position of one axis of a tile: its first input
// tap and the weights of its taps, as the separable passes read them. One
// work item per position; horizontal selects the record's x fields.
__kernel void Resize_taps(ResizeStruct rs, int horizontal, int count, __global const float* lut, uint lutBytes,
                          __global float* taps, uint tapsBytes, __global int* starts, uint startsBytes)
{
    int const position = get_global_id(0);
    if (position >= count) return;
    int const n = (int)(horizontal ? rs.numberOfTapsX : rs.numberOfTapsY);
    float const offset = horizontal ? rs.scaledOffsetX : rs.scaledOffsetY;
    float const scale = horizontal ? rs.scaleX : rs.scaleY;
    float const centre = horizontal ? rs.unscaledOffsetX : rs.unscaledOffsetY;
    float const p = (offset + position) * scale + centre;
    int const t0 = (int)floor(p) - n / 2 + 1;
    starts[position] = t0;
    for (int k = 0; k < n; ++k)
        taps[position * n + k] = lanczosWeight(p - (t0 + k), n, lut);
}

// One separable pass, instantiated per sample type, over the windows of
// Resize_taps. horizontal: the group is
// a row segment of output columns and stages one input row span per row;
// vertical: a column segment staging one input column span per column. When
// a group's span does not fit the staging memory the threads read the input
// directly.
#define RESIZE_PASS(NAME, T, HORIZONTAL, INTEGER)                                                                         \
    __kernel void NAME(ResizeStruct rs, __global const T* input, imgDesc inDesc, __local T* staging,                 \
                       uint stagingBytes, __global const float* taps, uint tapsBytes, __global const int* starts,  \
                       uint startsBytes, __global T* output, imgDesc outDesc)                                       \
    {                                                                                                               \
        int const lx = get_local_id(0);                                                                             \
        int const ly = get_local_id(1);                                                                             \
        int const wx = get_local_size(0);                                                                           \
        int const wy = get_local_size(1);                                                                           \
        int const c = get_global_id(0);                                                                             \
        int const r = get_global_id(1);                                                                             \
        int const ch = inDesc.channels;                                                                             \
        int const n = (int)(HORIZONTAL ? rs.numberOfTapsX : rs.numberOfTapsY);                                      \
        float const offset = HORIZONTAL ? rs.scaledOffsetX : rs.scaledOffsetY;                                      \
        float const scale = HORIZONTAL ? rs.scaleX : rs.scaleY;                                                     \
        float const centre = HORIZONTAL ? rs.unscaledOffsetX : rs.unscaledOffsetY;                                 \
        int const groupStart = HORIZONTAL ? wx * get_group_id(0) : wy * get_group_id(1);                            \
        int const groupSize = HORIZONTAL ? wx : wy;                                                                 \
        int const lanes = HORIZONTAL ? wy : wx;                                                                     \
        int const lane = HORIZONTAL ? ly : lx;                                                                      \
        int const inLo = HORIZONTAL ? inDesc.left : inDesc.top;                                                     \
        int const inHi = HORIZONTAL ? inDesc.left + inDesc.width - 1 : inDesc.top + inDesc.height - 1;              \
        int const first = (int)floor((offset + groupStart) * scale + centre) - n / 2 + 1;                           \
        int const last = (int)floor((offset + groupStart + groupSize) * scale + centre) - n / 2 + 1 + n;            \
        int const span = last - first;                                                                              \
        bool const staged = span > 0 && (uint)(lanes * span * ch) * (uint)sizeof(T) <= stagingBytes;               \
        /* The line this thread filters: an input row (horizontal) or column (vertical). */                        \
        int const line = HORIZONTAL ? outDesc.top + r : outDesc.left + c;                                           \
        bool const lineInside = HORIZONTAL ? (r < outDesc.height) : (c < outDesc.width);                            \
        if (staged && lineInside)                                                                                   \
        {                                                                                                           \
            int const me = HORIZONTAL ? lx : ly;                                                                    \
            for (int i = me; i < span; i += groupSize)                                                              \
            {                                                                                                       \
                int const a = resizeMirror(first + i, inLo, inHi);                                                  \
                int const src = HORIZONTAL ? resizeIndex(a, line, 0, inDesc) : resizeIndex(line, a, 0, inDesc);     \
                for (int k = 0; k < ch; ++k)                                                                        \
                    staging[(lane * span + i) * ch + k] = input[src + k];                                           \
            }                                                                                                       \
        }                                                                                                           \
        barrier(CLK_LOCAL_MEM_FENCE);                                                                               \
        if (c >= outDesc.width || r >= outDesc.height) return;                                                      \
        int const position = HORIZONTAL ? c : r;                                                                    \
        int const t0 = starts[position];                                                                            \
        __global const float* tapWeights = taps + position * n;                                                     \
        float sums[8] = {0, 0, 0, 0, 0, 0, 0, 0};                                                                   \
        float weights = 0.0f;                                                                                       \
        int const i0 = t0 - first;                                                                                  \
        if (staged && i0 >= 0 && i0 + n <= span)                                                                    \
        {                                                                                                           \
            __local const T* s = staging + (lane * span + i0) * ch;                                                 \
            for (int k = 0; k < n; ++k, s += ch)                                                                    \
            {                                                                                                       \
                float const w = tapWeights[k];                                                                      \
                weights += w;                                                                                       \
                for (int q = 0; q < ch && q < 8; ++q)                                                               \
                    sums[q] += w * (float)s[q];                                                                     \
            }                                                                                                       \
        }                                                                                                           \
        else if (ch == 3 && t0 >= inLo && t0 + n - 1 <= inHi)                                                       \
        {                                                                                                           \
            /* Three channels inside the input: the same sums without mirroring. */                                \
            int const step = HORIZONTAL ? inDesc.pixelStride : inDesc.rowStride;                                    \
            __global const T* s = input + (HORIZONTAL ? resizeIndex(t0, line, 0, inDesc)                            \
                                                      : resizeIndex(line, t0, 0, inDesc));                          \
            float s0 = 0.0f;                                                                                        \
            float s1 = 0.0f;                                                                                        \
            float s2 = 0.0f;                                                                                        \
            for (int k = 0; k < n; ++k, s += step)                                                                  \
            {                                                                                                       \
                float const w = tapWeights[k];                                                                      \
                weights += w;                                                                                       \
                s0 += w * (float)s[0];                                                                              \
                s1 += w * (float)s[1];                                                                              \
                s2 += w * (float)s[2];                                                                              \
            }                                                                                                       \
            sums[0] = s0;                                                                                           \
            sums[1] = s1;                                                                                           \
            sums[2] = s2;                                                                                           \
        }                                                                                                           \
        else                                                                                                        \
        {                                                                                                           \
            for (int k = 0; k < n; ++k)                                                                             \
            {                                                                                                       \
                int const t = t0 + k;                                                                               \
                float const w = tapWeights[k];                                                                      \
                weights += w;                                                                                       \
                int const a = resizeMirror(t, inLo, inHi);                                                          \
                int const src = HORIZONTAL ? resizeIndex(a, line, 0, inDesc) : resizeIndex(line, a, 0, inDesc);     \
                for (int q = 0; q < ch && q < 8; ++q)                                                               \
                    sums[q] += w * (float)input[src + q];                                                           \
            }                                                                                                       \
        }                                                                                                           \
        int const dst = resizeIndex(outDesc.left + c, outDesc.top + r, 0, outDesc);                                 \
        for (int q = 0; q < ch && q < 8; ++q)                                                                       \
            output[dst + q] = (T)storeValue(sums[q] / weights, outDesc.maxChannelValue, INTEGER);                   \
    }

#ifdef GPGPU_COMPILING_FOR_OPENCL
RESIZE_PASS(Resize_byte_horizontal, uchar, true, true)
RESIZE_PASS(Resize_byte_vertical, uchar, false, true)
RESIZE_PASS(Resize_ushort_horizontal, ushort, true, true)
RESIZE_PASS(Resize_ushort_vertical, ushort, false, true)
RESIZE_PASS(Resize_float_horizontal, float, true, false)
RESIZE_PASS(Resize_float_vertical, float, false, false)

#define RESIZE_ONE_PASS(T, MAXVALUE, INTEGER)                                                                              \
    {                                                                                                               \
        __global const T* in = (__global const T*)input;                                                            \
        __global T* out = (__global T*)output;                                                                      \
        float sums[8] = {0, 0, 0, 0, 0, 0, 0, 0};                                                                   \
        float weights = 0.0f;                                                                                       \
        for (int j = 0; j < tapsY; ++j)                                                                             \
        {                                                                                                           \
            int const ty = ty0 + j;                                                                                 \
            float const wyv = lanczosWeight(y - ty, tapsY, lut);                                                         \
            int const sy = resizeMirror(ty, inDesc.top, inDesc.top + inDesc.height - 1);                            \
            for (int i = 0; i < tapsX; ++i)                                                                         \
            {                                                                                                       \
                int const tx = tx0 + i;                                                                             \
                float const w = lanczosWeight(x - tx, tapsX, lut) * wyv;                                                 \
                int const sx = resizeMirror(tx, inDesc.left, inDesc.left + inDesc.width - 1);                       \
                int const src = resizeIndex(sx, sy, 0, inDesc);                                                     \
                weights += w;                                                                                       \
                for (int q = 0; q < ch && q < 8; ++q)                                                               \
                    sums[q] += w * (float)in[src + q];                                                              \
            }                                                                                                       \
        }                                                                                                           \
        int const dst = resizeIndex(outDesc.left + c, outDesc.top + r, 0, outDesc);                                 \
        for (int q = 0; q < ch && q < 8; ++q)                                                                       \
            out[dst + q] = (T)storeValue(sums[q] / weights, MAXVALUE, INTEGER);                                     \
    }

__kernel void Resize(ResizeStruct rs, __global const uchar* input, imgDesc inDesc, __global const float* lut,
                     uint lutBytes, __global uchar* output, imgDesc outDesc)
{
    int const c = get_global_id(0);
    int const r = get_global_id(1);
    if (c >= outDesc.width || r >= outDesc.height) return;
    int const ch = inDesc.channels;
    int const tapsX = (int)rs.numberOfTapsX;
    int const tapsY = (int)rs.numberOfTapsY;
    float const x = (rs.scaledOffsetX + c) * rs.scaleX + rs.unscaledOffsetX;
    float const y = (rs.scaledOffsetY + r) * rs.scaleY + rs.unscaledOffsetY;
    int const tx0 = (int)floor(x) - tapsX / 2 + 1;
    int const ty0 = (int)floor(y) - tapsY / 2 + 1;
    if (inDesc.dataType == gpUByte)
        RESIZE_ONE_PASS(uchar, 255.0f, true)
    else if (inDesc.dataType == gpUShort)
        RESIZE_ONE_PASS(ushort, outDesc.maxChannelValue, true)
    else if (inDesc.dataType == gpFloat)
        RESIZE_ONE_PASS(float, 1.0f, false)
}

// Sizes and field offsets of the record as the device compiler lays it out.
__kernel void ResizeLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 9 * sizeof(int)) return;
    out[0] = sizeof(ResizeStruct);
    out[1] = __builtin_offsetof(ResizeStruct, numberOfTapsX);
    out[2] = __builtin_offsetof(ResizeStruct, numberOfTapsY);
    out[3] = __builtin_offsetof(ResizeStruct, scaledOffsetX);
    out[4] = __builtin_offsetof(ResizeStruct, scaleX);
    out[5] = __builtin_offsetof(ResizeStruct, scaledOffsetY);
    out[6] = __builtin_offsetof(ResizeStruct, scaleY);
    out[7] = __builtin_offsetof(ResizeStruct, unscaledOffsetX);
    out[8] = __builtin_offsetof(ResizeStruct, unscaledOffsetY);
}
#endif  // GPGPU_COMPILING_FOR_OPENCL

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_RESIZE_CL
