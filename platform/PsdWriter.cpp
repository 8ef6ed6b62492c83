/*
 * Builds the bytes of a document and replaces a file with them. encodeParts prepares samples and
 * codes them in two rounds of parallel tasks, then lays out header, resources, layer section and
 * composite in a single thread. Its result is a head and a list of pieces whose order is the
 * file's order. encode joins them into one buffer, and writeFile puts that buffer under a
 * temporary name before renaming it over the target. A document whose planes and counts do not
 * agree is refused before any coding starts.
 */
#include "PsdWriter.h"

#include "ParallelDeflate.h"
#include "ParallelTasks.h"
#include "PsdPackBits.h"
#include "PsdWhiteMatte.h"
#include "PsdZip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint16_t kResourceThumbnail = 0x040C;
constexpr uint16_t kResourceIcc = 0x040F;
constexpr uint16_t kResourceVersionInfo = 0x0421;
// Goes with the samples from predictedRows that the layer coders are given; the two have to change
// together.
constexpr uint16_t kLayerCompression = 3;

// Appends big-endian fields to a vector that belongs to the caller and must outlive this object.
class Output
{
public:
    explicit Output(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v)
    {
        bytes_.push_back(uint8_t(v >> 8));
        bytes_.push_back(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void text(const char* s) { raw(s, std::strlen(s)); }
    size_t size() const { return bytes_.size(); }
    // Reserves a 32-bit length to be filled by patch.
    size_t placeholder()
    {
        // An index rather than a pointer, because later appends may move the vector's storage.
        const size_t at = bytes_.size();
        u32(0);
        return at;
    }
    void patch(size_t at, uint32_t v)
    {
        bytes_[at] = uint8_t(v >> 24);
        bytes_[at + 1] = uint8_t(v >> 16);
        bytes_[at + 2] = uint8_t(v >> 8);
        bytes_[at + 3] = uint8_t(v);
    }
    void padTo(size_t start, size_t multiple)
    {
        // Counts from start, not from the beginning of the vector, so a block can be aligned
        // within itself.
        while ((bytes_.size() - start) % multiple != 0)
            bytes_.push_back(0);
    }

private:
    std::vector<uint8_t>& bytes_;
};

void resource(Output& out, uint16_t id, const std::vector<uint8_t>& data)
{
    out.text("8BIM");
    out.u16(id);
    out.u16(0);  // empty name, padded to even
    // The length is that of the data alone. The pad byte below is not part of it, and the reader
    // skips it separately.
    out.u32(uint32_t(data.size()));
    out.raw(data.data(), data.size());
    if (data.size() % 2 != 0)
        out.u8(0);
}

std::vector<uint8_t> thumbnailResource(const PsdDocument& document)
{
    std::vector<uint8_t> bytes;
    Output out(bytes);
    // Bytes in a row of 24-bit pixels, rounded up to a multiple of 4: a width of 10 takes 30 bytes
    // and gives 271 / 32 * 4 = 32.
    const uint32_t widthBytes = (document.thumbnailWidth * 24 + 31) / 32 * 4;
    out.u32(1);  // JPEG RGB
    out.u32(document.thumbnailWidth);
    out.u32(document.thumbnailHeight);
    out.u32(widthBytes);
    out.u32(widthBytes * document.thumbnailHeight);
    out.u32(uint32_t(document.thumbnailJpeg.size()));
    out.u16(24);
    out.u16(1);
    out.raw(document.thumbnailJpeg.data(), document.thumbnailJpeg.size());
    return bytes;
}

std::vector<uint8_t> versionResource()
{
    std::vector<uint8_t> bytes;
    Output out(bytes);
    out.u32(1);
    out.u8(1);  // has real merged data
    const char16_t writer[] = u"Lumivane";
    // Counts 16-bit units without the terminator, and has to agree with the loop below.
    out.u32(8);
    for (int i = 0; i < 8; ++i)
        out.u16(uint16_t(writer[i]));
    out.u32(0);  // reader name, empty
    out.u32(1);
    return bytes;
}

// Rows of the document's coding go in bands, so that every core has work.
constexpr uint32_t kBandRows = 64;

// Rounds up, so the last band may be short: 130 rows make 3 bands of 64, 64 and 2.
uint32_t bandCount(uint32_t height) { return (height + kBandRows - 1) / kBandRows; }

// size bytes of native samples in the file's order (16-bit samples big-endian).
void fileOrder(const uint8_t* samples, size_t size, int bytesPerSample, uint8_t* target)
{
    if (bytesPerSample != 2) {
        std::memcpy(target, samples, size);
        return;
    }
    for (size_t i = 0; i + 1 < size; i += 2) {
        uint16_t v = 0;
        std::memcpy(&v, samples + i, 2);
        // Shifting the value gives the high byte first on any host.
        target[i] = uint8_t(v >> 8);
        target[i + 1] = uint8_t(v);
    }
}

// Rows first..end of a plane of native samples, in file order at the same
// place in target.
void fileOrderRows(const std::vector<uint8_t>& plane, size_t rowBytes, uint32_t first, uint32_t end,
                   int bytesPerSample, uint8_t* target)
{
    // Source and target share the offset, so bands write to separate ranges and can run at the
    // same time without a lock.
    const size_t begin = size_t(first) * rowBytes;
    fileOrder(plane.data() + begin, size_t(end - first) * rowBytes, bytesPerSample, target + begin);
}

// Rows first..end of a plane as stored with prediction: in file order, each
// row turned into differences.
void predictedRows(const PsdDocument& document, const std::vector<uint8_t>& plane, uint32_t first, uint32_t end,
                   uint8_t* target)
{
    const size_t rowBytes = size_t(document.width) * size_t(document.bytesPerSample());
    // The swap comes before the prediction, because the reader takes the differences back before
    // it swaps.
    fileOrderRows(plane, rowBytes, first, end, document.bytesPerSample(), target);
    PsdZip::predict(target + size_t(first) * rowBytes, document.width, end - first, document.bytesPerSample());
}

// The run-length rows first..end of a plane of native samples: row lengths
// into counts, codings into data.
void codeRows(const std::vector<uint8_t>& plane, size_t rowBytes, int bytesPerSample, uint32_t first, uint32_t end,
              std::vector<uint16_t>& counts, std::vector<uint8_t>& data)
{
    // 8-bit rows are coded straight from the plane and need no scratch row.
    std::vector<uint8_t> row(bytesPerSample == 2 ? rowBytes : 0);
    for (uint32_t y = first; y < end; ++y) {
        const size_t before = data.size();
        const uint8_t* samples = plane.data() + size_t(y) * rowBytes;
        if (bytesPerSample == 2) {
            fileOrder(samples, rowBytes, bytesPerSample, row.data());
            samples = row.data();
        }
        PsdPackBits::encode(samples, rowBytes, data);
        // encode appends to data, so the growth is the coded length of this row.
        counts.push_back(uint16_t(data.size() - before));
    }
}

bool consistent(const PsdDocument& document)
{
    const int colors = document.colorChannelCount();
    if (colors == 0 || (document.depth != 8 && document.depth != 16))
        return false;
    if (document.width < 1 || document.height < 1 || document.width > PsdDocument::kMaxDimension ||
        document.height > PsdDocument::kMaxDimension)
        return false;
    const size_t count = document.channels.size();
    // The colour planes and at most one alpha plane can be written. A document read from a file
    // with further channels keeps the file's channelCount but holds fewer planes, so it is refused
    // as it stands.
    if (count != document.channelCount || count < size_t(colors) || count > size_t(colors) + 1)
        return false;
    for (const std::vector<uint8_t>& plane : document.channels) {
        // The code after this check finds rows by multiplication alone and depends on full planes.
        if (plane.size() != document.planeBytes())
            return false;
    }
    if (document.compositeCompression > 3 || document.thumbnailJpeg.size() > 0x7FFFFFFF ||
        document.iccProfile.size() > 0x7FFFFFFF)
        return false;
    return true;
}
}  // namespace

bool PsdWriter::encodeParts(const PsdDocument& document, std::vector<uint8_t>& head,
                            std::vector<std::vector<uint8_t>>& rest)
{
    if (!consistent(document))
        return false;
    const size_t rowBytes = size_t(document.width) * size_t(document.bytesPerSample());
    const int colors = document.colorChannelCount();
    const bool alpha = document.channels.size() > size_t(colors);
    const size_t channelCount = document.channels.size();

    const size_t planeBytes = document.planeBytes();
    const int bytesPerSample = document.bytesPerSample();
    const uint32_t bands = bandCount(document.height);
    // The name decides whether a layer is written: an empty one gives a flat document.
    const bool layered = !document.layerName.empty();
    const uint16_t composite = document.compositeCompression;

    // The layer keeps straight colour; the composite is matted with white
    // where it has transparency, as the format's merged data is, and carries
    // the alpha at every depth: our reader and programs without layers read
    // only the composite, and an 8-bit document with transparency would
    // open opaque there. The codings are cut into bands of rows and
    // pieces of streams that all cores share; each lands at its own place, so
    // the bytes are those of coding everything one after the other.
    std::vector<std::vector<uint8_t>> matted;
    std::vector<std::unique_ptr<uint8_t[]>> layerSamples(layered ? channelCount : 0);
    {
        // First round: the matted copy and the layer samples. Both read document.channels alone,
        // so neither waits for the other. Coding the composite needs the finished copy and
        // therefore belongs to the second round.
        ParallelTasks tasks;
        if (alpha)
            tasks.add([&] { matted = PsdWhiteMatte::applied(document.channels, colors, bytesPerSample); });
        for (size_t c = 0; c < layerSamples.size(); ++c) {
            // Left uninitialized, since the bands together write every byte.
            layerSamples[c].reset(new uint8_t[planeBytes]);
            for (uint32_t b = 0; b < bands; ++b) {
                // c and b are captured by value because the loops have moved on by the time the
                // task runs. The rest is captured by reference and has to live until run returns.
                tasks.add([&, c, b] {
                    predictedRows(document, document.channels[c], b * kBandRows,
                                  std::min(document.height, (b + 1) * kBandRows), layerSamples[c].get());
                });
            }
        }
        tasks.run();
    }
    // A reference in both cases, so an opaque document is not copied.
    const std::vector<std::vector<uint8_t>>& compositePlanes = alpha ? matted : document.channels;

    // Layer channels are stored with deflate and prediction; a deflated
    // composite is one stream that holds all the channels.
    std::vector<ParallelDeflate> layerCoders;
    // With the room set aside, emplace_back does not move coders that are already built.
    layerCoders.reserve(layerSamples.size());
    for (size_t c = 0; c < layerSamples.size(); ++c)
        layerCoders.emplace_back(layerSamples[c].get(), planeBytes);
    // One slot for each channel and band, at c * bands + b, so no two tasks share a vector. With 3
    // bands, band 2 of channel 1 is slot 5, and going through the slots in order gives the file's
    // row order.
    std::vector<std::vector<uint16_t>> rowCounts(composite == 1 ? channelCount * bands : 0);
    std::vector<std::vector<uint8_t>> rowCoded(rowCounts.size());
    std::unique_ptr<uint8_t[]> compositeSamples(composite >= 2 ? new uint8_t[channelCount * planeBytes] : nullptr);
    {
        ParallelTasks tasks;
        // The layer streams join the same round as the composite rows. Their samples were
        // completed in the first round.
        for (ParallelDeflate& coder : layerCoders)
            coder.addTo(tasks);
        for (size_t c = 0; c < channelCount && composite != 0; ++c) {
            for (uint32_t b = 0; b < bands; ++b) {
                const uint32_t first = b * kBandRows;
                const uint32_t end = std::min(document.height, first + kBandRows);
                tasks.add([&, c, b, first, end] {
                    uint8_t* plane = compositeSamples.get() + c * planeBytes;
                    if (composite == 1)
                        codeRows(compositePlanes[c], rowBytes, bytesPerSample, first, end, rowCounts[c * bands + b],
                                 rowCoded[c * bands + b]);
                    else if (composite == 2)
                        fileOrderRows(compositePlanes[c], rowBytes, first, end, bytesPerSample, plane);
                    else
                        predictedRows(document, compositePlanes[c], first, end, plane);
                });
            }
        }
        tasks.run();
    }
    std::vector<uint8_t> compositeCoded;
    // Runs after the round, because the single stream needs the samples of all channels in place.
    if (composite >= 2 && !ParallelDeflate::deflate(compositeSamples.get(), channelCount * planeBytes, compositeCoded))
        return false;
    // As large as all the planes together and not needed again, so it goes before the layer
    // streams are collected.
    compositeSamples.reset();
    std::vector<std::vector<uint8_t>> layerCoded(layerCoders.size());
    for (size_t c = 0; c < layerCoders.size(); ++c) {
        // The limit leaves room for the 2 bytes added to the size in the 32-bit channel length.
        if (!layerCoders[c].finish(layerCoded[c]) || layerCoded[c].size() > 0x7FFFFFF0)
            return false;
        layerSamples[c].reset();
    }

    // The head: header, colour mode data and image resources.
    head.clear();
    Output out(head);
    out.text("8BPS");
    out.u16(1);
    for (int i = 0; i < 6; ++i)
        out.u8(0);
    out.u16(uint16_t(channelCount));
    out.u32(document.height);
    out.u32(document.width);
    out.u16(document.depth);
    out.u16(document.colorMode);
    out.u32(0);  // colour mode data

    // The total is known only once the resources are written. It is measured from behind the
    // length field, which does not count itself.
    const size_t resourcesLength = out.placeholder();
    const size_t resourcesStart = out.size();
    if (!document.iccProfile.empty())
        resource(out, kResourceIcc, document.iccProfile);
    if (!document.thumbnailJpeg.empty() && document.thumbnailWidth > 0 && document.thumbnailHeight > 0)
        resource(out, kResourceThumbnail, thumbnailResource(document));
    // Written for every document, so that the reader finds the composite marked as present.
    resource(out, kResourceVersionInfo, versionResource());
    out.patch(resourcesLength, uint32_t(out.size() - resourcesStart));

    // The rest as pieces: small runs of fields between the coded data, which
    // is handed over as coded rather than copied.
    rest.clear();
    std::vector<uint8_t> piece;
    Output fields(piece);
    const auto endPiece = [&rest, &piece] {
        rest.push_back(std::move(piece));
        // A vector that was moved from has no promised content; clear makes it empty. fields still
        // refers to it and goes on filling it.
        piece.clear();
    };
    const auto adopt = [&](std::vector<uint8_t>& coded) {
        // Fields gathered so far have to go in first, or they would land behind the data they
        // introduce.
        endPiece();
        rest.push_back(std::move(coded));
    };
    if (layered) {
        std::vector<uint8_t> records;
        Output record(records);
        // One layer. The minus sign tells readers that the composite's first extra channel is
        // transparency.
        record.u16(alpha ? uint16_t(-1) : uint16_t(1));
        record.u32(0);  // top
        record.u32(0);  // left
        record.u32(document.height);
        record.u32(document.width);
        record.u16(uint16_t(channelCount));
        size_t channelBytes = 0;
        for (size_t c = 0; c < channelCount; ++c) {
            // Alpha is the plane after the colours and is stored under the id -1.
            const bool isAlpha = c == size_t(colors);
            record.u16(isAlpha ? uint16_t(-1) : uint16_t(c));
            // The 2 is the compression field in front of each stream. It is counted again in
            // channelBytes and written with the channel data below.
            record.u32(uint32_t(2 + layerCoded[c].size()));
            channelBytes += 2 + layerCoded[c].size();
        }
        record.text("8BIM");
        record.text("norm");
        record.u8(255);  // opacity
        record.u8(0);    // clipping
        record.u8(0);    // flags
        record.u8(0);
        const size_t extraLength = record.placeholder();
        const size_t extraStart = record.size();
        record.u32(0);  // layer mask data
        record.u32(0);  // blending ranges
        // The length has to fit in one byte.
        const std::string name = document.layerName.substr(0, 255);
        record.u8(uint8_t(name.size()));
        record.raw(name.data(), name.size());
        // Starts behind the two empty blocks, which take 8 bytes. A name of 5 bytes with its
        // length byte makes 6 and gets 2 zeros; one of 3 bytes makes 4 and gets none.
        record.padTo(extraStart + 8, 4);
        record.patch(extraLength, uint32_t(record.size() - extraStart));

        const size_t layerInfo = records.size() + channelBytes;
        const size_t pad = layerInfo % 2;
        // The outer length covers the inner length field, the padded layer info and the empty
        // global mask. Layer info of 101 bytes is padded to 102 and makes the outer length 110.
        fields.u32(uint32_t(4 + layerInfo + pad + 4));  // the layer section
        fields.u32(uint32_t(layerInfo + pad));
        fields.raw(records.data(), records.size());
        for (size_t c = 0; c < channelCount; ++c) {
            fields.u16(kLayerCompression);
            adopt(layerCoded[c]);
        }
        // The pad follows the last channel's data and is already counted in both lengths.
        for (size_t i = 0; i < pad; ++i)
            fields.u8(0);
        fields.u32(0);  // global layer mask
    } else {
        // An empty section is what makes the reader see a document without layers.
        fields.u32(0);
    }

    fields.u16(document.compositeCompression);
    if (composite == 0) {
        for (const std::vector<uint8_t>& plane : compositePlanes) {
            // The planes stay in native order for the caller, so raw data need a swapped copy.
            std::vector<uint8_t> samples(planeBytes);
            fileOrderRows(plane, rowBytes, 0, document.height, bytesPerSample, samples.data());
            adopt(samples);
        }
    } else if (document.compositeCompression >= 2) {
        adopt(compositeCoded);
    } else {
        // All the row lengths of all the planes, then all their codings.
        for (const std::vector<uint16_t>& counts : rowCounts) {
            for (uint16_t n : counts)
                fields.u16(n);
        }
        for (std::vector<uint8_t>& coded : rowCoded)
            adopt(coded);
    }
    endPiece();
    return true;
}

bool PsdWriter::encode(const PsdDocument& document, std::vector<uint8_t>& output)
{
    std::vector<uint8_t> head;
    std::vector<std::vector<uint8_t>> rest;
    if (!encodeParts(document, head, rest))
        return false;
    size_t total = head.size();
    for (const std::vector<uint8_t>& piece : rest)
        total += piece.size();
    std::vector<uint8_t> bytes;
    // Room for metadata resources that a caller may add in front of the
    // pixels without moving them elsewhere.
    bytes.reserve(total + 65536);
    bytes.insert(bytes.end(), head.begin(), head.end());
    for (std::vector<uint8_t>& piece : rest) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        // Swapping with an empty vector releases the memory at once, while clear would keep it;
        // the pieces shrink away as the joined buffer fills.
        std::vector<uint8_t>().swap(piece);
    }
    // Reached only on success, so a failed call leaves output as it was.
    output.swap(bytes);
    return true;
}

bool PsdWriter::writeFile(const PsdDocument& document, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!encode(document, bytes))
        return false;
    // In the same directory as the target, because rename works within one file system. There it
    // replaces the target in a single step, so other programs see the old file or the complete new
    // one.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    size_t written = 0;
    bool good = true;
    while (written < bytes.size()) {
        // write may take fewer bytes than it is offered, hence the loop.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            good = false;
            break;
        }
        written += size_t(n);
    }
    // mkstemp makes the file accessible to its owner alone, so the mode is widened here. The sync
    // precedes the rename so that the final name does not come to stand for data that never
    // reached the disk.
    if (good)
        good = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // close can report a late write error, so its result counts too, and it runs even after a
    // failed write.
    if (::close(fd) != 0)
        good = false;
    if (good)
        good = std::rename(temporary.c_str(), path.c_str()) == 0;
    // The target is untouched after a failure, and the temporary file is removed.
    if (!good)
        ::unlink(temporary.c_str());
    return good;
}
