// The signal-independent bilateral filter of one float channel: each work
// group stages its pixels and a window border in local memory (mirrored into
// the input without repeating the edge), then every item iterates the range
// reference over the window with exact exponentials.
//
// The pedestal kernels: a separable Gaussian blur, the Sobel gradient
// magnitude shaped into a 0..1 mask, a bilateral smoothing blended with the
// input by that mask, the local range over a disc and its shaped fold into
// the mask, and the halving of a mask by the maximum over a window. The
// neighbourhood kernels copy their group's pixels and window border into a
// local tile once, mirrored into the input's area without repeating the edge,
// and filter from there; a group whose tile would not fit its array (a wide
// window over several channels) reads the input itself.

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

typedef struct __gpu_packed__ SHWB_Gaussian_struct_
{
    float CvPerStop; // not read
    int preBlurWindow;
    float preBlurSigma;
} SHWB_Gaussian_struct;

typedef struct __gpu_packed__ SHWB_Masking_struct_
{
    float CvPerStop;
    float shaperXoffset;
    float shaperSigmoid;
    float shaperYoffset;
    float shaperYscaler;
    int preBlurWindow;  // not read
    float preBlurSigma; // not read
    int sobelWindow;
    int useInputMask;
} SHWB_Masking_struct;

typedef struct __gpu_packed__ SHWB_LocalRangeFilter_struct_
{
    int window;
    float radius;
} SHWB_LocalRangeFilter_struct;

typedef struct __gpu_packed__ SHWB_LocalRangeShaper_struct_
{
    float CvPerStop;
    float shaperXoffset;
    float shaperSigmoid;
    float shaperYoffset;
    float shaperYscaler;
} SHWB_LocalRangeShaper_struct;

typedef struct __gpu_packed__ SHWB_Decimate_Mask_struct_
{
    int window;
} SHWB_Decimate_Mask_struct;

typedef struct __gpu_packed__ SHWB_algorithm_struct_
{
    float CvPerStop;
    float lasLimit;
    int turnOffPedestal;      // not read
    int numberOfLevels;       // not read
    int useMask;              // not read
    float gaussianBlurSigma;  // not read
    int sobelWindow;          // not read
    float bilateralBlurSigma; // not read
    int bilateralBlurWindow;  // not read
    int Tmode;                // not read
    float luminanceFloor;
} SHWB_algorithm_struct;
#pragma pack(pop)

typedef SHWB_BilateralSI_struct SHWB_BilateralSI;
typedef SHWB_Gaussian_struct SHWB_Gaussian;
typedef SHWB_Masking_struct SHWB_Masking;
typedef SHWB_LocalRangeFilter_struct SHWB_LocalRangeFilter;
typedef SHWB_LocalRangeShaper_struct SHWB_LocalRangeShaper;
typedef SHWB_Decimate_Mask_struct SHWB_Decimate_Mask;
typedef SHWB_algorithm_struct SHWB_algorithm;

// The most entries a tone table may have: the local copy each work group
// stages (28,800 bytes, within a 32 KB local memory).
#define SHWB_TableLengthMax 7200

// Work groups up to this side and windows up to this size fit the local tile.
#define SHWB_GROUP_MAX 32
#define SHWB_WINDOW_MAX 7
#define SHWB_TILE_SIDE (SHWB_GROUP_MAX + SHWB_WINDOW_MAX - 1)

// The neighbourhood kernels' tile arrays: room for a 32 x 32 group with a
// Gaussian window of up to 9 taps, or with a border of 3 on each side for the
// other windows.
#define SHWB_GaussianMaxPsf 9
#define SHWB_GaussianLengthMax ((32 + SHWB_GaussianMaxPsf - 1) * (32 + SHWB_GaussianMaxPsf - 1))
#define SHWB_FilterLengthMax ((32 + 6) * (32 + 6))
// The tiled kernels run in 16 x 16 groups, whose one-channel tiles fit these
// arrays for every window the pedestal filters use.
#define SHWB_TILED_GROUP __attribute__((reqd_work_group_size(16, 16, 1)))

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(SHWB_BilateralSI_struct) == 40, "bilateral record layout");
static_assert(sizeof(SHWB_Gaussian_struct) == 12, "Gaussian record layout");
static_assert(sizeof(SHWB_Masking_struct) == 36, "masking record layout");
static_assert(sizeof(SHWB_LocalRangeFilter_struct) == 8, "local range record layout");
static_assert(sizeof(SHWB_LocalRangeShaper_struct) == 20, "local range shaper record layout");
static_assert(sizeof(SHWB_Decimate_Mask_struct) == 4, "mask decimation record layout");
static_assert(sizeof(SHWB_algorithm_struct) == 44, "tone record layout");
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

// ---- Pedestal kernels

// Sample c of the input at (x, y) mirrored into its area.
float shwbMirrored(__global const float* image, imgDesc desc, int x, int y, int c)
{
    int const mx = shwbMirror(x, desc.left, desc.left + desc.width - 1);
    int const my = shwbMirror(y, desc.top, desc.top + desc.height - 1);
    return image[memIndexPixel(mx, my, desc) + c];
}

// The work group's tile: its pixels and a border of w2 columns and h2 rows on
// each side, K channels a pixel, each mirrored into the input's area. Every
// item takes part, also those past the output, and the caller's barrier
// follows before any item returns. A tile larger than its array is not
// loaded; the answer is the same for the whole group, whose items then read
// the input themselves.
typedef struct ShwbTile_
{
    int left;
    int top;
    int width;
    int channels;
} ShwbTile;

bool shwbLoadTile(__local float* tile, int capacity, __global const float* input, imgDesc inDesc, imgDesc outDesc,
                  int w2, int h2, int channels, ShwbTile* at)
{
    int const gx = get_local_size(0);
    int const gy = get_local_size(1);
    int const tw = gx + 2 * w2;
    int const th = gy + 2 * h2;
    at->left = outDesc.left + (int)get_group_id(0) * gx - w2;
    at->top = outDesc.top + (int)get_group_id(1) * gy - h2;
    at->width = tw;
    at->channels = channels;
    if (tw * th * channels > capacity) return false;
    int const right = inDesc.left + inDesc.width - 1;
    int const bottom = inDesc.top + inDesc.height - 1;
    for (int y = get_local_id(1); y < th; y += gy)
    {
        int const sy = shwbMirror(at->top + y, inDesc.top, bottom);
        for (int x = get_local_id(0); x < tw; x += gx)
        {
            int const sx = shwbMirror(at->left + x, inDesc.left, right);
            __global const float* p = input + memIndexPixel(sx, sy, inDesc);
            for (int c = 0; c < channels; ++c)
                tile[(y * tw + x) * channels + c] = p[c];
        }
    }
    return true;
}

// Sample c of the tile at image position (x, y).
float shwbTiled(__local const float* tile, ShwbTile at, int x, int y, int c)
{
    return tile[((y - at.top) * at.width + (x - at.left)) * at.channels + c];
}

// Sample c of the image at (x, y) moved into its area.
float shwbClamped(__global const float* image, imgDesc desc, int x, int y, int c)
{
    int const cx = clamp(x, desc.left, desc.left + desc.width - 1);
    int const cy = clamp(y, desc.top, desc.top + desc.height - 1);
    return image[memIndexPixel(cx, cy, desc) + c];
}

// The logistic shaper of a contrast x in stops.
float shwbShaper(float x, float xOffset, float sigmoid, float yOffset, float yScaler)
{
    float const z = exp(-sigmoid * (x - xOffset));
    float const y = 1.0f - z / (1.0f + z);
    return (y - yOffset) / yScaler;
}

// One pass of the Gaussian of n taps, v = -n/2 .. n - n/2 - 1 along (dx, dy);
// without taps the input passes unchanged. Up to SHWB_BLUR_TAPS_MAX taps take
// their weights from taps, which the work group fills first; pixels whose
// taps lie inside the input read it without mirroring.
#define SHWB_BLUR_TAPS_MAX 64
void dev_SHWB_Gausian_Blur(SHWB_Gaussian rec, __global const float* input, imgDesc inDesc, __global float* output,
                           imgDesc outDesc, int dx, int dy, __local float* taps, __local float* tile)
{
    int const n = rec.preBlurWindow;
    int const w2 = n / 2;
    float const twoSigma2 = 2.0f * rec.preBlurSigma * rec.preBlurSigma;
    bool const tabled = n <= SHWB_BLUR_TAPS_MAX;
    if (tabled)
    {
        int const me = get_local_id(1) * get_local_size(0) + get_local_id(0);
        int const group = get_local_size(0) * get_local_size(1);
        for (int i = me; i < n; i += group)
        {
            int const v = i - w2;
            taps[i] = exp(-(float)(v * v) / twoSigma2);
        }
    }
    ShwbTile at;
    bool const tiled =
        shwbLoadTile(tile, SHWB_GaussianLengthMax, input, inDesc, outDesc, dx ? w2 : 0, dy ? w2 : 0, 1, &at);
    barrier(CLK_LOCAL_MEM_FENCE);
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const first = dx ? px - w2 : py - w2;
    int const last = dx ? px + n - w2 - 1 : py + n - w2 - 1;
    bool const inside = dx ? first >= inDesc.left && last < inDesc.left + inDesc.width
                           : first >= inDesc.top && last < inDesc.top + inDesc.height;
    bool const inArea = px >= inDesc.left && px < inDesc.left + inDesc.width && py >= inDesc.top &&
                        py < inDesc.top + inDesc.height;
    int const step = dx ? inDesc.pixelStride : inDesc.rowStride;
    __global const float* centre = input + memIndexPixel(px, py, inDesc);
    float sum = 0.0f;
    float weights = 0.0f;
    for (int v = -w2; v < n - w2; ++v)
    {
        float const k = tabled ? taps[v + w2] : exp(-(float)(v * v) / twoSigma2);
        float const p = tiled            ? shwbTiled(tile, at, px + dx * v, py + dy * v, 0)
                        : inside && inArea ? centre[v * step]
                                           : shwbMirrored(input, inDesc, px + dx * v, py + dy * v, 0);
        sum += k * p;
        weights += k;
    }
    output[memIndexPixel(px, py, outDesc)] = weights > 0.0f ? sum / weights : shwbMirrored(input, inDesc, px, py, 0);
}

void dev_SHWB_Gausian_Blur_Horizontal(SHWB_Gaussian rec, __global const float* input, imgDesc inDesc,
                                      __global float* output, imgDesc outDesc, __local float* taps,
                                      __local float* tile)
{
    dev_SHWB_Gausian_Blur(rec, input, inDesc, output, outDesc, 1, 0, taps, tile);
}

void dev_SHWB_Gausian_Blur_Vertical(SHWB_Gaussian rec, __global const float* input, imgDesc inDesc,
                                    __global float* output, imgDesc outDesc, __local float* taps,
                                    __local float* tile)
{
    dev_SHWB_Gausian_Blur(rec, input, inDesc, output, outDesc, 0, 1, taps, tile);
}

// The shaped Sobel magnitude of the input, raised to the input mask when
// asked, clamped to [0, 1]. inMask and output may be one image.
void dev_SHWB_Gradient_Magnitude(SHWB_Masking rec, __global const float* input, imgDesc inDesc,
                                 __global const float* inMask, imgDesc maskDesc, __global float* output,
                                 imgDesc outDesc, __local float* tile)
{
    bool const five = rec.sobelWindow > 3;
    int const s2 = five ? 2 : 1;
    // The border is the window's half; the operator reads s2 of it.
    int const border = max(rec.sobelWindow / 2, s2);
    ShwbTile at;
    bool const tiled = shwbLoadTile(tile, SHWB_FilterLengthMax, input, inDesc, outDesc, border, border, 1, &at);
    barrier(CLK_LOCAL_MEM_FENCE);
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    float const small[3] = {1.0f, 2.0f, 1.0f};
    float const large[5] = {1.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    float const normaliser = five ? 18.0f : 4.0f;
    float gx = 0.0f;
    float gy = 0.0f;
    bool const inside = px - s2 >= inDesc.left && px + s2 < inDesc.left + inDesc.width && py - s2 >= inDesc.top &&
                        py + s2 < inDesc.top + inDesc.height;
    for (int u = -s2; u <= s2; ++u)
        for (int v = -s2; v <= s2; ++v)
        {
            // X(u, v) = row weight of u times v; Y is its transpose.
            float const row = five ? large[u + 2] : small[u + 1];
            float const column = five ? large[v + 2] : small[v + 1];
            float const p = tiled    ? shwbTiled(tile, at, px + v, py + u, 0)
                            : inside ? input[memIndexPixel(px + v, py + u, inDesc)]
                                     : shwbMirrored(input, inDesc, px + v, py + u, 0);
            gx += row * (float)v * p;
            gy += column * (float)u * p;
        }
    gx /= normaliser;
    gy /= normaliser;
    float const x = sqrt(gx * gx + gy * gy) / rec.CvPerStop;
    float m = shwbShaper(x, rec.shaperXoffset, rec.shaperSigmoid, rec.shaperYoffset, rec.shaperYscaler);
    if (rec.useInputMask != 0) m = max(m, inMask[memIndexPixel(px, py, maskDesc)]);
    output[memIndexPixel(px, py, outDesc)] = clamp(m, 0.0f, 1.0f);
}

// The bilateral smoothing of each output channel, blended with the input by
// the mask: input x m + smoothed x (1 - m). A pass that weighs no neighbour
// keeps the value it started from. Windows of up to SHWB_WINDOW_MAX taps a side
// take their spatial weights from spatial, which the work group fills first
// (-1 for taps outside the circle); pixels whose window lies inside the input
// read it without mirroring.
void dev_SHWB_Bilateral_with_Masking(SHWB_BilateralSI rec, __global const float* input, imgDesc inDesc,
                                     __global const float* mask, imgDesc maskDesc, __global float* output,
                                     imgDesc outDesc, __local float* spatial, __local float* tile)
{
    int const w = rec.window;
    int const h2 = w / 2;
    float const reach = (float)(w - 1) / 2.0f;
    float const limit = rec.isCircular ? reach * reach : 1000.0f;
    float const s = -2.0f * rec.blurSigma * rec.blurSigma;
    bool const tabled = w <= SHWB_WINDOW_MAX;
    if (tabled)
    {
        int const me = get_local_id(1) * get_local_size(0) + get_local_id(0);
        int const group = get_local_size(0) * get_local_size(1);
        for (int i = me; i < w * w; i += group)
        {
            int const u = i / w - h2;
            int const v = i % w - h2;
            float const r2 = (float)(u * u + v * v);
            spatial[i] = r2 > limit ? -1.0f : exp(r2 / s);
        }
    }
    int const channels = min(outDesc.channels, 3);
    ShwbTile at;
    bool const tiled = shwbLoadTile(tile, SHWB_FilterLengthMax, input, inDesc, outDesc, h2, h2, channels, &at);
    barrier(CLK_LOCAL_MEM_FENCE);
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    float const thresholds[3] = {rec.threshold1, rec.threshold2, rec.threshold3};
    float const m = shwbClamped(mask, maskDesc, px, py, 0);
    bool const inside = px - h2 >= inDesc.left && px + (w - h2 - 1) < inDesc.left + inDesc.width &&
                        py - h2 >= inDesc.top && py + (w - h2 - 1) < inDesc.top + inDesc.height;
    for (int c = 0; c < channels; ++c)
    {
        float const t = rec.lumaStrength * thresholds[c];
        float const gamma = 2.0f * t * t;
        float const p0 = tiled ? shwbTiled(tile, at, px, py, c) : shwbMirrored(input, inDesc, px, py, c);
        float po = p0;
        // A mask of 1 keeps the input: the smoothing would not count.
        for (int i = 0; i < rec.iterations && m < 1.0f; ++i)
        {
            float valueSum = 0.0f;
            float weightSum = 0.0f;
            for (int u = -h2; u < w - h2; ++u)
            {
                __global const float* row = input + memIndexPixel(px, py + u, inDesc) + c;
                for (int v = -h2; v < w - h2; ++v)
                {
                    float k;
                    if (tabled)
                    {
                        k = spatial[(u + h2) * w + v + h2];
                        if (k < 0.0f) continue;
                    }
                    else
                    {
                        float const r2 = (float)(u * u + v * v);
                        if (r2 > limit) continue;
                        k = exp(r2 / s);
                    }
                    float const p = tiled    ? shwbTiled(tile, at, px + v, py + u, c)
                                    : inside ? row[v * inDesc.pixelStride]
                                             : shwbMirrored(input, inDesc, px + v, py + u, c);
                    float weight = 0.0f;
                    if (gamma != 0.0f)
                    {
                        float const a = (p - po) * (p - po) / gamma;
                        weight = a > rec.argMax ? 0.0f : exp(-a);
                    }
                    valueSum += k * weight * p;
                    weightSum += k * weight;
                }
            }
            if (weightSum > 0.0f) po = valueSum / weightSum;
        }
        output[memIndexPixel(px, py, outDesc) + c] = p0 * m + (1.0f - m) * po;
    }
}

// The largest minus the smallest sample over the disc of the radius inside
// the window (the maximum starts at 0).
void dev_SHWB_Local_Range_Filter(SHWB_LocalRangeFilter rec, __global const float* input, imgDesc inDesc,
                                 __global float* output, imgDesc outDesc, __local float* tile)
{
    int const w = rec.window;
    int const h2 = w / 2;
    ShwbTile at;
    bool const tiled = shwbLoadTile(tile, SHWB_FilterLengthMax, input, inDesc, outDesc, h2, h2, 1, &at);
    barrier(CLK_LOCAL_MEM_FENCE);
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    float const r2 = rec.radius * rec.radius;
    float largest = 0.0f;
    float smallest = 1e30f;
    bool const inside = px - h2 >= inDesc.left && px + (w - h2 - 1) < inDesc.left + inDesc.width &&
                        py - h2 >= inDesc.top && py + (w - h2 - 1) < inDesc.top + inDesc.height;
    for (int u = -h2; u < w - h2; ++u)
        for (int v = -h2; v < w - h2; ++v)
        {
            if ((float)(u * u + v * v) > r2) continue;
            float const p = tiled    ? shwbTiled(tile, at, px + v, py + u, 0)
                            : inside ? input[memIndexPixel(px + v, py + u, inDesc)]
                                     : shwbMirrored(input, inDesc, px + v, py + u, 0);
            largest = max(largest, p);
            smallest = min(smallest, p);
        }
    output[memIndexPixel(px, py, outDesc)] = largest - smallest;
}

// The mask raised to the shaped local range; mask and output may be one image.
void dev_SHWB_Local_Range_Shaper(SHWB_LocalRangeShaper rec, __global const float* gradient, imgDesc gradientDesc,
                                 __global const float* mask, imgDesc maskDesc, __global float* output,
                                 imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    float const x = shwbClamped(gradient, gradientDesc, px, py, 0) / rec.CvPerStop;
    float const g = shwbShaper(x, rec.shaperXoffset, rec.shaperSigmoid, rec.shaperYoffset, rec.shaperYscaler);
    output[memIndexPixel(px, py, outDesc)] = max(mask[memIndexPixel(px, py, maskDesc)], g);
}

// The next coarser mask: the largest of 0 and channel 0 over the window
// around twice the output's offsets.
void dev_SHWB_DecimateMask_Maximum_nxn(SHWB_Decimate_Mask rec, __global const float* input, imgDesc inDesc,
                                       __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const i = 2 * (py - outDesc.top) + inDesc.top;
    int const j = 2 * (px - outDesc.left) + inDesc.left;
    int const e = rec.window / 2;
    float largest = 0.0f;
    for (int m = -e; m <= e; ++m)
        for (int n = -e; n <= e; ++n)
            largest = max(largest, shwbMirrored(input, inDesc, j + n, i + m, 0));
    output[memIndexPixel(px, py, outDesc)] = largest;
}

__kernel SHWB_TILED_GROUP void SHWB_Gausian_Blur_Horizontal(SHWB_Gaussian rec, __global const float* input, imgDesc inDesc,
                                           __global float* output, imgDesc outDesc)
{
    __local float taps[SHWB_BLUR_TAPS_MAX];
    __local float tile[SHWB_GaussianLengthMax];
    dev_SHWB_Gausian_Blur_Horizontal(rec, input, inDesc, output, outDesc, taps, tile);
}

__kernel SHWB_TILED_GROUP void SHWB_Gausian_Blur_Vertical(SHWB_Gaussian rec, __global const float* input, imgDesc inDesc,
                                         __global float* output, imgDesc outDesc)
{
    __local float taps[SHWB_BLUR_TAPS_MAX];
    __local float tile[SHWB_GaussianLengthMax];
    dev_SHWB_Gausian_Blur_Vertical(rec, input, inDesc, output, outDesc, taps, tile);
}

__kernel SHWB_TILED_GROUP void SHWB_Gradient_Magnitude(SHWB_Masking rec, __global const float* input, imgDesc inDesc,
                                      __global const float* inMask, imgDesc maskDesc, __global float* output,
                                      imgDesc outDesc)
{
    __local float tile[SHWB_FilterLengthMax];
    dev_SHWB_Gradient_Magnitude(rec, input, inDesc, inMask, maskDesc, output, outDesc, tile);
}

__kernel SHWB_TILED_GROUP void SHWB_Bilateral_with_Masking(SHWB_BilateralSI rec, __global const float* input, imgDesc inDesc,
                                          __global const float* mask, imgDesc maskDesc, __global float* output,
                                          imgDesc outDesc)
{
    __local float spatial[SHWB_WINDOW_MAX * SHWB_WINDOW_MAX];
    __local float tile[SHWB_FilterLengthMax];
    dev_SHWB_Bilateral_with_Masking(rec, input, inDesc, mask, maskDesc, output, outDesc, spatial, tile);
}

__kernel SHWB_TILED_GROUP void SHWB_Local_Range_Filter(SHWB_LocalRangeFilter rec, __global const float* input, imgDesc inDesc,
                                      __global float* output, imgDesc outDesc)
{
    __local float tile[SHWB_FilterLengthMax];
    dev_SHWB_Local_Range_Filter(rec, input, inDesc, output, outDesc, tile);
}

__kernel void SHWB_Local_Range_Shaper(SHWB_LocalRangeShaper rec, __global const float* gradient,
                                      imgDesc gradientDesc, __global const float* mask, imgDesc maskDesc,
                                      __global float* output, imgDesc outDesc)
{
    dev_SHWB_Local_Range_Shaper(rec, gradient, gradientDesc, mask, maskDesc, output, outDesc);
}

__kernel void SHWB_DecimateMask_Maximum_nxn(SHWB_Decimate_Mask rec, __global const float* input, imgDesc inDesc,
                                            __global float* output, imgDesc outDesc)
{
    dev_SHWB_DecimateMask_Maximum_nxn(rec, input, inDesc, output, outDesc);
}

// ---- The tone-scale kernels. Each work item handles one pixel of the last
// image; no item reads a neighbour, so they run in place. Code values follow
// the processor's RLSE coding: linear 1.0 is 18000, 1000 per stop, 0 and
// below give code 0, and the way back keeps highlights up to 27881.11.

#define SHWB_RLSE_SCALER 3321.928f
#define SHWB_RLSE_OFFSET 18000.0f
#define SHWB_RLSE_CV_MAX 32767.0f
#define SHWB_RLSE_EV_MIN 0.00000381469658f
#define SHWB_RLSE_EV_MAX 27881.11359f

// Every item of the group copies its share of the table into local memory
// and waits for the others, before any item checks its pixel's limits.
#define load_local_table(staged, table, desc)                                              \
    {                                                                                      \
        int const gw_ = get_local_size(0);                                                 \
        int const g_ = gw_ * get_local_size(1);                                            \
        int const k_ = get_local_id(0) + get_local_id(1) * gw_;                            \
        int const n_ = min((desc).length * (desc).dimension * (desc).channels,             \
                           SHWB_TableLengthMax);                                           \
        for (int i_ = k_; i_ < n_; i_ += g_)                                               \
            (staged)[i_] = (table)[i_];                                                    \
        barrier(CLK_LOCAL_MEM_FENCE);                                                      \
    }

float shwbLookup(__local const float* t, tableDesc desc, float v)
{
    int const last = min(desc.length, SHWB_TableLengthMax) - 2;
    float f = (v - desc.minX) / desc.increment;
    if (!(f > 0.0f))
        f = 0.0f;
    int const q = f < (float)last ? (int)f : last;
    f = fmin(f - (float)q, 1.0f);
    return (1.0f - f) * t[q] + f * t[q + 1];
}

// The pixel (x, y) of the work item in the image, false outside it.
bool shwbPixel(imgDesc desc, int* x, int* y)
{
    int const tx = get_global_id(0);
    int const ty = get_global_id(1);
    *x = tx + desc.left;
    *y = ty + desc.top;
    return tx < desc.width && ty < desc.height;
}

float dev_SHWB_LinearERIM_to_RLSE(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return clamp(log10(v) * SHWB_RLSE_SCALER + SHWB_RLSE_OFFSET, 0.0f, SHWB_RLSE_CV_MAX);
}

float dev_SHWB_RLSE_to_Linear(float cv)
{
    float const v = exp10((cv - SHWB_RLSE_OFFSET) / SHWB_RLSE_SCALER);
    return clamp(v, SHWB_RLSE_EV_MIN, SHWB_RLSE_EV_MAX);
}

// The pixel's code values become (dL, C1, C2) and lum the limited channel
// maximum; luminance below the floor counts as the floor.
void dev_SHWB_RLSE_to_LCC_and_LAS(SHWB_algorithm rec, __global float* p, __global float* lum)
{
    float const R = p[0], G = p[1], B = p[2];
    float X = fmax(R, fmax(G, B));
    float L = 0.3f * R + 0.5f * G + 0.2f * B;
    float const C1 = -0.1875f * R - 0.3125f * G + 0.5f * B;
    float const C2 = 0.5f * R - 0.3571429f * G - 0.1428571f * B;
    float const limit = rec.CvPerStop * rec.lasLimit;
    float dL;
    if (L < rec.luminanceFloor)
    {
        dL = X - rec.luminanceFloor;
        if (dL < 0.0f)
        {
            dL = 0.0f;
            X = rec.luminanceFloor;
        }
        L = rec.luminanceFloor;
    }
    else
        dL = X - L;
    *lum = dL > limit ? L + limit : X;
    p[0] = fmin(dL, limit);
    p[1] = C1;
    p[2] = C2;
}

__kernel void SHWB_stage_1ab(SHWB_algorithm rec, __global float* input, imgDesc inDesc, __global float* lum,
                             imgDesc lumDesc)
{
    int x, y;
    if (!shwbPixel(lumDesc, &x, &y) || x - inDesc.left >= inDesc.width || y - inDesc.top >= inDesc.height)
        return;
    __global float* p = input + memIndexPixel(x, y, inDesc);
    for (int c = 0; c < 3; ++c)
        p[c] = dev_SHWB_LinearERIM_to_RLSE(p[c]);
    dev_SHWB_RLSE_to_LCC_and_LAS(rec, p, lum + memIndexPixel(x, y, lumDesc));
}

// The chroma of the pixel times the table at the lookup image's sample.
void dev_SHWB_apply_chrominance(__global float* dLcc, imgDesc dLccDesc, __local const float* t, tableDesc tDesc,
                                __global const float* lum, imgDesc lumDesc)
{
    int x, y;
    if (!shwbPixel(lumDesc, &x, &y))
        return;
    float const g = shwbLookup(t, tDesc, lum[memIndexPixel(x, y, lumDesc)]);
    __global float* p = dLcc + memIndexPixel(x, y, dLccDesc);
    p[1] *= g;
    p[2] *= g;
}

__kernel void SHWB_stage_desaturation(SHWB_algorithm rec, __global float* dLcc, imgDesc dLccDesc,
                                      __global const float* desat, tableDesc desatDesc, __global const float* lum,
                                      imgDesc lumDesc)
{
    __local float staged[SHWB_TableLengthMax];
    load_local_table(staged, desat, desatDesc);
    dev_SHWB_apply_chrominance(dLcc, dLccDesc, staged, desatDesc, lum, lumDesc);
}

__kernel void SHWB_stage_ASR(SHWB_algorithm rec, __global float* dLcc, imgDesc dLccDesc, __global const float* asr,
                             tableDesc asrDesc, __global const float* lum, imgDesc lumDesc)
{
    __local float staged[SHWB_TableLengthMax];
    load_local_table(staged, asr, asrDesc);
    dev_SHWB_apply_chrominance(dLcc, dLccDesc, staged, asrDesc, lum, lumDesc);
}

float dev_SHWB_calculate_texture_signal(float lum, float ped)
{
    return lum - ped;
}

float dev_SHWB_apply_ATA_LUT(float texture, float ped, __local const float* t, tableDesc tDesc)
{
    return texture * shwbLookup(t, tDesc, ped);
}

// lum becomes the texture above the pedestal, amplified by the table at the pedestal.
__kernel void SHWB_stage_ATA(SHWB_algorithm rec, __global const float* ped, imgDesc pedDesc, __global const float* ata,
                             tableDesc ataDesc, __global float* lum, imgDesc lumDesc)
{
    __local float staged[SHWB_TableLengthMax];
    load_local_table(staged, ata, ataDesc);
    int x, y;
    if (!shwbPixel(lumDesc, &x, &y))
        return;
    float const P = ped[memIndexPixel(x, y, pedDesc)];
    __global float* l = lum + memIndexPixel(x, y, lumDesc);
    *l = dev_SHWB_apply_ATA_LUT(dev_SHWB_calculate_texture_signal(*l, P), P, staged, ataDesc);
}

// L = TSC(X) - dL, held to the curve's input range.
void dev_SHWB_apply_TSC_without(__global float* p, float X, __local const float* t, tableDesc tDesc)
{
    p[0] = clamp(shwbLookup(t, tDesc, X) - p[0], tDesc.minX, tDesc.maxX);
}

__kernel void SHWB_apply_TSC_without(SHWB_algorithm rec, __global float* dLcc, imgDesc dLccDesc,
                                     __global const float* tsc, tableDesc tscDesc, __global const float* lum,
                                     imgDesc lumDesc)
{
    __local float staged[SHWB_TableLengthMax];
    load_local_table(staged, tsc, tscDesc);
    int x, y;
    if (!shwbPixel(lumDesc, &x, &y))
        return;
    dev_SHWB_apply_TSC_without(dLcc + memIndexPixel(x, y, dLccDesc), lum[memIndexPixel(x, y, lumDesc)], staged,
                               tscDesc);
}

// L = TSC(P) - dL + T.
void dev_SHWB_apply_TSC_with_pedestal(__global float* p, float P, float T, __local const float* t, tableDesc tDesc)
{
    p[0] = T + shwbLookup(t, tDesc, P) - p[0];
}

__kernel void SHWB_apply_TSC_with_pedestal(SHWB_algorithm rec, __global float* dLcc, imgDesc dLccDesc,
                                           __global const float* tsc, tableDesc tscDesc, __global const float* txt,
                                           imgDesc txtDesc, __global const float* ped, imgDesc pedDesc)
{
    __local float staged[SHWB_TableLengthMax];
    load_local_table(staged, tsc, tscDesc);
    int x, y;
    if (!shwbPixel(pedDesc, &x, &y))
        return;
    dev_SHWB_apply_TSC_with_pedestal(dLcc + memIndexPixel(x, y, dLccDesc), ped[memIndexPixel(x, y, pedDesc)],
                                     txt[memIndexPixel(x, y, txtDesc)], staged, tscDesc);
}

// (L, C1, C2) code values back to linear light; the whole pixel is read
// before it is written, so input and output may be one image.
__kernel void SHWB_stage_post(SHWB_algorithm rec, __global const float* input, imgDesc inDesc, __global float* output,
                              imgDesc outDesc)
{
    int x, y;
    if (!shwbPixel(outDesc, &x, &y))
        return;
    __global const float* p = input + memIndexPixel(x, y, inDesc);
    float const L = p[0], C1 = p[1], C2 = p[2];
    __global float* o = output + memIndexPixel(x, y, outDesc);
    o[0] = dev_SHWB_RLSE_to_Linear(L + 1.4f * C2);
    o[1] = dev_SHWB_RLSE_to_Linear(L - 0.64f * C1 - 0.84f * C2);
    o[2] = dev_SHWB_RLSE_to_Linear(L + 1.6f * C1);
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SHWB_CL
