/*
 * Turns an image upright by walking the output pixels and working out which stored pixel belongs
 * at each. The orientation code travels in the buffer's organisation. Results are relabelled 1, so
 * a second pass returns the same buffer and does not turn it again.
 */
#include "ImageOrientation.h"

#include <cstring>

#include "ProgressAbortDelegate.h"

int imageOrientationCode(const PixelOrganization& organization)
{
    return organization.reservedValue;
}

void setImageOrientationCode(PixelOrganization& organization, int code)
{
    organization.reservedValue = code;
}

BFImageBufferPtr orientImageBuffer(const BFImageBufferPtr& source, const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source || source->area.IsEmpty())
        return nullptr;
    if (progress && progress->AbortRequested())
        return nullptr;
    int code = imageOrientationCode(source->organization);
    if (code < 0 || code > 8)
        code = 1;  // an unknown code is left as stored
    if (code <= 1) {
        // This relabels the caller's own buffer, and the result shares its pixels.
        setImageOrientationCode(source->organization, 1);
        return source;
    }

    const int W = source->Width();
    const int H = source->Height();
    const bool turned = code >= 5;
    const int outW = turned ? H : W;
    const int outH = turned ? W : H;
    // The top-left corner stays put: a 4 x 3 area at (10, 20) turned by code 6 ends at (13, 24).
    const IntRect area(source->area.left, source->area.top, source->area.left + outW, source->area.top + outH);
    PixelOrganization org(source->organization);
    setImageOrientationCode(org, 1);
    auto out = std::make_shared<BFImageBuffer>(org, area, source->bytesPerSample, source->userFlag);
    out->maxValue = source->maxValue;

    const int channels = source->organization.totalChannels;
    const int bps = source->bytesPerSample;
    // Interleaved pixels move as one block; planar ones channel by channel.
    const bool planar = source->IsPlanar();
    const int blocks = planar ? channels : 1;
    const size_t blockBytes = planar ? size_t(bps) : size_t(bps) * size_t(channels);
    auto* src = static_cast<const unsigned char*>(source->data);
    auto* dst = static_cast<unsigned char*>(out->data);

    for (int Y = 0; Y < outH; ++Y) {
        // Aborts are polled every 64 rows; the partly filled copy is then dropped.
        if ((Y & 63) == 0 && progress) {
            if (progress->AbortRequested())
                return nullptr;
            progress->UpdateProgress(double(Y) / outH);
        }
        for (int X = 0; X < outW; ++X) {
            int sx = X, sy = Y;
            // Maps output back to source. With code 6, W = 4 and H = 3, output (0, 0) reads stored
            // (0, 2), so the bottom-left pixel becomes the top-left.
            switch (code) {
            case 2: sx = W - 1 - X; break;
            case 3: sx = W - 1 - X; sy = H - 1 - Y; break;
            case 4: sy = H - 1 - Y; break;
            case 5: sx = Y; sy = X; break;                  // transposed
            case 6: sx = Y; sy = H - 1 - X; break;
            case 7: sx = W - 1 - Y; sy = H - 1 - X; break;  // transversed
            default: sx = W - 1 - Y; sy = X; break;  // 8
            }
            // Widened before multiplying, so offsets in large images do not overflow 32 bits.
            const unsigned char* s = src + int64_t(sy) * source->rowStride + int64_t(sx) * source->pixelStride;
            unsigned char* d = dst + int64_t(Y) * out->rowStride + int64_t(X) * out->pixelStride;
            for (int b = 0; b < blocks; ++b)
                std::memcpy(d + b * out->channelStride, s + b * source->channelStride, blockBytes);
        }
    }
    return out;
}
