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

#ifndef GPGPU_COMPILING_FOR_HOST

#define get_global_coordinates(x, y) \
    int x = get_global_id(0);        \
    int y = get_global_id(1);
#define get_pixel_coordinates(x, y, desc)   \
    int x = get_global_id(0) + (desc).left; \
    int y = get_global_id(1) + (desc).top;
#define check_pixel_limits(x, y, desc) \
    if ((y) > (desc).height - 1 || (x) > (desc).width - 1) return;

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

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SHARED_DEFINITIONS_H
