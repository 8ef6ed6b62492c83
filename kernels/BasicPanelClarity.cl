// The basic panel's clarity on a compute device, in the processor's squares
// and single-precision order. The processor filters each square of about 256
// pixels over its own window (the square widened by the filter's reach,
// within the image); the recursive filter carries values across the window,
// so the window's borders shape the result and the device keeps them.
//
// Per square: the luma plane of its window, smoothed left to right and back
// along every row, then top to bottom and back along every column, each step
// moving a sample toward its filtered neighbour by the decay table's entry at
// the pair's domain distance 1 + ratio x |luma difference|; the square's
// pixels then gain (luma - smoothed) x strength on their three colour
// channels, unclamped.
//
// Square records: nine ints each, the square (left, top, right, bottom), its
// window (left, top, right, bottom) and the offset of the window's plane in
// the plane buffer of the batch.

#ifndef LV_BASIC_PANEL_CLARITY_CL
#define LV_BASIC_PANEL_CLARITY_CL

#define CLARITY_SQUARE_FIELDS 9

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

// The decay table's entry at floor(d k); none (0) outside the table and for NaN.
float clarityWeight(__global const float* decay, float size, float d, float k)
{
    float const index = floor(d * k);
    if (index >= 0.0f && index < size)
        return decay[(int)index];
    return 0.0f;
}

// A square's window: its origin and size.
typedef struct ClarityWindow_
{
    int left;
    int top;
    int width;
    int height;
} ClarityWindow;

ClarityWindow clarityWindow(__global const int* q)
{
    ClarityWindow w;
    w.left = q[4];
    w.top = q[5];
    w.width = q[6] - q[4];
    w.height = q[7] - q[5];
    return w;
}

// The luma of every pixel of the image, in a plane of its area.
__kernel void BasicPanelClarity_Luma(__global const float* work, imgDesc desc, __global float* luma, uint lumaBytes)
{
    int const gx = get_global_id(0);
    int const gy = get_global_id(1);
    if (gx >= desc.width || gy >= desc.height)
        return;
    __global const float* p = work + memIndexPixel(desc.left + gx, desc.top + gy, desc);
    luma[gy * desc.width + gx] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

// One work item per row of a square's window (dimension 0) and square of the
// batch (dimension 1): the window row's luma into its plane, then the two
// sweeps along it.
__kernel void BasicPanelClarity_Rows(__global const float* luma, uint lumaBytes, __global const int* squares,
                                     uint squaresBytes, __global const float* decay, uint decayBytes, int first,
                                     int count, int left, int top, int width, float ratio, float k,
                                     __global float* planes, uint planesBytes)
{
    int const r = get_global_id(0);
    int const s = get_global_id(1);
    if (s >= count)
        return;
    __global const int* q = squares + (first + s) * CLARITY_SQUARE_FIELDS;
    ClarityWindow const w = clarityWindow(q);
    int const W = w.width;
    if (r >= w.height)
        return;
    float const size = (float)(decayBytes / sizeof(float));
    __global float* p = planes + q[8] + r * W;
    __global const float* L = luma + (w.top + r - top) * width + (w.left - left);
    for (int x = 0; x < W; ++x)
        p[x] = L[x];
    for (int x = 1; x < W; ++x)
    {
        float const v = p[x];
        float const n = p[x - 1];
        p[x] = v + (n - v) * clarityWeight(decay, size, 1.0f + ratio * fabs(L[x] - L[x - 1]), k);
    }
    for (int x = W - 2; x >= 0; --x)
    {
        float const v = p[x];
        float const n = p[x + 1];
        p[x] = v + (n - v) * clarityWeight(decay, size, 1.0f + ratio * fabs(L[x + 1] - L[x]), k);
    }
}

// One work item per column of a square's window (dimension 0) and square of
// the batch (dimension 1): the two sweeps down and up the column, then the
// detail added to the square's pixels of the column.
__kernel void BasicPanelClarity_Columns(__global const float* luma, uint lumaBytes, __global const int* squares,
                                        uint squaresBytes, __global const float* decay, uint decayBytes, int first,
                                        int count, int left, int top, int width, float ratio, float k,
                                        float strength, __global float* planes, uint planesBytes,
                                        __global float* work, imgDesc desc)
{
    int const c = get_global_id(0);
    int const s = get_global_id(1);
    if (s >= count)
        return;
    __global const int* q = squares + (first + s) * CLARITY_SQUARE_FIELDS;
    ClarityWindow const w = clarityWindow(q);
    int const W = w.width;
    int const H = w.height;
    if (c >= W)
        return;
    float const size = (float)(decayBytes / sizeof(float));
    __global float* p = planes + q[8] + c;
    __global const float* L = luma + (w.top - top) * width + (w.left + c - left);
    for (int y = 1; y < H; ++y)
    {
        float const v = p[y * W];
        float const n = p[(y - 1) * W];
        float const d = 1.0f + ratio * fabs(L[y * width] - L[(y - 1) * width]);
        p[y * W] = v + (n - v) * clarityWeight(decay, size, d, k);
    }
    for (int y = H - 2; y >= 0; --y)
    {
        float const v = p[y * W];
        float const n = p[(y + 1) * W];
        float const d = 1.0f + ratio * fabs(L[(y + 1) * width] - L[y * width]);
        p[y * W] = v + (n - v) * clarityWeight(decay, size, d, k);
    }
    int const x = w.left + c;
    if (x < q[0] || x >= q[2])
        return;
    for (int y = q[1]; y < q[3]; ++y)
    {
        int const r = y - w.top;
        float const detail = (L[r * width] - p[r * W]) * strength;
        __global float* pixel = work + memIndexPixel(x, y, desc);
        pixel[0] = pixel[0] + detail;
        pixel[1] = pixel[1] + detail;
        pixel[2] = pixel[2] + detail;
    }
}

#endif
#endif
