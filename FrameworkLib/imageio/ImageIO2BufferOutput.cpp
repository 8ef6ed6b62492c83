// ImageIO2: writing buffers of any layout to files, and buffers as QImage.
#include "ImageIO2.h"
#include "ColorManager.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ImageOrientation.h"

namespace {

// Gets pixel buffers into the form that a file writer or Qt can take. On the way to a file, a
// planar buffer is interleaved first. A buffer that already suits the target then goes through as
// it is, and any other is converted sample by sample, to 16 bits for TIFF and 8 bits for the rest,
// before the writer for the type gets it. On the way to a QImage, the pixel memory is shared where
// Qt has a matching format, and 16-bit gray alone is converted. Both conversions find their
// samples through the strides and take the white level from one helper.
constexpr int kTiffType = 4;

// v scaled from 0..max to 0..255, rounded; samples above max are clamped
// instead of wrapping. With max 32768 this is (v * 255 + 16384) >> 15.
inline unsigned char scaleTo8(uint32_t v, uint32_t max)
{
    v = std::min(v, max);
    // The product needs 64 bits, and max must not be zero. Half of max is added so that the
    // division rounds: 16384 of 32768 gives (4177920 + 16384) / 32768 = 128.
    return static_cast<unsigned char>((uint64_t(v) * 255 + max / 2) / max);
}

// v scaled from 0..max to 0..65535, truncating; clamped at max.
inline uint16_t scaleTo16(uint32_t v, uint32_t max)
{
    v = std::min(v, max);
    // A full 8-bit range spreads exactly, since 65535 / 255 is 257. With max 32768, the middle
    // value 16384 gives 32767, the half being dropped.
    return static_cast<uint16_t>(uint64_t(v) * 65535 / max);
}

// Takes every size but 1 as two bytes in the machine's own order, so float samples must go to
// floatSample instead.
inline uint32_t integerSample(const unsigned char* p, int bytesPerSample)
{
    if (bytesPerSample == 1)
        return *p;
    uint16_t v;
    // Strides may put a sample at an odd address, so it is copied out rather than read through a
    // cast pointer.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float floatSample(const unsigned char* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The sample value that stands for white. A buffer that states none counts as 255 for one byte and
// 32768 otherwise, so the result is never zero and can be divided by.
uint32_t maximumOf(const BFImageBuffer& image)
{
    if (image.maxValue > 0)
        return uint32_t(image.maxValue);
    return image.bytesPerSample == 1 ? 255u : 32768u;
}

// x and y count from the buffer's first pixel, not from the area's left and top, and are not
// checked against the size. The widening to 64 bits comes before each product, so offsets into
// large images do not overflow.
const unsigned char* sampleAt(const BFImageBuffer& image, int x, int y, int channel)
{
    return static_cast<const unsigned char*>(image.data) + int64_t(y) * image.rowStride + int64_t(x) * image.pixelStride +
           int64_t(channel) * image.channelStride;
}

// The interleaved copy of a planar buffer; the colour space and profile travel with it.
BFImageBufferPtr interleavedCopy(const BFImageBuffer& source)
{
    PixelOrganization org(ColorModelRGB, source.organization.colorChannels, source.organization.hasAlpha);
    setImageOrientationCode(org, 0);
    if (source.organization.colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile)
        org.SetEmbeddedProfile(source.organization.iccProfile);
    else
        org.SetColorSpace(source.organization.colorSpace);
    auto out = std::make_shared<BFImageBuffer>(org, source.area, source.bytesPerSample);
    out->maxValue = source.maxValue;
    out->userFlag = source.userFlag;
    const int n = source.organization.totalChannels;
    const int w = source.Width();
    const int h = source.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < n; ++c)
                std::memcpy(static_cast<unsigned char*>(out->data) + int64_t(y) * out->rowStride + int64_t(x) * out->pixelStride +
                                int64_t(c) * out->channelStride,
                            sampleAt(source, x, y, c), size_t(source.bytesPerSample));
    return out;
}

// The organisation of a converted buffer: interleaved RGB of k channels. All
// channels of a source with alpha are kept only for TIFF, and then the alpha
// stays marked as alpha.
PixelOrganization convertedOrganization(const BFImageBuffer& source, int k, bool keepColorSpace)
{
    // RGBA kept whole (k = 4) becomes three colours plus alpha. Cut to k = 3 it has no alpha left
    // to mark, and four colour channels without alpha stay four colours.
    const bool alpha = source.organization.hasAlpha && k == source.organization.totalChannels && k > 3;
    PixelOrganization org(ColorModelRGB, alpha ? k - 1 : k, alpha);
    const int space = source.organization.colorSpace;
    if (space == PixelOrganization::kColorSpaceEmbeddedProfile && source.organization.iccProfile)
        org.SetEmbeddedProfile(source.organization.iccProfile);
    else if (!keepColorSpace && space == PixelOrganization::kColorSpaceUnassigned)
        org.SetColorSpace(ColorManager::kSRGB);
    else
        org.SetColorSpace(space);
    return org;
}

}  // namespace

WriteImageResult ImageIO2::writeImageFile(const BFImageBuffer& image, const QString& path, int fileType)
{
    WriteImageResult result;
    try {
        if (image.IsPlanar())
            return writeImageFile(*interleavedCopy(image), path, fileType);

        std::shared_ptr<ImageIO2> writer = createForType(fileType);
        if (!writer)
            return result;
        ImageSaveOptions options;
        options.fileType = fileType;
        writer->setSaveOptions(options);

        const int s = image.bytesPerSample;
        if (s != 1 && s != 2 && s != 4)
            return result;
        const int n = image.organization.totalChannels;
        if (n < 1 || image.area.IsEmpty())
            return result;
        const bool tiff = fileType == kTiffType;
        // TIFF keeps extra channels, so four stay four. Everything else comes out as three,
        // whether channels are dropped or a gray one is repeated.
        const int k = (tiff && n > 3) ? n : 3;
        const int outBytes = tiff ? 2 : 1;
        const uint32_t outMax = tiff ? 65535u : 255u;
        const uint32_t m = maximumOf(image);
        const int w = image.Width();
        const int h = image.Height();

        BFImageBufferPtr toWrite;
        // Samples can go out untouched only if size, channel count and white level all match. A
        // 16-bit RGB buffer with white at 32768 fails the last test for TIFF and is rescaled, or
        // it would come out at half brightness.
        if (s != 4 && n >= 3 && s == outBytes && n == k && m == outMax) {
            toWrite = std::make_shared<BFImageBuffer>(image);
        } else {
            const bool keepSpace = s != 4 && n >= 3;
            PixelOrganization org = convertedOrganization(image, k, keepSpace);
            // The orientation code is carried over for integer sources with three or more
            // channels, and is 0 for the others.
            setImageOrientationCode(org, keepSpace ? imageOrientationCode(image.organization) : 0);
            toWrite = std::make_shared<BFImageBuffer>(org, image.area, outBytes);
            toWrite->maxValue = int(outMax);
            // One or two channels (gray, gray with alpha) spread the first into R, G and B.
            const bool spread = n < 3;
            for (int y = 0; y < h; ++y) {
                auto* row = static_cast<unsigned char*>(toWrite->data) + int64_t(y) * toWrite->rowStride;
                for (int x = 0; x < w; ++x) {
                    for (int c = 0; c < k; ++c) {
                        const unsigned char* src = sampleAt(image, x, y, spread ? 0 : c);
                        uint32_t value;
                        if (s == 4) {
                            float v = floatSample(src);
                            if (!(v > 0.0f))
                                v = 0.0f;  // NaN included
                            else if (v > 1.0f)
                                v = 1.0f;
                            // TIFF rounds and the 8-bit form truncates: 0.5 becomes 32768 in the
                            // one and 127 in the other. The clamp above keeps the casts in range.
                            value = tiff ? uint32_t(std::floor(double(v) * 65535.0 + 0.5)) : uint32_t(v * 255.0f);
                        } else {
                            const uint32_t v = integerSample(src, s);
                            value = tiff ? scaleTo16(v, m) : scaleTo8(v, m);
                        }
                        if (tiff) {
                            const uint16_t v16 = uint16_t(value);
                            // Pixels are packed k samples apart within a row, while the row's
                            // start comes from rowStride, so padding at the row's end does no
                            // harm.
                            std::memcpy(row + (int64_t(x) * k + c) * 2, &v16, 2);
                        } else {
                            row[int64_t(x) * k + c] = static_cast<unsigned char>(value);
                        }
                    }
                }
            }
        }
        return writer->writeImage(toWrite, path, nullptr);
    } catch (const std::exception&) {
        // A failed allocation or other standard exception reaches the caller as a default result,
        // not as a throw.
        return WriteImageResult();
    }
}

WriteImageResult ImageIO2::writeBufferToFile(const BFImageBuffer& image, const QString& path, int fileType)
{
    return writeImageFile(image, path, fileType);
}

namespace {

// Qt calls this when the last QImage using the memory goes. It drops one share of the buffer, and
// the pixels themselves go with the last share.
void releaseBuffer(void* info)
{
    delete static_cast<BFImageBufferPtr*>(info);
}

}  // namespace

std::shared_ptr<QImage> ImageIO2::toQImage(BFImageBufferPtr image)
{
    if (!image || image->area.IsEmpty() || image->IsPlanar() || !image->data)
        return nullptr;
    const PixelOrganization& org = image->organization;
    const int w = image->Width();
    const int h = image->Height();
    std::shared_ptr<QImage> result;

    QImage::Format shared = QImage::Format_Invalid;
    if (org.colorModel == ColorModelRGB && image->bytesPerSample == 1 && org.colorChannels == 3)
        shared = org.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    else if (org.colorModel == ColorModelGray && image->bytesPerSample == 1 && org.totalChannels == 1)
        shared = QImage::Format_Grayscale8;

    if (shared != QImage::Format_Invalid) {
        // Qt takes the stride as an int, and RGBA8888 needs exactly four bytes per pixel, so other
        // layouts are refused rather than misread.
        if (image->rowStride > INT32_MAX || (org.hasAlpha && org.totalChannels != 4))
            return nullptr;
        // The image holds a share of the buffer, so it stays valid after the caller lets go.
        result = std::make_shared<QImage>(static_cast<uchar*>(image->Values(0)), w, h, int(image->rowStride), shared,
                                          releaseBuffer, new BFImageBufferPtr(image));
    } else if (org.colorModel == ColorModelGray && image->bytesPerSample == 2 && org.totalChannels == 1) {
        // This image has its own memory, unlike the shared formats above. White is scaled to 255,
        // so with max 32768 a sample of 8192 shows as 64.
        const uint32_t m = maximumOf(*image);
        result = std::make_shared<QImage>(w, h, QImage::Format_Grayscale8);
        // QImage reports a failed allocation by being null, and its scan lines must not be used
        // then.
        if (result->isNull())
            return nullptr;
        for (int y = 0; y < h; ++y) {
            uchar* out = result->scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = scaleTo8(integerSample(sampleAt(*image, x, y, 0), 2), m);
        }
    } else {
        return nullptr;
    }
    // The QImage starts at 0, 0, so the area's position survives only as this offset.
    result->setOffset(QPoint(image->area.left, image->area.top));
    return result;
}
