// The camera denoise on a compute device: sample-type conversions, the
// camera / RLSE / LCC conversions (in place: every sample of a pixel is read
// before any is written) and the directional median zone filter on RGB and on
// LCC data. The kernels follow the processor's rules, so a run gives the
// same picture on either: the noise variances and range weights come from
// the processor's own tables, uploaded as one table argument, and the
// weighted combination takes three rounds.

#ifndef LV_CAMERA_DENOISE_CL
#define LV_CAMERA_DENOISE_CL

#pragma pack(push, 1)

typedef struct __gpu_packed__ CDN_Blank_struct_
{
    float minValue;
    float maxValue;
} CDN_Blank_struct;

typedef struct __gpu_packed__ CDN_CameraTo_struct_
{
    int Ro;  // floors of the three channels, camera code values
    int Go;
    int Bo;
    int applyMatrix;  // 1: camMat x pixel first
    float camMat_0;
    float camMat_1;
    float camMat_2;
    float camMat_3;
    float camMat_4;
    float camMat_5;
    float camMat_6;
    float camMat_7;
    float camMat_8;
    float minValue;  // clamp of the RLSE codes before the LCC matrix
    float maxValue;
} CDN_CameraTo_struct;

typedef struct __gpu_packed__ CDN_ToCamera_struct_
{
    int applyMatrix;  // 1: icamMat x pixel last
    float icamMat_0;
    float icamMat_1;
    float icamMat_2;
    float icamMat_3;
    float icamMat_4;
    float icamMat_5;
    float icamMat_6;
    float icamMat_7;
    float icamMat_8;
    float minValue;  // clamp of the result
    float maxValue;
} CDN_ToCamera_struct;

typedef struct __gpu_packed__ CDN_BlueNoise_struct_
{
    float slopeBias;
    float multiplier;
    float intensitySigma;
    float spatialSigma;
    float offset;
    float cvPerStop;
} CDN_BlueNoise_struct;

typedef struct __gpu_packed__ CDN_DMZ_LCC_struct_
{
    float lumaStrength;
    float chromaStrength;
    int window;
    int lumaWindowMax;
    int chromaWindowMax;
    int pyramidIndex;
    int lumaMaxPyramidLevel;
    int chromaMaxPyramidLevel;
    int useDiagonals;
    int useSnrWeighting;
    int useAverageLowValues;
    float lowValueSNR;
    float lumaStrengthBreak;
    int useMedianLowValues;
    int rgbBayesianItt;
    int lccBayesianItt;
    float varScaler;
    float electronsPerCv;
    float betaCv;
    float cvPerStop;
    int useZones;
} CDN_DMZ_LCC_struct;

typedef struct __gpu_packed__ CDN_NoiseSmoothing_struct_
{
    float gradientShaperSigmoid;
    float gradientShaperXoffset;
    float gradientShaperYoffset;
    float gradientShaperYscaler;
    int sobelWindow;
    float blurSigma;
    int blurWindow;
    float electronsPerCv;
    float betaCv;
    float cvPerStop;
} CDN_NoiseSmoothing_struct;

typedef struct __gpu_packed__ CDN_HotPixelFix_struct_
{
    float hotPixelDelta_1x1;
    float hotPixelDelta_3x3;
    float hotPixelStrengthLow;
    float hotPixelStrength;
    int blackPixelAlpha;
    float blackPixelRelativeStrength;
    float blackPixelThreshold;
    float blackPixelRatio;
    int zeroPixelWindow;
    float zeroPixelThreshold;
    float varScaler;
    float electronsPerCv;
    float betaCv;
    float cvPerStop;
} CDN_HotPixelFix_struct;

#pragma pack(pop)

// The tile of the neighbourhood kernels: work groups of at most
// CDN_GROUP_MAX x CDN_GROUP_MAX items and a border of CDN_TILE_REACH pixels,
// three float channels a pixel.
#define CDN_GROUP_MAX 32
#define CDN_TILE_REACH 2
#define CDN_TILE_SIDE (CDN_GROUP_MAX + 2 * CDN_TILE_REACH)

// The table buffer of the median zone kernels: a header, the variance
// tables of channels 0, 1 and 2 (varianceLength entries each), then the
// range-weight table (rangeLength entries).
#define CDN_TABLE_RANGE_LIMIT 0
#define CDN_TABLE_WEIGHT_SCALE 1
#define CDN_TABLE_RANGE_LENGTH 2
#define CDN_TABLE_VARIANCE_LENGTH 3
#define CDN_TABLE_HEADER 4

// The gradient filter's tile: blur windows up to
// CDN_filter_smoothing_window, so CDN_GRADIENT_REACH pixels around groups of
// at most CDN_GROUP_MAX x CDN_GROUP_MAX items.
#define CDN_filter_smoothing_window 11
#define CDN_GRADIENT_REACH ((CDN_filter_smoothing_window - 1) / 2)
#define CDN_GRADIENT_TILE_SIDE (CDN_GROUP_MAX + CDN_filter_smoothing_window - 1)

// The table buffer of the gradient filter: a header, the horizontal and
// vertical blur taps, the two gradient kernels (sobelWindow squared taps
// each, row by row), the shaper table, then for the variance models the
// variance tables of channels 0, 1 and 2.
#define CDN_GRADIENT_MODEL 0            // 0 signal independent, 1 RGB variance, 2 LCC variance
#define CDN_GRADIENT_FIRST_CHANNEL 1    // the channels blended: first .. end - 1
#define CDN_GRADIENT_END_CHANNEL 2
#define CDN_GRADIENT_BLUR_COLUMNS 3
#define CDN_GRADIENT_BLUR_ROWS 4
#define CDN_GRADIENT_SHAPER_LENGTH 5
#define CDN_GRADIENT_SHAPER_STEP 6      // normalised gradient per table entry
#define CDN_GRADIENT_VARIANCE_LENGTH 7
#define CDN_GRADIENT_NOISE 8            // three signal-independent noise levels
#define CDN_GRADIENT_BOOST 11           // sharpen: gain - 1
#define CDN_GRADIENT_HEADER 12

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(CDN_Blank_struct) == 8, "blank record layout");
static_assert(sizeof(CDN_CameraTo_struct) == 60, "camera-to record layout");
static_assert(sizeof(CDN_ToCamera_struct) == 48, "to-camera record layout");
static_assert(sizeof(CDN_BlueNoise_struct) == 24, "blue-noise record layout");
static_assert(sizeof(CDN_DMZ_LCC_struct) == 84, "median zone record layout");
static_assert(sizeof(CDN_NoiseSmoothing_struct) == 40, "noise smoothing record layout");
static_assert(sizeof(CDN_HotPixelFix_struct) == 56, "pixel repair record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

#pragma OPENCL FP_CONTRACT OFF

#define RLSE_scaler 3321.92798f
#define RLSE_offset 18000.0f
#define RLSE_CV_Max 32767.0f
#define Camera_CV_Max 65535.0f
#define RLSE_DCS_EV_Max 2.3f
#define RLSE_EV_Min 0.00000381469658f
#define RLSE_EV_Max 27881.11359f

__constant float mat_RGB_to_LCC[9] = {0.3f, 0.5f, 0.2f, -0.1875f, -0.3125f, 0.5f, 0.5f, -0.35714287f, -0.14285715f};
__constant float mat_LCC_to_RGB[9] = {1.0f, 0.0f, 1.4f, 1.0f, -0.64f, -0.84f, 1.0f, 1.6f, 0.0f};

// ---- Single values

// Camera code value (floored) to RLSE code.
float camera_to_rlse_cv(float cv)
{
    float const ev = cv * (RLSE_DCS_EV_Max / Camera_CV_Max);
    return clamp(RLSE_scaler * log10(ev) + RLSE_offset, 0.0f, RLSE_CV_Max);
}

// RLSE code to camera code value.
float rlse_to_camera_cv(float cv)
{
    float const ev = clamp(exp10((cv - RLSE_offset) / RLSE_scaler), RLSE_EV_Min, RLSE_EV_Max);
    return Camera_CV_Max * clamp(ev / RLSE_DCS_EV_Max, 0.0f, 1.0f);
}

void cdn_matrix(float const m[9], float* v)
{
    float const a = v[0], b = v[1], c = v[2];
    v[0] = m[0] * a + m[1] * b + m[2] * c;
    v[1] = m[3] * a + m[4] * b + m[5] * c;
    v[2] = m[6] * a + m[7] * b + m[8] * c;
}

void cdn_constant_matrix(__constant float* m, float* v)
{
    float const a = v[0], b = v[1], c = v[2];
    v[0] = m[0] * a + m[1] * b + m[2] * c;
    v[1] = m[3] * a + m[4] * b + m[5] * c;
    v[2] = m[6] * a + m[7] * b + m[8] * c;
}

// ---- Sample types (thread addressing over the output's description)

#define CDN_THREAD_PIXEL(outDesc)                            \
    int const tx_ = get_global_id(0);                        \
    int const ty_ = get_global_id(1);                        \
    if (tx_ >= (outDesc).width || ty_ >= (outDesc).height)   \
        return;                                              \
    int const px = tx_ + (outDesc).left;                     \
    int const py = ty_ + (outDesc).top;

__kernel void CDN_short_to_float(CDN_Blank_struct rec, __global const ushort* input, imgDesc inDesc,
                                 __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    int const i = memIndexPixel(px, py, inDesc);
    int const o = memIndexPixel(px, py, outDesc);
    int const channels = min(min(inDesc.channels, outDesc.channels), 3);
    for (int c = 0; c < channels; ++c)
        output[o + c] = (float)input[i + c];
}

// Clamped into [0, 65535] (NaN to 0), then truncated.
__kernel void CDN_float_to_short(CDN_Blank_struct rec, __global const float* input, imgDesc inDesc,
                                 __global ushort* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    int const i = memIndexPixel(px, py, inDesc);
    int const o = memIndexPixel(px, py, outDesc);
    int const channels = min(min(inDesc.channels, outDesc.channels), 3);
    float const top = min(outDesc.maxChannelValue > 0.0f ? outDesc.maxChannelValue : Camera_CV_Max, Camera_CV_Max);
    for (int c = 0; c < channels; ++c)
    {
        float const v = input[i + c];
        output[o + c] = (ushort)(v > 0.0f ? min(v, top) : 0.0f);
    }
}

// ---- Camera, RLSE and LCC (three channels, in place)

void cdn_read3(__global const float* p, float* v)
{
    v[0] = p[0];
    v[1] = p[1];
    v[2] = p[2];
}

void cdn_write3(__global float* p, float const* v)
{
    p[0] = v[0];
    p[1] = v[1];
    p[2] = v[2];
}

void cdn_camera_to_rlse(CDN_CameraTo_struct rec, float* v)
{
    if (rec.applyMatrix)
    {
        float const m[9] = {rec.camMat_0, rec.camMat_1, rec.camMat_2, rec.camMat_3, rec.camMat_4,
                            rec.camMat_5, rec.camMat_6, rec.camMat_7, rec.camMat_8};
        cdn_matrix(m, v);
    }
    float const floors[3] = {(float)rec.Ro, (float)rec.Go, (float)rec.Bo};
    for (int c = 0; c < 3; ++c)
    {
        // fmax takes the floor for NaN, as the processor's integer bound does.
        float const cv = min(fmax(v[c], floors[c]), Camera_CV_Max);
        v[c] = cv > 0.0f ? camera_to_rlse_cv(cv) : 0.0f;
    }
}

void cdn_rlse_to_camera(CDN_ToCamera_struct rec, float* v)
{
    for (int c = 0; c < 3; ++c)
        v[c] = rlse_to_camera_cv(v[c]);
    if (rec.applyMatrix)
    {
        float const m[9] = {rec.icamMat_0, rec.icamMat_1, rec.icamMat_2, rec.icamMat_3, rec.icamMat_4,
                            rec.icamMat_5, rec.icamMat_6, rec.icamMat_7, rec.icamMat_8};
        cdn_matrix(m, v);
    }
    for (int c = 0; c < 3; ++c)
        v[c] = clamp(v[c], rec.minValue, rec.maxValue);
}

__kernel void CDN_Camera_to_RLSE(CDN_CameraTo_struct rec, __global const float* input, imgDesc inDesc,
                                 __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_camera_to_rlse(rec, v);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

__kernel void CDN_Camera_to_LCC(CDN_CameraTo_struct rec, __global const float* input, imgDesc inDesc,
                                __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_camera_to_rlse(rec, v);
    for (int c = 0; c < 3; ++c)
        v[c] = clamp(v[c], rec.minValue, rec.maxValue);
    cdn_constant_matrix(mat_RGB_to_LCC, v);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

__kernel void CDN_LCC_to_RGB(CDN_Blank_struct rec, __global const float* input, imgDesc inDesc,
                             __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_constant_matrix(mat_LCC_to_RGB, v);
    for (int c = 0; c < 3; ++c)
        v[c] = clamp(v[c], rec.minValue, rec.maxValue);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

__kernel void CDN_RLSE_to_Camera(CDN_ToCamera_struct rec, __global const float* input, imgDesc inDesc,
                                 __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_rlse_to_camera(rec, v);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

__kernel void CDN_LCC_to_Camera(CDN_ToCamera_struct rec, __global const float* input, imgDesc inDesc,
                                __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_constant_matrix(mat_LCC_to_RGB, v);
    cdn_rlse_to_camera(rec, v);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

// ---- Fine grain: the high-pass of a uniform noise field plus the grain's
// bias, added to every channel of an RLSE image.

// Thread addressing over the smooth image; the noise field is written.
__kernel void CDN_BlueNoiseHighPass(CDN_BlueNoise_struct rec, __global float* noise, imgDesc noiseDesc,
                                    __global const float* smooth, imgDesc smoothDesc)
{
    CDN_THREAD_PIXEL(smoothDesc)
    __global float* n = noise + memIndexPixel(px, py, noiseDesc);
    float const d = *n - smooth[memIndexPixel(px, py, smoothDesc)];
    *n = d + rec.multiplier * rec.intensitySigma * 3.0f * rec.slopeBias;
}

// Thread addressing over the noise field; the input is written.
__kernel void CDN_AddBlueNoise(CDN_Blank_struct rec, __global float* input, imgDesc inDesc,
                               __global const float* noise, imgDesc noiseDesc)
{
    CDN_THREAD_PIXEL(noiseDesc)
    float const g = noise[memIndexPixel(px, py, noiseDesc)];
    __global float* p = input + memIndexPixel(px, py, inDesc);
    for (int c = 0; c < inDesc.channels; ++c)
        p[c] = clamp(p[c] + g, 0.0f, inDesc.maxChannelValue);
}

// ---- Medians (the processor's networks: NaN-free data sorts alike)

#define CDN_SORT(a, b)                  \
    {                                   \
        bool const s_ = (a) > (b);      \
        float const lo_ = s_ ? (b) : (a); \
        float const hi_ = s_ ? (a) : (b); \
        (a) = lo_;                      \
        (b) = hi_;                      \
    }

float cdn_median3(float a, float b, float c)
{
    if (a > b)
    {
        if (a < c) return a;
        return b > c ? b : c;
    }
    if (b > c) return a > c ? a : c;
    return b;
}

float cdn_median4(float a, float b, float c, float d)
{
    CDN_SORT(a, b);
    CDN_SORT(c, d);
    CDN_SORT(a, c);
    CDN_SORT(b, d);
    CDN_SORT(b, c);
    return 0.5f * (b + c);
}

float cdn_median5(float a, float b, float c, float d, float e)
{
    CDN_SORT(a, b);
    CDN_SORT(d, e);
    CDN_SORT(a, d);
    CDN_SORT(b, e);
    CDN_SORT(b, c);
    CDN_SORT(c, d);
    CDN_SORT(b, c);
    return c;
}

__constant int cdn_median9_pairs[19][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 1}, {3, 4}, {6, 7}, {1, 2},
                                           {4, 5}, {7, 8}, {0, 3}, {5, 8}, {4, 7}, {3, 6}, {1, 4},
                                           {2, 5}, {4, 7}, {4, 2}, {6, 4}, {4, 2}};

float cdn_median9(float* p)
{
    for (int k = 0; k < 19; ++k)
        CDN_SORT(p[cdn_median9_pairs[k][0]], p[cdn_median9_pairs[k][1]]);
    return p[4];
}

// Batcher's odd-even merge sort of 32 values without the exchanges that
// touch the top 7 positions: sorts 25 values.
float cdn_median25(float* p)
{
    for (int q = 1; q < 32; q <<= 1)
        for (int k = q; k >= 1; k >>= 1)
            for (int j = k % q; j + k < 32; j += 2 * k)
                for (int i = 0; i < k && i + j + k < 32; ++i)
                    if ((i + j) / (2 * q) == (i + j + k) / (2 * q) && i + j + k < 25)
                        CDN_SORT(p[i + j], p[i + j + k]);
    return p[12];
}

// ---- Weights and tables

// The index of a sample into a table of n entries: values below low (and
// NaN) give 0, values past the end the last entry.
int cdn_table_index(float v, float low, int n)
{
    if (!(v >= low)) return 0;
    return v >= (float)(n - 1) ? n - 1 : (int)v;
}

float cdn_range_weight(__global const float* tables, float a)
{
    if (!(a <= tables[CDN_TABLE_RANGE_LIMIT])) return 0.0f;
    int const length = (int)tables[CDN_TABLE_RANGE_LENGTH];
    int const varianceLength = (int)tables[CDN_TABLE_VARIANCE_LENGTH];
    int const i = clamp((int)(a * tables[CDN_TABLE_WEIGHT_SCALE]), 0, length - 1);
    return tables[CDN_TABLE_HEADER + 3 * varianceLength + i];
}

float cdn_variance(__global const float* tables, int channel, float v, float low)
{
    int const n = (int)tables[CDN_TABLE_VARIANCE_LENGTH];
    return tables[CDN_TABLE_HEADER + channel * n + cdn_table_index(v, low, n)];
}

float cdn_combine_estimates(__global const float* tables, float const* e, int n, float po, float eVar, float gamma)
{
    float const d = gamma * eVar;
    for (int it = 0; it < 3; ++it)
    {
        float psum = po;
        float wsum = 1.0f;
        for (int h = 0; h < n; ++h)
        {
            float const diff = e[h] - po;
            float const w = cdn_range_weight(tables, diff * diff / d);
            psum += w * e[h];
            wsum += w;
            po = psum / wsum;
        }
    }
    return po;
}

// ---- The tile: the group's pixels and CDN_TILE_REACH around them, read
// mirrored about the input's first and last rows and columns, then clamped.

void cdn_load_tile_sized(__local float* tile, int side, int reach, __global const float* input, imgDesc inDesc,
                        int tileLeft, int tileTop)
{
    int const lx = get_local_id(0);
    int const ly = get_local_id(1);
    int const lw = get_local_size(0);
    int const lh = get_local_size(1);
    int const w = lw + 2 * reach;
    int const h = lh + 2 * reach;
    int const channels = min(inDesc.channels, 3);
    int const i0 = inDesc.left, i1 = inDesc.left + inDesc.width - 1;
    int const j0 = inDesc.top, j1 = inDesc.top + inDesc.height - 1;
    for (int v = ly; v < h; v += lh)
    {
        mirror_pixel_coordinate(sy, tileTop + v, j0, j1);
        for (int u = lx; u < w; u += lw)
        {
            mirror_pixel_coordinate(sx, tileLeft + u, i0, i1);
            __global const float* p = input + memIndexPixel(sx, sy, inDesc);
            for (int c = 0; c < channels; ++c)
                tile[(v * side + u) * 3 + c] = p[c];
        }
    }
    barrier(CLK_LOCAL_MEM_FENCE);
}

void cdn_load_tile(__local float* tile, __global const float* input, imgDesc inDesc, int tileLeft, int tileTop)
{
    cdn_load_tile_sized(tile, CDN_TILE_SIDE, CDN_TILE_REACH, input, inDesc, tileLeft, tileTop);
}

// The side x side window of channel c around tile position (u, v).
void cdn_window(__local const float* tile, int u, int v, int c, int side, float* w)
{
    int const h = side / 2;
    for (int dy = -h; dy <= h; ++dy)
        for (int dx = -h; dx <= h; ++dx)
            w[(dy + h) * side + dx + h] = tile[((v + dy) * CDN_TILE_SIDE + u + dx) * 3 + c];
}

// The estimate sets, as (dx, dy) pairs: four lines and four 2 x 2 blocks of
// the 3 x 3 window, eight five-sample lines and bent lines of the 5 x 5.
__constant int cdn_lines3[4][3][2] = {{{-1, 0}, {0, 0}, {1, 0}},
                                      {{0, -1}, {0, 0}, {0, 1}},
                                      {{-1, -1}, {0, 0}, {1, 1}},
                                      {{1, -1}, {0, 0}, {-1, 1}}};
__constant int cdn_blocks3[4][4][2] = {{{-1, -1}, {0, -1}, {-1, 0}, {0, 0}},
                                       {{0, -1}, {1, -1}, {0, 0}, {1, 0}},
                                       {{-1, 0}, {0, 0}, {-1, 1}, {0, 1}},
                                       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
__constant int cdn_lines5[8][5][2] = {{{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}},
                                      {{0, -2}, {0, -1}, {0, 0}, {0, 1}, {0, 2}},
                                      {{-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}},
                                      {{2, -2}, {1, -1}, {0, 0}, {-1, 1}, {-2, 2}},
                                      {{-2, -1}, {-1, 0}, {0, 0}, {1, 0}, {2, 1}},
                                      {{-2, 1}, {-1, 0}, {0, 0}, {1, 0}, {2, -1}},
                                      {{-1, -2}, {0, -1}, {0, 0}, {0, 1}, {1, 2}},
                                      {{1, -2}, {0, -1}, {0, 0}, {0, 1}, {-1, 2}}};

#define CDN_AT(w, side, set, k) (w)[((set)[k][1] + (side) / 2) * (side) + (set)[k][0] + (side) / 2]

float cdn_line3(float const* w, int side, int i)
{
    return cdn_median3(CDN_AT(w, side, cdn_lines3[i], 0), CDN_AT(w, side, cdn_lines3[i], 1),
                       CDN_AT(w, side, cdn_lines3[i], 2));
}

float cdn_block3(float const* w, int side, int i)
{
    return cdn_median4(CDN_AT(w, side, cdn_blocks3[i], 0), CDN_AT(w, side, cdn_blocks3[i], 1),
                       CDN_AT(w, side, cdn_blocks3[i], 2), CDN_AT(w, side, cdn_blocks3[i], 3));
}

float cdn_line5(float const* w, int i)
{
    return cdn_median5(CDN_AT(w, 5, cdn_lines5[i], 0), CDN_AT(w, 5, cdn_lines5[i], 1), CDN_AT(w, 5, cdn_lines5[i], 2),
                       CDN_AT(w, 5, cdn_lines5[i], 3), CDN_AT(w, 5, cdn_lines5[i], 4));
}

// ---- The median zone filter on RGB: the noise variance of each channel at
// its sample, four line medians and (with zones) four more estimates,
// combined by their noise weights, then the low-value blends.

float dev_DirectionalMedianZone_RGB(CDN_DMZ_LCC_struct rec, __global const float* tables, float* w, int side,
                                    int c)
{
    float const gamma = 2.0f * rec.lumaStrength * rec.lumaStrength / rec.varScaler;
    float const lowStrength = min(rec.lumaStrength, rec.lumaStrengthBreak) / rec.lumaStrengthBreak;
    int const count = rec.useZones ? 8 : 4;
    float const v = w[(side / 2) * side + side / 2];
    float const V = cdn_variance(tables, c, v, 0.0f);
    float e[8];
    for (int i = 0; i < count; ++i)
        e[i] = side == 3 ? (i < 4 ? cdn_line3(w, 3, i) : cdn_block3(w, 3, i - 4)) : cdn_line5(w, i);
    float const s2 = (v + 1.0f) * (v + 1.0f) / V;
    float const prime = rec.useSnrWeighting ? 1.0f + 2.0f / s2 : 1.0f;
    float const d = prime * gamma * V;
    float p = d != 0.0f ? cdn_combine_estimates(tables, e, count, v, prime * V, gamma) : v;
    float const snr = sqrt(s2);
    if (rec.lowValueSNR > snr)
    {
        float const s = (1.0f - snr / rec.lowValueSNR) * lowStrength;
        if (rec.useAverageLowValues)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += e[i];
            p = p * (1.0f - s) + s * (sum / (float)count);
        }
        if (rec.useMedianLowValues)
        {
            float const m = side == 3 ? cdn_median9(w) : cdn_median25(w);
            p = p * (1.0f - s) + s * m;
        }
    }
    return p;
}

void dev_DirectionalMedianZone_RGB_3x3(CDN_DMZ_LCC_struct rec, __global const float* tables,
                                       __local const float* tile, int u, int v, __global float* out)
{
    float w[9];
    for (int c = 0; c < 3; ++c)
    {
        cdn_window(tile, u, v, c, 3, w);
        out[c] = dev_DirectionalMedianZone_RGB(rec, tables, w, 3, c);
    }
}

void dev_DirectionalMedianZone_RGB_5x5(CDN_DMZ_LCC_struct rec, __global const float* tables,
                                       __local const float* tile, int u, int v, __global float* out)
{
    float w[25];
    for (int c = 0; c < 3; ++c)
    {
        cdn_window(tile, u, v, c, 5, w);
        out[c] = dev_DirectionalMedianZone_RGB(rec, tables, w, 5, c);
    }
}

// ---- The median zone filter on LCC: the variance of each LCC channel from
// the RGB variances of the pixel, separate windows and level limits for
// luminance and chroma, diagonals for chroma only.

void dev_DirectionalMedianZone_LCC(CDN_DMZ_LCC_struct rec, __global const float* tables, __local const float* tile,
                                   int u, int v, __global float* out)
{
    int win[3] = {rec.window, rec.window, rec.window};
    if (rec.lumaWindowMax != 0 && rec.lumaWindowMax < win[0]) win[0] = rec.lumaWindowMax;
    for (int c = 1; c < 3; ++c)
        if (rec.chromaWindowMax != 0 && rec.chromaWindowMax < win[c]) win[c] = rec.chromaWindowMax;
    if (rec.lumaStrength <= 0.005f) win[0] = 0;
    if (rec.chromaStrength <= 0.005f) win[1] = win[2] = 0;
    float const lumaGamma = 2.0f * rec.lumaStrength * rec.lumaStrength / rec.varScaler;
    float const chromaGamma = 2.0f * rec.chromaStrength * rec.chromaStrength / rec.varScaler;
    bool doChannel[3] = {true, true, true};
    if (rec.lumaStrength < 0.005f || rec.lumaMaxPyramidLevel <= rec.pyramidIndex) doChannel[0] = false;
    if (rec.chromaStrength < 0.005f || rec.chromaMaxPyramidLevel <= rec.pyramidIndex)
        doChannel[1] = doChannel[2] = false;
    for (int c = 0; c < 3; ++c)
        if (win[c] <= 1) doChannel[c] = false;

    float w[3][25];
    float centre[3];
    for (int c = 0; c < 3; ++c)
    {
        cdn_window(tile, u, v, c, 5, w[c]);
        centre[c] = w[c][12];
    }
    float rgbVars[3];
    for (int k = 0; k < 3; ++k)
    {
        float const s = mat_LCC_to_RGB[3 * k] * centre[0] + mat_LCC_to_RGB[3 * k + 1] * centre[1] +
                        mat_LCC_to_RGB[3 * k + 2] * centre[2];
        rgbVars[k] = cdn_variance(tables, k, s, 1.0f);
    }
    for (int c = 0; c < 3; ++c)
    {
        float const m0 = mat_RGB_to_LCC[3 * c], m1 = mat_RGB_to_LCC[3 * c + 1], m2 = mat_RGB_to_LCC[3 * c + 2];
        float const eVar = m0 * m0 * rgbVars[0] + m1 * m1 * rgbVars[1] + m2 * m2 * rgbVars[2];
        float result = centre[c];
        if (doChannel[c] && eVar >= 1.0f)
        {
            float e[8];
            int n = 0;
            bool const diagonals = c > 0 && rec.useDiagonals;
            // The 3-sample sets read the middle of the 5 x 5 window.
            float w3[9];
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    w3[dy * 3 + dx] = w[c][(dy + 1) * 5 + dx + 1];
            for (int i = 0; i < 4; ++i)
            {
                if (i >= 2 && !diagonals) continue;
                e[n++] = win[c] == 3 ? cdn_line3(w3, 3, i) : cdn_line5(w[c], i);
            }
            if (rec.useZones)
                for (int i = 0; i < 4; ++i)
                    e[n++] = win[c] == 3 ? cdn_block3(w3, 3, i) : cdn_line5(w[c], i + 4);
            result = cdn_combine_estimates(tables, e, n, centre[c], eVar, c == 0 ? lumaGamma : chromaGamma);
        }
        out[c] = result;
    }
}

// One work item per output pixel; every item of the group loads the tile
// first. Groups larger than the tile are refused by the host.
#define CDN_DMZ_ENTRY(body)                                                                                    \
    __local float tile[CDN_TILE_SIDE * CDN_TILE_SIDE * 3];                                                    \
    int const tx = get_global_id(0);                                                                           \
    int const ty = get_global_id(1);                                                                           \
    int const groupLeft = outDesc.left + (int)(get_group_id(0) * get_local_size(0));                           \
    int const groupTop = outDesc.top + (int)(get_group_id(1) * get_local_size(1));                             \
    cdn_load_tile(tile, input, inDesc, groupLeft - CDN_TILE_REACH, groupTop - CDN_TILE_REACH);                 \
    if (tx >= outDesc.width || ty >= outDesc.height) return;                                                   \
    int const u = (int)get_local_id(0) + CDN_TILE_REACH;                                                       \
    int const v = (int)get_local_id(1) + CDN_TILE_REACH;                                                       \
    __global float* out = output + memIndexPixel(tx + outDesc.left, ty + outDesc.top, outDesc);                \
    body;

__kernel void CDN_DirectionalMedianZone_RGB(CDN_DMZ_LCC_struct rec, __global const float* input, imgDesc inDesc,
                                            __global const float* tables, uint tablesBytes,
                                            __global float* output, imgDesc outDesc)
{
    CDN_DMZ_ENTRY(if (rec.window == 3) dev_DirectionalMedianZone_RGB_3x3(rec, tables, tile, u, v, out);
                  else dev_DirectionalMedianZone_RGB_5x5(rec, tables, tile, u, v, out))
}

__kernel void CDN_DirectionalMedianZone_LCC(CDN_DMZ_LCC_struct rec, __global const float* input, imgDesc inDesc,
                                            __global const float* tables, uint tablesBytes,
                                            __global float* output, imgDesc outDesc)
{
    CDN_DMZ_ENTRY(dev_DirectionalMedianZone_LCC(rec, tables, tile, u, v, out))
}

// ---- The gradient filter, as the processor's: the separable blur (the
// processor's taps, horizontal sums first), the gradient of each channel
// over its noise level read through the shaper table, then either the blend
// of sample and blur (smoothing) or the sample plus the cored detail
// (sharpen). Channels outside the blended range keep the blur.

float cdn_gradient_weight(__global const float* table, int n, float g)
{
    if (!(g >= 0.0f)) return 0.0f;
    if (isinf(g)) return table[n - 1];
    float const whole = floor(g);
    float const f = g - whole;
    int const j = whole < (float)(n - 2) ? (int)whole : n - 2;
    return (1.0f - f) * table[j] + f * table[j + 1];
}

float cdn_gradient_variance(__global const float* variances, int n, int c, float s)
{
    int const i = !(s >= 0.0f) ? 0 : (s >= (float)(n - 1) ? n - 1 : (int)s);
    float const v = variances[c * n + i];
    return v >= 1.0f ? v : 1.0f;
}

void dev_CDN_gradient_filter(CDN_NoiseSmoothing_struct rec, __global const float* t, __local const float* tile,
                             int u, int v, bool sharpen, __global float* out)
{
    int const model = (int)t[CDN_GRADIENT_MODEL];
    int const first = (int)t[CDN_GRADIENT_FIRST_CHANNEL];
    int const end = (int)t[CDN_GRADIENT_END_CHANNEL];
    int const columns = (int)t[CDN_GRADIENT_BLUR_COLUMNS];
    int const rows = (int)t[CDN_GRADIENT_BLUR_ROWS];
    int const shaperLength = (int)t[CDN_GRADIENT_SHAPER_LENGTH];
    float const step = t[CDN_GRADIENT_SHAPER_STEP];
    int const varianceLength = (int)t[CDN_GRADIENT_VARIANCE_LENGTH];
    int const side = rec.sobelWindow <= 3 ? 3 : 5;
    __global const float* blurColumns = t + CDN_GRADIENT_HEADER;
    __global const float* blurRows = blurColumns + columns;
    __global const float* gradientX = blurRows + rows;
    __global const float* gradientY = gradientX + side * side;
    __global const float* shaper = gradientY + side * side;
    __global const float* variances = shaper + shaperLength;

    float centre[3];
    for (int c = 0; c < 3; ++c)
        centre[c] = tile[(v * CDN_GRADIENT_TILE_SIDE + u) * 3 + c];
    for (int c = 0; c < 3; ++c)
    {
        float blur = 0.0f;
        for (int b = 0; b < rows; ++b)
        {
            float row = 0.0f;
            for (int a = 0; a < columns; ++a)
                row += tile[((v + b - rows / 2) * CDN_GRADIENT_TILE_SIDE + u + a - columns / 2) * 3 + c] *
                       blurColumns[a];
            blur += row * blurRows[b];
        }
        float result = blur;
        float const p = centre[c];
        if (c >= first && c < end && sharpen)
        {
            float const d = p - blur;
            float const var = cdn_gradient_variance(variances, varianceLength, c, p);
            float const w = exp(-0.5f * (d * d / var) / 4.0f);
            result = p + t[CDN_GRADIENT_BOOST] * w * d;
        }
        else if (c >= first && c < end)
        {
            float gx = 0.0f;
            float gy = 0.0f;
            for (int k = 0; k < side * side; ++k)
            {
                float const s =
                    tile[((v + k / side - side / 2) * CDN_GRADIENT_TILE_SIDE + u + k % side - side / 2) * 3 + c];
                if (gradientX[k] != 0.0f) gx += gradientX[k] * s;
                if (gradientY[k] != 0.0f) gy += gradientY[k] * s;
            }
            float const sq = gx * gx + gy * gy;
            float g;
            if (model == 0)
                g = sqrt(sq) / t[CDN_GRADIENT_NOISE + c] / step;
            else
                g = sqrt(sq / cdn_gradient_variance(variances, varianceLength, c, model == 2 ? centre[0] : p)) / step;
            float const w = cdn_gradient_weight(shaper, shaperLength, g);
            result = w * p + (1.0f - w) * blur;
        }
        out[c] = result;
    }
}

#define CDN_GRADIENT_ENTRY(sharpen)                                                                             \
    __local float tile[CDN_GRADIENT_TILE_SIDE * CDN_GRADIENT_TILE_SIDE * 3];                                   \
    int const tx = get_global_id(0);                                                                            \
    int const ty = get_global_id(1);                                                                            \
    int const groupLeft = outDesc.left + (int)(get_group_id(0) * get_local_size(0));                            \
    int const groupTop = outDesc.top + (int)(get_group_id(1) * get_local_size(1));                              \
    cdn_load_tile_sized(tile, CDN_GRADIENT_TILE_SIDE, CDN_GRADIENT_REACH, input, inDesc,                       \
                        groupLeft - CDN_GRADIENT_REACH, groupTop - CDN_GRADIENT_REACH);                         \
    if (tx >= outDesc.width || ty >= outDesc.height) return;                                                    \
    int const u = (int)get_local_id(0) + CDN_GRADIENT_REACH;                                                    \
    int const v = (int)get_local_id(1) + CDN_GRADIENT_REACH;                                                    \
    dev_CDN_gradient_filter(rec, tables, tile, u, v, sharpen,                                                   \
                            output + memIndexPixel(tx + outDesc.left, ty + outDesc.top, outDesc));

__kernel void CDN_noise_smoothing(CDN_NoiseSmoothing_struct rec, __global const float* input, imgDesc inDesc,
                                  __global const float* tables, uint tablesBytes, __global float* output,
                                  imgDesc outDesc)
{
    CDN_GRADIENT_ENTRY(false)
}

__kernel void CDN_noise_sharpen(CDN_NoiseSmoothing_struct rec, __global const float* input, imgDesc inDesc,
                                __global const float* tables, uint tablesBytes, __global float* output,
                                imgDesc outDesc)
{
    CDN_GRADIENT_ENTRY(true)
}

// ---- Pixel repairs of RLSE images (three float channels), as the
// processor's: windows read straight from the source with coordinates
// reflected at its edges, one work item per pixel.

int cdn_reflect(int i, int first, int last)
{
    if (i < first) i = 2 * first - i;
    if (i > last) i = 2 * last - i;
    return clamp(i, first, last);
}

float cdn_sample(__global const float* image, imgDesc d, int x, int y, int c)
{
    x = cdn_reflect(x, d.left, d.left + d.width - 1);
    y = cdn_reflect(y, d.top, d.top + d.height - 1);
    return image[memIndexPixel(x, y, d) + c];
}

// The bright threshold of the single-pixel (delta 1x1) or block test.
float cdn_hot_threshold(CDN_HotPixelFix_struct rec, float delta)
{
    float const low = rec.hotPixelStrengthLow;
    return (low + (1.0f - low) * (1.0f - rec.hotPixelStrength)) * delta * rec.cvPerStop;
}

__kernel void CDN_CopyPixels(CDN_Blank_struct rec, __global const float* input, imgDesc inDesc,
                             __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float v[3];
    cdn_read3(input + memIndexPixel(px, py, inDesc), v);
    cdn_write3(output + memIndexPixel(px, py, outDesc), v);
}

// Samples not above zeroPixelThreshold (NaN too) become the median of their
// zeroPixelWindow square, NaN ranked first.
__kernel void CDN_FixZeroPixels(CDN_HotPixelFix_struct rec, __global const float* input, imgDesc inDesc,
                                __global float* output, imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    int const n = rec.zeroPixelWindow == 3 ? 3 : 5;
    int const low = -(n / 2);
    __global float* out = output + memIndexPixel(px, py, outDesc);
    for (int c = 0; c < 3; ++c)
    {
        float const v = cdn_sample(input, inDesc, px, py, c);
        if (v > rec.zeroPixelThreshold)
        {
            out[c] = v;
            continue;
        }
        float w[25];
        int k = 0;
        for (int j = low; j < low + n; ++j)
            for (int i = low; i < low + n; ++i)
            {
                // Insertion in order, NaN below every number.
                float const s = cdn_sample(input, inDesc, px + i, py + j, c);
                int m = k++;
                while (m > 0 && (isnan(s) ? !isnan(w[m - 1]) : (!isnan(w[m - 1]) && s < w[m - 1])))
                {
                    w[m] = w[m - 1];
                    --m;
                }
                w[m] = s;
            }
        out[c] = w[n * n / 2];
    }
}

// Pixels whose channel is the minimum of its 3x3 window and lies below the
// neighbours' mean by more than blackPixelThreshold and by more than the
// noise gate allows become the neighbours' means; the others are copied.
// tables: the length, then the variance tables of channels 0, 1 and 2.
__kernel void CDN_FixBlackPixels(CDN_HotPixelFix_struct rec, __global const float* input, imgDesc inDesc,
                                 __global const float* tables, uint tablesBytes, __global float* output,
                                 imgDesc outDesc)
{
    CDN_THREAD_PIXEL(outDesc)
    float const s = min(1.0f, rec.blackPixelRelativeStrength * rec.hotPixelStrength);
    float const low = rec.hotPixelStrengthLow;
    float const f = rec.blackPixelRatio * (low + (1.0f - low) * (1.0f - s));
    float const gamma = f * f;
    int const length = (int)tables[0];
    int const last = length - 1;
    float mean[3];
    bool fires = false;
    for (int c = 0; c < 3; ++c)
    {
        float const centre = cdn_sample(input, inDesc, px, py, c);
        float minimum = centre;
        float sum = 0.0f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
            {
                float const v = cdn_sample(input, inDesc, px + i, py + j, c);
                minimum = v < minimum ? v : minimum;
                sum += v;
            }
        mean[c] = (sum - centre) * 0.125f;
        int k = 0;
        if (mean[c] > 0.0f) k = mean[c] >= (float)last ? last : (int)mean[c];
        float const dip = mean[c] - minimum;
        float const variance = tables[1 + c * length + k];
        if (centre == minimum && dip * dip / variance > gamma && dip > rec.blackPixelThreshold) fires = true;
    }
    __global float* out = output + memIndexPixel(px, py, outDesc);
    for (int c = 0; c < 3; ++c)
        out[c] = fires ? mean[c] : input[memIndexPixel(px, py, inDesc) + c];
}

// Marks 1 where a channel's centre stands above its eight neighbours by more
// than the single-pixel threshold, or below them by more than that threshold
// over blackPixelAlpha; every other entry becomes 0.
__kernel void CDN_FindHotPixels_3x3(CDN_HotPixelFix_struct rec, __global const float* source, imgDesc sDesc,
                                    __global uchar* map, imgDesc mDesc)
{
    CDN_THREAD_PIXEL(mDesc)
    float const bright = cdn_hot_threshold(rec, rec.hotPixelDelta_1x1);
    float const dark = bright / (float)rec.blackPixelAlpha;
    bool marked = false;
    for (int c = 0; c < 3; ++c)
    {
        float const v = cdn_sample(source, sDesc, px, py, c);
        float largest = -INFINITY;
        float smallest = INFINITY;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0)
                {
                    float const n = cdn_sample(source, sDesc, px + i, py + j, c);
                    largest = largest < n ? n : largest;
                    smallest = n < smallest ? n : smallest;
                }
        if (v >= largest && v - (largest < 0.0f ? 0.0f : largest) > bright) marked = true;
        if (v <= smallest && smallest - v > dark) marked = true;
    }
    map[memIndexPixel(px, py, mDesc)] = marked ? 1 : 0;
}

// Marks 3 where a channel's centre and its 3x3 block stand above (or below)
// the ring of the 5x5 window by more than the block threshold (over
// blackPixelAlpha for dark blocks); other entries are left.
__kernel void CDN_FindHotPixels_5x5(CDN_HotPixelFix_struct rec, __global const float* source, imgDesc sDesc,
                                    __global uchar* map, imgDesc mDesc)
{
    CDN_THREAD_PIXEL(mDesc)
    float const bright = cdn_hot_threshold(rec, rec.hotPixelDelta_3x3);
    float const dark = bright / (float)rec.blackPixelAlpha;
    bool marked = false;
    for (int c = 0; c < 3; ++c)
    {
        float const v = cdn_sample(source, sDesc, px, py, c);
        float innerMax = -INFINITY, innerMin = INFINITY, ringMax = -INFINITY, ringMin = INFINITY;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
            {
                float const n = cdn_sample(source, sDesc, px + i - 2, py + j - 2, c);
                if (i == 0 || i == 4 || j == 0 || j == 4)
                {
                    ringMax = ringMax < n ? n : ringMax;
                    ringMin = n < ringMin ? n : ringMin;
                }
                else
                {
                    innerMax = innerMax < n ? n : innerMax;
                    innerMin = n < innerMin ? n : innerMin;
                }
            }
        if (v >= innerMax && v >= ringMax)
        {
            float const high = (v + (innerMax < 0.0f ? 0.0f : innerMax)) * 0.5f;
            if (high - (ringMax < 0.0f ? 0.0f : ringMax) > bright) marked = true;
        }
        if (v <= innerMin && v <= ringMin)
        {
            float const lowValue = (v + innerMin) * 0.5f;
            if (ringMin - lowValue > dark) marked = true;
        }
    }
    if (marked) map[memIndexPixel(px, py, mDesc)] = 3;
}

// Every destination pixel: marked 1, the mean of its eight neighbours;
// otherwise the source's.
__kernel void CDN_FixHotPixels_3x3(CDN_HotPixelFix_struct rec, __global const float* source, imgDesc sDesc,
                                   __global const uchar* map, imgDesc mDesc, __global float* destination,
                                   imgDesc dDesc)
{
    CDN_THREAD_PIXEL(dDesc)
    bool const single = map[memIndexPixel(px, py, mDesc)] == 1;
    __global float* out = destination + memIndexPixel(px, py, dDesc);
    for (int c = 0; c < 3; ++c)
    {
        if (!single)
        {
            out[c] = source[memIndexPixel(px, py, sDesc) + c];
            continue;
        }
        float sum = 0.0f;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                if (i != 0 || j != 0) sum += cdn_sample(source, sDesc, px + i, py + j, c);
        out[c] = sum * 0.125f;
    }
}

// The 3x3 blocks around the marks 3 rebuilt from their rings. Where blocks
// overlap, a pixel takes the value of the block that comes last in raster
// order (and within it the last of its positions), as when the blocks are
// rebuilt one after another; so no two work items write one pixel.
__kernel void CDN_FixHotPixels_5x5(CDN_HotPixelFix_struct rec, __global const float* source, imgDesc sDesc,
                                   __global const uchar* map, imgDesc mDesc, __global float* destination,
                                   imgDesc dDesc)
{
    CDN_THREAD_PIXEL(dDesc)
    int const x0 = sDesc.left, x1 = sDesc.left + sDesc.width - 1;
    int const y0 = sDesc.top, y1 = sDesc.top + sDesc.height - 1;
    int centreX = 0, centreY = 0, blockI = -1, blockJ = -1;
    for (int cy = max(py - 1, y0); cy <= min(py + 1, y1); ++cy)
        for (int cx = max(px - 1, x0); cx <= min(px + 1, x1); ++cx)
        {
            if (map[memIndexPixel(cx, cy, mDesc)] != 3) continue;
            for (int bj = 1; bj <= 3; ++bj)
                for (int bi = 1; bi <= 3; ++bi)
                    if (cdn_reflect(cx + bi - 2, x0, x1) == px && cdn_reflect(cy + bj - 2, y0, y1) == py)
                    {
                        centreX = cx;
                        centreY = cy;
                        blockI = bi;
                        blockJ = bj;
                    }
        }
    if (blockI < 0) return;
    __global float* out = destination + memIndexPixel(px, py, dDesc);
    for (int c = 0; c < 3; ++c)
    {
        float w[5][5];
        float ringSum = 0.0f;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
            {
                w[j][i] = cdn_sample(source, sDesc, centreX + i - 2, centreY + j - 2, c);
                if (i == 0 || i == 4 || j == 0 || j == 4) ringSum += w[j][i];
            }
        float value = w[blockJ][blockI];
        if (blockI == 2 && blockJ == 2)
            value = ringSum / 16.0f;
        else
        {
            float sum = 0.0f;
            int count = 0;
            for (int j = blockJ - 1; j <= blockJ + 1; ++j)
                for (int i = blockI - 1; i <= blockI + 1; ++i)
                    if ((i == 0 || i == 4 || j == 0 || j == 4) && !(w[j][i] < 0.0f))
                    {
                        sum += w[j][i];
                        ++count;
                    }
            if (count > 0) value = sum / (float)count;
        }
        out[c] = value;
    }
}

// ---- Layout probe: the records' sizes and a few field offsets as the
// device compiler lays them out.
__kernel void CDN_RecordLayout(__global int* out, uint bytes)
{
    if (get_global_id(0) != 0 || bytes < 12 * sizeof(int)) return;
    out[0] = sizeof(CDN_Blank_struct);
    out[1] = sizeof(CDN_CameraTo_struct);
    out[2] = __builtin_offsetof(CDN_CameraTo_struct, minValue);
    out[3] = sizeof(CDN_ToCamera_struct);
    out[4] = __builtin_offsetof(CDN_ToCamera_struct, minValue);
    out[5] = sizeof(CDN_BlueNoise_struct);
    out[6] = sizeof(CDN_DMZ_LCC_struct);
    out[7] = __builtin_offsetof(CDN_DMZ_LCC_struct, varScaler);
    out[8] = __builtin_offsetof(CDN_DMZ_LCC_struct, useZones);
    out[9] = sizeof(CDN_NoiseSmoothing_struct);
    out[10] = sizeof(CDN_HotPixelFix_struct);
    out[11] = __builtin_offsetof(CDN_HotPixelFix_struct, zeroPixelThreshold);
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_CAMERA_DENOISE_CL
