// Label painting of segmentation marks on a compute device. Every kernel
// writes one-channel 16-bit images, one work item per pixel: item (i, j)
// treats pixel (left + i, top + j) of its output, and the point buffers hold
// positions in the same (absolute) pixel frame. The samples are addressed
// from the buffer's origin (rowOffset, columnOffset), so a launch may cover
// a part of an image through a descriptor of that part alone. A pixel is tested as the
// point (x, y); the painter path of the host draws the same shapes about the
// pixel's own coordinates, so both paint the same pixels.

#ifndef LV_MASKING_CL
#define LV_MASKING_CL

#pragma pack(push, 1)

typedef struct __gpu_packed__ DrawMarkerStruct_
{
    unsigned int numberOfVertices;
    // A label DrawSegments_r2 never overwrites; 0 makes it write nothing.
    unsigned short respectColor;
    unsigned short fillColor;
    // The disc of DrawCircle.
    float radius;
    float xPos;
    float yPos;
    // Points in the point buffer.
    unsigned int numberOfSegments;
    int numCircles;
} DrawMarkerStruct;

// One point of a polyline or polygon: position, core radius and band radius
// in pixels.
typedef struct __gpu_packed__ PointStruct_
{
    float x;
    float y;
    float r;
    float r2;
} PointStruct;

#pragma pack(pop)

#ifdef GPGPU_COMPILING_FOR_HOST
static_assert(sizeof(DrawMarkerStruct) == 28, "masking record layout");
static_assert(sizeof(PointStruct) == 16, "masking point layout");
#endif

#ifndef GPGPU_COMPILING_FOR_HOST

int maskingSample(imgDesc d, int x, int y)
{
    return (y - d.rowOffset) * d.rowStride + (x - d.columnOffset) * d.pixelStride;
}

// Even-odd crossing test of (x, y) against the four corners of a segment.
bool maskingInsideQuad(float x, float y, float2 c0, float2 c1, float2 c2, float2 c3)
{
    float2 corners[4] = {c0, c1, c2, c3};
    bool inside = false;
    int j = 3;
    for (int i = 0; i < 4; ++i)
    {
        float2 const a = corners[i];
        float2 const b = corners[j];
        if ((a.y >= y) != (b.y >= y) && x <= (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        j = i;
    }
    return inside;
}

// Whether (x, y) lies on the thick polyline of the points, with radius r
// (band false) or r2 (band true) at every point.
bool maskingOnPolyline(float x, float y, __global const PointStruct* points, unsigned int n, bool band)
{
    // Fewer than two points make no segment (and n - 1 must not wrap).
    if (n < 2)
        return false;
    for (unsigned int i = 0; i < n - 1; ++i)
    {
        PointStruct const p = points[i];
        PointStruct const q = points[i + 1];
        float const rp = band ? p.r2 : p.r;
        float const rq = band ? q.r2 : q.r;
        float const dpx = x - p.x;
        float const dpy = y - p.y;
        float const dqx = x - q.x;
        float const dqy = y - q.y;
        if (dpx * dpx + dpy * dpy < rp * rp || dqx * dqx + dqy * dqy < rq * rq)
            return true;
        float const dx = q.x - p.x;
        float const dy = q.y - p.y;
        float const length = sqrt(dx * dx + dy * dy);
        if (length <= 0.0f)
            continue;
        float2 const normal = (float2)(dy / length, -dx / length);
        float2 const a = (float2)(p.x, p.y);
        float2 const b = (float2)(q.x, q.y);
        if (maskingInsideQuad(x, y, a + rp * normal, b + rq * normal, b - rq * normal, a - rp * normal))
            return true;
    }
    return false;
}

__kernel void FillImage(DrawMarkerStruct rec, __global ushort* out, imgDesc d)
{
    int const i = get_global_id(0);
    int const j = get_global_id(1);
    if (i >= d.width || j >= d.height)
        return;
    out[maskingSample(d, d.left + i, d.top + j)] = rec.fillColor;
}

__kernel void DrawSegments(DrawMarkerStruct rec, __global const PointStruct* points, unsigned int bytes,
                           __global ushort* out, imgDesc d)
{
    int const i = get_global_id(0);
    int const j = get_global_id(1);
    if (i >= d.width || j >= d.height)
        return;
    int const x = d.left + i;
    int const y = d.top + j;
    unsigned int const n = min(rec.numberOfSegments, bytes / (unsigned int)sizeof(PointStruct));
    if (maskingOnPolyline((float)x, (float)y, points, n, false))
        out[maskingSample(d, x, y)] = rec.fillColor;
}

__kernel void DrawSegments_r2(DrawMarkerStruct rec, __global const PointStruct* points, unsigned int bytes,
                              __global ushort* out, imgDesc d)
{
    int const i = get_global_id(0);
    int const j = get_global_id(1);
    if (i >= d.width || j >= d.height || rec.respectColor == 0)
        return;
    int const x = d.left + i;
    int const y = d.top + j;
    unsigned int const n = min(rec.numberOfSegments, bytes / (unsigned int)sizeof(PointStruct));
    int const at = maskingSample(d, x, y);
    if (out[at] != rec.respectColor && maskingOnPolyline((float)x, (float)y, points, n, true))
        out[at] = rec.fillColor;
}

__kernel void FillPolygon(DrawMarkerStruct rec, __constant PointStruct* points, unsigned int bytes,
                          __global ushort* out, imgDesc d)
{
    int const i = get_global_id(0);
    int const j = get_global_id(1);
    if (i >= d.width || j >= d.height)
        return;
    float const x = (float)(d.left + i);
    float const y = (float)(d.top + j);
    unsigned int const n = min(rec.numberOfSegments, bytes / (unsigned int)sizeof(PointStruct));
    if (n < 3)
        return;
    bool inside = false;
    unsigned int k = n - 1;
    for (unsigned int m = 0; m < n; ++m)
    {
        PointStruct const a = points[m];
        PointStruct const b = points[k];
        if ((a.y >= y) != (b.y >= y) && x <= (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
        k = m;
    }
    if (inside)
        out[maskingSample(d, d.left + i, d.top + j)] = rec.fillColor;
}

// A disc about (xPos, yPos); no host operation launches it.
__kernel void DrawCircle(DrawMarkerStruct rec, __global ushort* out, imgDesc d)
{
    int const i = get_global_id(0);
    int const j = get_global_id(1);
    if (i >= d.width || j >= d.height)
        return;
    float const dx = (float)(d.left + i) - rec.xPos;
    float const dy = (float)(d.top + j) - rec.yPos;
    if (dx * dx + dy * dy <= rec.radius * rec.radius)
        out[maskingSample(d, d.left + i, d.top + j)] = rec.fillColor;
}

// Kept for the record's other users; draws nothing.
__kernel void DrawMarker(DrawMarkerStruct rec, __global ushort* out, imgDesc d)
{
}

#endif

#endif
