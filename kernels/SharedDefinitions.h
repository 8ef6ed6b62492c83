// Definitions shared by the host program and every kernel source. A device
// build prepends this text to the kernel file; the host includes it (and the
// kernel files, for their argument records) with GPGPU_COMPILING_FOR_HOST.
#ifndef LV_SHARED_DEFINITIONS_H
#define LV_SHARED_DEFINITIONS_H

// Anything but an OpenCL C compiler reads this as the host program.
#if !defined(__OPENCL_C_VERSION__) && !defined(__OPENCL_VERSION__) && !defined(GPGPU_COMPILING_FOR_HOST)
#define GPGPU_COMPILING_FOR_HOST 1
#endif

#ifdef GPGPU_COMPILING_FOR_HOST
#include <cstdint>
#include "IntRect.h"
#endif

// ---- Address spaces, barriers and attributes per target
#if defined(GPGPU_COMPILING_FOR_HOST)
#define GPU_GLOBAL
#define GPU_LOCAL
#define GPU_PRIVATE
#define GP_LOCAL_MEMORY_BARRIER
#define __gpu_packed__
#elif defined(GPGPU_COMPILING_FOR_OPENCL)
#define GPU_GLOBAL __global
#define GPU_CONSTANT __constant
#define GPU_LOCAL __local
#define GPU_PRIVATE __private
#define _Global_ __global
#define _Constant_ __constant
#define _Local_ __local
#define _Private_ __private
#define _Util_Global_
#define _Util_Private_
#define _Device_
#define GP_LOCAL_MEMORY_BARRIER barrier(CLK_LOCAL_MEM_FENCE)
#define _SynchronizeThreads_ GP_LOCAL_MEMORY_BARRIER
#define __gpu_packed__ __attribute__((packed))
#endif

#define maximum_local_memory_gpu (32678 - 100)
#define LWG_dim_max 32

enum ImageDimension { _1D = 1, _2D = 2, _3D = 3 };

enum GPDataType { gpByte = 0, gpUByte = 1, gpUShort = 2, gpShort = 3, gpFloat = 4, gpInt = 5, gpUInt = 6 };

enum GPDataLayout
{
    gpRGB_planar = 0,
    gpRGB_interleaved = 1,
    gpRGBA_planar = 2,
    gpRGBA_interleaved = 3,
    gpSingleChannel = 4,
    gpJustChanels = 5
};

enum GPColorSpace
{
    CS_XYZ_ = 0,
    CS_LAB_ = 1,
    CS_LCH_ = 2,
    CS_LUV_ = 3,
    CS_sRGB_ = 11,
    CS_Adobe_ = 12,
    CS_WideGamut_ = 13,
    CS_ProPhoto_ = 21,
    CS_ProPhotoLinear_ = 22,
    CS_RLSE_ = 23
};

#pragma pack(push, 1)

// Image descriptor: 17 fields of 4 bytes. Strides count samples, bufferSize bytes.
typedef struct __gpu_packed__ imgDesc_
{
    int top;
    int left;
    int bottom;
    int right;
    int width;
    int height;
    int rowOffset;
    int columnOffset;
    int dataType;
    float maxChannelValue;
    int bytesPerChannel;
    int layout;
    int channels;
    int channelStride;
    int pixelStride;
    int rowStride;
    int bufferSize;
#ifdef GPGPU_COMPILING_FOR_HOST
    static imgDesc_ fillDesc(int top, int left, int width, int height, GPDataType dataType, GPDataLayout layout,
                             int channels, float maxChannelValue);
    IntRect Area() const { return IntRect(left, top, left + width, top + height); }
    bool isSameAs(imgDesc_ const& other) const;
#endif
} imgDesc;

// Colour lookup table descriptor, 68 bytes.
typedef struct __gpu_packed__ tableDesc_
{
    int dataType;
    int bytesPerChannel;
    int length;
    int dimension;
    int channels;
    int pixelStride;
    int rowStride;
    int planeStride;
    float increment;
    float minX;
    float minY;
    float minZ;
    float maxX;
    float maxY;
    float maxZ;
    float blend;
    int bufferSize;
} tableDesc;

#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(imgDesc) == 68, "image descriptor layout");
static_assert(sizeof(tableDesc) == 68, "table descriptor layout");
#endif

#define rowPitchBytes(X) ((X).rowStride * (X).bytesPerChannel)
#define pixelPitchBytes(X) ((X).pixelStride * (X).bytesPerChannel)

// ---- Index helpers, in samples
#define memIndex(row, col, desc) \
    (((row) + (desc).rowOffset) * (desc).rowStride + ((col) + (desc).columnOffset) * (desc).pixelStride)
#define memIndexV2(row, col, desc) (((row) - (desc).top) * (desc).rowStride + ((col) - (desc).left) * (desc).pixelStride)
#define memIndexPixel(x, y, desc) (((y) - (desc).top) * (desc).rowStride + ((x) - (desc).left) * (desc).pixelStride)
#define memIndex3d(chan, row, col, desc) \
    ((row) * (desc).rowStride + (col) * (desc).pixelStride + (chan) * (desc).channelStride)

#define declare_dimensions(chans, rows, columns, desc) \
    int chans = (desc).channels;                       \
    int rows = (desc).height;                          \
    int columns = (desc).width;

// Mirrors u about begin and end, then clamps it into [begin, end].
#define mirror_pixel_coordinate(a, u, begin, end)    \
    int a = (u);                                     \
    if (a < (begin)) a = 2 * (begin) - a;            \
    if (a > (end)) a = 2 * (end) - a;                \
    if (a < (begin)) a = (begin);                    \
    if (a > (end)) a = (end);

#define mirror_coordinate_bounds(a, u, nBegin, nEnd) mirror_pixel_coordinate(a, u, nBegin, nEnd)

// Mirrors u about 0 and nm1, then clamps it into [0, nm1].
#define mirror_coordinate(a, u, nm1) \
    int a = (u);                     \
    if (a < 0) a = -a;               \
    if (a > (nm1)) a = 2 * (nm1) - a; \
    if (a < 0) a = 0;                \
    if (a > (nm1)) a = (nm1);
#define mirror_coordinate_local(z, zu, nm1) mirror_coordinate(z, zu, nm1)

// Mirrors zu about 0 and n without clamping; punt is set when zu lies beyond
// n + dim2, where no mirrored sample exists.
#define mirror_coordinate_local_orig(punt, z, zu, n, dim2) \
    bool punt = false;                                    \
    int z = (zu);                                         \
    if (z < 0) z = -z;                                    \
    if (z > (n) + (dim2)) punt = true;                    \
    if (z > (n)) z = 2 * (n) - z;

#define input_image_offsets(xo, yo, desc) \
    int xo = (desc).columnOffset;         \
    int yo = (desc).rowOffset;
#define point_spread_function_vars(kdim, h2, w2, desc) \
    int kdim = (desc).width;                           \
    int h2 = (desc).height / 2;                        \
    int w2 = (desc).width / 2;
#define threads_to_pixels(tx, ty, px, py, desc) \
    int px = (tx) + (desc).left;                \
    int py = (ty) + (desc).top;
#define pixels_to_threads(px, py, tx, ty, desc) \
    int tx = (px) - (desc).left;                \
    int ty = (py) - (desc).top;
#define swap_pointers(type, a, b) \
    {                             \
        type swapped_ = (a);      \
        (a) = (b);                \
        (b) = swapped_;           \
    }

// The thread positions of one work item.
#ifdef GPGPU_COMPILING_FOR_HOST
typedef struct uint3_
{
    uint32_t x, y, z;
} uint3;
#endif
typedef struct WorkGroupData_
{
    uint3 threadID;
    uint3 localID;
    uint3 workGroupSize;
    uint3 groupID;
    uint3 globalOffset;
} WorkGroupData;

#define memIndexForWgData(wgData, desc) \
    ((int)(wgData).threadID.y * (desc).rowStride + (int)(wgData).threadID.x * (desc).pixelStride)

#ifndef GPGPU_COMPILING_FOR_HOST

#define get_global_coordinates(x, y) \
    int x = get_global_id(0);        \
    int y = get_global_id(1);
#define get_pixel_coordinates(x, y, desc)   \
    int x = get_global_id(0) + (desc).left; \
    int y = get_global_id(1) + (desc).top;
#define check_pixel_limits(x, y, desc) \
    if ((y) > (desc).height - 1 || (x) > (desc).width - 1) return;
#define check_thread_limits(x, y, desc) \
    if ((y) > (desc).height - 1 || (x) > (desc).width - 1) return
#define check_pixel_limitsV2(x, y, desc) \
    if ((y) > (desc).top + (desc).height - 1 || (x) > (desc).left + (desc).width - 1) return;
#define check_pixel_limits_wgData(wgData, desc) \
    if ((int)(wgData).threadID.y > (desc).height - 1 || (int)(wgData).threadID.x > (desc).width - 1) return;
#define get_global_coordinatesV2(xx, yy, desc) \
    int xx = get_global_id(0) + (desc).left;   \
    int yy = get_global_id(1) + (desc).top;
#define get_thread_coordinates(tx, ty) \
    int tx = get_global_id(0);         \
    int ty = get_global_id(1);
#define get_local_dimensions(Xdim, Ydim) \
    int Xdim = get_local_size(0);        \
    int Ydim = get_local_size(1);
#define get_local_coords(x, y) \
    int x = get_local_id(0);   \
    int y = get_local_id(1);

#define LoadWorkGroupData()                                                                                 \
    WorkGroupData wgData;                                                                                   \
    wgData.threadID = (uint3)((uint)get_global_id(0), (uint)get_global_id(1), (uint)get_global_id(2));        \
    wgData.localID = (uint3)((uint)get_local_id(0), (uint)get_local_id(1), (uint)get_local_id(2));            \
    wgData.workGroupSize = (uint3)((uint)get_local_size(0), (uint)get_local_size(1), (uint)get_local_size(2)); \
    wgData.groupID = (uint3)((uint)get_group_id(0), (uint)get_group_id(1), (uint)get_group_id(2));            \
    wgData.globalOffset =                                                                                   \
        (uint3)((uint)get_global_offset(0), (uint)get_global_offset(1), (uint)get_global_offset(2));

// A rectangle in device code: right and bottom exclusive.
typedef struct
{
    int left;
    int top;
    int right;
    int bottom;
} IntRect;

// Index of (row, col) of the descriptor's output coordinates after mirroring
// it into the image's area.
int memIndexMirrored(int row, int col, imgDesc desc)
{
    int const r = desc.left + desc.width - 1;
    int const b = desc.top + desc.height - 1;
    if (row < desc.top) row = 2 * desc.top - row;
    if (col < desc.left) col = 2 * desc.left - col;
    if (col >= r) col = 2 * r - col;
    if (row >= b) row = 2 * b - row;
    return memIndex(row, col, desc);
}

// Index of (row, col) after mirroring it into the descriptor's area.
int memIndexMirroredV2(int row, int col, imgDesc desc)
{
    int const r = desc.left + desc.width - 1;
    int const b = desc.top + desc.height - 1;
    if (row < desc.top) row = 2 * desc.top - row;
    if (col < desc.left) col = 2 * desc.left - col;
    if (col >= r) col = 2 * r - col;
    if (row >= b) row = 2 * b - row;
    return memIndexV2(row, col, desc);
}

// Index of pixel (x, y) after clamping it into the descriptor's area.
int memIndexPixel_MemBoundChecked(int x, int y, imgDesc desc)
{
    x = clamp(x, desc.left, desc.left + desc.width - 1);
    y = clamp(y, desc.top, desc.top + desc.height - 1);
    return memIndexPixel(x, y, desc);
}

// ---- Work-group memory
//
// The loaders below fill a work group's local buffer with the group's pixels
// and a border of w2 columns and h2 rows on each side, reading every position
// mirrored into the input's area. Every thread of the group must take part,
// so they run before any thread leaves for lying outside the image.

// Sets up pdesc for a buffer of (lwgX + 2 w2) x (lwgY + 2 h2) pixels of the
// channels ch1..ch2 (interleaved floats).
#define local_pixels_descriptor_(pdesc, sizeX, sizeY, ch1, ch2) \
    (pdesc).width = (sizeX);                                   \
    (pdesc).height = (sizeY);                                  \
    (pdesc).channels = (ch2) - (ch1) + 1;                      \
    (pdesc).pixelStride = (pdesc).channels;                    \
    (pdesc).rowStride = (pdesc).width * (pdesc).pixelStride;   \
    (pdesc).channelStride = 1;                                 \
    (pdesc).rowOffset = 0;                                     \
    (pdesc).columnOffset = 0;                                  \
    (pdesc).bottom = (pdesc).top + (pdesc).height;             \
    (pdesc).right = (pdesc).left + (pdesc).width;

// Loads the buffer whose pixel (0, 0) is input pixel (x0, y0), block by block,
// one pixel per thread and block, then synchronises the group.
#define load_local_block_(lx, ly, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, pdesc, x0, y0)         \
    {                                                                                                      \
        int const blocksX_ = ((pdesc).width + (lwgX) - 1) / (lwgX);                                        \
        int const blocksY_ = ((pdesc).height + (lwgY) - 1) / (lwgY);                                       \
        for (int by_ = 0; by_ < blocksY_; ++by_)                                                           \
        {                                                                                                  \
            int const u_ = by_ * (lwgY) + (ly);                                                            \
            if (u_ >= (pdesc).height) continue;                                                            \
            mirror_pixel_coordinate(sy_, (y0) + u_, (inDesc).top, (inDesc).top + (inDesc).height - 1);     \
            for (int bx_ = 0; bx_ < blocksX_; ++bx_)                                                       \
            {                                                                                              \
                int const v_ = bx_ * (lwgX) + (lx);                                                        \
                if (v_ >= (pdesc).width) continue;                                                         \
                mirror_pixel_coordinate(sx_, (x0) + v_, (inDesc).left, (inDesc).left + (inDesc).width - 1); \
                GPU_GLOBAL const T* p_ = (input) + memIndexPixel(sx_, sy_, (inDesc));                     \
                for (int c_ = (ch1); c_ <= (ch2); ++c_)                                                    \
                    (pdata)[c_ - (ch1) + u_ * (pdesc).rowStride + v_ * (pdesc).pixelStride] = (float)p_[c_]; \
            }                                                                                              \
        }                                                                                                  \
        GP_LOCAL_MEMORY_BARRIER;                                                                           \
    }

// The group's pixels and their border in local coordinates: pixel (0, 0) of
// the buffer's descriptor is the group's first pixel (top = -h2, left = -w2).
// tx, ty are the thread coordinates; lx, ly are declared as the thread's
// position in the group.
#define load_local_pixels_v2(tx, ty, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, w2, h2, lx, ly, pdesc) \
    int const lx = (tx) % (lwgX);                                                                            \
    int const ly = (ty) % (lwgY);                                                                            \
    (pdesc).top = -(h2);                                                                                     \
    (pdesc).left = -(w2);                                                                                    \
    local_pixels_descriptor_(pdesc, (lwgX) + 2 * (w2), (lwgY) + 2 * (h2), ch1, ch2);                          \
    load_local_block_(lx, ly, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, pdesc,                           \
                      (inDesc).left + ((tx) / (lwgX)) * (lwgX) - (w2), (inDesc).top + ((ty) / (lwgY)) * (lwgY) - (h2))

// As v2, but the buffer is taken from the input at the output area's
// position: input pixel (outDesc.left + group x, outDesc.top + group y) is the
// group's first pixel. The descriptor is left in local coordinates.
#define load_local_pixels_v2b(outDesc, tx, ty, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, w2, h2, lx, ly, pdesc) \
    int const lx = (tx) % (lwgX);                                                                                    \
    int const ly = (ty) % (lwgY);                                                                                    \
    (pdesc).top = (outDesc).top + ((ty) / (lwgY)) * (lwgY) - (h2);                                                   \
    (pdesc).left = (outDesc).left + ((tx) / (lwgX)) * (lwgX) - (w2);                                                 \
    local_pixels_descriptor_(pdesc, (lwgX) + 2 * (w2), (lwgY) + 2 * (h2), ch1, ch2);                                  \
    load_local_block_(lx, ly, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, pdesc, (pdesc).left, (pdesc).top);       \
    (pdesc).top = -(h2);                                                                                             \
    (pdesc).left = -(w2);                                                                                            \
    (pdesc).bottom = (pdesc).top + (pdesc).height;                                                                   \
    (pdesc).right = (pdesc).left + (pdesc).width;

// As v2b, but the descriptor keeps input coordinates.
#define load_local_pixels_v4(outDesc, tx, ty, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, w2, h2, lx, ly, pdesc) \
    int const lx = (tx) % (lwgX);                                                                                   \
    int const ly = (ty) % (lwgY);                                                                                   \
    (pdesc).top = (outDesc).top + ((ty) / (lwgY)) * (lwgY) - (h2);                                                  \
    (pdesc).left = (outDesc).left + ((tx) / (lwgX)) * (lwgX) - (w2);                                                \
    local_pixels_descriptor_(pdesc, (lwgX) + 2 * (w2), (lwgY) + 2 * (h2), ch1, ch2);                                 \
    load_local_block_(lx, ly, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, pdesc, (pdesc).left, (pdesc).top);

// For outputs of half the input's size: the buffer covers 2 lwgX + 2 w2 by
// 2 lwgY + 2 h2 input pixels from (inDesc.left + 2 group x - w2,
// inDesc.top + 2 group y - h2); the descriptor keeps input coordinates. The
// work group must be 16 x 16.
#define load_local_pixels_v2x(outDesc, tx, ty, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, w2, h2, lx, ly, pdesc) \
    int const lx = (tx) % (lwgX);                                                                                    \
    int const ly = (ty) % (lwgY);                                                                                    \
    (pdesc).top = (inDesc).top + 2 * (((ty) / (lwgY)) * (lwgY)) - (h2);                                              \
    (pdesc).left = (inDesc).left + 2 * (((tx) / (lwgX)) * (lwgX)) - (w2);                                            \
    local_pixels_descriptor_(pdesc, 2 * (lwgX) + 2 * (w2), 2 * (lwgY) + 2 * (h2), ch1, ch2);                          \
    load_local_block_(lx, ly, lwgX, lwgY, T, input, inDesc, ch1, ch2, pdata, pdesc, (pdesc).left, (pdesc).top);

// Copies the rectangle area of the input (interleaved samples, channels
// ch1 <= c < ch2) into local memory and describes it in localDesc; positions
// outside the input are read mirrored into it. The threads of the group share
// the rows and columns; callers synchronise afterwards.
#define define_copy_image_rect_to_local_(name, T)                                                                    \
    void name(IntRect area, int ch1, int ch2, GPU_LOCAL T* localData, imgDesc* localDesc, GPU_GLOBAL const T* input,     \
              imgDesc inDesc, WorkGroupData wgData)                                                                 \
    {                                                                                                                \
        localDesc->top = area.top;                                                                                   \
        localDesc->bottom = area.bottom;                                                                             \
        localDesc->left = area.left;                                                                                 \
        localDesc->right = area.right;                                                                               \
        localDesc->width = area.right - area.left;                                                                   \
        localDesc->height = area.bottom - area.top;                                                                  \
        localDesc->rowOffset = 0;                                                                                    \
        localDesc->columnOffset = 0;                                                                                 \
        localDesc->dataType = inDesc.dataType;                                                                       \
        localDesc->maxChannelValue = inDesc.maxChannelValue;                                                         \
        localDesc->bytesPerChannel = inDesc.bytesPerChannel;                                                         \
        localDesc->layout = inDesc.layout;                                                                           \
        localDesc->channels = ch2 - ch1;                                                                             \
        localDesc->channelStride = 1;                                                                                \
        localDesc->pixelStride = localDesc->channels;                                                                \
        localDesc->rowStride = localDesc->width * localDesc->channels;                                               \
        localDesc->bufferSize = 0;                                                                                   \
        for (int j = area.top + (int)wgData.localID.y; j < area.bottom; j += (int)wgData.workGroupSize.y)           \
        {                                                                                                            \
            mirror_pixel_coordinate(sy, j, inDesc.top, inDesc.top + inDesc.height - 1);                              \
            for (int i = area.left + (int)wgData.localID.x; i < area.right; i += (int)wgData.workGroupSize.x)       \
            {                                                                                                        \
                mirror_pixel_coordinate(sx, i, inDesc.left, inDesc.left + inDesc.width - 1);                         \
                GPU_GLOBAL const T* p = input + memIndexPixel(sx, sy, inDesc);                                       \
                int const o = memIndexPixel(i, j, (*localDesc));                                                     \
                for (int c = ch1; c < ch2; ++c)                                                                      \
                    localData[c + o] = p[c];                                                                         \
            }                                                                                                        \
        }                                                                                                            \
    }

define_copy_image_rect_to_local_(CopyImageRectToLocal_uchar, uchar)
define_copy_image_rect_to_local_(CopyImageRectToLocal_ushort, ushort)
define_copy_image_rect_to_local_(CopyImageRectToLocal_float, float)

// The group's threads copy bytes from global to local memory, each taking
// every (group size)-th byte from its linear id on.
void memcpyGlobalToLocal(GPU_LOCAL void* destination, GPU_GLOBAL const void* source, int bytes, WorkGroupData wgData)
{
    GPU_LOCAL uchar* d = (GPU_LOCAL uchar*)destination;
    GPU_GLOBAL const uchar* s = (GPU_GLOBAL const uchar*)source;
    int const step = (int)(wgData.workGroupSize.x * wgData.workGroupSize.y);
    for (int i = (int)(wgData.localID.x + wgData.localID.y * wgData.workGroupSize.x); i < bytes; i += step)
        d[i] = s[i];
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SHARED_DEFINITIONS_H
