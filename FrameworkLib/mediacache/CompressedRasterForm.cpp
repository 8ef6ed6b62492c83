/*
 * Packs a raster into one self-describing byte array and restores it. The array holds a magic,
 * version and total size, then image sizes, a private map of pixel layout and colour data, the
 * coding parameters, the strips and a closing CRC-32. Samples of one or two bytes normally go
 * through JPEG, with alpha as a separate deflated mask; other rasters take a lossless predictor
 * path. Encoder and decoder must agree on field order, strip split and component order, since the
 * stream carries no tags for them. Internal helpers throw, and the public methods turn exceptions
 * into an error text and an empty result.
 */
#include "CompressedRasterForm.h"
#include "ColorManager.h"

#include <QDataStream>
#include <QMap>
#include <QRect>
#include <QVariant>
#include <QtEndian>

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "DngColorRender.h"
#include "PlainVariantReader.h"

// Written into each header and compared on decoding, so changing it makes every form stored
// earlier unreadable.
const char CompressedRasterForm::kUniqueCameraModel[] = "Brackenfold";

namespace
{
const char kMagic[8] = {'L', 'V', 'R', 'F', '\r', '\n', '\x1a', '\n'};
// The encoder patches the total size in at this offset and the decoder reads it there before any
// parsing, so fields ahead of it cannot change width without changing this number.
constexpr int kSizeOffset = 12;  // after the magic and the format version

// The numbers are stored in the form; renumbering would make existing forms decode with the wrong
// codec.
enum Codec : qint32
{
    CodecJpeg = 0,             // colour planes as JPEG, alpha as a deflated mask
    CodecDeflatePredicted = 1  // every channel deflated after the float predictor
};

// Stored in the form like the codec. The decoder accepts CurveIdentity for 8-bit JPEG samples
// alone and demands one of the other two for 16-bit ones.
enum Curve : qint32
{
    CurveIdentity = 0,  // 8-bit samples as they are
    CurveLinear = 1,
    CurveSquareRoot = 2
};

// Carries the message that encode and decode hand to the caller; it does not leave those two
// methods.
struct FormError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Where the channels of one raster are: which go through JPEG and which is
// the alpha mask.
struct ChannelPlan
{
    int width = 0;
    int height = 0;
    int bytesPerSample = 0;
    int totalChannels = 0;
    // -1 means no alpha. Otherwise the index may lie anywhere among the channels, which is why
    // colour channels are listed by index and not assumed to start at 0.
    int alphaIndex = -1;
    std::vector<int> colorChannels;  // all channels but alpha, in order
};

// Strides are byte counts, and x and y count from the raster's first pixel, not from the origin of
// its area. The products are taken in 64 bits because row times stride can pass the int range on
// large rasters.
inline uint8_t* sampleAddress(const BFImageBuffer& image, int x, int y, int channel)
{
    return static_cast<uint8_t*>(image.data) + int64_t(y) * image.rowStride + int64_t(x) * image.pixelStride +
           int64_t(channel) * image.channelStride;
}

ChannelPlan planFor(const PixelOrganization& organization, int bytesPerSample, int width, int height)
{
    ChannelPlan plan;
    plan.width = width;
    plan.height = height;
    plan.bytesPerSample = bytesPerSample;
    plan.totalChannels = organization.totalChannels;
    if (organization.hasAlpha)
        plan.alphaIndex = organization.AlphaIndex();
    for (int c = 0; c < plan.totalChannels; ++c)
        if (c != plan.alphaIndex)
            plan.colorChannels.push_back(c);
    return plan;
}

// ---- zlib

QByteArray deflateBytes(const uint8_t* bytes, size_t size, int strategy = Z_DEFAULT_STRATEGY)
{
    // The bound from zlib is a little larger than the input and ends up in an int, so half of
    // INT_MAX leaves ample room for it.
    if (size > size_t(INT_MAX) / 2)
        throw FormError("strip too large to deflate");
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        throw FormError("deflate unavailable");
    QByteArray out;
    // With an output buffer of deflateBound's size, a single deflate call with Z_FINISH can
    // complete the stream, so no loop is needed.
    out.resize(int(deflateBound(&z, uLong(size))));
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    // The stream is released before the result is tested, so the throw below does not leak zlib's
    // state.
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw FormError("deflate failed");
    out.resize(int(written));
    return out;
}

// Fills exactly the expected number of bytes or throws. Data that would run past the buffer makes
// uncompress fail, and data that ends early is caught by comparing the written length; without the
// latter the tail of the buffer would keep stale bytes.
void inflateExactly(const QByteArray& in, uint8_t* out, size_t expected)
{
    uLongf written = uLongf(expected);
    int rc = uncompress(out, &written, reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()));
    if (rc != Z_OK || written != expected)
        throw FormError("deflated strip damaged or of the wrong size");
}

// ---- The float predictor. A strip's samples are split into byte planes,
// the most significant first; within a plane each row holds the channels one
// after another. The upper half of the planes (sign, exponent and the top of
// the mantissa for floats) is differenced along each row and deflated; the
// lower half, close to noise in photographs, is kept as it is, which costs
// little ratio and halves the deflate work.

int deflatedPlanes(int bytesPerSample)
{
    // Gives 1 plane for one-byte samples, 1 of 2 for two-byte and 2 of 4 for four-byte ones. The
    // minimum of 1 matters for one-byte samples, where halving would give 0 and leave everything
    // undeflated.
    return std::max(1, bytesPerSample / 2);
}

// Writes rows y0 to y0 + rows - 1 into out, ordered by byte plane, then row, then channel, then x.
// The byte at x of channel c in row r of plane p lands at planeBytes * p + rowPlaneBytes * r + c *
// width + x. unpackPredictedStrip relies on precisely this layout.
void packPredictedStrip(const BFImageBuffer& image, const ChannelPlan& plan, int y0, int rows,
                        std::vector<uint8_t>& out)
{
    const int bps = plan.bytesPerSample;
    const size_t rowPlaneBytes = size_t(plan.width) * size_t(plan.totalChannels);
    const size_t planeBytes = rowPlaneBytes * size_t(rows);
    out.resize(planeBytes * size_t(bps));
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = static_cast<const uint8_t*>(image.data) + int64_t(y0 + r) * image.rowStride;
        for (int c = 0; c < plan.totalChannels; ++c) {
            const uint8_t* samples = row + int64_t(c) * image.channelStride;
            for (int p = 0; p < bps; ++p) {
                // Samples are little-endian in memory, so the most significant byte has the
                // highest offset: for four-byte samples plane 0 takes byte 3 and plane 3 takes
                // byte 0.
                const int k = bps - 1 - p;
                uint8_t* dst = out.data() + planeBytes * size_t(p) + rowPlaneBytes * size_t(r) + size_t(c) * size_t(plan.width);
                for (int x = 0; x < plan.width; ++x)
                    dst[x] = samples[int64_t(x) * image.pixelStride + k];
            }
        }
        for (int p = 0; p < deflatedPlanes(bps); ++p) {
            uint8_t* segment = out.data() + planeBytes * size_t(p) + rowPlaneBytes * size_t(r);
            // Runs from right to left so that each byte is reduced by its neighbour's original
            // value: 10, 12, 15 becomes 10, 2, 3. Differences wrap modulo 256 and continue from
            // one channel into the next, but start afresh on each row. The row must hold at least
            // one byte, or the unsigned start index would wrap around.
            for (size_t i = rowPlaneBytes - 1; i > 0; --i)
                segment[i] = uint8_t(segment[i] - segment[i - 1]);
        }
    }
}

// Reverses packPredictedStrip and overwrites the input buffer while doing so, so the strip cannot
// be unpacked from it a second time.
void unpackPredictedStrip(std::vector<uint8_t>& in, const ChannelPlan& plan, int y0, int rows,
                          const BFImageBuffer& image)
{
    const int bps = plan.bytesPerSample;
    const size_t rowPlaneBytes = size_t(plan.width) * size_t(plan.totalChannels);
    const size_t planeBytes = rowPlaneBytes * size_t(rows);
    for (int r = 0; r < rows; ++r) {
        for (int p = 0; p < deflatedPlanes(bps); ++p) {
            uint8_t* segment = in.data() + planeBytes * size_t(p) + rowPlaneBytes * size_t(r);
            // A running sum from left to right undoes the differences: 10, 2, 3 becomes 10, 12,
            // 15. The cast to a byte undoes wrapping too, as 250 followed by 9 gives 259, stored
            // as 3.
            for (size_t i = 1; i < rowPlaneBytes; ++i)
                segment[i] = uint8_t(segment[i] + segment[i - 1]);
        }
        uint8_t* row = static_cast<uint8_t*>(image.data) + int64_t(y0 + r) * image.rowStride;
        for (int c = 0; c < plan.totalChannels; ++c) {
            uint8_t* samples = row + int64_t(c) * image.channelStride;
            for (int p = 0; p < bps; ++p) {
                const int k = bps - 1 - p;
                const uint8_t* src = in.data() + planeBytes * size_t(p) + rowPlaneBytes * size_t(r) + size_t(c) * size_t(plan.width);
                for (int x = 0; x < plan.width; ++x)
                    samples[int64_t(x) * image.pixelStride + k] = src[x];
            }
        }
    }
}

// ---- The 8-bit encoding curve of 16-bit samples

std::vector<uint8_t> encodingTable(Curve curve, quint32 range)
{
    // One entry for each 16-bit value makes encoding a plain lookup. range must be at least 1, as
    // it is the divisor; values above it share code 255. With range 40000, the value 10000 becomes
    // 128 on the square root curve and 64 on the linear one.
    std::vector<uint8_t> table(65536);
    for (uint32_t v = 0; v < 65536; ++v) {
        double x = double(std::min(v, range)) / double(range);
        double code = curve == CurveSquareRoot ? 255.0 * std::sqrt(x) : 255.0 * x;
        table[v] = uint8_t(std::lround(code));
    }
    return table;
}

// Inverse of encodingTable for the same curve and range, up to the loss of going through 256
// codes. With range 40000, code 128 on the square root curve comes back as 10079 where 10000 went
// in.
std::vector<uint16_t> decodingTable(Curve curve, quint32 range)
{
    std::vector<uint16_t> table(256);
    for (int c = 0; c < 256; ++c) {
        double x = c / 255.0;
        double value = curve == CurveSquareRoot ? double(range) * x * x : double(range) * x;
        table[size_t(c)] = uint16_t(std::lround(std::min(value, 65535.0)));
    }
    return table;
}

// ---- JPEG through TurboJPEG

class TurboHandle
{
public:
    explicit TurboHandle(bool compressor) : m_handle(compressor ? tjInitCompress() : tjInitDecompress())
    {
        // A constructor that throws never has its destructor run, so tjDestroy does not see a null
        // handle.
        if (!m_handle)
            throw FormError("JPEG codec unavailable");
    }
    ~TurboHandle() { tjDestroy(m_handle); }
    // Two copies would destroy the same TurboJPEG handle twice.
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
    tjhandle get() const { return m_handle; }

private:
    tjhandle m_handle;
};

// Compresses tightly packed pixels, three components as RGB and otherwise one as gray. RGB is kept
// at 4:4:4, so chroma is not reduced in resolution.
QByteArray jpegCompress(const TurboHandle& handle, const uint8_t* pixels, int width, int rows, int components)
{
    // A null pointer with size 0 lets TurboJPEG allocate the output itself. That buffer has to go
    // back through tjFree on both the failing and the successful path, after its bytes were
    // copied.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    int pixelFormat = components == 3 ? TJPF_RGB : TJPF_GRAY;
    int subsampling = components == 3 ? TJSAMP_444 : TJSAMP_GRAY;
    int rc = tjCompress2(handle.get(), pixels, width, width * components, rows, pixelFormat, &jpeg, &jpegSize,
                         subsampling, CompressedRasterForm::kJpegQuality, 0);
    if (rc != 0 || !jpeg || jpegSize > static_cast<unsigned long>(INT_MAX)) {
        tjFree(jpeg);
        throw FormError("JPEG encoding failed");
    }
    QByteArray out(reinterpret_cast<const char*>(jpeg), int(jpegSize));
    tjFree(jpeg);
    return out;
}

// Decodes one strip into pixels, resizing the vector to fit. The header's own dimensions are
// compared with the expected ones first, because the buffer is sized from the expected ones and
// the decoder writes as many rows as it is told.
void jpegDecompress(const TurboHandle& handle, const QByteArray& jpeg, int width, int rows, int components,
                    std::vector<uint8_t>& pixels)
{
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData()));
    if (tjDecompressHeader3(handle.get(), bytes, static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling,
                            &colorspace) != 0)
        throw FormError("JPEG strip damaged");
    if (w != width || h != rows)
        throw FormError("JPEG strip of the wrong size");
    pixels.resize(size_t(width) * size_t(rows) * size_t(components));
    int pixelFormat = components == 3 ? TJPF_RGB : TJPF_GRAY;
    if (tjDecompress2(handle.get(), bytes, static_cast<unsigned long>(jpeg.size()), pixels.data(), width,
                      width * components, rows, pixelFormat, 0) != 0)
        throw FormError("JPEG strip damaged");
}

// ---- Encoding

quint32 largestColorValue(const BFImageBuffer& image, const ChannelPlan& plan)
{
    // Alpha is left out, since it is scaled by the raster's maxValue instead; an opaque alpha
    // would otherwise stretch the range and waste codes on colours that do not occur.
    quint32 largest = 0;
    for (int y = 0; y < plan.height; ++y)
        for (int x = 0; x < plan.width; ++x)
            for (int c : plan.colorChannels) {
                uint16_t v;
                // Copied bytewise because the strides do not guarantee that a sample sits on a
                // two-byte boundary.
                std::memcpy(&v, sampleAddress(image, x, y, c), 2);
                largest = std::max<quint32>(largest, v);
            }
    return largest;
}

// Scales alpha to 0..255 with rounding; maxValue must be positive. With maxValue 1023, alpha 512
// gives (130560 + 511) / 1023 = 128. Alpha above maxValue is held at 255. Only one- and two-byte
// samples are handled, which is all the JPEG path passes in.
uint8_t maskValue(const uint8_t* sample, int bytesPerSample, int maxValue)
{
    int64_t alpha = 0;
    if (bytesPerSample == 1)
        alpha = *sample;
    else {
        uint16_t v;
        std::memcpy(&v, sample, 2);
        alpha = v;
    }
    int64_t scaled = (alpha * 255 + maxValue / 2) / maxValue;
    return uint8_t(std::clamp<int64_t>(scaled, 0, 255));
}

// Appends the strip's components in a fixed order: one JPEG for three colour channels together, or
// one gray JPEG per channel for any other count, and last the alpha mask if there is one. Four
// colour channels with alpha thus give five components. decodeOrThrow finds the mask by that
// position.
void encodeJpegStrip(const BFImageBuffer& image, const ChannelPlan& plan, int y0, int rows,
                     const std::vector<uint8_t>& table, const TurboHandle& jpeg, QList<QByteArray>& components)
{
    const int width = plan.width;
    const bool rgb = plan.colorChannels.size() == 3;
    const int groupSize = rgb ? 3 : 1;
    const size_t groups = rgb ? 1 : plan.colorChannels.size();
    // Reused for each group, since jpegCompress returns its own copy of the compressed bytes.
    std::vector<uint8_t> codes(size_t(width) * size_t(rows) * size_t(groupSize));
    for (size_t g = 0; g < groups; ++g) {
        uint8_t* dst = codes.data();
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < groupSize; ++k) {
                    const uint8_t* s = sampleAddress(image, x, y0 + r, plan.colorChannels[g * size_t(groupSize) + size_t(k)]);
                    if (plan.bytesPerSample == 1) {
                        *dst++ = *s;
                    } else {
                        uint16_t v;
                        std::memcpy(&v, s, 2);
                        *dst++ = table[v];
                    }
                }
        components.append(jpegCompress(jpeg, codes.data(), width, rows, groupSize));
    }
    if (plan.alphaIndex >= 0) {
        std::vector<uint8_t> mask(size_t(width) * size_t(rows));
        uint8_t* dst = mask.data();
        // Keeps the division in maskValue from dividing by zero when the raster states no maximum.
        const int maxValue = std::max(1, image.maxValue);
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x)
                *dst++ = maskValue(sampleAddress(image, x, y0 + r, plan.alphaIndex), plan.bytesPerSample, maxValue);
        components.append(deflateBytes(mask.data(), mask.size()));
    }
}

// Serializes what is needed to rebuild the raster's organization. A new field must have a type
// that PlainVariantReader accepts, and the decoder should find a default for it, because forms
// written before will not contain it.
QByteArray privateMapOf(const BFImageBuffer& image)
{
    const PixelOrganization& org = image.organization;
    QMap<QString, QVariant> map;
    const IntRect& a = image.area;
    // QRect stores its last column and row inclusively while the area's right and bottom are
    // exclusive. An area from 10 to 110 is stored with corners 10 and 109, and the decoder adds
    // the 1 back.
    map.insert(QStringLiteral("area"), QRect(QPoint(a.left, a.top), QPoint(a.right - 1, a.bottom - 1)));
    map.insert(QStringLiteral("bpc"), image.bytesPerSample);
    map.insert(QStringLiteral("mcv"), image.maxValue);
    map.insert(QStringLiteral("cspc"), org.colorSpace);
    if (!org.auxData.empty())
        map.insert(QStringLiteral("cri"),
                   QByteArray(reinterpret_cast<const char*>(org.auxData.data()), int(org.auxData.size())));
    // The rest of the organisation, so that the raster comes back as it went in.
    map.insert(QStringLiteral("cmod"), int(org.colorModel));
    map.insert(QStringLiteral("cch"), org.colorChannels);
    map.insert(QStringLiteral("alpha"), org.hasAlpha);
    map.insert(QStringLiteral("amd"), org.alphaMode);
    map.insert(QStringLiteral("aml"), org.alphaLast);
    map.insert(QStringLiteral("rsv"), org.reservedValue);
    map.insert(QStringLiteral("name"), QString::fromStdString(org.label));
    map.insert(QStringLiteral("thumb"), image.userFlag);
    if (org.colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile && org.iccProfile && !org.iccProfile->empty())
        map.insert(QStringLiteral("icc"), QByteArray(reinterpret_cast<const char*>(org.iccProfile->data()),
                                                     int(org.iccProfile->size())));
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version fixes how Qt lays out its types; the decoder sets the same one, so both sides
    // agree whatever Qt they are built with.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << map;
    return bytes;
}

// Checks the raster, picks codec and curve, then writes the header, the strips and the checksum in
// that order. Throws FormError on anything the form cannot represent.
QByteArray encodeOrThrow(const BFImageBuffer& image)
{
    if (!image.data)
        throw FormError("no pixels");
    // Subtracting in 64 bits keeps extreme corner coordinates from overflowing before the size is
    // tested.
    const int64_t width64 = int64_t(image.area.right) - image.area.left;
    const int64_t height64 = int64_t(image.area.bottom) - image.area.top;
    if (width64 <= 0 || height64 <= 0 || width64 > CompressedRasterForm::kMaxSide ||
        height64 > CompressedRasterForm::kMaxSide)
        throw FormError("area empty or too large");
    const int bps = image.bytesPerSample;
    if (bps != 1 && bps != 2 && bps != 4)
        throw FormError("unsupported sample size");
    const int total = image.organization.totalChannels;
    // The form stores the colour channel count and the alpha flag but not the total, so a total
    // that does not follow from these two could not be restored.
    if (total < 1 || total > CompressedRasterForm::kMaxChannels ||
        total != PixelOrganization::TotalChannelsOf(image.organization.colorChannels, image.organization.hasAlpha))
        throw FormError("unsupported channel layout");

    const ChannelPlan plan = planFor(image.organization, bps, int(width64), int(height64));
    // JPEG takes at most 65500 pixels a side; wider rasters go lossless.
    const bool jpeg = bps != 4 && !plan.colorChannels.empty() && plan.width <= 65500;
    const Codec codec = jpeg ? CodecJpeg : CodecDeflatePredicted;
    Curve curve = CurveIdentity;
    quint32 range = 255;
    std::vector<uint8_t> table;
    if (jpeg && bps == 2) {
        // The square root curve spends more of the 256 codes on dark values, which suits
        // camera-native samples that have no tone curve yet.
        curve = image.organization.colorSpace == ColorManager::kCameraNative ? CurveSquareRoot : CurveLinear;
        // Measured over the whole raster, so all strips share one table and no brightness step
        // appears between them. An entirely black raster gives 0, raised to 1 because the table
        // divides by it.
        range = std::max<quint32>(1, largestColorValue(image, plan));
        table = encodingTable(curve, range);
    }

    const int stripRows = CompressedRasterForm::kStripRows;
    // Rounds up so that a partial last strip counts: with strips of 256 rows, 600 rows make 3
    // strips, the last of 88 rows.
    const int stripCount = (plan.height + stripRows - 1) / stripRows;

    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream.writeRawData(kMagic, sizeof kMagic);
    // The size is not known yet; eight zero bytes hold its place until the strips are written.
    stream << CompressedRasterForm::kFormatVersion << quint64(0);
    stream << QString::fromLatin1(CompressedRasterForm::kUniqueCameraModel);
    stream << qint32(image.organization.colorSpace == ColorManager::kCameraNative ? 0 : 1);  // colorimetric reference
    stream << qint32(plan.height) << qint32(plan.width);                                 // final size
    stream << qint32(0) << qint32(0) << qint32(plan.width) << qint32(plan.height);     // default crop
    stream << privateMapOf(image);
    // Everything the decoder needs to lay out the strips is written before them, so it can reject
    // a bad layout without touching strip data.
    stream << qint32(codec) << qint32(curve) << range << qint32(stripRows) << qint32(stripCount);

    std::unique_ptr<TurboHandle> jpegHandle;
    if (jpeg)
        jpegHandle = std::make_unique<TurboHandle>(true);
    // Lives outside the loop so that its memory is reused from strip to strip.
    std::vector<uint8_t> packed;
    for (int s = 0; s < stripCount; ++s) {
        const int y0 = s * stripRows;
        const int rows = std::min(stripRows, plan.height - y0);
        QList<QByteArray> components;
        if (jpeg) {
            encodeJpegStrip(image, plan, y0, rows, table, *jpegHandle, components);
        } else {
            packPredictedStrip(image, plan, y0, rows, packed);
            // End of the planes to deflate. A strip of 100 x 10 pixels with 3 two-byte channels
            // packs into 6000 bytes, split at 3000: the high bytes are deflated, the low bytes
            // stored raw.
            const size_t split = packed.size() / size_t(bps) * size_t(deflatedPlanes(bps));
            // After differencing, smooth areas turn into runs of equal bytes, which Z_RLE finds
            // without a costly search for matches.
            components.append(deflateBytes(packed.data(), split, Z_RLE));
            components.append(QByteArray(reinterpret_cast<const char*>(packed.data() + split), int(packed.size() - split)));
        }
        stream << qint32(components.size());
        for (const QByteArray& component : components)
            stream << component;
    }
    if (stream.status() != QDataStream::Ok)
        throw FormError("could not write the form");

    // The stated size includes the four checksum bytes still to come. It has to be patched in
    // before the CRC is taken, because the CRC covers the size field as well.
    const quint64 total64 = quint64(out.size()) + 4;
    qToBigEndian(total64, out.data() + kSizeOffset);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())));
    stream << crc;
    return out;
}

// ---- Decoding

struct FormFields
{
    int width = 0;
    int height = 0;
    QMap<QString, QVariant> map;
    qint32 codec = 0;
    qint32 curve = 0;
    // Largest colour value of the encoded raster, the scale for decodingTable. It is used for
    // 16-bit JPEG samples and is checked to lie in 1..65535 for the JPEG codec.
    quint32 range = 0;
    qint32 stripRows = 0;
    qint32 stripCount = 0;
};

// A missing field gives the caller's default, but one that is present and not convertible to an
// int throws, so damage is not mistaken for absence.
int intField(const QMap<QString, QVariant>& map, const char* key, int absent)
{
    auto it = map.constFind(QLatin1String(key));
    if (it == map.constEnd())
        return absent;
    bool ok = false;
    int value = it->toInt(&ok);
    if (!ok)
        throw FormError(QStringLiteral("private data field %1 damaged").arg(QLatin1String(key)).toStdString());
    return value;
}

// Tests the stored number before it is cast to ColorModel, so a value outside the listed models
// does not reach the pixel organization.
bool knownColorModel(int model)
{
    switch (model) {
    case ColorModelRGB:
    case ColorModelCMYK:
    case ColorModelLab:
    case ColorModelGray:
    case ColorModelPlanar:
    case ColorModelDuotone:
    case ColorModelSingleChannel:
        return true;
    default:
        return false;
    }
}

// Deflate expands at most 1032 to 1; a stream claiming more is damaged.
constexpr int64_t kMaxDeflateRatio = 1032;

// A cheap plausibility test that inflates nothing: 1000 deflated bytes may claim at most 1064 *
// 1032 = 1098048 bytes. The extra 64 gives tiny streams some slack. Passing does not prove the
// stream valid; inflateExactly decides that later.
bool deflatedCanHold(const QByteArray& deflated, size_t expected)
{
    return int64_t(expected) <= (int64_t(deflated.size()) + 64) * kMaxDeflateRatio;
}

// The form's JPEG strips are baseline Huffman-coded, which spends at least
// two bits on every 8x8 block; a strip announcing more blocks than its bytes
// can hold (or any other coding) is damaged.
bool jpegCanHold(const TurboHandle& handle, const QByteArray& jpeg, int width, int rows, int components)
{
    int w = 0, h = 0, subsampling = 0, colorspace = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.constData()));
    if (tjDecompressHeader3(handle.get(), bytes, static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling,
                            &colorspace) != 0 || w != width || h != rows)
        return false;
    const int64_t blocks = ((int64_t(width) + 7) / 8) * ((int64_t(rows) + 7) / 8) * components;
    // Two bits a block means four blocks a byte. An RGB strip of 1024 x 256 has 128 * 32 * 3 =
    // 12288 blocks and so needs at least 3072 bytes.
    return blocks <= int64_t(jpeg.size()) * 4;
}

// Works from the outside in: magic, size and checksum first, then the header fields, then all
// strips measured, and only then the image allocated and filled. Throws on the first mismatch.
// unsupportedColorData is set just when the colour data's version is the reason, so the caller can
// tell that from damage.
BFImageBufferPtr decodeOrThrow(const QByteArray& form, bool& unsupportedColorData)
{
    const int headerBytes = int(sizeof kMagic) + 4 + 8;
    // The smallest size that lets the size field and the trailing checksum be read without leaving
    // the array: 20 header bytes and 4 of CRC.
    if (form.size() < headerBytes + 4 || std::memcmp(form.constData(), kMagic, sizeof kMagic) != 0)
        throw FormError("not a compressed raster");
    const quint64 declared = qFromBigEndian<quint64>(form.constData() + kSizeOffset);
    if (declared != quint64(form.size()))
        throw FormError("compressed raster truncated or padded");
    const quint32 storedCrc = qFromBigEndian<quint32>(form.constData() + form.size() - 4);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(form.constData()), uInt(form.size() - 4)));
    if (crc != storedCrc)
        throw FormError("compressed raster damaged (checksum)");

    // Shares the caller's bytes instead of copying them, so form must outlive body, as it does
    // within this call. The checksum is cut off so that atEnd after the last strip is a meaningful
    // test.
    QByteArray body = QByteArray::fromRawData(form.constData(), form.size() - 4);
    QDataStream stream(body);
    stream.setVersion(QDataStream::Qt_5_15);
    stream.skipRawData(int(sizeof kMagic));
    quint32 version = 0;
    quint64 size = 0;
    QString model;
    qint32 reference = 0, finalHeight = 0, finalWidth = 0, cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    QByteArray privateData;
    // The order must match the writes in encodeOrThrow. The reference and crop fields are read to
    // advance the stream; the checks below use the final size.
    stream >> version >> size >> model >> reference >> finalHeight >> finalWidth >> cropX >> cropY >> cropW >>
        cropH >> privateData;
    if (stream.status() != QDataStream::Ok || version != CompressedRasterForm::kFormatVersion ||
        model != QLatin1String(CompressedRasterForm::kUniqueCameraModel))
        throw FormError("unknown compressed raster version");

    FormFields f;
    f.width = finalWidth;
    f.height = finalHeight;
    if (f.width < 1 || f.height < 1 || f.width > CompressedRasterForm::kMaxSide ||
        f.height > CompressedRasterForm::kMaxSide)
        throw FormError("compressed raster size out of range");
    {
        // Only the plain types the form writes: QVariant's own loader would
        // hand any type in the bytes to QtGui.
        QDataStream mapStream(privateData);
        mapStream.setVersion(QDataStream::Qt_5_15);
        f.map = PlainVariantReader(mapStream).readMap();
        if (mapStream.status() != QDataStream::Ok)
            throw FormError("private data damaged or of a type the form never writes");
        // Bytes left after the map mean its length and content disagree.
        if (!mapStream.atEnd())
            throw FormError("private data damaged");
    }
    stream >> f.codec >> f.curve >> f.range >> f.stripRows >> f.stripCount;
    if (stream.status() != QDataStream::Ok)
        throw FormError("compressed raster header damaged");

    // Every size in 64 bits: the stored corners may be anywhere in the int range.
    const QVariant areaValue = f.map.value(QStringLiteral("area"));
    if (areaValue.userType() != QMetaType::QRect)
        throw FormError("private area missing");
    const QRect area = areaValue.toRect();
    const int64_t areaWidth = int64_t(area.right()) - area.left() + 1;
    const int64_t areaHeight = int64_t(area.bottom()) - area.top() + 1;
    // The exclusive right and bottom edges are later computed in int, so they must fit there as
    // well as match the stated size.
    if (areaWidth != f.width || areaHeight != f.height || int64_t(area.left()) + f.width > INT_MAX ||
        int64_t(area.top()) + f.height > INT_MAX)
        throw FormError("private area does not match the image size");
    // The default 0 is not a valid sample size, so a form without this field is rejected by the
    // test below.
    const int bps = intField(f.map, "bpc", 0);
    const int maxValue = intField(f.map, "mcv", 0);
    const int colorSpace = intField(f.map, "cspc", PixelOrganization::kColorSpaceUnassigned);
    const int colorModel = intField(f.map, "cmod", ColorModelRGB);
    const bool hasAlpha = f.map.value(QStringLiteral("alpha")).toBool();
    const int colorChannels = intField(f.map, "cch", 3);
    if (bps != 1 && bps != 2 && bps != 4)
        throw FormError("unsupported sample size");
    if (colorChannels < 1 || int64_t(colorChannels) + (hasAlpha ? 1 : 0) > CompressedRasterForm::kMaxChannels ||
        !knownColorModel(colorModel))
        throw FormError("unsupported channel layout");
    // Ties the strip count to height and strip rows, so the loops below can trust each strip to
    // have at least one row and the strips together to cover the image exactly.
    if (f.stripRows < 1 || f.stripRows > CompressedRasterForm::kMaxSide ||
        f.stripCount != (int64_t(f.height) + f.stripRows - 1) / f.stripRows)
        throw FormError("strip layout does not match the image size");
    if (f.codec == CodecJpeg) {
        // One-byte samples must use the identity curve and two-byte samples must not, since the
        // decoding table is built for two-byte samples only.
        if (bps == 4 || f.curve < CurveIdentity || f.curve > CurveSquareRoot || (bps == 1) != (f.curve == CurveIdentity) ||
            f.range < 1 || f.range > 65535 || f.width > 65500)
            throw FormError("unsupported sample encoding");
    } else if (f.codec != CodecDeflatePredicted) {
        throw FormError("unsupported sample encoding");
    }

    const QByteArray cri = f.map.value(QStringLiteral("cri")).toByteArray();
    std::vector<char> criBytes(cri.constBegin(), cri.constEnd());
    if (!DngColorRender::isSupportedVersion(criBytes)) {
        // Set before the throw, because the caller reads the flag after the exception has been
        // caught.
        unsupportedColorData = true;
        throw FormError("colour rendering data of an unsupported version");
    }

    PixelOrganization org(static_cast<ColorModel>(colorModel), colorChannels, hasAlpha);
    // The freshly built organization supplies the default for each optional field that the form
    // does not hold.
    org.alphaMode = intField(f.map, "amd", org.alphaMode);
    org.alphaLast = intField(f.map, "aml", org.alphaLast);
    org.reservedValue = intField(f.map, "rsv", org.reservedValue);
    org.label = f.map.value(QStringLiteral("name")).toString().toStdString();
    org.auxData.assign(cri.constBegin(), cri.constEnd());
    if (colorSpace == PixelOrganization::kColorSpaceEmbeddedProfile) {
        const QByteArray icc = f.map.value(QStringLiteral("icc")).toByteArray();
        // The encoder leaves out an empty profile, so an embedded profile space without bytes has
        // nothing to refer to and becomes sRGB.
        if (icc.isEmpty())
            org.SetColorSpace(ColorManager::kSRGB);
        else
            org.SetEmbeddedProfile(std::make_shared<PixelOrganization::ProfileData>(icc.constBegin(), icc.constEnd()));
    } else {
        org.SetColorSpace(colorSpace);
    }

    const ChannelPlan plan = planFor(org, bps, f.width, f.height);
    const bool rgb = plan.colorChannels.size() == 3;
    const int groupSize = rgb ? 3 : 1;
    const int groups = rgb ? 1 : int(plan.colorChannels.size());
    // For JPEG, RGB with alpha gives 2 and four channels with alpha give 5. The predicted codec
    // has two components, the deflated planes and the raw ones.
    const int expectedComponents =
        f.codec == CodecJpeg ? groups + (plan.alphaIndex >= 0 ? 1 : 0) : 2;
    std::unique_ptr<TurboHandle> jpegHandle;
    if (f.codec == CodecJpeg)
        jpegHandle = std::make_unique<TurboHandle>(false);

    // Every strip is read and measured against the rows it must fill before
    // the image is allocated, so that the declared size is bounded by the
    // bytes actually present.
    std::vector<QList<QByteArray>> strips;
    for (int s = 0; s < f.stripCount; ++s) {
        const int y0 = s * f.stripRows;
        const int rows = std::min(f.stripRows, f.height - y0);
        qint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok || count != expectedComponents)
            throw FormError("strip damaged");
        QList<QByteArray> components;
        for (int i = 0; i < count; ++i) {
            QByteArray component;
            stream >> component;
            components.append(component);
        }
        if (stream.status() != QDataStream::Ok)
            throw FormError("strip truncated");
        const size_t stripPixels = size_t(f.width) * size_t(rows);
        bool fits = true;
        if (f.codec == CodecDeflatePredicted) {
            const size_t bytes = stripPixels * size_t(plan.totalChannels) * size_t(bps);
            const size_t split = bytes / size_t(bps) * size_t(deflatedPlanes(bps));
            // The raw half must match to the byte, since it is copied without a further check. For
            // one-byte samples all planes are deflated, so the raw component must be present but
            // empty.
            fits = size_t(components[1].size()) == bytes - split && deflatedCanHold(components[0], split);
        } else {
            for (int g = 0; g < groups && fits; ++g)
                fits = jpegCanHold(*jpegHandle, components[g], f.width, rows, groupSize);
            if (plan.alphaIndex >= 0)
                fits = fits && deflatedCanHold(components[groups], stripPixels);
        }
        if (!fits)
            throw FormError("strip of the wrong size");
        strips.push_back(components);
    }
    if (!stream.atEnd())
        throw FormError("unexpected data after the last strip");

    // Back to exclusive edges; the range test on the stored area keeps these sums within int.
    const IntRect rect(area.left(), area.top(), area.left() + f.width, area.top() + f.height);
    auto image = std::make_shared<BFImageBuffer>(org, rect, bps, f.map.value(QStringLiteral("thumb")).toBool());
    // Set before the strips are filled, although the mask is scaled with the local copy below.
    image->maxValue = maxValue;

    std::vector<uint16_t> table;
    if (f.codec == CodecJpeg && bps == 2)
        table = decodingTable(static_cast<Curve>(f.curve), f.range);
    // A negative stored maximum would make alpha negative, so it is raised to 0.
    const int maskMax = std::max(0, maxValue);

    std::vector<uint8_t> pixels;
    for (int s = 0; s < f.stripCount; ++s) {
        const int y0 = s * f.stripRows;
        const int rows = std::min(f.stripRows, f.height - y0);
        const QList<QByteArray>& components = strips[size_t(s)];

        if (f.codec == CodecDeflatePredicted) {
            // Resized on each pass because the last strip may be shorter. The split is then
            // derived from this size by the encoder's formula, and the two must stay the same.
            pixels.resize(size_t(f.width) * size_t(plan.totalChannels) * size_t(bps) * size_t(rows));
            const size_t split = pixels.size() / size_t(bps) * size_t(deflatedPlanes(bps));
            inflateExactly(components[0], pixels.data(), split);
            std::memcpy(pixels.data() + split, components[1].constData(), pixels.size() - split);
            unpackPredictedStrip(pixels, plan, y0, rows, *image);
            continue;
        }
        for (int g = 0; g < groups; ++g) {
            jpegDecompress(*jpegHandle, components[g], f.width, rows, groupSize, pixels);
            const uint8_t* src = pixels.data();
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < f.width; ++x)
                    for (int k = 0; k < groupSize; ++k) {
                        // The mirror of the channel lookup in encodeJpegStrip: for RGB k picks the
                        // channel, for single planes g does.
                        uint8_t* d = sampleAddress(*image, x, y0 + r, plan.colorChannels[size_t(g * groupSize + k)]);
                        if (bps == 1) {
                            *d = *src++;
                        } else {
                            uint16_t v = table[*src++];
                            std::memcpy(d, &v, 2);
                        }
                    }
        }
        if (plan.alphaIndex >= 0) {
            pixels.resize(size_t(f.width) * size_t(rows));
            inflateExactly(components[groups], pixels.data(), pixels.size());
            const uint8_t* src = pixels.data();
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < f.width; ++x) {
                    // Adding 127 rounds to the nearest value. With a maximum of 1023, mask value
                    // 128 gives (130944 + 127) / 255 = 514, so an alpha of 512 returns slightly
                    // changed after passing through 8 bits.
                    const int64_t alpha = (int64_t(*src++) * maskMax + 127) / 255;
                    uint8_t* d = sampleAddress(*image, x, y0 + r, plan.alphaIndex);
                    if (bps == 1) {
                        *d = uint8_t(std::min<int64_t>(alpha, 255));
                    } else {
                        // Capped at the sample's largest value, since the stored maximum may
                        // exceed what two bytes hold and the cast would wrap.
                        uint16_t v = uint16_t(std::min<int64_t>(alpha, 65535));
                        std::memcpy(d, &v, 2);
                    }
                }
        }
    }
    return image;
}

// The error pointer is optional; callers that pass null simply get no text.
void setError(QString* error, const char* text)
{
    if (error)
        *error = QString::fromUtf8(text);
}
}  // namespace

// An empty array signals failure, and error is written only then. bad_alloc derives from
// std::exception, so its handler has to come first to give its own text.
QByteArray CompressedRasterForm::encode(const BFImageBuffer& raster, QString* error)
{
    try {
        return encodeOrThrow(raster);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
    } catch (const std::exception& e) {
        setError(error, e.what());
    }
    return QByteArray();
}

// Returns null on failure, because the assignment to image is skipped when decodeOrThrow throws.
// If the pointer is given, unsupportedColorData is written on success and failure alike, while
// error is left untouched on success.
BFImageBufferPtr CompressedRasterForm::decode(const QByteArray& form, QString* error, bool* unsupportedColorData)
{
    bool unsupported = false;
    BFImageBufferPtr image;
    try {
        image = decodeOrThrow(form, unsupported);
    } catch (const std::bad_alloc&) {
        setError(error, "out of memory");
    } catch (const std::exception& e) {
        setError(error, e.what());
    }
    if (unsupportedColorData)
        *unsupportedColorData = unsupported;
    return image;
}

// Looks at the first eight bytes only, so a truncated or damaged form can still pass; decode does
// the full checks. Shorter input is refused before the comparison could read past its end.
bool CompressedRasterForm::hasMagic(const QByteArray& bytes)
{
    return bytes.size() >= int(sizeof kMagic) && std::memcmp(bytes.constData(), kMagic, sizeof kMagic) == 0;
}
