/*
 * Walks the boxes of a HEIF file in memory and holds the picture sizes they declare against a
 * pixel limit and against each other, without decoding anything. The check finds the meta box,
 * reads the item properties and their associations, measures HEVC configurations and image sizes,
 * and then looks up the data of grids and overlays for their canvas size. The helpers share
 * non-owning spans over the caller's bytes, and a reader's failure flag stays set, so several
 * fields can be read before one test. An empty answer means that nothing was refused; otherwise
 * the text gives the reason.
 */
#include "HeifCodedSizeCheck.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Borrowed bytes: the memory given to the check must stay valid as long as a span into it is used.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Big-endian reads from a span; any read past the end sets failed.
class ByteReader
{
public:
    explicit ByteReader(Span span) : span_(span) {}

    uint64_t read(size_t bytes)
    {
        // offset_ never passes span_.size, so this subtraction cannot wrap, while offset_ + bytes
        // could for a huge request. After one failure further reads give 0 and move nothing.
        if (failed_ || span_.size - offset_ < bytes) {
            failed_ = true;
            return 0;
        }
        uint64_t value = 0;
        // The bytes 01 02 give 0x0102. A width of 0 reads nothing and gives 0, which readLocations
        // uses for absent fields.
        for (size_t i = 0; i < bytes; ++i)
            value = (value << 8) | span_.data[offset_ + i];
        offset_ += bytes;
        return value;
    }
    // Zero after a failure, so a loop that runs while bytes remain comes to an end.
    size_t remaining() const { return failed_ ? 0 : span_.size - offset_; }
    Span take(size_t bytes)
    {
        if (failed_ || remaining() < bytes) {
            failed_ = true;
            return {};
        }
        Span part{span_.data + offset_, bytes};
        offset_ += bytes;
        return part;
    }
    bool failed() const { return failed_; }

private:
    Span span_;
    size_t offset_ = 0;
    bool failed_ = false;
};

struct Box {
    uint32_t type = 0;
    Span payload;
};

// Gives the same big-endian number as read(4) does for a type field, so box types compare as
// integers: "meta" is 0x6d657461.
constexpr uint32_t fourcc(const char (&name)[5])
{
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// The boxes of a span in order, up to and including one of type last when
// given; false when one of them does not fit in the span.
bool readBoxes(Span span, std::vector<Box>& boxes, uint32_t last = 0)
{
    ByteReader reader(span);
    while (reader.remaining() > 0) {
        const size_t left = reader.remaining();
        // The size counts the header too, so it is compared with left, which was taken before the
        // header was read. A size of 1 announces a 64-bit size after the type, and 0 a box that
        // reaches the end of the span.
        uint64_t size = reader.read(4);
        const uint32_t type = uint32_t(reader.read(4));
        size_t header = 8;
        if (size == 1) {
            size = reader.read(8);
            header = 16;
        } else if (size == 0) {
            size = left;
        }
        // A size below the header would make the payload length wrap. With 100 bytes left, a size
        // of 24 gives a payload of 16. An accepted box takes at least 8 bytes, so the loop
        // advances.
        if (reader.failed() || size < header || size > left)
            return false;
        boxes.push_back({type, reader.take(size_t(size) - header)});
        if (last != 0 && type == last)
            break;
    }
    return !reader.failed();
}

// The first match wins. The pointer leads into boxes, so the vector must not grow or go away while
// it is used.
const Box* findBox(const std::vector<Box>& boxes, uint32_t type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// Reads bits of an RBSP (emulation-prevention bytes already removed).
class BitReader
{
public:
    explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Takes the most significant bit of each byte first. For a count above 32 the value keeps just
    // the last 32 bits, which is enough for callers that only skip.
    uint32_t bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bytes_.size() * 8) {
                failed_ = true;
                return 0;
            }
            value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
            ++position_;
        }
        return value;
    }
    // Unsigned Exp-Golomb; values beyond 32 bits fail.
    uint64_t ue()
    {
        // Counts the zeros before the first 1, then reads that many more bits: 00101 has two
        // zeros, so the result is 4 - 1 + 1 = 4. At the end of the data bits returns 0 with
        // failed_ set, and that flag stops the loop.
        int zeros = 0;
        while (!failed_ && bits(1) == 0)
            if (++zeros > 31)
                failed_ = true;
        if (failed_)
            return 0;
        return (uint64_t(1) << zeros) - 1 + bits(zeros);
    }
    bool failed() const { return failed_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t position_ = 0;
    bool failed_ = false;
};

struct Size {
    int64_t width = 0;
    int64_t height = 0;
    // Each side fits in 32 bits, so the product fits unsigned.
    uint64_t pixels() const { return uint64_t(width) * uint64_t(height); }
};

// The HEVC unit type of a sequence parameter set (SPS), which holds the coded width and height.
constexpr int kSpsNalType = 33;
constexpr int kGeneralProfileTierLevelBits = 96;
constexpr int kSubLayerProfileBits = 88;
constexpr int kSubLayerLevelBits = 8;
// The part of an hvcC payload before the count of its parameter-set arrays.
constexpr size_t kHvcCHeaderBytes = 22;

// The coded picture size of an SPS NAL unit, header included.
bool readSpsSize(Span nal, Size& size)
{
    if (nal.size < 2)
        return false;
    std::vector<uint8_t> rbsp;
    rbsp.reserve(nal.size);
    // Starts after the two-byte NAL header and drops the 3 in each 00 00 03, so that 00 00 03 01
    // becomes 00 00 01. Left in, the extra byte would shift the fields behind it and give a wrong
    // size.
    int zeros = 0;
    for (size_t i = 2; i < nal.size; ++i) {
        const uint8_t byte = nal.data[i];
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        rbsp.push_back(byte);
    }
    BitReader bits(rbsp);
    bits.bits(4); // sps_video_parameter_set_id
    // The stream stores the number of sub-layers minus one, here 0 to 7, so the arrays of eight
    // below are large enough.
    const int subLayers = int(bits.bits(3));
    bits.bits(1); // temporal id nesting
    bits.bits(kGeneralProfileTierLevelBits);
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.bits(1) != 0;
        levelPresent[i] = bits.bits(1) != 0;
    }
    // The flag pairs are padded to eight, 16 bits in all: two sub-layers use 4 bits and leave 12
    // to skip.
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i)
            bits.bits(2);
    // Sub-layer data is there only where its flag says so; skipping one bit too many or too few
    // would misread the size.
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            for (int b = 0; b < kSubLayerProfileBits; b += 8)
                bits.bits(8);
        if (levelPresent[i])
            bits.bits(kSubLayerLevelBits);
    }
    bits.ue(); // sps_seq_parameter_set_id
    // The chroma format; only 3, which is 4:4:4, is followed by the extra flag.
    if (bits.ue() == 3)
        bits.bits(1); // separate colour planes
    // The size as coded, before any cropping, so it can be somewhat larger than the image shown. A
    // read that failed anywhere above shows up in the flag tested next.
    size.width = int64_t(bits.ue());
    size.height = int64_t(bits.ue());
    return !bits.failed();
}

// The largest coded picture of an hvcC box's SPS units; false when the box
// is damaged or holds no SPS.
bool readHvcCSize(Span payload, Size& largest)
{
    ByteReader reader(payload);
    reader.take(kHvcCHeaderBytes);
    const int arrays = int(reader.read(1));
    bool found = false;
    // The counts come from the file, so both loops also stop at the first failed read.
    for (int a = 0; a < arrays && !reader.failed(); ++a) {
        const int nalType = int(reader.read(1) & 0x3f);
        const int count = int(reader.read(2));
        for (int n = 0; n < count && !reader.failed(); ++n) {
            // Units of other types are taken as well, to get past them.
            const Span nal = reader.take(size_t(reader.read(2)));
            if (reader.failed() || nalType != kSpsNalType)
                continue;
            Size size;
            if (!readSpsSize(nal, size))
                return false;
            found = true;
            // The sides are maximised separately, so the result encloses every SPS: 4000 by 100
            // and 100 by 3000 give 4000 by 3000.
            largest.width = std::max(largest.width, size.width);
            largest.height = std::max(largest.height, size.height);
        }
    }
    return found && !reader.failed();
}

struct Property {
    uint32_t type = 0;
    Span payload;
};

// Method 0 counts the offset from the start of the file and method 1 from the idat payload; the
// check refuses derived images with another method.
struct ItemLocation {
    int method = 0;
    uint64_t offset = 0;
    uint64_t length = 0; // 0: to the end of its source
};

// Where each item's first extent lies.
bool readLocations(Span payload, std::map<uint32_t, ItemLocation>& locations)
{
    ByteReader reader(payload);
    const int version = int(reader.read(1));
    reader.read(3);
    const int sizes = int(reader.read(1));
    const int moreSizes = int(reader.read(1));
    // Each half byte is a field width in bytes, and 0 means that the field is absent and reads as
    // 0. For 0x44 offset and length take four bytes each. Version 0 has no index field.
    const size_t offsetSize = size_t(sizes >> 4), lengthSize = size_t(sizes & 15);
    const size_t baseSize = size_t(moreSizes >> 4), indexSize = version > 0 ? size_t(moreSizes & 15) : 0;
    if (version > 2)
        return false;
    const uint64_t items = reader.read(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < items && !reader.failed(); ++i) {
        const uint32_t id = uint32_t(reader.read(version < 2 ? 2 : 4));
        ItemLocation location;
        if (version > 0)
            location.method = int(reader.read(2) & 15);
        reader.read(2); // data reference
        const uint64_t base = reader.read(baseSize);
        const int extents = int(reader.read(2));
        // Extents of no bytes at all would let a small box loop for long.
        if (extents > 1 && offsetSize + lengthSize + indexSize == 0)
            return false;
        // All extents are read to reach the next item, but only the first is kept: the canvas size
        // stands at the start of a derived image's data.
        for (int e = 0; e < extents; ++e) {
            reader.read(indexSize);
            const uint64_t offset = reader.read(offsetSize);
            const uint64_t length = reader.read(lengthSize);
            if (e == 0) {
                location.offset = base + offset;
                location.length = length;
            }
        }
        // An item with no extents is not recorded, so a grid or overlay of that kind is later
        // refused as being without data.
        if (extents > 0)
            locations[id] = location;
    }
    return !reader.failed();
}

// The ids of the items of a type, from the item information box.
bool readItemsOfType(Span payload, uint32_t wanted, std::vector<uint32_t>& ids)
{
    ByteReader reader(payload);
    const int version = int(reader.read(1));
    reader.read(3);
    // The entry count is skipped, as the entry boxes are read until the payload ends.
    reader.read(version == 0 ? 2 : 4);
    std::vector<Box> entries;
    if (reader.failed() || !readBoxes(reader.take(reader.remaining()), entries))
        return false;
    for (const Box& entry : entries) {
        if (entry.type != fourcc("infe"))
            continue;
        ByteReader infe(entry.payload);
        const int entryVersion = int(infe.read(1));
        infe.read(3);
        // Entries before version 2 carry no four-character item type.
        if (entryVersion < 2)
            continue;
        const uint32_t id = uint32_t(infe.read(entryVersion == 2 ? 2 : 4));
        infe.read(2); // protection index
        const uint32_t type = uint32_t(infe.read(4));
        if (infe.failed())
            return false;
        if (type == wanted)
            ids.push_back(id);
    }
    return true;
}

// Which properties (by 1-based index) each item has.
bool readAssociations(Span payload, std::map<uint32_t, std::vector<int>>& associations)
{
    ByteReader reader(payload);
    const int version = int(reader.read(1));
    const int flags = int(reader.read(3));
    const uint64_t entries = reader.read(4);
    for (uint64_t i = 0; i < entries && !reader.failed(); ++i) {
        const uint32_t id = uint32_t(reader.read(version < 1 ? 2 : 4));
        const int count = int(reader.read(1));
        // Created even for a count of 0, and appended to when several ipma boxes name the same
        // item. The top bit of an index marks the property as essential and is masked off: the
        // bytes 80 05 with flag bit 0 set give index 5.
        std::vector<int>& list = associations[id];
        for (int a = 0; a < count; ++a)
            list.push_back((flags & 1) ? int(reader.read(2) & 0x7fff) : int(reader.read(1) & 0x7f));
    }
    return !reader.failed();
}

bool readIspe(Span payload, Size& size)
{
    ByteReader reader(payload);
    // Version and flags stand before the two sides.
    reader.read(4);
    size.width = int64_t(reader.read(4));
    size.height = int64_t(reader.read(4));
    return !reader.failed();
}

// Rounds up to a multiple of the coding block alignment. If that were 64, 1000 would give 1063 /
// 64 * 64 = 1024, and 1024 would stay as it is.
int64_t alignUp(int64_t value)
{
    const int64_t a = HeifCodedSizeCheck::kCodingBlockAlignment;
    return (value + a - 1) / a * a;
}

} // namespace

// The limit is compared as unsigned, so maxPixels must not be negative. Properties are measured
// first because the item checks further down look sizes up by property position.
std::string HeifCodedSizeCheck::check(const uint8_t* data, size_t size, int64_t maxPixels)
{
    const Span file{data, size};
    std::vector<Box> top;
    // Boxes after the meta box are libheif's to judge.
    if (!readBoxes(file, top, fourcc("meta")))
        return "a top-level box runs past the end of the file";
    const Box* meta = findBox(top, fourcc("meta"));
    if (!meta || meta->payload.size < 4)
        return "no meta box";
    // Four bytes of version and flags come before the inner boxes; the size test above keeps the
    // subtraction from wrapping.
    std::vector<Box> metaBoxes;
    if (!readBoxes({meta->payload.data + 4, meta->payload.size - 4}, metaBoxes))
        return "a box in the meta box runs past its end";
    const Box* iprp = findBox(metaBoxes, fourcc("iprp"));
    std::vector<Box> iprpBoxes, properties;
    if (!iprp || !readBoxes(iprp->payload, iprpBoxes))
        return "no readable item properties";
    const Box* ipco = findBox(iprpBoxes, fourcc("ipco"));
    if (!ipco || !readBoxes(ipco->payload, properties))
        return "no readable item property container";
    std::map<uint32_t, std::vector<int>> associations;
    for (const Box& box : iprpBoxes)
        if (box.type == fourcc("ipma") && !readAssociations(box.payload, associations))
            return "damaged property associations";

    // Every property on its own, then each item's coded picture against its ispe.
    std::vector<Size> codedSizes(properties.size()), ispeSizes(properties.size());
    // Both size arrays run parallel to properties; entries of other property types stay 0 by 0.
    for (size_t i = 0; i < properties.size(); ++i) {
        const Box& property = properties[i];
        if (property.type == fourcc("hvcC")) {
            if (!readHvcCSize(property.payload, codedSizes[i]))
                return "a damaged HEVC decoder configuration";
            if (codedSizes[i].pixels() > uint64_t(maxPixels))
                return "the coded picture has too many pixels";
        } else if (property.type == fourcc("ispe")) {
            if (!readIspe(property.payload, ispeSizes[i]))
                return "a damaged image size";
            if (ispeSizes[i].pixels() > uint64_t(maxPixels))
                return "the image has too many pixels";
        }
    }
    for (const auto& item : associations) {
        const Size* coded = nullptr;
        const Size* ispe = nullptr;
        // Indexes count from 1; 0 and those past the container name no property here.
        for (int index : item.second) {
            if (index < 1 || size_t(index) > properties.size())
                continue;
            const uint32_t type = properties[size_t(index) - 1].type;
            if (type == fourcc("hvcC"))
                coded = &codedSizes[size_t(index) - 1];
            else if (type == fourcc("ispe"))
                ispe = &ispeSizes[size_t(index) - 1];
        }
        if (coded && !ispe)
            return "a coded image without an image size";
        // The coded picture consists of whole blocks, so it may pass the image size up to the next
        // multiple but no further: a 1000 wide image could be coded 1024 wide at an alignment of
        // 64. ispe cannot be null here because of the test before.
        if (coded && (coded->width > alignUp(ispe->width) || coded->height > alignUp(ispe->height)))
            return "the coded picture is larger than its image";
    }

    // A grid's or an overlay's output size comes from its item data; libheif
    // allocates the whole canvas from it.
    std::vector<uint32_t> grids, overlays;
    const Box* iinf = findBox(metaBoxes, fourcc("iinf"));
    if (iinf && (!readItemsOfType(iinf->payload, fourcc("grid"), grids) ||
                 !readItemsOfType(iinf->payload, fourcc("iovl"), overlays)))
        return "damaged item information";
    // Item locations matter only for derived images, so a file without them is not refused for a
    // missing iloc box.
    if (grids.empty() && overlays.empty())
        return {};
    std::map<uint32_t, ItemLocation> locations;
    const Box* iloc = findBox(metaBoxes, fourcc("iloc"));
    if (!iloc || !readLocations(iloc->payload, locations))
        return "damaged item locations";
    const Box* idat = findBox(metaBoxes, fourcc("idat"));
    std::vector<std::pair<uint32_t, bool>> derived; // item id, is an overlay
    for (uint32_t id : grids)
        derived.emplace_back(id, false);
    for (uint32_t id : overlays)
        derived.emplace_back(id, true);
    for (const auto& [id, overlay] : derived) {
        const char* const kind = overlay ? "overlay" : "grid";
        const auto found = locations.find(id);
        if (found == locations.end())
            return std::string("a derived image without data (") + kind + ")";
        const ItemLocation& location = found->second;
        // Chooses what the offset counts from. Method 1 without an idat box is refused like an
        // unknown method.
        Span source;
        if (location.method == 0)
            source = file;
        else if (location.method == 1 && idat)
            source = idat->payload;
        else
            return std::string(kind) + " data in an unsupported place";
        // Tested before the subtraction so that room cannot wrap. With 1000 bytes and an offset of
        // 990 the room is 10: a length of 0 takes all 10, and a length of 12 is refused.
        if (location.offset > source.size)
            return std::string(kind) + " data past the end of its source";
        const uint64_t room = source.size - location.offset;
        const uint64_t length = location.length == 0 ? room : location.length;
        if (length > room)
            return std::string(kind) + " data past the end of its source";
        ByteReader reader({source.data + location.offset, size_t(length)});
        reader.read(1); // version
        const int flags = int(reader.read(1));
        if (overlay)
            reader.read(8); // four 16-bit canvas fill values
        else
            reader.read(2); // rows and columns
        // Flag bit 0 selects 32-bit sides. A grid thus needs 8 or 12 bytes in all and an overlay
        // 14 or 18; if the first extent is shorter, the reader fails and the file is refused.
        const size_t fieldBytes = (flags & 1) ? 4 : 2;
        Size output;
        output.width = int64_t(reader.read(fieldBytes));
        output.height = int64_t(reader.read(fieldBytes));
        if (reader.failed())
            return std::string("damaged ") + kind + " data";
        if (output.pixels() > uint64_t(maxPixels))
            return std::string("the ") + kind + " has too many pixels";
        // Every image item carries its size; the canvas may not exceed it.
        bool sized = false;
        const auto props = associations.find(id);
        if (props != associations.end())
            for (int index : props->second)
                if (index >= 1 && size_t(index) <= properties.size() &&
                    properties[size_t(index) - 1].type == fourcc("ispe")) {
                    sized = true;
                    // Each image size linked to the item is tested, and without rounding: a canvas
                    // of 1001 in an image 1000 wide is refused.
                    const Size& ispe = ispeSizes[size_t(index) - 1];
                    if (output.width > ispe.width || output.height > ispe.height)
                        return std::string("the ") + kind + " is larger than its image";
                }
        if (!sized)
            return std::string("a derived image without an image size (") + kind + ")";
    }
    return {};
}
