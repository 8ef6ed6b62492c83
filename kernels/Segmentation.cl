// Mask segmentation on a compute device: copies, the label census, the
// working colour, the chequerboard refinement passes, the soft mask, the
// edge band and the morphology of masks. Every kernel works in absolute
// pixel coordinates: item (i, j) treats pixel (left + i, top + j) of the
// image its launch covers, and every other image is addressed at the same
// pixel through its own descriptor. A reference (index image sample) is the
// sample index of channel 0 of a pixel of the source, counted from the
// source's origin; -2 marks a seed, -1 a pixel without a reference.
// Channels are interleaved: channel c of a pixel is c samples after its first.

#ifndef LV_SEGMENTATION_CL
#define LV_SEGMENTATION_CL

typedef int gMS_IndexType;
typedef unsigned short int gMS_LabelType;
typedef unsigned short int gMS_MaskType;

#define Mask_CV_Max 32767.0f

#pragma pack(push, 1)

typedef struct __gpu_packed__ SEG_StatsStruct_
{
    int calcMinimum;
    int calcMaximum;
    int calcMean;
} SEG_StatsStruct;

typedef struct __gpu_packed__ SEG_NormalizeDataStruct_
{
    float offsets[3];
    float scalers[3];
} SEG_NormalizeDataStruct;

typedef struct __gpu_packed__ SEG_VarsStruct_
{
    int changeCount;
    int boundaryCount;
    int record;
    int haveWorkToDo;
    int subjectPixels;
    int backgroundPixels;
    int boundaryPixels;
    int unassignedPixels;
    int lassoPixels;
    int otherPixels;
    int nVars;
} SEG_VarsStruct;

typedef struct __gpu_packed__ SEG_CountersStruct_
{
    int subjectValue;
    int backgroundValue;
    int boundaryValue;
    int unclassifiedValue;
    int lassoValue;
    int subjectCount;
    int backgroundCount;
    int boundaryCount;
    int unclassifiedCount;
    int lassoCount;
    int otherCount;
    int nCounters;
} SEG_CountersStruct;

typedef struct __gpu_packed__ SEG_CopyStruct_
{
    int bytesPerChannel;
    int padValueInt;
    float padValueFlt;
    unsigned short inLabel;
    unsigned short outLabel;
} SEG_CopyStruct;

typedef struct __gpu_packed__ SEG_SegRef2Struct_
{
    int immutableIndex;
    int unAssignedIndex;
    float beta;
    float beta_o;
    float distance_o;
    float magFactor;
    float subjectBias;
    float alpha_o;
    float minimumPixelDelta;
    float weights[3];
    int doWhiteSquares;
    int changeCount;
    int boundaryCount;
    float lassoPixelThreshold;
    unsigned short subjectValue;
    unsigned short backgroundValue;
    unsigned short boundaryValue;
    unsigned short searchType;
    unsigned short borderedBy;
    unsigned short replaceType;
    unsigned short maximumMaskValue;
} SEG_SegRef2Struct;

typedef struct __gpu_packed__ SEG_SegRefStruct_
{
    int immutableIndex;
    int unAssignedIndex;
    float beta;
    float beta_o;
    float distance_o;
    float magFactor;
    float subjectBias;
    float alpha_o;
    float minimumPixelDelta;
    int useLABWeighting;
    float weightsRGB[3];
    float weightsLAB[3];
    int doWhiteSquares;
    int changeCount;
    int boundaryCount;
    float lassoPixelThreshold;
    unsigned short subjectValue;
    unsigned short backgroundValue;
    unsigned short boundaryValue;
    unsigned short searchType;
    unsigned short borderedBy;
    unsigned short replaceType;
    unsigned short maximumMaskValue;
} SEG_SegRefStruct;

typedef struct __gpu_packed__ SEG_MorphologyStruct_
{
    int window;
    float sigma;
    unsigned short binaryMinimum;
    unsigned short binaryLow;
    unsigned short binaryMid;
    unsigned short binaryHigh;
    unsigned short binaryMaximum;
    unsigned short subjectValue;
    unsigned short backgroundValue;
} SEG_MorphologyStruct;

typedef struct __gpu_packed__ SEG_ResolutionStruct_
{
    int window;
    int reductionFactor;
} SEG_ResolutionStruct;

#pragma pack(pop)

// The largest work group side the kernels are written for, and the largest
// morphology window.
#define SEG_GROUP_SIDE 16
#define SEG_MAX_WINDOW 15

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(SEG_StatsStruct) == 12, "statistics record layout");
static_assert(sizeof(SEG_NormalizeDataStruct) == 24, "normalisation record layout");
static_assert(sizeof(SEG_VarsStruct) == 44, "work variables record layout");
static_assert(sizeof(SEG_CountersStruct) == 48, "label counters record layout");
static_assert(sizeof(SEG_CopyStruct) == 16, "copy record layout");
static_assert(sizeof(SEG_SegRef2Struct) == 78, "second refinement record layout");
static_assert(sizeof(SEG_SegRefStruct) == 94, "refinement record layout");
static_assert(sizeof(SEG_MorphologyStruct) == 22, "morphology record layout");
static_assert(sizeof(SEG_ResolutionStruct) == 8, "resolution record layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

#define SEG_NO_COST 1.0e30f

// The pixel an item of a launch over image d treats; false beyond d.
bool seg_pixel(imgDesc d, int* x, int* y)
{
    *x = d.left + (int)get_global_id(0);
    *y = d.top + (int)get_global_id(1);
    return *x < d.left + d.width && *y < d.top + d.height;
}

bool seg_inside(imgDesc d, int x, int y)
{
    return x >= d.left && x < d.left + d.width && y >= d.top && y < d.top + d.height;
}

// Coordinate i mirrored about the edges of [lo, hi) without repeating the
// edge, then held inside.
int seg_mirror(int i, int lo, int hi)
{
    if (i < lo)
        i = 2 * lo - i;
    else if (i >= hi)
        i = 2 * (hi - 1) - i;
    return clamp(i, lo, hi - 1);
}

// ---- Working colour

float seg_prophoto_decode(float t)
{
    if (t >= 0.001953f)
        t = t > 0.0f ? pow(t, 1.8f) : 0.0f;
    else
        t = t / 16.0f;
    return clamp(t, 0.0f, 1.0f);
}

float seg_lab_f(float v)
{
    return v > 0.0088564f ? pow(v, 0.333333f) : 7.787037f * v + 0.13793f;
}

__kernel void SEG_SegRef_change_color_space(SEG_SegRefStruct rec, __global const float* in, imgDesc inD,
                                            __global float* out, imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !rec.useLABWeighting || !seg_inside(inD, x, y))
        return;
    __global const float* p = in + memIndexPixel(x, y, inD);
    float const r = seg_prophoto_decode(p[0]);
    float const g = seg_prophoto_decode(p[1]);
    float const b = seg_prophoto_decode(p[2 * 1]);
    float const X = 0.7976749f * r + 0.1351917f * g + 0.0313534f * b;
    float const Y = 0.2880402f * r + 0.7118741f * g + 0.0000857f * b;
    float const Z = 0.8252100f * b;
    float const fx = seg_lab_f(X / 0.966797f);
    float const fy = seg_lab_f(Y / 1.000f);
    float const fz = seg_lab_f(Z / 0.82518f);
    __global float* o = out + memIndexPixel(x, y, outD);
    o[0] = clamp(1.160f * fy - 0.160f, 0.0f, 1.0f);
    o[1] = 5.00f * (fx - fy);
    o[2 * 1] = 2.00f * (fy - fz);
}

__kernel void SEG_Normalize(SEG_NormalizeDataStruct rec, __global const float* in, imgDesc inD, __global float* out,
                            imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !seg_inside(inD, x, y))
        return;
    __global const float* p = in + memIndexPixel(x, y, inD);
    __global float* o = out + memIndexPixel(x, y, outD);
    for (int c = 0; c < 3; ++c)
        o[c * 1] = (p[c * 1] - rec.offsets[c]) * rec.scalers[c];
}

// The smallest, largest or mean sample of each channel over the 2 x 2 input
// block of an output pixel; blocks past the input's edge read mirrored pixels.
__kernel void SEG_CalcStats(SEG_StatsStruct rec, __global const float* in, imgDesc inD, __global float* out,
                            imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y))
        return;
    int const bx = inD.left + 2 * (x - outD.left);
    int const by = inD.top + 2 * (y - outD.top);
    float result[3];
    for (int c = 0; c < 3; ++c)
        result[c] = rec.calcMinimum ? 1e30f : (rec.calcMaximum ? -1e30f : 0.0f);
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
        {
            int const sx = seg_mirror(bx + dx, inD.left, inD.left + inD.width);
            int const sy = seg_mirror(by + dy, inD.top, inD.top + inD.height);
            __global const float* p = in + memIndexPixel(sx, sy, inD);
            for (int c = 0; c < 3; ++c)
            {
                float const v = p[c * 1];
                if (rec.calcMinimum)
                    result[c] = fmin(result[c], v);
                else if (rec.calcMaximum)
                    result[c] = fmax(result[c], v);
                else
                    result[c] += v * 0.25f;
            }
        }
    __global float* o = out + memIndexPixel(x, y, outD);
    for (int c = 0; c < 3; ++c)
        o[c * 1] = result[c];
}

// ---- Copies and labels

__kernel void SEG_SegRef_initialize_indices(SEG_SegRefStruct rec, __global const gMS_LabelType* cmap, imgDesc cD,
                                            __global gMS_IndexType* idx, imgDesc iD)
{
    int x, y;
    if (!seg_pixel(iD, &x, &y))
        return;
    int v = -1;
    if (seg_inside(cD, x, y))
        v = cmap[memIndexPixel(x, y, cD)];
    idx[memIndexPixel(x, y, iD)] =
        (v == rec.subjectValue || v == rec.backgroundValue) ? rec.immutableIndex : rec.unAssignedIndex;
}

__kernel void SEG_Modify_LabelType(SEG_CopyStruct rec, __global const gMS_LabelType* in, imgDesc inD,
                                   __global gMS_LabelType* out, imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !seg_inside(inD, x, y))
        return;
    if (in[memIndexPixel(x, y, inD)] == rec.inLabel)
        out[memIndexPixel(x, y, outD)] = rec.outLabel;
}

#define SEG_COPY_BODY(T, PAD)                                                                  \
    int x, y;                                                                                  \
    if (!seg_pixel(outD, &x, &y))                                                              \
        return;                                                                                \
    __global T* o = out + memIndexPixel(x, y, outD);                                           \
    bool const covered = seg_inside(inD, x, y);                                                \
    __global const T* p = in + (covered ? memIndexPixel(x, y, inD) : 0);                       \
    for (int c = 0; c < outD.channels; ++c)                                                    \
        o[c * 1] = (covered && c < inD.channels) ? p[c * 1] : (T)(PAD);

__kernel void SEG_copy_LabelType(SEG_CopyStruct rec, __global const gMS_LabelType* in, imgDesc inD,
                                 __global gMS_LabelType* out, imgDesc outD)
{
    SEG_COPY_BODY(gMS_LabelType, rec.padValueInt)
}

__kernel void SEG_copy_MaskType(SEG_CopyStruct rec, __global const gMS_MaskType* in, imgDesc inD,
                                __global gMS_MaskType* out, imgDesc outD)
{
    SEG_COPY_BODY(gMS_MaskType, rec.padValueInt)
}

__kernel void SEG_copy_IndexType(SEG_CopyStruct rec, __global const gMS_IndexType* in, imgDesc inD,
                                 __global gMS_IndexType* out, imgDesc outD)
{
    SEG_COPY_BODY(gMS_IndexType, rec.padValueInt)
}

__kernel void SEG_copy_float(SEG_CopyStruct rec, __global const float* in, imgDesc inD, __global float* out,
                             imgDesc outD)
{
    SEG_COPY_BODY(float, rec.padValueFlt)
}

// ---- Work variables and label counters

__kernel void SEG_Initialize_Vars(SEG_VarsStruct rec, __global int* vars, imgDesc vD)
{
    int x, y;
    if (!seg_pixel(vD, &x, &y))
        return;
    vars[0] = rec.changeCount;
    vars[1] = rec.boundaryCount;
    vars[2] = rec.record;
    vars[3] = 0;
}

__kernel void SEG_Initialize_Counters(SEG_CountersStruct rec, __global int* counters, imgDesc kD)
{
    int x, y;
    if (!seg_pixel(kD, &x, &y))
        return;
    for (int k = 0; k < 6; ++k)
        counters[k] = 0;
}

__kernel void SEG_Record_Counters(SEG_CountersStruct rec, __global int* counters, imgDesc kD,
                                  __global const gMS_LabelType* cmap, imgDesc cD)
{
    int x, y;
    if (!seg_pixel(cD, &x, &y))
        return;
    int const v = cmap[memIndexPixel(x, y, cD)];
    int word = 5;
    if (v == rec.subjectValue)
        word = 0;
    else if (v == rec.backgroundValue)
        word = 1;
    else if (v == rec.boundaryValue)
        word = 2;
    else if (v == rec.unclassifiedValue)
        word = 3;
    else if (v == rec.lassoValue)
        word = 4;
    counters[word] = 1;
}

// ---- Refinement passes

// The parameters of one pass, from either refinement record.
typedef struct SEG_Pass_
{
    int immutableIndex;
    int unAssignedIndex;
    float betaR;
    float distance_o;
    float magFactor;
    float subjectBias;
    float alpha_o;
    float minimumPixelDelta;
    float w0, w1, w2;
    float lassoPixelThreshold;
    int doWhiteSquares;
    int subjectValue;
    int boundaryValue;
    int searchType;
} SEG_Pass;

SEG_Pass seg_pass2(SEG_SegRef2Struct r)
{
    SEG_Pass q;
    q.immutableIndex = r.immutableIndex;
    q.unAssignedIndex = r.unAssignedIndex;
    q.betaR = r.beta / r.beta_o;
    q.distance_o = r.distance_o;
    q.magFactor = r.magFactor;
    q.subjectBias = r.subjectBias;
    q.alpha_o = r.alpha_o;
    q.minimumPixelDelta = r.minimumPixelDelta;
    q.w0 = r.weights[0];
    q.w1 = r.weights[1];
    q.w2 = r.weights[2];
    q.lassoPixelThreshold = r.lassoPixelThreshold;
    q.doWhiteSquares = r.doWhiteSquares;
    q.subjectValue = r.subjectValue;
    q.boundaryValue = r.boundaryValue;
    q.searchType = r.searchType;
    return q;
}

SEG_Pass seg_pass(SEG_SegRefStruct r)
{
    SEG_Pass q;
    q.immutableIndex = r.immutableIndex;
    q.unAssignedIndex = r.unAssignedIndex;
    q.betaR = r.beta / r.beta_o;
    q.distance_o = r.distance_o;
    q.magFactor = r.magFactor;
    q.subjectBias = r.subjectBias;
    q.alpha_o = r.alpha_o;
    q.minimumPixelDelta = r.minimumPixelDelta;
    q.w0 = r.useLABWeighting ? r.weightsLAB[0] : r.weightsRGB[0];
    q.w1 = r.useLABWeighting ? r.weightsLAB[1] : r.weightsRGB[1];
    q.w2 = r.useLABWeighting ? r.weightsLAB[2] : r.weightsRGB[2];
    q.lassoPixelThreshold = r.lassoPixelThreshold;
    q.doWhiteSquares = r.doWhiteSquares;
    q.subjectValue = r.subjectValue;
    q.boundaryValue = r.boundaryValue;
    q.searchType = r.searchType;
    return q;
}

// How a pass chooses: the hybrid cost (optionally with the subject bias),
// the colour-only lasso cost within its threshold, or the hybrid cost over
// references that carry the search label.
#define SEG_HYBRID 0
#define SEG_HYBRID_BIAS 1
#define SEG_LASSO 2
#define SEG_FRACTIONAL 3

float seg_colour_cost(SEG_Pass q, __global const float* src, imgDesc sD, int r, float p0, float p1, float p2)
{
    int const cs = 1;
    float const d0 = src[r] - p0;
    float const d1 = src[r + cs] - p1;
    float const d2 = src[r + 2 * cs] - p2;
    float delta = 0.0f;
    delta += q.w0 * d0 * d0;
    delta += q.w1 * d1 * d1;
    delta += q.w2 * d2 * d2;
    delta -= q.alpha_o;
    return delta < q.minimumPixelDelta ? q.minimumPixelDelta : delta;
}

void seg_decode(imgDesc sD, int r, int* x, int* y)
{
    *y = r / sD.rowStride + sD.top;
    *x = (r % sD.rowStride) / sD.pixelStride + sD.left;
}

float seg_cost(SEG_Pass q, int mode, __global const float* src, imgDesc sD, int r, int x, int y, float p0, float p1,
               float p2, int label)
{
    float const colour = seg_colour_cost(q, src, sD, r, p0, p1, p2);
    if (mode == SEG_LASSO)
        return colour;
    int rx, ry;
    seg_decode(sD, r, &rx, &ry);
    int const dx = x - rx, dy = y - ry;
    float const distance = sqrt(q.distance_o + (float)(dx * dx + dy * dy)) / q.magFactor;
    float const cost = colour + q.betaR * distance;
    return (mode == SEG_HYBRID_BIAS && label != q.subjectValue) ? cost / q.subjectBias : cost;
}

// The update of one pixel; returns whether its label changed.
bool seg_update(SEG_Pass q, int mode, int x, int y, __global const float* src, imgDesc sD, __global int* idx,
                imgDesc iD, __global gMS_LabelType* cmap, imgDesc cD)
{
    int const own = memIndexPixel(x, y, iD);
    int const r0 = idx[own];
    if (r0 == q.immutableIndex || !seg_inside(sD, x, y))
        return false;
    int const pr = memIndexPixel(x, y, sD);
    float const p0 = src[pr], p1 = src[pr + 1], p2 = src[pr + 2 * 1];
    int const mine = cmap[memIndexPixel(x, y, cD)];
    int best = r0;
    float bestCost = SEG_NO_COST;
    if (r0 != q.unAssignedIndex)
        bestCost = seg_cost(q, mode, src, sD, r0, x, y, p0, p1, p2, mine);
    int bx = 0, by = 0;
    bool found = false;
    int const ox[4] = {0, -1, 1, 0};
    int const oy[4] = {-1, 0, 0, 1};
    for (int k = 0; k < 4; ++k)
    {
        int const nx = x + ox[k], ny = y + oy[k];
        if (!seg_inside(cD, nx, ny) || !seg_inside(iD, nx, ny) || !seg_inside(sD, nx, ny))
            continue;
        int rk = idx[memIndexPixel(nx, ny, iD)];
        if (rk == q.unAssignedIndex)
            continue;
        if (rk == q.immutableIndex)
            rk = memIndexPixel(nx, ny, sD);
        if (mode == SEG_FRACTIONAL)
        {
            int rx, ry;
            seg_decode(sD, rk, &rx, &ry);
            if (!seg_inside(cD, rx, ry) || cmap[memIndexPixel(rx, ry, cD)] != q.searchType)
                continue;
        }
        int const label = cmap[memIndexPixel(nx, ny, cD)];
        float const c = seg_cost(q, mode, src, sD, rk, x, y, p0, p1, p2, label);
        if (bestCost > c)
        {
            best = rk;
            bestCost = c;
            bx = nx;
            by = ny;
            found = true;
        }
    }
    if (!found || (mode == SEG_LASSO && bestCost > q.lassoPixelThreshold))
        return false;
    idx[own] = best;
    int const taken = cmap[memIndexPixel(bx, by, cD)];
    if (taken == mine)
        return false;
    cmap[memIndexPixel(x, y, cD)] = (gMS_LabelType)taken;
    return true;
}

void seg_count(__global int* vars, bool changed, bool visited)
{
    if (vars[2] == 0)
        return;
    if (changed)
        atomic_inc(&vars[0]);
    if (visited)
        atomic_inc(&vars[1]);
}

// The pixel of an item of a launch over every classmap pixel; false for the
// other colour of the chequerboard.
bool seg_square(SEG_Pass q, imgDesc cD, int* x, int* y)
{
    if (!seg_pixel(cD, x, y))
        return false;
    int const white = (((*x - cD.left) + (*y - cD.top)) & 1) == 0;
    return white == (q.doWhiteSquares != 0);
}

#define SEG_PASS_ARGUMENTS                                                                                      \
    __global const float *src, imgDesc sD, __global gMS_IndexType *idx, imgDesc iD, __global int *vars, imgDesc vD, \
        __global gMS_LabelType *cmap, imgDesc cD

// The pass of one item of a launch over every classmap pixel.
void seg_square_pass(SEG_Pass q, int mode, bool countVisits, __global const float* src, imgDesc sD,
                     __global gMS_IndexType* idx, imgDesc iD, __global int* vars, imgDesc vD,
                     __global gMS_LabelType* cmap, imgDesc cD)
{
    int x, y;
    if (!seg_square(q, cD, &x, &y))
        return;
    bool const visited = countVisits && cmap[memIndexPixel(x, y, cD)] == q.boundaryValue;
    bool const changed = seg_update(q, mode, x, y, src, sD, idx, iD, cmap, cD);
    seg_count(vars, changed, visited);
}

// One item per pair of columns: item (i, j) treats column 2i + x0 of row j.
__kernel void SEG_SegRef_hybrid_HW(SEG_SegRef2Struct rec, SEG_PASS_ARGUMENTS)
{
    SEG_Pass const q = seg_pass2(rec);
    int const j = (int)get_global_id(1);
    int const i = (int)get_global_id(0);
    if (j >= cD.height)
        return;
    int const x0 = q.doWhiteSquares ? (j & 1) : ((j + 1) & 1);
    int const x = cD.left + 2 * i + x0;
    int const y = cD.top + j;
    if (x >= cD.left + cD.width)
        return;
    bool const visited = cmap[memIndexPixel(x, y, cD)] == q.boundaryValue;
    bool const changed = seg_update(q, SEG_HYBRID, x, y, src, sD, idx, iD, cmap, cD);
    seg_count(vars, changed, visited);
}

__kernel void SEG_SegRef_hybrid2(SEG_SegRef2Struct rec, SEG_PASS_ARGUMENTS)
{
    seg_square_pass(seg_pass2(rec), SEG_HYBRID, true, src, sD, idx, iD, vars, vD, cmap, cD);
}

__kernel void SEG_SegRef_hybridRef(SEG_SegRefStruct rec, SEG_PASS_ARGUMENTS)
{
    seg_square_pass(seg_pass(rec), SEG_HYBRID_BIAS, true, src, sD, idx, iD, vars, vD, cmap, cD);
}

// Kept for the full set of the file's entries; no step launches it.
__kernel void SEG_SegRef_Lasso_HW(SEG_SegRef2Struct rec, SEG_PASS_ARGUMENTS) {}

__kernel void SEG_SegRef_Lasso_Ref(SEG_SegRefStruct rec, SEG_PASS_ARGUMENTS)
{
    seg_square_pass(seg_pass(rec), SEG_LASSO, false, src, sD, idx, iD, vars, vD, cmap, cD);
}

__kernel void SEG_SegRef_Fractional_HW(SEG_SegRef2Struct rec, SEG_PASS_ARGUMENTS)
{
    seg_square_pass(seg_pass2(rec), SEG_FRACTIONAL, true, src, sD, idx, iD, vars, vD, cmap, cD);
}

__kernel void SEG_SegRef_Fractional_Ref(SEG_SegRefStruct rec, SEG_PASS_ARGUMENTS)
{
    seg_square_pass(seg_pass(rec), SEG_FRACTIONAL, true, src, sD, idx, iD, vars, vD, cmap, cD);
}

// ---- Masks

__kernel void SEG_SegRef_Classmap_to_Mask(SEG_SegRefStruct rec, __global gMS_MaskType* msk, imgDesc mD,
                                          __global const gMS_LabelType* cmap, imgDesc cD)
{
    int x, y;
    if (!seg_pixel(cD, &x, &y) || !seg_inside(mD, x, y))
        return;
    msk[memIndexPixel(x, y, mD)] = cmap[memIndexPixel(x, y, cD)] == rec.subjectValue ? rec.maximumMaskValue : 0;
}

__kernel void SEG_Fractional_Mask(SEG_SegRefStruct rec, __global const float* src, imgDesc sD,
                                  __global const gMS_IndexType* indSub, imgDesc sub,
                                  __global const gMS_IndexType* indBack, imgDesc back, __global gMS_MaskType* msk,
                                  imgDesc mD, __global const gMS_LabelType* cmap, imgDesc cD)
{
    int x, y;
    if (!seg_pixel(cD, &x, &y) || !seg_inside(mD, x, y))
        return;
    float const full = mD.maxChannelValue;
    int const label = cmap[memIndexPixel(x, y, cD)];
    float value = 0.0f;
    if (label == rec.subjectValue)
        value = full;
    else if (label == rec.boundaryValue && seg_inside(sub, x, y) && seg_inside(back, x, y) && seg_inside(sD, x, y))
    {
        int const qb = indBack[memIndexPixel(x, y, back)];
        int const qs = indSub[memIndexPixel(x, y, sub)];
        if (qb == rec.unAssignedIndex)
            value = full;
        else if (qs != rec.unAssignedIndex && qs >= 0 && qb >= 0)
        {
            int const cs = 1;
            int const pr = memIndexPixel(x, y, sD);
            float l1 = 0.0f, l2 = 0.0f;
            for (int c = 0; c < 3; ++c)
            {
                float const b = src[qb + c * cs];
                float const s = src[qs + c * cs];
                l1 += (src[pr + c * cs] - b) * (s - b);
                l2 += (s - b) * (s - b);
            }
            float const fraction = l1 < 0.0f ? 0.0f : fmin(1.0f, l1 / (l2 + 0.000001f));
            value = fraction * full;
        }
    }
    msk[memIndexPixel(x, y, mD)] = (gMS_MaskType)value;
}

// ---- Edge band

__kernel void SEG_Morph_to_Boundary(SEG_SegRefStruct rec, __global const gMS_LabelType* cmap, imgDesc cD,
                                    __global gMS_LabelType* dupe, imgDesc dD)
{
    int x, y;
    if (!seg_pixel(dD, &x, &y) || !seg_inside(cD, x, y))
        return;
    int const v = cmap[memIndexPixel(x, y, cD)];
    int result = v;
    if (v == rec.searchType)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                int const nx = seg_mirror(x + dx, cD.left, cD.left + cD.width);
                int const ny = seg_mirror(y + dy, cD.top, cD.top + cD.height);
                if (cmap[memIndexPixel(nx, ny, cD)] == rec.borderedBy)
                    result = rec.replaceType;
            }
    dupe[memIndexPixel(x, y, dD)] = (gMS_LabelType)result;
}

__kernel void SEG_Overwrite_Frozen_Values(SEG_SegRefStruct rec, __global const gMS_LabelType* frozen, imgDesc fD,
                                          __global gMS_LabelType* cmap, imgDesc cD)
{
    int x, y;
    if (!seg_pixel(cD, &x, &y) || !seg_inside(fD, x, y))
        return;
    int const f = frozen[memIndexPixel(x, y, fD)];
    if (f == rec.backgroundValue || f == rec.subjectValue)
        cmap[memIndexPixel(x, y, cD)] = (gMS_LabelType)f;
}

// ---- Morphology of masks

gMS_MaskType seg_sample(__global const gMS_MaskType* in, imgDesc inD, int x, int y, int c)
{
    int const sx = seg_mirror(x, inD.left, inD.left + inD.width);
    int const sy = seg_mirror(y, inD.top, inD.top + inD.height);
    return in[memIndexPixel(sx, sy, inD) + c * 1];
}

#define SEG_MORPH_ARGUMENTS \
    SEG_MorphologyStruct rec, __global const gMS_MaskType *in, imgDesc inD, __global gMS_MaskType *out, imgDesc outD

__kernel void SEG_Binary_Dilation(SEG_MORPH_ARGUMENTS)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !seg_inside(inD, x, y))
        return;
    int const h = rec.window / 2;
    for (int c = 0; c < outD.channels; ++c)
    {
        int const v = seg_sample(in, inD, x, y, c);
        int result = v >= rec.binaryMid ? rec.binaryMaximum : rec.binaryMinimum;
        if (v < rec.binaryMid)
            for (int m = -h; m <= h; ++m)
                for (int n = -h; n <= h; ++n)
                    if (seg_sample(in, inD, x + n, y + m, c) > rec.binaryMid)
                        result = rec.binaryMaximum;
        out[memIndexPixel(x, y, outD) + c * 1] = (gMS_MaskType)result;
    }
}

__kernel void SEG_Binary_Erosion(SEG_MORPH_ARGUMENTS)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !seg_inside(inD, x, y))
        return;
    int const h = rec.window / 2;
    for (int c = 0; c < outD.channels; ++c)
    {
        int const v = seg_sample(in, inD, x, y, c);
        int result = v < rec.binaryMid ? rec.binaryMinimum : rec.binaryMaximum;
        if (v > rec.binaryMid)
            for (int m = -h; m <= h; ++m)
                for (int n = -h; n <= h; ++n)
                    if (seg_sample(in, inD, x + n, y + m, c) < rec.binaryMid)
                        result = rec.binaryMinimum;
        out[memIndexPixel(x, y, outD) + c * 1] = (gMS_MaskType)result;
    }
}

// Grey dilation, or erosion on complements: the weighted maximum over the
// window with a Gaussian of the record's sigma, held to the binary levels.
void seg_grayscale(SEG_MorphologyStruct rec, __global const gMS_MaskType* in, imgDesc inD,
                   __global gMS_MaskType* out, imgDesc outD, bool erode)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y) || !seg_inside(inD, x, y))
        return;
    int const h = rec.window / 2;
    float const M = (float)rec.binaryMaximum;
    float const s2 = rec.sigma * rec.sigma;
    for (int c = 0; c < outD.channels; ++c)
    {
        float const v = (float)seg_sample(in, inD, x, y, c);
        float z = erode ? M - v : v;
        for (int m = -h; m <= h; ++m)
            for (int n = -h; n <= h; ++n)
            {
                float const k = exp(-0.5f * (float)(m * m + n * n) / s2);
                float const s = (float)seg_sample(in, inD, x + n, y + m, c);
                z = fmax(z, k * (erode ? M - s : s));
            }
        if (erode)
            z = M - z;
        z = clamp(z, (float)rec.binaryMinimum, M);
        out[memIndexPixel(x, y, outD) + c * 1] = (gMS_MaskType)z;
    }
}

__kernel void SEG_Grayscale_Dilation(SEG_MORPH_ARGUMENTS)
{
    seg_grayscale(rec, in, inD, out, outD, false);
}

__kernel void SEG_Grayscale_Erosion(SEG_MORPH_ARGUMENTS)
{
    seg_grayscale(rec, in, inD, out, outD, true);
}

// ---- Resolution changes (built with the others; no step launches them)

__kernel void SEG_Reduce_Resolution_Source(SEG_ResolutionStruct rec, __global const float* in, imgDesc inD,
                                           __global float* out, imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y))
        return;
    int const f = max(rec.reductionFactor, 1);
    for (int c = 0; c < 3; ++c)
    {
        float sum = 0.0f;
        int count = 0;
        for (int m = 0; m < f; ++m)
            for (int n = 0; n < f; ++n)
            {
                int const sx = inD.left + (x - outD.left) * f + n;
                int const sy = inD.top + (y - outD.top) * f + m;
                if (!seg_inside(inD, sx, sy))
                    continue;
                sum += in[memIndexPixel(sx, sy, inD) + c * 1];
                ++count;
            }
        out[memIndexPixel(x, y, outD) + c * 1] = count ? sum / (float)count : 0.0f;
    }
}

__kernel void SEG_Reduce_Resolution_Classmap(SEG_ResolutionStruct rec, __global const gMS_LabelType* in, imgDesc inD,
                                             __global gMS_LabelType* out, imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y))
        return;
    int const f = max(rec.reductionFactor, 1);
    int const sx = min(inD.left + (x - outD.left) * f, inD.left + inD.width - 1);
    int const sy = min(inD.top + (y - outD.top) * f, inD.top + inD.height - 1);
    out[memIndexPixel(x, y, outD)] = in[memIndexPixel(sx, sy, inD)];
}

__kernel void SEG_Expand_Resolution_Classmap(SEG_ResolutionStruct rec, __global const gMS_LabelType* in, imgDesc inD,
                                             __global gMS_LabelType* out, imgDesc outD)
{
    int x, y;
    if (!seg_pixel(outD, &x, &y))
        return;
    int const f = max(rec.reductionFactor, 1);
    int const sx = clamp(inD.left + (x - outD.left) / f, inD.left, inD.left + inD.width - 1);
    int const sy = clamp(inD.top + (y - outD.top) / f, inD.top, inD.top + inD.height - 1);
    out[memIndexPixel(x, y, outD)] = in[memIndexPixel(sx, sy, inD)];
}

#endif  // !GPGPU_COMPILING_FOR_HOST

#endif  // LV_SEGMENTATION_CL
