/*
 * Reads orientation and colour space from Exif data, cuts an image's XMP down to a size limit, and
 * finds where in a JPEG header the overflow belongs. reduceXmp edits the image in place, dropping
 * or moving more at each stage while xmpSize measures what is left. What it returns are complete
 * APP1 segments, which the caller must insert itself at the offset afterApplicationSegments gives.
 * Encoding runs under XmpEncodeLock, which these functions also take while a caller already holds
 * it, so it has to stay re-entrant.
 */
#include "JpegMetadata.h"
#include "XmpEncodeLock.h"
#include "ColorManager.h"

#include <QCryptographicHash>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace JpegMetadata
{

// Gives 1 to 8, or 0 when the tag is missing, empty or out of range, so a caller can tell "not
// stated" from upright (1).
int orientation(const Exiv2::ExifData& exif)
{
    const auto it = Exiv2::orientation(exif);
    if (it == exif.end() || it->count() == 0)
        return 0;
    const long value = it->toLong();
    return value >= 1 && value <= 8 ? int(value) : 0;
}

int colorSpace(const Exiv2::ExifData& exif)
{
    const auto space = exif.findKey(Exiv2::ExifKey("Exif.Photo.ColorSpace"));
    if (space == exif.end() || space->count() == 0)
        return ColorManager::kSRGB;
    const long value = space->toLong();
    if (value == 2)
        return ColorManager::kAdobeRGB;
    // 65535 only says "not sRGB", so the interoperability index has to decide: with "R03" it is
    // Adobe RGB, the pair stampImageFacts writes; with another index or none the result falls back
    // to sRGB.
    if (value == 65535) {
        const auto index = exif.findKey(Exiv2::ExifKey("Exif.Iop.InteroperabilityIndex"));
        if (index != exif.end() && index->count() > 0 && index->toString() == "R03")
            return ColorManager::kAdobeRGB;
    }
    return ColorManager::kSRGB;
}

namespace {

// The size of the XMP packet the image would write.
size_t xmpSize(const Exiv2::Image& image)
{
    // An image set to write from its packet ignores its parsed properties, so the packet's own
    // length is what counts.
    if (image.writeXmpFromPacket())
        return image.xmpPacket().size();
    std::string packet;
    const XmpEncodeLock encoding;
    Exiv2::XmpParser::encode(packet, image.xmpData(), Exiv2::XmpParser::useCompactFormat);
    return packet.size();
}

} // namespace

namespace {

// The top-level property a datum belongs to: "Xmp.dc.subject" for
// "Xmp.dc.subject[2]/xml:lang" too.
std::string topLevelProperty(const std::string& key)
{
    const size_t end = key.find_first_of("[/", std::string("Xmp.").size());
    return end == std::string::npos ? key : key.substr(0, end);
}

const char* const kHasExtendedXmp = "Xmp.xmpNote.HasExtendedXMP";
const char* const kExtensionSignature = "http://ns.adobe.com/xmp/extension/";
// An APP1 segment holds at most 65,533 bytes after its length: the
// signature and its NUL, the GUID, the full length and the offset.
constexpr size_t kExtensionHeader = 35 + 32 + 4 + 4;
// The header takes 75 bytes, which leaves 65,458 for data; with the two length bytes a full
// segment reaches 65,535, the most a 16-bit length can state.
constexpr size_t kExtensionChunk = 65533 - kExtensionHeader;

void appendBigEndian(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Moves whole properties, the largest first, out of the image's XMP until
// what stays fits under limit; the moved ones, empty when nothing fits.
Exiv2::XmpData moveLargestProperties(Exiv2::Image& image, size_t limit)
{
    Exiv2::XmpData& xmp = image.xmpData();
    std::map<std::string, size_t> sizes;
    // A rough weight used only to rank the properties, with 32 bytes per datum for markup; whether
    // the rest fits is measured by xmpSize.
    for (const Exiv2::Xmpdatum& datum : xmp)
        sizes[topLevelProperty(datum.key())] += datum.key().size() + datum.toString().size() + 32;
    std::vector<std::pair<size_t, std::string>> largest;
    for (const auto& property : sizes)
        largest.emplace_back(property.second, property.first);
    std::sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    Exiv2::XmpData moved;
    // Room for the main packet's pointer to the extension.
    const size_t mainLimit = limit > 200 ? limit - 200 : 0;
    for (const auto& property : largest) {
        // Measured before each move, so no more leaves than needed: with a limit of 60001 it stops
        // once the packet is under 59801 bytes. A limit of 200 or less moves everything.
        if (xmpSize(image) < mainLimit)
            break;
        // Array items and qualifiers go along with their property, so no property is split between
        // the main packet and the extension.
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (topLevelProperty(it->key()) == property.second) {
                moved.add(*it);
                it = xmp.erase(it);
            } else {
                ++it;
            }
        }
    }
    return moved;
}

} // namespace

// An empty result means nothing has to be inserted: either the XMP now fits, or it was cleared
// altogether. The limit is exclusive, so 60001 admits 60000 bytes.
std::vector<unsigned char> reduceXmp(Exiv2::Image& image, size_t limit, std::string* movedNames)
{
    if (xmpSize(image) < limit)
        return {};
    // Without this the edits below would neither be written nor change what xmpSize reports.
    image.writeXmpFromPacket(false);
    Exiv2::XmpData& xmp = image.xmpData();

    const char* const ownApplied = "Xmp.brackenfoldlumivane.AlreadyApplied";
    const char* const crsApplied = "Xmp.crs.AlreadyApplied";
    std::string applied;
    // Read before the crs group is erased, since one of the two marks belongs to it; the program's
    // own mark wins when both are present.
    for (const char* key : {ownApplied, crsApplied}) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end() && it->count() > 0) {
            applied = it->toString();
            break;
        }
    }
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->groupName() == "crs" && it->count() > 0)
            it = xmp.erase(it);
        else
            ++it;
    }
    if (!applied.empty()) {
        xmp[ownApplied] = applied;
        xmp[crsApplied] = applied;
    }
    if (xmpSize(image) < limit)
        return {};

    // Dropped outright rather than moved to the extension, and only when removing the crs settings
    // was not enough.
    const auto params = xmp.findKey(Exiv2::XmpKey("Xmp.brackenfoldlumivane.renderparams"));
    if (params != xmp.end() && params->count() > 0) {
        xmp.erase(params);
        if (xmpSize(image) < limit)
            return {};
    }

    // Still too large (thousands of keywords): the largest properties go
    // into extended XMP, which readers join to the main packet by its GUID.
    Exiv2::XmpData moved = moveLargestProperties(image, limit);
    std::string extension;
    const XmpEncodeLock encoding;
    if (moved.empty() || Exiv2::XmpParser::encode(extension, moved,
                                                  Exiv2::XmpParser::useCompactFormat | Exiv2::XmpParser::omitPacketWrapper) != 0
        || extension.empty() || extension.size() > 0xFFFFFFFFu) {
        // With no usable extension the image goes out without XMP instead of failing the write;
        // properties already moved are lost too, and movedNames stays untouched.
        xmp.clear();
        return {};
    }
    if (movedNames) {
        std::string names;
        for (const Exiv2::Xmpdatum& datum : moved) {
            const std::string name = topLevelProperty(datum.key());
            if (names.find(name) == std::string::npos)
                names += (names.empty() ? "" : ", ") + name;
        }
        *movedNames = names;
    }
    // Hashed over the whole serialised extension, before it is cut into chunks. The 32 hex digits
    // fill the GUID field that kExtensionHeader counts.
    const QByteArray guid = QCryptographicHash::hash(QByteArray::fromRawData(extension.data(), int(extension.size())),
                                                     QCryptographicHash::Md5)
                                .toHex()
                                .toUpper();
    static std::once_flag noteNamespace;
    // Exiv2 rejects a key whose prefix is not registered, so this must come before kHasExtendedXmp
    // is used.
    std::call_once(noteNamespace,
                   [] {
                       const XmpEncodeLock registering;
                       Exiv2::XmpProperties::registerNs("http://ns.adobe.com/xmp/note/", "xmpNote");
                   });
    xmp[kHasExtendedXmp] = guid.toStdString();

    std::vector<unsigned char> segments;
    const uint32_t fullLength = uint32_t(extension.size());
    // Each segment repeats the GUID and full length and gives its own offset, from which readers
    // rebuild the whole: 100,000 bytes become chunks of 65,458 at offset 0 and 34,542 at offset
    // 65,458.
    for (size_t offset = 0; offset < extension.size(); offset += kExtensionChunk) {
        const size_t chunk = std::min(kExtensionChunk, extension.size() - offset);
        segments.push_back(0xFF);
        segments.push_back(0xE1);
        // The length counts its own two bytes but not the marker before it.
        appendBigEndian(segments, uint32_t(2 + kExtensionHeader + chunk), 2);
        const std::string signature(kExtensionSignature);
        segments.insert(segments.end(), signature.begin(), signature.end());
        segments.push_back(0);
        segments.insert(segments.end(), guid.begin(), guid.end());
        appendBigEndian(segments, fullLength, 4);
        appendBigEndian(segments, uint32_t(offset), 4);
        segments.insert(segments.end(), extension.begin() + long(offset), extension.begin() + long(offset + chunk));
    }
    return segments;
}

// Returns the offset of the first marker that is not APP0 to APP15, which is 2 when there are
// none, or 0 when the stream has no start marker or a segment runs past size.
size_t afterApplicationSegments(const unsigned char* bytes, size_t size)
{
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return 0;
    size_t at = 2;
    while (at + 4 <= size && bytes[at] == 0xFF && bytes[at + 1] >= 0xE0 && bytes[at + 1] <= 0xEF) {
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2 || at + 2 + length > size)
            return 0;
        // The length excludes the two marker bytes: a segment at 2 with length 16 puts the next
        // marker at 20.
        at += 2 + length;
    }
    return at;
}

} // namespace JpegMetadata
