// ICC profile chunks in APP2 markers, written and joined again.
#include <gtest/gtest.h>

#include "JpegIccMarkers.h"
#include "JpegTestFiles.h"

#include <cstdlib>
#include <vector>

namespace {

// A small JPEG holding the given profile bytes through writeIccProfileMarkers.
QByteArray jpegWithProfile(const std::vector<unsigned char>& profile, bool* written)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // With a null buffer jpeg_mem_dest allocates its own with malloc. Pointer and size are final
    // after jpeg_finish_compress, and the caller must free the buffer.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &data, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    *written = writeIccProfileMarkers(&cinfo, profile.data(), profile.size());
    // Markers must lie between jpeg_start_compress and the first scanline, so the rows come after
    // the profile.
    std::vector<unsigned char> row(8, 128);
    for (int y = 0; y < 8; ++y) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::free(data);
    return bytes;
}

PixelOrganization::ProfileDataPtr readBack(const QByteArray& jpeg)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    // libjpeg drops APP2 markers unless told to save them before the header is read. The limit
    // 0xFFFF keeps a full chunk from being cut.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    PixelOrganization::ProfileDataPtr profile = readIccProfileFromMarkers(cinfo.marker_list);
    // The marker list belongs to cinfo and goes with it, so the profile is joined before this
    // call.
    jpeg_destroy_decompress(&cinfo);
    return profile;
}

// The term i / 251 breaks the 256-byte period of i * 7: byte 0 is 0, byte 256 is 1793 mod 256 = 1.
// Swapped or shifted chunks therefore show up in a comparison.
std::vector<unsigned char> bytesOfSize(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return bytes;
}

TEST(JpegIccMarkers, ProfileOf70000BytesTakesTwoChunks)
{
    const std::vector<unsigned char> profile = bytesOfSize(70000);
    bool written = false;
    const QByteArray jpeg = jpegWithProfile(profile, &written);
    ASSERT_TRUE(written);

    const QList<QByteArray> chunks = JpegTestFiles::markerPayloads(jpeg, JPEG_APP0 + 2);
    ASSERT_EQ(chunks.size(), 2);
    // Each payload starts with 14 bytes: the 12-byte tag, the chunk number and the chunk count.
    // The second chunk takes the rest, 70000 - 65519 = 4481.
    EXPECT_EQ(chunks[0].size(), 14 + 65519);
    EXPECT_EQ(chunks[1].size(), 14 + 4481);
    // Length 12 takes in the zero that ends the tag.
    EXPECT_EQ(chunks[0].left(12), QByteArray("ICC_PROFILE", 12));
    EXPECT_EQ(int(chunks[0][12]), 1);
    EXPECT_EQ(int(chunks[1][12]), 2);
    EXPECT_EQ(int(chunks[1][13]), 2);

    const PixelOrganization::ProfileDataPtr back = readBack(jpeg);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, profile);
}

// A profile that just fills a chunk must not be followed by an empty second one.
TEST(JpegIccMarkers, ProfileOfExactlyOneChunk)
{
    const std::vector<unsigned char> profile = bytesOfSize(kIccChunkPayload);
    bool written = false;
    const QByteArray jpeg = jpegWithProfile(profile, &written);
    EXPECT_EQ(JpegTestFiles::markerPayloads(jpeg, JPEG_APP0 + 2).size(), 1);
    EXPECT_EQ(*readBack(jpeg), profile);
}

// Number and count are one byte each, so 255 chunks are the most a profile can have. One byte more
// has to be refused before the first marker is written, or a partial profile would stay in the
// file.
TEST(JpegIccMarkers, ProfilesBeyond255ChunksAreNotWritten)
{
    // Starts as true so that the false checked below must come from the call.
    bool written = true;
    const QByteArray jpeg = jpegWithProfile(bytesOfSize(255 * kIccChunkPayload + 1), &written);
    EXPECT_FALSE(written);
    EXPECT_TRUE(JpegTestFiles::markerPayloads(jpeg, JPEG_APP0 + 2).isEmpty());
    EXPECT_FALSE(readBack(jpeg));
}

TEST(JpegIccMarkers, ChunksWithoutProfileBytesGiveNoProfile)
{
    JpegTestFiles::EncodeOptions options;
    // The payload ends after its 14 header bytes, though the numbering 1 of 1 is valid.
    options.markers.append(JpegTestFiles::iccChunk(1, 1, QByteArray()));
    EXPECT_FALSE(readBack(JpegTestFiles::encode(options)));
}

} // namespace
