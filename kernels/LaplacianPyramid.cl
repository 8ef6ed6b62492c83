// The Laplacian pyramid's device steps: a float copy, a float to 16-bit
// conversion, a clamp to a range, the two passes of the Gaussian decimation
// and the bicubic expansion of a coarser level subtracted from or added to
// the next finer one. One work item per output pixel; every channel of the
// pixel is computed on its own. Coordinates outside an image are mirrored
// about its edge sample without repeating it, then clamped into it.
//
// The records are shared with the host program, which compiles only them.

#ifndef LV_LAPLACIAN_PYRAMID_CL
#define LV_LAPLACIAN_PYRAMID_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ Pyramid_Utility_struct_
{
    int mode;       // not read; the host writes 0
    float minValue; // lower bound of the clamp
    float maxValue; // upper bound of the clamp
} Pyramid_Utility_struct;

typedef struct __gpu_packed__ Pyramid_Decimator_struct_
{
    int orientation; // not read: the kernel fixes the direction
    int length;      // taps of the psf, odd, at most 7
    float psf_0;
    float psf_1;
    float psf_2;
    float psf_3;
    float psf_4;
    float psf_5;
    float psf_6;
} Pyramid_Decimator_struct;

typedef struct __gpu_packed__ Pyramid_Interpolator_struct_
{
    int mode; // 1 bicubic, the only form the kernels compute
} Pyramid_Interpolator_struct;
#pragma pack(pop)

typedef Pyramid_Utility_struct Pyramid_Utility;
typedef Pyramid_Decimator_struct Pyramid_Decimator;
typedef Pyramid_Interpolator_struct Pyramid_Interpolator;

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(Pyramid_Utility_struct) == 12, "utility record layout");
static_assert(sizeof(Pyramid_Decimator_struct) == 36, "decimator record layout");
static_assert(sizeof(Pyramid_Interpolator_struct) == 4, "interpolator record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

void dev_Pyramid_Copy(int tx, int ty, __global const float* input, imgDesc inDesc, __global float* output,
                      imgDesc outDesc)
{
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const in = memIndexPixel(px, py, inDesc);
    int const out = memIndexPixel(px, py, outDesc);
    for (int c = 0; c < outDesc.channels; ++c)
        output[out + c] = input[in + c];
}

// Negative values and NaN give 0, values above 65535 give 65535, the rest
// are truncated toward zero: the samples already carry the 16-bit scale.
void dev_Pyramid_Copy_To_Short(int tx, int ty, __global const float* input, imgDesc inDesc,
                               __global ushort* output, imgDesc outDesc)
{
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const in = memIndexPixel(px, py, inDesc);
    int const out = memIndexPixel(px, py, outDesc);
    for (int c = 0; c < outDesc.channels; ++c)
    {
        float const v = input[in + c];
        output[out + c] = v > 0.0f ? (ushort)min(v, 65535.0f) : (ushort)0;
    }
}

// A NaN passes unchanged; input and output may be one image.
void dev_Pyramid_Bounds_Check(Pyramid_Utility rec, int tx, int ty, __global const float* input, imgDesc inDesc,
                              __global float* output, imgDesc outDesc)
{
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const in = memIndexPixel(px, py, inDesc);
    int const out = memIndexPixel(px, py, outDesc);
    for (int c = 0; c < outDesc.channels; ++c)
    {
        float v = input[in + c];
        if (v < rec.minValue) v = rec.minValue;
        if (v > rec.maxValue) v = rec.maxValue;
        output[out + c] = v;
    }
}

float pyramidTap(Pyramid_Decimator rec, int k)
{
    switch (k)
    {
    case 0: return rec.psf_0;
    case 1: return rec.psf_1;
    case 2: return rec.psf_2;
    case 3: return rec.psf_3;
    case 4: return rec.psf_4;
    case 5: return rec.psf_5;
    default: return rec.psf_6;
    }
}

// Output (tx, ty) is centred on the input's (2 tx, ty) (dx = 1) or (tx, 2 ty)
// (dy = 1), offsets from the input's corner; the sum is divided by the sum
// of the weights used.
void dev_Pyramid_Decimate_Gaussian(Pyramid_Decimator rec, int tx, int ty, __global const float* input,
                                   imgDesc inDesc, __global float* output, imgDesc outDesc, int dx, int dy)
{
    threads_to_pixels(tx, ty, px, py, outDesc);
    int const n = min(rec.length, 7);
    int const e = n / 2;
    int const j = (dx ? 2 * tx : tx) + inDesc.left;
    int const i = (dy ? 2 * ty : ty) + inDesc.top;
    int const out = memIndexPixel(px, py, outDesc);
    for (int c = 0; c < outDesc.channels; ++c)
    {
        float psum = 0.0f;
        float ksum = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            float const w = pyramidTap(rec, k);
            int x = j;
            int y = i;
            if (dx)
            {
                mirror_pixel_coordinate(u, j - e + k, inDesc.left, inDesc.left + inDesc.width - 1);
                x = u;
            }
            else
            {
                mirror_pixel_coordinate(u, i - e + k, inDesc.top, inDesc.top + inDesc.height - 1);
                y = u;
            }
            psum = psum + w * input[memIndexPixel(x, y, inDesc) + c];
            ksum = ksum + w;
        }
        output[out + c] = psum / ksum;
    }
}

void dev_Pyramid_Decimate_Horizontal_Gaussian(Pyramid_Decimator rec, int tx, int ty, __global const float* input,
                                              imgDesc inDesc, __global float* output, imgDesc outDesc)
{
    dev_Pyramid_Decimate_Gaussian(rec, tx, ty, input, inDesc, output, outDesc, 1, 0);
}

void dev_Pyramid_Decimate_Vertical_Gaussian(Pyramid_Decimator rec, int tx, int ty, __global const float* input,
                                            imgDesc inDesc, __global float* output, imgDesc outDesc)
{
    dev_Pyramid_Decimate_Gaussian(rec, tx, ty, input, inDesc, output, outDesc, 0, 1);
}

// The bicubic expansion of the coarse level S at the fine pixel (px, py),
// channel c. The fine pixel's offsets from F's corner pick the co-sited
// coarse sample (X, Y), whose rectangle starts at (0, 0), and the sample
// class: co-sited, between two columns, between two rows, or between four.
float dev_Pyramid_Bicubic_Value(__global const float* S, imgDesc sDesc, int dx, int dy, int c)
{
    float const w[4] = {-0.0625f, 0.5625f, 0.5625f, -0.0625f};
    int const X = dx / 2;
    int const Y = dy / 2;
    int const firstX = sDesc.left;
    int const lastX = sDesc.left + sDesc.width - 1;
    int const firstY = sDesc.top;
    int const lastY = sDesc.top + sDesc.height - 1;
    bool const oddX = (dx & 1) != 0;
    bool const oddY = (dy & 1) != 0;
    if (!oddX && !oddY)
        return S[memIndexPixel(X, Y, sDesc) + c];
    float v = 0.0f;
    if (oddX && !oddY)
    {
        for (int k = 0; k < 4; ++k)
        {
            mirror_pixel_coordinate(x, X - 1 + k, firstX, lastX);
            v = v + w[k] * S[memIndexPixel(x, Y, sDesc) + c];
        }
        return v;
    }
    if (!oddX && oddY)
    {
        for (int k = 0; k < 4; ++k)
        {
            mirror_pixel_coordinate(y, Y - 1 + k, firstY, lastY);
            v = v + w[k] * S[memIndexPixel(X, y, sDesc) + c];
        }
        return v;
    }
    for (int r = 0; r < 4; ++r)
    {
        mirror_pixel_coordinate(y, Y - 1 + r, firstY, lastY);
        for (int q = 0; q < 4; ++q)
        {
            mirror_pixel_coordinate(x, X - 1 + q, firstX, lastX);
            v = v + (w[r] * w[q]) * S[memIndexPixel(x, y, sDesc) + c];
        }
    }
    return v;
}

void dev_Pyramid_Interpolate_Bicubic(int tx, int ty, __global const float* S, imgDesc sDesc, __global float* F,
                                     imgDesc fDesc, float sign)
{
    threads_to_pixels(tx, ty, px, py, fDesc);
    int const dx = px - fDesc.left;
    int const dy = py - fDesc.top;
    int const out = memIndexPixel(px, py, fDesc);
    for (int c = 0; c < fDesc.channels; ++c)
        F[out + c] = F[out + c] + sign * dev_Pyramid_Bicubic_Value(S, sDesc, dx, dy, c);
}

void dev_Pyramid_Interpolate_and_Subtract_Bicubic(int tx, int ty, __global const float* S, imgDesc sDesc,
                                                  __global float* F, imgDesc fDesc)
{
    dev_Pyramid_Interpolate_Bicubic(tx, ty, S, sDesc, F, fDesc, -1.0f);
}

void dev_Pyramid_Interpolate_and_Add_Bicubic(int tx, int ty, __global const float* S, imgDesc sDesc,
                                             __global float* F, imgDesc fDesc)
{
    dev_Pyramid_Interpolate_Bicubic(tx, ty, S, sDesc, F, fDesc, 1.0f);
}

__kernel void Pyramid_Copy(Pyramid_Utility rec, __global const float* input, imgDesc inDesc,
                           __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Copy(tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Copy_To_Short(Pyramid_Utility rec, __global const float* input, imgDesc inDesc,
                                    __global ushort* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Copy_To_Short(tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Bounds_Check(Pyramid_Utility rec, __global const float* input, imgDesc inDesc,
                                   __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Bounds_Check(rec, tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Decimate_Horizontal(Pyramid_Decimator rec, __global const float* input, imgDesc inDesc,
                                          __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Decimate_Horizontal_Gaussian(rec, tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Decimate_Vertical(Pyramid_Decimator rec, __global const float* input, imgDesc inDesc,
                                        __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Decimate_Vertical_Gaussian(rec, tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Interpolate_and_Subtract(Pyramid_Interpolator rec, __global const float* input,
                                               imgDesc inDesc, __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Interpolate_and_Subtract_Bicubic(tx, ty, input, inDesc, output, outDesc);
}

__kernel void Pyramid_Interpolate_and_Add(Pyramid_Interpolator rec, __global const float* input, imgDesc inDesc,
                                          __global float* output, imgDesc outDesc)
{
    get_thread_coordinates(tx, ty);
    check_thread_limits(tx, ty, outDesc);
    dev_Pyramid_Interpolate_and_Add_Bicubic(tx, ty, input, inDesc, output, outDesc);
}

#endif // !GPGPU_COMPILING_FOR_HOST

#endif // LV_LAPLACIAN_PYRAMID_CL
