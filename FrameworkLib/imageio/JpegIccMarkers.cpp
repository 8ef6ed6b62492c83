/*
 * Joins an ICC profile from the APP2 markers libjpeg saved, and splits one into such markers for
 * writing. Reading sorts the chunks into slots by sequence number, so markers may come in any
 * order, and copies bytes only once every slot is filled. The list holds only what
 * jpeg_save_markers asked for before jpeg_read_header.
 */
#include "JpegIccMarkers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kApp2 = JPEG_APP0 + 2;
constexpr unsigned kHeaderSize = 14;
const char kSignature[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', '\0'};

bool isIccMarker(const jpeg_saved_marker_ptr marker)
{
    // A marker cut short by the save limit has data_length below original_length and is skipped.
    // The length test must precede memcmp, which reads 12 bytes.
    return marker->marker == kApp2 && marker->data_length >= kHeaderSize &&
           marker->data_length == marker->original_length &&
           std::memcmp(marker->data, kSignature, sizeof kSignature) == 0;
}

} // namespace

PixelOrganization::ProfileDataPtr readIccProfileFromMarkers(jpeg_saved_marker_ptr markers)
{
    int count = 0;
    std::vector<jpeg_saved_marker_ptr> chunks;
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        if (!isIccMarker(m))
            continue;
        const int number = m->data[12];
        const int total = m->data[13];
        // Zero totals are refused, so a count of 0 means no chunk has been seen yet.
        if (count == 0) {
            if (total == 0)
                return nullptr;
            count = total;
            chunks.assign(size_t(count), nullptr);
        } else if (total != count) {
            return nullptr;
        }
        if (number == 0 || number > count || chunks[size_t(number - 1)])
            return nullptr;
        chunks[size_t(number - 1)] = m;
    }
    if (count == 0)
        return nullptr;

    size_t size = 0;
    for (jpeg_saved_marker_ptr m : chunks) {
        if (!m)
            return nullptr;
        size += m->data_length - kHeaderSize;
    }
    if (size == 0)
        return nullptr;

    // The bytes are copied, so the profile outlives the decompressor that owns the markers.
    auto profile = std::make_shared<PixelOrganization::ProfileData>();
    profile->reserve(size);
    for (jpeg_saved_marker_ptr m : chunks)
        profile->insert(profile->end(), m->data + kHeaderSize, m->data + m->data_length);
    return profile;
}

bool writeIccProfileMarkers(j_compress_ptr cinfo, const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return false;
    // Rounds up: 65520 bytes give 2 chunks, of 65519 and 1.
    const size_t count = (size + kIccChunkPayload - 1) / kIccChunkPayload;
    if (count > 255)
        return false;
    size_t offset = 0;
    for (size_t number = 1; number <= count; ++number) {
        const size_t length = std::min(kIccChunkPayload, size - offset);
        // At most 65519 + 14 = 65533, which with the marker's own two length bytes just fits its
        // 16-bit length.
        jpeg_write_m_header(cinfo, kApp2, static_cast<unsigned int>(length + kHeaderSize));
        for (char c : kSignature)
            jpeg_write_m_byte(cinfo, static_cast<unsigned char>(c));
        jpeg_write_m_byte(cinfo, static_cast<int>(number));
        jpeg_write_m_byte(cinfo, static_cast<int>(count));
        for (size_t i = 0; i < length; ++i)
            jpeg_write_m_byte(cinfo, data[offset + i]);
        offset += length;
    }
    return true;
}
