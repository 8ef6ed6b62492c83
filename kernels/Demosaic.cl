// The Bayer demosaic on a compute device, and the tone transfer both device
// demosaics share with its inverse table.
//
// The demosaic interpolates on a working scale given by two tables: forward
// (65536 floats, raw sample to working value) and inverse (65536 16-bit
// samples, working value back to the raw scale). The host passes the pair the
// processor demosaics use, so a device result and its processor fallback are
// the same image. The tone-compressed scale (the cubic tone curve, then the
// sRGB encoding) is defined here as well, with the kernel that inverts it.

#ifndef LV_DEMOSAIC_CL
#define LV_DEMOSAIC_CL

#pragma pack(push, 1)
typedef struct __gpu_packed__ BayerDemosaic_Struct_
{
    char bayerPatern0;  // colour of pattern row 0, column 0 (0 red, 1 green, 2 blue)
    char bayerPatern1;  // row 0, column 1
    char bayerPatern2;  // row 1, column 0
    char bayerPatern3;  // row 1, column 1
} BayerDemosaic_Struct;
#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(BayerDemosaic_Struct) == 4, "Bayer demosaic record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

// ---- The tone-compressed scale

float ToneCurve_ACRCubic(float t)
{
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 1.0f;
    if (t < 0.196078f)
        return t + 14.841116f * t * t - 46.0381775f * t * t * t;
    return -0.0430912f + 2.87626f * t - 2.829453f * t * t + 0.996283f * t * t * t;
}

float sRGBLUT(float v)
{
    if (v <= 0.0031308f)
        return 12.92f * v;
    return 1.055f * pow(v, 1.0f / 2.4f) - 0.055f;
}

float BoundToUnit(float v)
{
    return clamp(v, 0.0f, 1.0f);
}

float ACR_Then_sRGB_toFloat(uint x)
{
    return 65535.0f * sRGBLUT(BoundToUnit(ToneCurve_ACRCubic((float)x / 65535.0f)));
}

ushort ACR_Then_sRGB(uint x)
{
    return (ushort)ACR_Then_sRGB_toFloat(x);
}

// G(65535 x) / 65535, G linear between whole inputs.
float acrThenSRGBAt(float x)
{
    float const u = clamp(x, 0.0f, 1.0f) * 65535.0f;
    uint const lo = (uint)floor(u);
    uint const hi = (uint)ceil(u);
    float const a = (float)ACR_Then_sRGB(lo);
    if (lo == hi)
        return a / 65535.0f;
    float const b = (float)ACR_Then_sRGB(hi);
    return (a + (b - a) * (u - (float)lo)) / 65535.0f;
}

// Entry i: the input whose forward value is i, by a secant search.
__kernel void FillInverseACR(__global ushort* table, imgDesc desc)
{
    int const i = get_global_id(0);
    if (i >= desc.width)
        return;
    float const y = (float)i / 65535.0f;
    float x0 = 0.0f;
    float y0 = (float)ACR_Then_sRGB(0) / 65535.0f;
    float x1 = 1.0f;
    float y1 = (float)ACR_Then_sRGB(65535) / 65535.0f;
    for (int round = 0; round < 30; ++round)
    {
        if (fabs(y1 - y0) < 1e-10f)
            break;
        float x2 = x1 + (y - y1) * (x1 - x0) / (y1 - y0);
        x2 = clamp(x2, 0.0f, 1.0f);
        float const y2 = acrThenSRGBAt(x2);
        x0 = x1;
        y0 = y1;
        x1 = x2;
        y1 = y2;
    }
    table[memIndexPixel(i, desc.top, desc)] = (ushort)(x1 * 65535.0f);
}

// ---- Bayer demosaic by luma-chroma demultiplexing

#define BAYER_REGION 32
#define BAYER_MARGIN 8

// v(dx, dy) around the item's pixel in the group's region.
#define V(dx, dy) region[(centre) + (dy) * BAYER_REGION + (dx)]

// Row estimate of the second carrier at offset (dx, dy): five taps along the
// row, three down.
float bayerRowEstimate(__local const float* region, int centre)
{
    float e[3];
    for (int j = -1; j <= 1; ++j)
    {
        int const c = centre + j * BAYER_REGION;
        e[j + 1] = 0.25f * (region[c] - region[c - 1] - region[c + 1]) + 0.125f * (region[c - 2] + region[c + 2]);
    }
    return 0.5f * e[1] + 0.25f * (e[0] + e[2]);
}

// Column estimate: five taps down, three along.
float bayerColumnEstimate(__local const float* region, int centre)
{
    float s[3];
    for (int i = -1; i <= 1; ++i)
    {
        int const c = centre + i;
        s[i + 1] = 0.25f * (region[c] - region[c - BAYER_REGION] - region[c + BAYER_REGION]) +
                   0.125f * (region[c - 2 * BAYER_REGION] + region[c + 2 * BAYER_REGION]);
    }
    return 0.5f * s[1] + 0.25f * (s[0] + s[2]);
}

float bayerFirstCarrier(__local const float* region, int centre)
{
    float h[3];
    for (int j = -1; j <= 1; ++j)
    {
        int const c = centre + j * BAYER_REGION;
        h[j + 1] = 0.5f * region[c] - 0.25f * (region[c - 1] + region[c + 1]);
    }
    return 0.5f * h[1] - 0.25f * (h[0] + h[2]);
}

// Gradient sums along a step (1 along the row, BAYER_REGION down a column).
float bayerDirectionWeight(__local const float* region, int centre, int step)
{
    float const g0 = fabs(region[centre + step] - region[centre - step]);
    float const gm = fabs(region[centre] - region[centre - 2 * step]);
    float const gp = fabs(region[centre + 2 * step] - region[centre]);
    return g0 + 0.001f + gm + gp;
}

float bayerDifference(__local const float* region, int centre, int step)
{
    float const a = region[centre - step] + 0.5f * (region[centre] - region[centre - 2 * step]);
    float const b = region[centre + step] + 0.5f * (region[centre] - region[centre + 2 * step]);
    return (a - b) * (a - b);
}

int bayerSample(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v > 65535.0f)
        v = 65535.0f;
    return (int)v;
}

__kernel __attribute__((reqd_work_group_size(16, 16, 1))) void DemosaicBayer(
    BayerDemosaic_Struct s, __global const ushort* input, imgDesc inDesc, __global const float* forward,
    uint forwardBytes, __global const ushort* inverse, imgDesc inverseDesc, __global ushort* output, imgDesc outDesc)
{
    __local float region[BAYER_REGION * BAYER_REGION];
    int const lx = get_local_id(0);
    int const ly = get_local_id(1);
    int const x0 = outDesc.left + (int)get_group_id(0) * 16 - BAYER_MARGIN;
    int const y0 = outDesc.top + (int)get_group_id(1) * 16 - BAYER_MARGIN;
    int const forwardCount = (int)(forwardBytes / sizeof(float));

    // Four entries per item; positions outside the input are mirrored into it.
    int const k = 4 * lx + 64 * ly;
    int const r = k / BAYER_REGION;
    mirror_pixel_coordinate(sy, y0 + r, inDesc.top, inDesc.top + inDesc.height - 1);
    for (int i = 0; i < 4; ++i)
    {
        int const c = k % BAYER_REGION + i;
        mirror_pixel_coordinate(sx, x0 + c, inDesc.left, inDesc.left + inDesc.width - 1);
        int const sample = (int)input[memIndexPixel(sx, sy, inDesc)];
        region[r * BAYER_REGION + c] = sample < forwardCount ? forward[sample] : 0.0f;
    }
    GP_LOCAL_MEMORY_BARRIER;

    int const gx = get_global_id(0);
    int const gy = get_global_id(1);
    if (gx >= outDesc.width || gy >= outDesc.height)
        return;
    int const x = outDesc.left + gx;
    int const y = outDesc.top + gy;
    int const centre = (ly + BAYER_MARGIN) * BAYER_REGION + lx + BAYER_MARGIN;
    int const down = BAYER_REGION;

    float const val = V(0, 0);
    float const ex = bayerFirstCarrier(region, centre);
    float const h = bayerRowEstimate(region, centre);
    float const sv = bayerColumnEstimate(region, centre);

    // Blend weight of the row and column estimates.
    float const dirwthL = bayerDirectionWeight(region, centre - 1, 1);
    float const dirwthR = bayerDirectionWeight(region, centre + 1, 1);
    float const dirwtvU = bayerDirectionWeight(region, centre - down, down);
    float const dirwtvD = bayerDirectionWeight(region, centre + down, down);
    float const hwt = dirwthL / (dirwthL + dirwthR);
    float const vwt = dirwtvU / (dirwtvU + dirwtvD);

    float H[7];
    float Vv[7];
    for (int i = -3; i <= 3; ++i)
    {
        H[i + 3] = bayerRowEstimate(region, centre + i);
        Vv[i + 3] = bayerColumnEstimate(region, centre + i * down);
    }
    float const hcdl = H[0] + H[1] + H[2] + H[3];
    float const hcdr = H[3] + H[4] + H[5] + H[6];
    float const varl = 4.0f * (H[0] * H[0] + H[1] * H[1] + H[2] * H[2] + H[3] * H[3]) - hcdl * hcdl;
    float const varr = 4.0f * (H[3] * H[3] + H[4] * H[4] + H[5] * H[5] + H[6] * H[6]) - hcdr * hcdr;
    float const vcdu = Vv[0] + Vv[1] + Vv[2] + Vv[3];
    float const vcdd = Vv[3] + Vv[4] + Vv[5] + Vv[6];
    float const varu = 4.0f * (Vv[0] * Vv[0] + Vv[1] * Vv[1] + Vv[2] * Vv[2] + Vv[3] * Vv[3]) - vcdu * vcdu;
    float const vard = 4.0f * (Vv[3] * Vv[3] + Vv[4] * Vv[4] + Vv[5] * Vv[5] + Vv[6] * Vv[6]) - vcdd * vcdd;
    float const hcdvar = (1.0f - hwt) * varl + hwt * varr + 0.001f;
    float const vcdvar = (1.0f - vwt) * varu + vwt * vard + 0.001f;
    float const varwt = hcdvar / (vcdvar + hcdvar);

    float difh[5];
    float difv[5];
    for (int i = -2; i <= 2; ++i)
    {
        difh[i + 2] = bayerDifference(region, centre + i, 1);
        difv[i + 2] = bayerDifference(region, centre + i * down, down);
    }
    float const left = difh[0] + difh[1] + difh[2];
    float const right = difh[2] + difh[3] + difh[4];
    float const up = difv[0] + difv[1] + difv[2];
    float const downSum = difv[2] + difv[3] + difv[4];
    float const hdif = (1.0f - hwt) * left + hwt * right + 0.001f;
    float const vdif = (1.0f - vwt) * up + vwt * downSum + 0.001f;
    float const difwt = hdif / (vdif + hdif);

    float w;
    if ((0.5f - varwt) * (0.5f - difwt) > 0.0f && fabs(0.5f - difwt) < fabs(0.5f - varwt))
        w = 1.0f - varwt;
    else
        w = 1.0f - difwt;

    // Colours of the pixel and of its row neighbour.
    char const pattern[4] = {s.bayerPatern0, s.bayerPatern1, s.bayerPatern2, s.bayerPatern3};
    int const row = (y & 1) * 2;
    int const colour = pattern[row + (x & 1)];
    int const other = pattern[row + ((x + 1) & 1)];
    int const redRow = colour == 0 || other == 0;

    float const rest = 1.0f - w;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float L = 0.0f;
    if (colour == 1)
    {
        c1 = ex;
        c2 = redRow ? h * w - sv * rest : sv * rest - h * w;
        L = val - ex;
    }
    else if (colour == 2)
    {
        c2 = h * w + sv * rest;
        c1 = -ex;
        L = val - ex - 2.0f * c2;
    }
    else if (colour == 0)
    {
        float const q = h * w + sv * rest;
        c2 = -q;
        c1 = -ex;
        L = val - ex - 2.0f * q;
    }
    if (L > 65535.0f)
    {
        float const f = 65535.0f / L;
        L = 65535.0f;
        c1 = c1 * f;
        c2 = c2 * f;
    }
    int const rgb[3] = {bayerSample(L - c1 - c2 - c2), bayerSample(L + c1), bayerSample(L - c1 + c2 + c2)};
    int const out = memIndexPixel(x, y, outDesc);
    int const last = inverseDesc.width - 1;
    for (int c = 0; c < 3; ++c)
        output[out + c] = inverse[memIndexPixel(min(rgb[c], last), inverseDesc.top, inverseDesc)];
}

#undef V

// Writes the Bayer record's size and field offsets as the device compiler
// lays them out.
__kernel void BayerRecordLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 5 * sizeof(int)) return;
    out[0] = sizeof(BayerDemosaic_Struct);
    out[1] = __builtin_offsetof(BayerDemosaic_Struct, bayerPatern0);
    out[2] = __builtin_offsetof(BayerDemosaic_Struct, bayerPatern1);
    out[3] = __builtin_offsetof(BayerDemosaic_Struct, bayerPatern2);
    out[4] = __builtin_offsetof(BayerDemosaic_Struct, bayerPatern3);
}

#endif
#endif
