// The X-Trans demosaic on a compute device: homogeneity-directed
// interpolation in four directions over 1024 x 1024 tiles of a work image,
// launched step by step by the host driver. Like the Bayer kernel it works on
// the working scale of a forward and an inverse table.
//
// Work image: width x height pixels of four 16-bit samples (red, green, blue,
// spare), pixel (r, c) at r * width + c. While the tiles run, channels 1 and 3
// of a non-green pixel hold the smallest and largest green around it.
// Tile buffers hold four direction planes of 1024 x 1024 pixels each.

#ifndef LV_DEMOSAIC_XTRANS_CL
#define LV_DEMOSAIC_XTRANS_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ FujiDemosaic_Struct_
{
    unsigned char bayerc[36];  // colours of the pattern, row-major, from the work area's first pixel
    int height;                // work-area height
    int width;                 // work-area width: the row length of the work image
    int mrow;                  // load: first input row; tiles: end row of the tile (exclusive)
    int mcol;                  // the same for columns
    int top;                   // first work-area row of the tile
    int left;                  // first work-area column of the tile
    float dummy;
    unsigned short sgrow;      // row phase of the solitary green
    unsigned short sgcol;      // column phase of the solitary green
    int border;
    unsigned int patternHigh;  // red flags of pattern positions 23..35 in bits 0..12
    unsigned int patternLow;   // green flags of the 3 x 3 phases in bits 0..8, red flags of 0..22 in 9..31
} FujiDemosaic_Struct;

typedef struct __gpu_packed__ FujiDemosaic_Border_Struct_
{
    unsigned char borderWidth;
    unsigned short rmult[36];  // per pattern position: neighbours to add in bits 0..8, count above
    unsigned short gmult[36];
    unsigned short bmult[36];
} FujiDemosaic_Border_Struct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(FujiDemosaic_Struct) == 80, "X-Trans demosaic record layout");
static_assert(sizeof(FujiDemosaic_Border_Struct) == 217, "X-Trans border record layout");
#endif

#define XTRANS_TS 1024
#define XTRANS_PLANE (XTRANS_TS * XTRANS_TS)

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

#define CLIP16(x) clamp((int)(x), 0, 65535)

int fcol2(int row, int col, FujiDemosaic_Struct s)
{
    int const phase = (col + 120) % 3 + 3 * ((row + 120) % 3);
    if (s.patternLow & (1u << phase))
        return 1;
    int const bit = 9 + 6 * ((row + 120) % 6) + (col + 120) % 6;
    uint const red = bit < 32 ? (s.patternLow >> bit) & 1u : (s.patternHigh >> (bit - 32)) & 1u;
    return red ? 0 : 2;
}

// The group copies a 3 x 3 x 8 hex table into local memory.
void loadHexTable(__local short* hexes, __global const short* table)
{
    int const step = (int)(get_local_size(0) * get_local_size(1));
    for (int i = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0)); i < 72; i += step)
        hexes[i] = table[i];
    barrier(CLK_LOCAL_MEM_FENCE);
}

ushort workSample(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 65535.0f)
        return 65535;
    return (ushort)(int)v;
}

__kernel void FujiDemosaic_ACRAndLoad(FujiDemosaic_Struct s, __global const ushort* input, imgDesc inDesc,
                                      __global const float* forward, uint forwardBytes, __global ushort* work,
                                      imgDesc workDesc)
{
    int const col = get_global_id(0);
    int const row = get_global_id(1);
    if (row >= s.height || col >= s.width)
        return;
    uint const sample = input[memIndexPixel(s.mcol + col, s.mrow + row, inDesc)];
    ushort const val = sample < forwardBytes / sizeof(float) ? workSample(forward[sample]) : 0;
    __global ushort* p = work + ((size_t)row * s.width + col) * 4;
    p[0] = val;
    p[1] = val;
    p[2] = val;
    p[3] = 0;
}

ushort borderMask(__local const uchar* record, int colour, int position)
{
    int const at = 1 + 72 * colour + 2 * position;
    return (ushort)(record[at] | (record[at + 1] << 8));
}

// The band along the edges: each missing colour from the pixel's 3 x 3
// neighbours of that colour inside the image.
__kernel void FujiDemosaic_doBorderV2(FujiDemosaic_Border_Struct unused, __global const uchar* border, uint borderBytes,
                                      __global ushort* work, imgDesc workDesc)
{
    __local uchar record[217];
    int const step = (int)(get_local_size(0) * get_local_size(1));
    int const bytes = min((int)borderBytes, 217);
    for (int i = (int)(get_local_id(1) * get_local_size(0) + get_local_id(0)); i < bytes; i += step)
        record[i] = border[i];
    barrier(CLK_LOCAL_MEM_FENCE);

    int const W = workDesc.width;
    int const H = workDesc.height;
    int const col = get_global_id(0);
    int const row = get_global_id(1);
    int const b = record[0];
    if (col >= W || row >= H)
        return;
    if (col >= b && col < W - b && row >= b && row < H - b)
        return;
    int const position = 6 * (row % 6) + col % 6;
    int sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    int pos = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx, ++pos)
        {
            int const y = row + dy;
            int const x = col + dx;
            if (y < 0 || y >= H || x < 0 || x >= W)
                continue;
            __global const ushort* p = work + ((size_t)y * W + x) * 4;
            for (int k = 0; k < 3; ++k)
                if (borderMask(record, k, position) & (1 << pos))
                {
                    sum[k] += p[k];
                    ++count[k];
                }
        }
    __global ushort* p = work + ((size_t)row * W + col) * 4;
    for (int k = 0; k < 3; ++k)
        if (count[k] > 0 && (borderMask(record, k, position) >> 9) != 0)
            p[k] = (ushort)(sum[k] / count[k]);
}

// The smallest and largest green of a pixel's hexagon.
void hexGreenRange(__global const ushort* pix, __local const short* hex, int* mn, int* mx)
{
    *mn = 65535;
    *mx = 0;
    for (int c = 0; c < 6; ++c)
    {
        int const val = pix[hex[c] * 4 + 1];
        *mn = min(*mn, val);
        *mx = max(*mx, val);
    }
}

// Channels 1 and 3 of every non-green pixel: the green range of its own
// hexagon, or of the hexagon of the neighbour whose range it shares. sources
// holds per work pixel 0 (own), 1 (the left neighbour's), 2 (the one above)
// or 255 (left as loaded); a shared range whose largest green is 0 is taken
// from the pixel's own hexagon instead.
__kernel void FujiDemosaic_Green1And3(FujiDemosaic_Struct s, __global const short* table, uint tableBytes,
                                      __global const uchar* sources, uint sourceBytes, __global ushort* work,
                                      imgDesc workDesc)
{
    __local short hexes[72];
    loadHexTable(hexes, table);
    int const col = get_global_id(0);
    int const row = get_global_id(1);
    if (row < 2 || row >= s.height - 2 || col < 2 || col >= s.width - 2 || fcol2(row, col, s) == 1)
        return;
    size_t const at = (size_t)row * s.width + col;
    if (at >= sourceBytes || sources[at] > 2)
        return;
    int const from = sources[at];
    int const srow = from == 2 ? row - 1 : row;
    int const scol = from == 1 ? col - 1 : col;
    __global ushort* pix = work + at * 4;
    int mn = 0;
    int mx = 0;
    hexGreenRange(work + ((size_t)srow * s.width + scol) * 4, hexes + ((srow % 3) * 3 + scol % 3) * 8, &mn, &mx);
    if (from != 0 && mx == 0)
        hexGreenRange(pix, hexes + ((row % 3) * 3 + col % 3) * 8, &mn, &mx);
    pix[1] = (ushort)mn;
    pix[3] = (ushort)mx;
}

size_t tileIndex(int plane, int row, int col)
{
    return ((size_t)plane * XTRANS_PLANE + (size_t)row * XTRANS_TS + col) * 3;
}

__kernel void FujiLoad_LoadRGBBuffer(FujiDemosaic_Struct s, __global const ushort* work, imgDesc workDesc,
                                     __global ushort* rgb, uint rgbBytes)
{
    int const row = s.top + get_global_id(1);
    int const col = s.left + get_global_id(0);
    if (row >= s.mrow || col >= s.mcol)
        return;
    __global const ushort* pix = work + ((size_t)row * s.width + col) * 4;
    for (int d = 0; d < 4; ++d)
    {
        __global ushort* out = rgb + tileIndex(d, row - s.top, col - s.left);
        out[0] = pix[0];
        out[1] = pix[1];
        out[2] = pix[2];
    }
}

__kernel void FujiLoad_InterpolateGreens(FujiDemosaic_Struct s, __global const ushort* work, imgDesc workDesc,
                                         __global const short* table, uint tableBytes, __global ushort* rgb,
                                         uint rgbBytes)
{
    __local short hexes[72];
    loadHexTable(hexes, table);
    int const row = s.top + get_global_id(1);
    int const col = s.left + get_global_id(0);
    if (row >= s.mrow || col >= s.mcol)
        return;
    int const f = fcol2(row, col, s);
    if (f == 1)
        return;
    __local const short* hex = hexes + ((row % 3) * 3 + col % 3) * 8;
    __global const ushort* pix = work + ((size_t)row * s.width + col) * 4;
#define G(o) ((int)pix[(o) * 4 + 1])
#define VAL(o) ((int)pix[(o) * 4 + f])
    int e[4];
    e[0] = 174 * (G(hex[1]) + G(hex[0])) - 46 * (G(2 * hex[1]) + G(2 * hex[0]));
    e[1] = 223 * G(hex[3]) + 33 * G(hex[2]) + 92 * (VAL(0) - VAL(-hex[2]));
    for (int k = 0; k < 2; ++k)
        e[2 + k] = 164 * G(hex[4 + k]) + 92 * G(-2 * hex[4 + k]) +
                   33 * (2 * VAL(0) - VAL(3 * hex[4 + k]) - VAL(-3 * hex[4 + k]));
#undef G
#undef VAL
    int const swap = (row - s.sgrow) % 3 == 0 ? 1 : 0;
    for (int c = 0; c < 4; ++c)
        rgb[tileIndex(c ^ swap, row - s.top, col - s.left) + 1] = (ushort)max((int)pix[1], min(e[c] >> 8, (int)pix[3]));
}

// Red and blue at the solitary greens, from the neighbours along each
// direction; of the two diagonal estimates the smoother is kept.
__kernel void FujiLoad_RBForSingleGreens(FujiDemosaic_Struct s, __global const ushort* work, imgDesc workDesc,
                                         __global ushort* rgb, uint rgbBytes)
{
    int const row = (s.top - s.sgrow + 4) / 3 * 3 + s.sgrow + 3 * (int)get_global_id(1);
    int const col = (s.left - s.sgcol + 4) / 3 * 3 + s.sgcol + 3 * (int)get_global_id(0);
    if (row >= s.mrow - 2 || col >= s.mcol - 2)
        return;
    size_t const idx = tileIndex(0, row - s.top, col - s.left);
    int plane = 0;
    int h = fcol2(row, col + 1, s);
    long diff[6] = {0, 0, 0, 0, 0, 0};
    int color[3][6];
    int i = 1;
    for (int d = 0; d < 6; ++d)
    {
        __global ushort* rix = rgb + (size_t)plane * XTRANS_PLANE * 3 + idx;
        for (int c = 0; c < 2; ++c)
        {
            int const o = (i << c) * 3;
            int const gg = 2 * rix[1] - rix[o + 1] - rix[-o + 1];
            color[h][d] = gg + rix[o + h] + rix[-o + h];
            if (d > 1)
            {
                long const a = (long)rix[o + 1] - rix[-o + 1] - rix[o + h] + rix[-o + h];
                diff[d] += a * a + (long)gg * gg;
            }
            h ^= 2;
        }
        if (d > 1 && (d & 1) && diff[d - 1] < diff[d])
        {
            color[0][d] = color[0][d - 1];
            color[2][d] = color[2][d - 1];
        }
        if (d < 2 || (d & 1))
        {
            rix[0] = (ushort)CLIP16(color[0][d] / 2);
            rix[2] = (ushort)CLIP16(color[2][d] / 2);
            ++plane;
        }
        i = i == 1 ? XTRANS_TS : 1;
        h ^= 2;
    }
}

// Blue at red pixels and red at blue ones, in every direction plane.
__kernel void FujiLoad_RForBAndBForR(FujiDemosaic_Struct s, __global const ushort* work, imgDesc workDesc,
                                     __global ushort* rgb, uint rgbBytes)
{
    int const row = s.top + 1 + get_global_id(1);
    int const col = s.left + 1 + get_global_id(0);
    if (row >= s.mrow - 1 || col >= s.mcol - 1)
        return;
    int const f = 2 - fcol2(row, col, s);
    if (f == 1)
        return;
    int const i = ((row - s.sgrow) % 3 == 0 ? 1 : XTRANS_TS) * 3;
    for (int d = 0; d < 4; ++d)
    {
        __global ushort* rix = rgb + tileIndex(d, row - s.top, col - s.left);
        rix[f] = (ushort)CLIP16((rix[i + f] + rix[-i + f] + 2 * rix[1] - rix[i + 1] - rix[-i + 1]) / 2);
    }
}

// Red and blue at the greens of the 2 x 2 blocks, in planes 0 and 1.
__kernel void FujiLoad_RBIn2x2(FujiDemosaic_Struct s, __global const ushort* work, imgDesc workDesc,
                               __global const short* table, uint tableBytes, __global ushort* rgb, uint rgbBytes)
{
    __local short hexes[72];
    loadHexTable(hexes, table);
    int const row = s.top + 2 + get_global_id(1);
    int const col = s.left + 2 + get_global_id(0);
    if (row >= s.mrow - 2 || col >= s.mcol - 2)
        return;
    if ((col - s.sgcol) % 3 == 0 || (row - s.sgrow) % 3 == 0)
        return;
    __local const short* hex = hexes + ((row % 3) * 3 + col % 3) * 8;
    for (int d = 0; d < 4; d += 2)
    {
        __global ushort* rix = rgb + tileIndex(d / 2, row - s.top, col - s.left);
        int const o0 = hex[d] * 3;
        int const o1 = hex[d + 1] * 3;
        if (hex[d] + hex[d + 1] != 0)
        {
            int const gg = 3 * rix[1] - 2 * rix[o0 + 1] - rix[o1 + 1];
            for (int c = 0; c < 4; c += 2)
                rix[c] = (ushort)CLIP16((gg + 2 * rix[o0 + c] + rix[o1 + c]) / 3);
        }
        else
        {
            int const gg = 2 * rix[1] - rix[o0 + 1] - rix[o1 + 1];
            for (int c = 0; c < 4; c += 2)
                rix[c] = (ushort)CLIP16((gg + rix[o0 + c] + rix[o1 + c]) / 2);
        }
    }
}

// f of the CIELab formulas from the curve table, at the truncated index.
float labCurve(float v, __global const float* curve, int last)
{
    int i = 0;
    if (v > 0.0f)
        i = v >= (float)last ? last : (int)v;
    return curve[i];
}

// CIELab of every direction plane, in tile coordinates.
__kernel void FujiLoad_CeiLab(FujiDemosaic_Struct s, __global const ushort* rgb, uint rgbBytes,
                              __global const float* curve, uint curveBytes, __global short* lab, uint labBytes)
{
    int const row = 2 + get_global_id(1);
    int const col = 2 + get_global_id(0);
    if (row >= s.mrow - 2 || col >= s.mcol - 2 || curveBytes < sizeof(float))
        return;
    int const last = (int)(curveBytes / sizeof(float)) - 1;
    for (int d = 0; d < 4; ++d)
    {
        size_t const at = tileIndex(d, row, col);
        float const r = rgb[at] / 65535.0f;
        float const g = rgb[at + 1] / 65535.0f;
        float const b = rgb[at + 2] / 65535.0f;
        float const x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f * 65535.0f;
        float const y = (0.2126729f * r + 0.7151522f * g + 0.072175f * b) * 65535.0f;
        float const z = (0.0193339f * r + 0.119192f * g + 0.9503041f * b) / 1.08883f * 65535.0f;
        float const fx = labCurve(x, curve, last);
        float const fy = labCurve(y, curve, last);
        float const fz = labCurve(z, curve, last);
        lab[at] = (short)(int)((116.0f * fy - 16.0f) * 64.0f);
        lab[at + 1] = (short)(int)((fx - fy) * 32000.0f);
        lab[at + 2] = (short)(int)((fy - fz) * 12800.0f);
    }
}

__kernel void FujiLoad_Drv(FujiDemosaic_Struct s, __global const short* lab, uint labBytes, __global float* drv,
                           uint drvBytes)
{
    int const row = 3 + get_global_id(1);
    int const col = 3 + get_global_id(0);
    if (row >= s.mrow - 3 || col >= s.mcol - 3)
        return;
    int const dir[4] = {1, XTRANS_TS, XTRANS_TS + 1, XTRANS_TS - 1};
    for (int d = 0; d < 4; ++d)
    {
        __global const short* p = lab + tileIndex(d, row, col);
        int const f = dir[d] * 3;
        int const g = 2 * p[0] - p[f] - p[-f];
        long const da = 2 * p[1] - p[f + 1] - p[-f + 1] + g * 500 / 232;
        long const db = 2 * p[2] - p[f + 2] - p[-f + 2] - g * 500 / 580;
        // Each square rounded to float on its own, then summed in order.
        drv[(size_t)d * XTRANS_PLANE + (size_t)row * XTRANS_TS + col] =
            ((float)((long)g * g) + (float)(da * da)) + (float)(db * db);
    }
}

__kernel void FujiLoad_Homo(FujiDemosaic_Struct s, __global const float* drv, uint drvBytes, __global uchar* homo,
                            uint homoBytes)
{
    int const col = get_global_id(0);
    int const row = get_global_id(1);
    if (row >= XTRANS_TS || col >= XTRANS_TS)
        return;
    size_t const at = (size_t)row * XTRANS_TS + col;
    if (row < 4 || row >= s.mrow - 4 || col < 4 || col >= s.mcol - 4)
    {
        for (int d = 0; d < 4; ++d)
            homo[(size_t)d * XTRANS_PLANE + at] = 0;
        return;
    }
    float tr = drv[at];
    for (int d = 1; d < 4; ++d)
        tr = min(tr, drv[(size_t)d * XTRANS_PLANE + at]);
    tr = tr * 8;
    for (int d = 0; d < 4; ++d)
    {
        __global const float* plane = drv + (size_t)d * XTRANS_PLANE;
        int count = 0;
        for (int v = -1; v <= 1; ++v)
            for (int h = -1; h <= 1; ++h)
                if (plane[at + v * XTRANS_TS + h] <= tr)
                    ++count;
        homo[(size_t)d * XTRANS_PLANE + at] = (uchar)count;
    }
}

// Each pixel: the average of the directions whose 5 x 5 homogeneity sum is
// within an eighth of the best.
__kernel void FujiLoad_Final(FujiDemosaic_Struct s, __global const uchar* homo, uint homoBytes,
                             __global const ushort* rgb, uint rgbBytes, __global ushort* work, imgDesc workDesc)
{
    int const row = min(s.top, 8) + get_global_id(1);
    int const col = min(s.left, 8) + get_global_id(0);
    if (row >= s.mrow - 8 || col >= s.mcol - 8)
        return;
    int hm[4];
    for (int d = 0; d < 4; ++d)
    {
        __global const uchar* plane = homo + (size_t)d * XTRANS_PLANE;
        int sum = 0;
        for (int v = -2; v <= 2; ++v)
            for (int h = -2; h <= 2; ++h)
                sum += plane[(size_t)(row + v) * XTRANS_TS + col + h];
        hm[d] = sum;
    }
    int best = max(max(hm[0], hm[1]), max(hm[2], hm[3]));
    best -= best >> 3;
    int avg[4] = {0, 0, 0, 0};
    for (int d = 0; d < 4; ++d)
        if (hm[d] >= best)
        {
            __global const ushort* px = rgb + tileIndex(d, row, col);
            avg[0] += px[0];
            avg[1] += px[1];
            avg[2] += px[2];
            ++avg[3];
        }
    __global ushort* out = work + ((size_t)(row + s.top) * s.width + col + s.left) * 4;
    for (int c = 0; c < 3; ++c)
        out[c] = (ushort)(avg[c] / avg[3]);
}

__kernel void FujiLoad_InverseACR(FujiDemosaic_Struct s, __global const ushort* inverse, imgDesc inverseDesc,
                                  __global ushort* work, imgDesc workDesc)
{
    int const col = get_global_id(0);
    int const row = get_global_id(1);
    if (row >= s.height || col >= s.width)
        return;
    __global ushort* p = work + ((size_t)row * s.width + col) * 4;
    int const last = inverseDesc.width - 1;
    for (int c = 0; c < 3; ++c)
        p[c] = inverse[min((int)p[c], last)];
}

// Writes the sizes and field offsets of the two records as the device
// compiler lays them out: the X-Trans record (size, 13 offsets), then the
// border record (size, 4 offsets).
__kernel void XTransRecordsLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 19 * sizeof(int)) return;
    int i = 0;
    out[i++] = sizeof(FujiDemosaic_Struct);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, bayerc);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, height);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, width);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, mrow);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, mcol);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, top);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, left);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, dummy);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, sgrow);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, sgcol);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, border);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, patternHigh);
    out[i++] = __builtin_offsetof(FujiDemosaic_Struct, patternLow);
    out[i++] = sizeof(FujiDemosaic_Border_Struct);
    out[i++] = __builtin_offsetof(FujiDemosaic_Border_Struct, borderWidth);
    out[i++] = __builtin_offsetof(FujiDemosaic_Border_Struct, rmult);
    out[i++] = __builtin_offsetof(FujiDemosaic_Border_Struct, gmult);
    out[i++] = __builtin_offsetof(FujiDemosaic_Border_Struct, bmult);
}

#endif
#endif
