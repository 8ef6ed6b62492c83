/*
 * Parses a layered image document from memory, front to back, into a PsdDocument. readBytes checks
 * the header, cuts the input into length-prefixed sections and hands each to its own helper
 * through a bounded Cursor, so a wrong length inside one section cannot reach into the next. The
 * order matters: the resources say whether a composite exists, and the layer section says whether
 * that composite has transparency. Pixel data are decoded as big-endian, then swapped to native
 * order, and the white matte is removed last. The first failure ends the parse and comes back as a
 * Status.
 */
#include "PsdReader.h"

#include "PsdPackBits.h"
#include "PsdWhiteMatte.h"
#include "PsdZip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace
{
using Status = PsdReader::Status;

constexpr uint16_t kResourceThumbnail = 0x040C;
constexpr uint16_t kResourceIcc = 0x040F;
constexpr uint16_t kResourceVersionInfo = 0x0421;
constexpr uint32_t kThumbnailJpegFormat = 1;
// Six 32-bit fields and two 16-bit ones stand before the JPEG bytes: 6 * 4 + 2 * 2 = 28.
constexpr size_t kThumbnailHeaderSize = 28;

// Big-endian reads over a byte range that never step past its end.
class Cursor
{
public:
    Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - position_; }
    size_t position() const { return position_; }
    const uint8_t* here() const { return data_ + position_; }

    bool skip(uint64_t count)
    {
        // The count stays 64 bits wide until it has passed this test, so a large product is
        // refused rather than cut down by the cast. The position does not move on failure.
        if (count > remaining())
            return false;
        position_ += size_t(count);
        return true;
    }
    bool u8(uint8_t& value)
    {
        if (remaining() < 1)
            return false;
        value = data_[position_++];
        return true;
    }
    bool u16(uint16_t& value)
    {
        if (remaining() < 2)
            return false;
        value = uint16_t((data_[position_] << 8) | data_[position_ + 1]);
        position_ += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        // Each byte is widened before the shift; as a plain int, a byte of 128 or more shifted by
        // 24 would not fit.
        value = (uint32_t(data_[position_]) << 24) | (uint32_t(data_[position_ + 1]) << 16) |
                (uint32_t(data_[position_ + 2]) << 8) | uint32_t(data_[position_ + 3]);
        position_ += 4;
        return true;
    }
    // A sub-range of length bytes starting here; the cursor moves past it.
    bool section(uint32_t length, Cursor& inner)
    {
        if (length > remaining())
            return false;
        // inner counts from its own position 0 and ends after length bytes, whatever the outer
        // range still holds.
        inner = Cursor(here(), length);
        position_ += length;
        return true;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
};

// Walks the resource blocks until the section is used up. Blocks with other ids are stepped over
// by their length, and of two profile blocks the later one wins. The cursor is a copy, so the
// caller's does not move.
Status readResources(Cursor resources, PsdDocument& document)
{
    while (resources.remaining() > 0) {
        uint32_t signature = 0;
        uint16_t id = 0;
        uint8_t nameLength = 0;
        if (!resources.u32(signature) || !resources.u16(id) || !resources.u8(nameLength))
            return Status::BadLength;
        if (signature != 0x3842494D)  // "8BIM"
            return Status::BadLength;
        // The name and its length byte together take an even number of bytes.
        const uint32_t namePadded = (uint32_t(nameLength) + 1 + 1) / 2 * 2 - 1;
        uint32_t length = 0;
        // A name of 0 bytes skips 1 here (2 with its length byte); names of 4 and of 5 bytes both
        // skip 5 (6 with it).
        if (!resources.skip(namePadded) || !resources.u32(length))
            return Status::BadLength;
        Cursor data(nullptr, 0);
        if (!resources.section(length, data))
            return Status::BadLength;
        // The stated length leaves out the pad byte after odd data. The last block of the section
        // may come without it.
        if ((length & 1) != 0 && resources.remaining() > 0)
            resources.skip(1);

        switch (id) {
        case kResourceIcc:
            document.iccProfile.assign(data.here(), data.here() + length);
            break;
        case kResourceVersionInfo: {
            uint32_t version = 0;
            uint8_t merged = 1;
            // A block too short for both fields leaves the flag as it was.
            if (data.u32(version) && data.u8(merged))
                document.hasRealMergedData = merged != 0;
            break;
        }
        case kResourceThumbnail: {
            uint32_t format = 0;
            uint32_t width = 0;
            uint32_t height = 0;
            // These breaks leave the switch, not the loop: a thumbnail that cannot be used is
            // dropped and the document still loads.
            if (length < kThumbnailHeaderSize || !data.u32(format) || !data.u32(width) || !data.u32(height))
                break;
            if (format != kThumbnailJpegFormat || width == 0 || height == 0)
                break;
            // 12 of the 28 header bytes have been read, so 16 remain. The length test above
            // guarantees that they are there.
            data.skip(kThumbnailHeaderSize - 12);
            document.thumbnailWidth = width;
            document.thumbnailHeight = height;
            document.thumbnailJpeg.assign(data.here(), data.here() + data.remaining());
            break;
        }
        default:
            break;
        }
    }
    return Status::Ok;
}

// Works in place on whole samples. The value is put together from its bytes, so the result is
// right on hosts of either byte order: 0x12 0x34 becomes the number 0x1234. memcpy avoids any
// demand on alignment.
void toNativeSamples(std::vector<uint8_t>& plane)
{
    for (size_t i = 0; i + 1 < plane.size(); i += 2) {
        const uint16_t value = uint16_t((plane[i] << 8) | plane[i + 1]);
        std::memcpy(&plane[i], &value, 2);
    }
}

// Inflates total bytes of one stream at data into planes of planeBytes each,
// keeping the first planes.size() of them, and undoes the prediction of
// compression 3 on every kept plane.
Status inflatePlanes(const uint8_t* data, size_t size, uint16_t compression, uint32_t width, uint32_t height,
                     int bytesPerSample, uint64_t planeBytes, uint64_t planeCount,
                     std::vector<std::vector<uint8_t>>& planes)
{
    // keep and total differ when the stream holds channels nobody asked for. With 5 channels
    // stored and 4 planes wanted, 4 planes are kept while the stream must still inflate to 5.
    const uint64_t keep = planeBytes * uint64_t(planes.size());
    const uint64_t total = planeBytes * planeCount;
    // Tested before the buffer is made, so a short stream that claims huge dimensions costs no
    // memory.
    if (total > PsdZip::maxInflatedSize(size))
        return Status::BadZipData;
    std::vector<uint8_t> bytes(static_cast<size_t>(keep));
    if (!PsdZip::inflateExact(data, size, bytes.data(), size_t(keep), size_t(total)))
        return Status::BadZipData;
    for (size_t c = 0; c < planes.size(); ++c) {
        const uint8_t* start = bytes.data() + c * size_t(planeBytes);
        planes[c].assign(start, start + planeBytes);
        // Prediction is undone while the samples are still big-endian. The callers swap them to
        // native order afterwards, the reverse of the order in which the writer prepares them.
        if (compression == 3)
            PsdZip::unpredict(planes[c].data(), width, height, bytesPerSample);
    }
    return Status::Ok;
}

// One layer channel: its compression, then its samples over width × height.
Status readLayerChannel(Cursor data, uint32_t width, uint32_t height, const PsdDocument& document,
                        uint16_t& compression, std::vector<uint8_t>& plane)
{
    if (!data.u16(compression))
        return Status::BadLength;
    const int bytesPerSample = document.bytesPerSample();
    const uint64_t rowBytes = uint64_t(width) * uint64_t(bytesPerSample);
    const uint64_t planeBytes = rowBytes * height;
    plane.clear();
    // A layer with no width or no height is valid. Its compression has been read by now and its
    // plane stays empty.
    if (planeBytes == 0)
        return Status::Ok;
    if (compression == 0) {
        if (planeBytes > data.remaining())
            return Status::Truncated;
        plane.assign(data.here(), data.here() + planeBytes);
    } else if (compression == 1) {
        // The row lengths come first, 2 bytes for each row. Testing the whole table here means
        // that the reads in the loop below cannot fail.
        if (uint64_t(height) * 2 > data.remaining())
            return Status::Truncated;
        std::vector<uint16_t> lengths(height);
        uint64_t codedTotal = 0;
        for (uint16_t& length : lengths) {
            data.u16(length);
            codedTotal += length;
        }
        if (codedTotal > data.remaining())
            return Status::Truncated;
        // A repeat packet makes at most 128 bytes out of 2, or 64 for each coded byte, so 100
        // coded bytes can never fill more than 6400. Larger planes are refused before they are
        // allocated.
        if (planeBytes > codedTotal * 64)
            return Status::BadRunLength;
        plane.resize(size_t(planeBytes));
        for (uint32_t y = 0; y < height; ++y) {
            if (!PsdPackBits::decode(data.here(), lengths[y], plane.data() + size_t(y) * rowBytes, size_t(rowBytes)))
                return Status::BadRunLength;
            // The step is the stated length. decode has already insisted that the row uses up
            // exactly that many bytes.
            data.skip(lengths[y]);
        }
    } else if (compression == 2 || compression == 3) {
        // A layer channel has a stream to itself, so one plane is both kept and expected.
        std::vector<std::vector<uint8_t>> planes(1);
        const Status status =
            inflatePlanes(data.here(), data.remaining(), compression, width, height, bytesPerSample, planeBytes, 1, planes);
        if (status != Status::Ok)
            return status;
        plane.swap(planes[0]);
    } else {
        return Status::UnsupportedCompression;
    }
    // All the codings above leave big-endian samples in plane, so one swap here serves them all.
    if (bytesPerSample == 2)
        toNativeSamples(plane);
    return Status::Ok;
}

// The transparency flag is the sign of the layer count. With readFirstLayer
// the layer records are walked and the first layer's channels decoded.
Status readLayerSection(Cursor section, PsdDocument& document, const PsdReader::Options& options)
{
    // Set ahead of the early returns, because readBytes needs it even when the section is too
    // short to hold anything.
    document.hasLayerSection = section.remaining() > 0;
    if (section.remaining() < 4)
        return Status::Ok;
    uint32_t layerInfoLength = 0;
    section.u32(layerInfoLength);
    if (layerInfoLength > section.remaining())
        return Status::BadLength;
    Cursor info(section.here(), layerInfoLength);
    uint16_t count = 0;
    // Layer info without room for a count means no layers, which is not an error.
    if (layerInfoLength < 2 || !info.u16(count))
        return Status::Ok;
    // 0xFFFF reads as -1: one layer, and the composite has transparency. 0x0001 is one layer
    // without it.
    document.transparency = int16_t(count) < 0;
    if (!options.readFirstLayer)
        return Status::Ok;

    // Widened to int before abs, so that -32768 has a positive counterpart.
    const int layers = std::abs(int(int16_t(count)));
    std::vector<uint32_t> firstLengths;
    uint32_t layerWidth = 0;
    uint32_t layerHeight = 0;
    // Channel data of every layer follows all the records; the first layer's
    // comes first.
    for (int layer = 0; layer < layers; ++layer) {
        uint32_t top = 0;
        uint32_t left = 0;
        uint32_t bottom = 0;
        uint32_t right = 0;
        uint16_t channels = 0;
        if (!info.u32(top) || !info.u32(left) || !info.u32(bottom) || !info.u32(right) || !info.u16(channels))
            return Status::BadLength;
        if (channels > PsdDocument::kMaxChannels)
            return Status::BadLength;
        for (uint16_t c = 0; c < channels; ++c) {
            uint16_t id = 0;
            uint32_t length = 0;
            if (!info.u16(id) || !info.u32(length))
                return Status::BadLength;
            // Later layers are walked just to find where the records end. Their ids and lengths
            // are not kept.
            if (layer == 0) {
                document.layerChannelIds.push_back(int16_t(id));
                firstLengths.push_back(length);
            }
        }
        uint32_t signature = 0;
        uint32_t extraLength = 0;
        Cursor extra(nullptr, 0);
        // The 8 bytes skipped are the blend mode key and four one-byte fields. Taking the extra
        // data as a section moves info to the next record however much of it is read below.
        if (!info.u32(signature) || signature != 0x3842494D || !info.skip(8) || !info.u32(extraLength) ||
            !info.section(extraLength, extra))
            return Status::BadLength;
        if (layer != 0)
            continue;
        // The edges are signed and may be negative. Their difference is taken in 64 bits because
        // two 32-bit edges can lie further apart than 32 signed bits can hold.
        const int64_t height = int64_t(int32_t(bottom)) - int64_t(int32_t(top));
        const int64_t width = int64_t(int32_t(right)) - int64_t(int32_t(left));
        if (height < 0 || width < 0 || height > PsdDocument::kMaxDimension || width > PsdDocument::kMaxDimension)
            return Status::BadLength;
        // Limits the layer as the composite is limited, before any of its channels is decoded.
        if (width * height > options.maxPixels)
            return Status::TooLarge;
        document.layerTop = int32_t(top);
        document.layerLeft = int32_t(left);
        document.layerBottom = int32_t(bottom);
        document.layerRight = int32_t(right);
        layerWidth = uint32_t(width);
        layerHeight = uint32_t(height);
        // Mask data and blending ranges, then the padded name.
        uint32_t length = 0;
        uint8_t nameLength = 0;
        // The conditions run from left to right and reuse length for both blocks, so their order
        // is the order of the fields. The name is measured against what remains because assign
        // reads straight from the pointer.
        if (!extra.u32(length) || !extra.skip(length) || !extra.u32(length) || !extra.skip(length) ||
            !extra.u8(nameLength) || nameLength > extra.remaining())
            return Status::BadLength;
        document.layerName.assign(reinterpret_cast<const char*>(extra.here()), nameLength);
    }
    for (size_t c = 0; c < firstLengths.size(); ++c) {
        Cursor channel(nullptr, 0);
        // Taken for skipped channels too; otherwise the next channel would start at the wrong
        // byte.
        if (!info.section(firstLengths[c], channel))
            return Status::Truncated;
        // Ids below -1 belong to masks, whose size need not be that of the layer.
        if (document.layerChannelIds[c] < -1)
            continue;
        uint16_t compression = 0;
        std::vector<uint8_t> plane;
        const Status status = readLayerChannel(channel, layerWidth, layerHeight, document, compression, plane);
        if (status != Status::Ok)
            return status;
        document.layerChannelCompression.push_back(compression);
        document.layerChannels.push_back(std::move(plane));
    }
    // Only the kept channels keep their ids.
    std::vector<int16_t> kept;
    // Ids, compressions and planes are matched by index, so the ids passed over above have to go.
    // It happens only now because the loop needed the full list beside firstLengths.
    for (int16_t id : document.layerChannelIds) {
        if (id >= -1)
            kept.push_back(id);
    }
    document.layerChannelIds.swap(kept);
    return Status::Ok;
}

// keep: the planes stay in the document; without it the data are only
// checked (their lengths, every run-length row decoded into one scratch row,
// a deflate stream inflated through a small buffer) and the document holds
// no plane.
Status readComposite(Cursor data, PsdDocument& document, int wanted, bool keep)
{
    uint16_t compression = 0;
    if (!data.u16(compression))
        return Status::Truncated;
    const uint64_t rowBytes = uint64_t(document.width) * uint64_t(document.bytesPerSample());
    // Counts the rows of every stored channel, wanted or not, since the table of row lengths
    // covers them all.
    const uint64_t rows = uint64_t(document.height) * uint64_t(document.channelCount);
    const uint64_t planeBytes = document.planeBytes();
    // Refused here, before the casts to size_t below could cut the value on a host with a narrow
    // size_t.
    if (planeBytes > std::numeric_limits<size_t>::max() / 2)
        return Status::TooLarge;

    if (compression == 0) {
        // Just the wanted planes have to be present. They come first, so a raw composite cut off
        // in its extra channels still reads.
        if (planeBytes * uint64_t(wanted) > data.remaining())
            return Status::Truncated;
        if (!keep)
            return Status::Ok;
        document.channels.assign(size_t(wanted), std::vector<uint8_t>());
        for (int c = 0; c < wanted; ++c) {
            document.channels[size_t(c)].assign(data.here(), data.here() + planeBytes);
            data.skip(planeBytes);
        }
    } else if (compression == 1) {
        // Row byte counts of every row of every channel, then the rows.
        if (rows * 2 > data.remaining())
            return Status::Truncated;
        // The table gets a cursor of its own, and data moves on to the first coded row.
        Cursor counts(data.here(), size_t(rows * 2));
        data.skip(rows * 2);
        std::vector<uint16_t> lengths(static_cast<size_t>(rows));
        for (uint64_t r = 0; r < rows; ++r)
            counts.u16(lengths[size_t(r)]);
        // The table runs channel by channel, so the wanted rows are its first entries.
        const uint64_t wantedRows = uint64_t(document.height) * uint64_t(wanted);
        uint64_t wantedTotal = 0;
        for (uint64_t r = 0; r < wantedRows; ++r)
            wantedTotal += lengths[size_t(r)];
        if (wantedTotal > data.remaining())
            return Status::Truncated;
        // Two coded bytes give at most 128 row bytes, so the stated lengths
        // bound the rows before any plane is allocated.
        if (planeBytes * uint64_t(wanted) > wantedTotal * 64)
            return Status::BadRunLength;
        document.channels.assign(size_t(keep ? wanted : 0), std::vector<uint8_t>());
        std::vector<uint8_t> scratch(keep ? 0 : size_t(rowBytes));
        size_t row = 0;
        for (int c = 0; c < wanted; ++c) {
            uint8_t* plane = scratch.data();
            if (keep) {
                document.channels[size_t(c)].resize(size_t(planeBytes));
                plane = document.channels[size_t(c)].data();
            }
            // row is not reset between planes as y is: at a height of 100, the first row of the
            // second plane has its length in entry 100.
            for (uint32_t y = 0; y < document.height; ++y, ++row) {
                const uint16_t length = lengths[row];
                uint8_t* const out = keep ? plane + size_t(y) * rowBytes : plane;
                if (!PsdPackBits::decode(data.here(), length, out, size_t(rowBytes))) {
                    // Planes filled before the damaged row are dropped, so a failed read leaves no
                    // partial composite.
                    document.channels.clear();
                    return Status::BadRunLength;
                }
                data.skip(length);
            }
        }
    } else if ((compression == 2 || compression == 3) && !keep) {
        // Inflated through a small buffer of its own and dropped: no plane
        // is made. Prediction does not change the stream's size.
        const uint64_t total = planeBytes * uint64_t(document.channelCount);
        // The total covers all stored channels, because they share one stream. The cheap bound
        // comes first and spares the inflating when the data are too few.
        if (total > PsdZip::maxInflatedSize(data.remaining()) ||
            !PsdZip::inflateExact(data.here(), data.remaining(), nullptr, 0, size_t(total)))
            return Status::BadZipData;
    } else if (compression == 2 || compression == 3) {
        // One stream holds every channel of the composite, one after another.
        document.channels.assign(size_t(wanted), std::vector<uint8_t>());
        // The size of document.channels tells inflatePlanes how many planes to keep, so it has to
        // be set before the call.
        const Status status = inflatePlanes(data.here(), data.remaining(), compression, document.width,
                                            document.height, document.bytesPerSample(), planeBytes,
                                            document.channelCount, document.channels);
        if (status != Status::Ok) {
            document.channels.clear();
            return status;
        }
    } else {
        return Status::UnsupportedCompression;
    }
    if (document.depth == 16) {
        // After a mere check there are no planes and the loop does nothing.
        for (std::vector<uint8_t>& plane : document.channels)
            toNativeSamples(plane);
    }
    return Status::Ok;
}
}  // namespace

// Loads the whole file into memory and leaves the parsing to readBytes. If the file cannot be
// opened or read, document is not touched.
PsdReader::Status PsdReader::readFile(const std::string& path, PsdDocument& document, const Options& options)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Status::OpenFailed;
    std::vector<uint8_t> bytes;
    Status status = Status::Ok;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        status = Status::OpenFailed;
    } else {
        const long size = std::ftell(file);
        if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
            status = Status::OpenFailed;
        } else {
            try {
                bytes.resize(size_t(size));
            } catch (const std::bad_alloc&) {
                status = Status::TooLarge;
            }
            // An empty file skips the read and goes on to readBytes, which answers NotDocument.
            if (status == Status::Ok && size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
                status = Status::OpenFailed;
        }
    }
    std::fclose(file);
    if (status != Status::Ok)
        return status;
    return readBytes(bytes.data(), bytes.size(), document, options);
}

PsdReader::Status PsdReader::readBytes(const uint8_t* data, size_t size, PsdDocument& document,
                                       const Options& options)
{
    // Clears what an earlier read left behind. After a failure further down, document holds the
    // fields read up to that point.
    document = PsdDocument();
    // Null data count as empty input, whatever size says.
    Cursor cursor(data, data ? size : 0);

    uint32_t signature = 0;
    uint16_t version = 0;
    // Fewer than 6 bytes are reported as NotDocument; Truncated is for input that has shown the
    // right signature.
    if (!cursor.u32(signature) || !cursor.u16(version))
        return Status::NotDocument;
    if (signature != 0x38425053 || version != 1)  // "8BPS"
        return Status::NotDocument;
    uint16_t channels = 0;
    // Six reserved bytes come before the channel count, and the height is stored ahead of the
    // width.
    if (!cursor.skip(6) || !cursor.u16(channels) || !cursor.u32(document.height) || !cursor.u32(document.width) ||
        !cursor.u16(document.depth) || !cursor.u16(document.colorMode))
        return Status::Truncated;
    document.channelCount = channels;
    if (channels < 1 || channels > PsdDocument::kMaxChannels)
        return Status::BadLength;
    // Both sides are checked against the format's limit before they are multiplied, and the
    // product is taken in 64 bits.
    if (document.width < 1 || document.height < 1 || document.width > PsdDocument::kMaxDimension ||
        document.height > PsdDocument::kMaxDimension ||
        int64_t(document.width) * int64_t(document.height) > options.maxPixels)
        return Status::TooLarge;
    if (document.depth != 8 && document.depth != 16)
        return Status::UnsupportedDepth;
    // A count of 0 marks a colour mode that is not handled.
    const int colors = document.colorChannelCount();
    if (colors == 0)
        return Status::UnsupportedMode;
    // More channels than the mode needs are accepted, fewer are not.
    if (channels < colors)
        return Status::BadLength;

    uint32_t length = 0;
    Cursor section(nullptr, 0);
    // Colour mode data: only indexed and duotone documents have any.
    if (!cursor.u32(length) || !cursor.section(length, section))
        return Status::Truncated;

    if (!cursor.u32(length) || !cursor.section(length, section))
        return Status::Truncated;
    // Has to run before the composite is considered, since the merged-data flag comes from here.
    Status status = readResources(section, document);
    if (status != Status::Ok)
        return status;

    if (!cursor.u32(length) || !cursor.section(length, section))
        return Status::Truncated;
    status = readLayerSection(section, document, options);
    if (status != Status::Ok)
        return status;

    // A flat document has no other image than its composite, so the flag counts only beside a
    // layer section. The test precedes the options, so callers that skip the pixels get this
    // status as well.
    if (!document.hasRealMergedData && document.hasLayerSection)
        return Status::NoCompositeImage;
    if (!options.readComposite && !options.checkComposite)
        return Status::Ok;
    const bool alpha = document.compositeHasAlpha();
    // An RGB document with transparency wants 4 planes. Stored channels beyond these are not kept.
    const int wanted = colors + (alpha ? 1 : 0);
    status = readComposite(Cursor(cursor.here(), cursor.remaining()), document, wanted, options.readComposite);
    // The planes are in native order by now, as the matte code expects. Without readComposite
    // there are none to work on.
    if (status == Status::Ok && alpha && options.readComposite)
        PsdWhiteMatte::remove(document.channels, colors, document.bytesPerSample());
    return status;
}

const char* PsdReader::statusText(Status status)
{
    // With no default label, compilers that warn about unhandled enumerators can point out a new
    // Status. The return at the end covers values outside the enum.
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::OpenFailed:
        return "cannot open or read the file";
    case Status::NotDocument:
        return "not a document";
    case Status::Truncated:
        return "truncated";
    case Status::BadLength:
        return "bad length or count";
    case Status::UnsupportedDepth:
        return "unsupported depth";
    case Status::UnsupportedMode:
        return "unsupported colour mode";
    case Status::UnsupportedCompression:
        return "unsupported compression";
    case Status::TooLarge:
        return "too large";
    case Status::BadRunLength:
        return "bad run-length data";
    case Status::BadZipData:
        return "bad deflate data";
    case Status::NoCompositeImage:
        return "no composite image";
    }
    return "unknown";
}
