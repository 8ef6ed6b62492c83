#include "ShadowHighlightBands.h"

#include <algorithm>

namespace {

bool isQuery(const halide_buffer_t *b) { return b->host == nullptr && b->device == 0; }

bool isPlainFloatImage(const halide_buffer_t *b) {
    return b->type.code == halide_type_float && b->type.bits == 32 && b->type.lanes == 1 && b->dimensions == 3 &&
           b->dim[2].stride == 1 && (b->flags & 2) == 0;
}

bool covers(const halide_dimension_t &given, const halide_dimension_t &required) {
    return given.min <= required.min && given.min + given.extent >= required.min + required.extent;
}

int floorDiv32(int v) { return v >> 5; }

// The generated bounds query widens the input's answer by the input's own
// (meaningless) extent, which its edge clamps use; the region the filter
// needs follows from the output alone: its columns widened to 8 and its rows
// to 16, both ending at the output's last ones.
template <class Call>
int queryInput(Call &call, halide_buffer_t *in, halide_buffer_t *out) {
    const halide_dimension_t o[3] = {out->dim[0], out->dim[1], out->dim[2]};
    const int result = call(out);
    if (result != 0 || in->host != nullptr) return result;
    const int xe = o[0].min + o[0].extent, ye = o[1].min + o[1].extent;
    const int xmin = std::min(o[0].min, xe - 8), ymin = std::min(o[1].min, ye - 16);
    in->dim[0] = {xmin, xe - xmin, 1, 0};
    in->dim[1] = {ymin, ye - ymin, xe - xmin, 0};
    in->dim[2] = {o[2].min, o[2].extent, 1, 0};
    return 0;
}

}  // namespace

int ShadowHighlightBands::bandRows(int64_t maxBandPixels, int width, int height) {
    int64_t rows = width > 0 ? maxBandPixels / width : height;
    rows = std::max<int64_t>(32, rows / 32 * 32);
    return int(std::min<int64_t>(rows, std::max(height, 32)));
}

int ShadowHighlightBands::run(ShadowHighlightFunction fn, int64_t maxBandPixels, halide_buffer_t *in, int32_t p0,
                              int32_t p1, float p2, float p3, float p5, float p9, float p6, float p7, float p8,
                              float p10, float p11, float p12, bool p13, halide_buffer_t *out) {
    auto call = [&](halide_buffer_t *o) { return fn(in, p0, p1, p2, p3, p5, p9, p6, p7, p8, p10, p11, p12, p13, o); };

    if (in && out && isQuery(in) && out->dimensions == 3) return queryInput(call, in, out);
    // Anything unusual goes to one call, whose checks report it exactly.
    if (!in || !out || isQuery(out) || !isPlainFloatImage(in) || !isPlainFloatImage(out)) return call(out);
    const int y0 = out->dim[1].min, height = out->dim[1].extent, width = out->dim[0].extent;
    if (int64_t(width) * height <= maxBandPixels || height < 64) return call(out);

    // Bands are only safe when the whole call would pass its checks: ask the
    // pipeline which input it needs and hand a misfit to one call.
    halide_dimension_t queryDims[3];
    halide_buffer_t query = *in;
    query.host = nullptr;
    query.device = 0;
    query.dim = queryDims;
    for (int d = 0; d < 3; d++) queryDims[d] = in->dim[d];
    if (fn(&query, p0, p1, p2, p3, p5, p9, p6, p7, p8, p10, p11, p12, p13, out) != 0 || query.host != nullptr)
        return call(out);
    for (int d = 0; d < 3; d++)
        if (!covers(in->dim[d], query.dim[d])) return call(out);

    const int step = bandRows(maxBandPixels, width, height);
    const int end = y0 + height;
    int start = y0;
    while (start < end) {
        int next = (floorDiv32(start + step)) * 32;
        if (next - start < 32) next += 32;
        if (end - next < 32) next = end;

        halide_dimension_t bandDims[3] = {out->dim[0], out->dim[1], out->dim[2]};
        bandDims[1].min = start;
        bandDims[1].extent = next - start;
        halide_buffer_t band = *out;
        band.dim = bandDims;
        band.host = out->host + int64_t(start - y0) * out->dim[1].stride * int64_t(sizeof(float));
        const int result = call(&band);
        if (result != 0) return result;
        start = next;
    }
    return 0;
}
