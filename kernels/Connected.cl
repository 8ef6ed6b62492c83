// Connected-region labelling of a 16-bit label image on a compute device.
// Foreground pixels (value above the threshold) start with their own index
// (row x width + column, reading order), background pixels with -1. Each
// merge pass lowers every index to the smallest index among its eight
// neighbours and the index its current label points at (pointer jumping),
// then settles the work group's square in local memory before writing back.
// An index only ever takes the index of a pixel of its own region, never
// larger than its own, so when a pass changes nothing every region holds the
// index of its first pixel in reading order.

#ifndef LV_CONNECTED_CL
#define LV_CONNECTED_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ CC_VarsStruct_
{
    int nVars;
    int hasChanged;
    int largestIndex;
    int isClassmap;
    int subjectValue;
    int backgroundValue;
    int maskThreshold;
    int window;
} CC_VarsStruct;
#pragma pack(pop)

// The merge's work groups are squares of at most this side.
#define CC_GROUP_SIDE 16

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(CC_VarsStruct) == 32, "labelling record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

int ccAt(imgDesc d, int x, int y)
{
    return y * d.rowStride + x * d.pixelStride;
}

__kernel void CC_Initialize_Vars(CC_VarsStruct rec, __global int* vars, imgDesc varsDesc)
{
    if (get_global_id(0) == 0 && get_global_id(1) == 0)
        vars[0] = 0;
}

__kernel void CC_Initialize_Indices(CC_VarsStruct rec, __global const ushort* labels, imgDesc labelDesc,
                                    __global int* index, imgDesc indexDesc)
{
    int const x = get_global_id(0);
    int const y = get_global_id(1);
    if (x >= indexDesc.width || y >= indexDesc.height)
        return;
    int const v = labels[ccAt(labelDesc, x, y)];
    index[ccAt(indexDesc, x, y)] = v > rec.maskThreshold ? y * indexDesc.width + x : -1;
}

__kernel void CC_Merge_Indices(CC_VarsStruct rec, __global int* vars, imgDesc varsDesc, __global int* index,
                               imgDesc d)
{
    __local int tile[CC_GROUP_SIDE * CC_GROUP_SIDE];
    __local int changed;
    int const x = get_global_id(0);
    int const y = get_global_id(1);
    int const lx = get_local_id(0);
    int const ly = get_local_id(1);
    int const gw = get_local_size(0);
    int const gh = get_local_size(1);
    int const me = ly * gw + lx;
    bool const inside = x < d.width && y < d.height;

    // Against the image: the eight neighbours and the pixel the label names.
    int const own = inside ? index[ccAt(d, x, y)] : -1;
    int m = own;
    if (own >= 0)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                int const nx = x + dx;
                int const ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= d.width || ny >= d.height)
                    continue;
                int const n = index[ccAt(d, nx, ny)];
                if (n >= 0 && n < m)
                    m = n;
            }
        int const jump = index[ccAt(d, m % d.width, m / d.width)];
        if (jump >= 0 && jump < m)
            m = jump;
    }
    tile[me] = m;

    // Within the group's square until nothing changes there.
    for (;;)
    {
        barrier(CLK_LOCAL_MEM_FENCE);
        if (me == 0)
            changed = 0;
        barrier(CLK_LOCAL_MEM_FENCE);
        int const v = tile[me];
        if (v >= 0)
        {
            int best = v;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    int const tx = lx + dx;
                    int const ty = ly + dy;
                    if (tx < 0 || ty < 0 || tx >= gw || ty >= gh)
                        continue;
                    int const n = tile[ty * gw + tx];
                    if (n >= 0 && n < best)
                        best = n;
                }
            if (best < v)
            {
                tile[me] = best;
                changed = 1;
            }
        }
        barrier(CLK_LOCAL_MEM_FENCE);
        int const again = changed;
        barrier(CLK_LOCAL_MEM_FENCE);
        if (!again)
            break;
    }

    if (inside && tile[me] < own)
    {
        index[ccAt(d, x, y)] = tile[me];
        vars[0] = 1;
    }
}

__kernel void CC_Save_Largest(CC_VarsStruct rec, __global const int* index, imgDesc indexDesc,
                              __global ushort* labels, imgDesc labelDesc)
{
    int const x = get_global_id(0);
    int const y = get_global_id(1);
    if (x >= indexDesc.width || y >= indexDesc.height)
        return;
    if (index[ccAt(indexDesc, x, y)] != rec.largestIndex)
        labels[ccAt(labelDesc, x, y)] = (ushort)rec.backgroundValue;
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_CONNECTED_CL
