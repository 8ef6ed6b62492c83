#include "PsdWriter.h"

#include "PsdPackBits.h"
#include "PsdWhiteMatte.h"
#include "PsdZip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint16_t kResourceThumbnail = 0x040C;
constexpr uint16_t kResourceIcc = 0x040F;
constexpr uint16_t kResourceVersionInfo = 0x0421;
constexpr uint16_t kLayerCompression = 3;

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
    out.u32(uint32_t(data.size()));
    out.raw(data.data(), data.size());
    if (data.size() % 2 != 0)
        out.u8(0);
}

std::vector<uint8_t> thumbnailResource(const PsdDocument& document)
{
    std::vector<uint8_t> bytes;
    Output out(bytes);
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
    out.u32(8);
    for (int i = 0; i < 8; ++i)
        out.u16(uint16_t(writer[i]));
    out.u32(0);  // reader name, empty
    out.u32(1);
    return bytes;
}

// Channel samples as stored in the file: 16-bit samples big-endian.
std::vector<uint8_t> fileOrder(const PsdDocument& document, const std::vector<uint8_t>& plane)
{
    if (document.depth != 16)
        return plane;
    std::vector<uint8_t> swapped(plane.size());
    for (size_t i = 0; i + 1 < plane.size(); i += 2) {
        uint16_t v = 0;
        std::memcpy(&v, &plane[i], 2);
        swapped[i] = uint8_t(v >> 8);
        swapped[i + 1] = uint8_t(v);
    }
    return swapped;
}

// The run-length rows of one plane: row lengths into counts, codings into data.
void codeRows(const std::vector<uint8_t>& samples, size_t rowBytes, uint32_t height, std::vector<uint16_t>& counts,
              std::vector<uint8_t>& data)
{
    for (uint32_t y = 0; y < height; ++y) {
        const size_t before = data.size();
        PsdPackBits::encode(samples.data() + size_t(y) * rowBytes, rowBytes, data);
        counts.push_back(uint16_t(data.size() - before));
    }
}

// One plane as stored with compression 2 or 3: the deflate stream of the
// samples, with compression 3 after turning every row into differences.
bool zipPlane(const PsdDocument& document, const std::vector<uint8_t>& samples, uint16_t compression,
              std::vector<uint8_t>& coded)
{
    if (compression == 2)
        return PsdZip::deflate(samples.data(), samples.size(), coded);
    std::vector<uint8_t> differences(samples);
    PsdZip::predict(differences.data(), document.width, document.height, document.bytesPerSample());
    return PsdZip::deflate(differences.data(), differences.size(), coded);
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
    if (count != document.channelCount || count < size_t(colors) || count > size_t(colors) + 1)
        return false;
    for (const std::vector<uint8_t>& plane : document.channels) {
        if (plane.size() != document.planeBytes())
            return false;
    }
    if (document.compositeCompression > 3 || document.thumbnailJpeg.size() > 0x7FFFFFFF ||
        document.iccProfile.size() > 0x7FFFFFFF)
        return false;
    return true;
}
}  // namespace

bool PsdWriter::encode(const PsdDocument& document, std::vector<uint8_t>& output)
{
    if (!consistent(document))
        return false;
    const size_t rowBytes = size_t(document.width) * size_t(document.bytesPerSample());
    const int colors = document.colorChannelCount();
    const bool alpha = document.channels.size() > size_t(colors);

    std::vector<uint8_t> bytes;
    Output out(bytes);
    out.text("8BPS");
    out.u16(1);
    for (int i = 0; i < 6; ++i)
        out.u8(0);
    out.u16(uint16_t(document.channels.size()));
    out.u32(document.height);
    out.u32(document.width);
    out.u16(document.depth);
    out.u16(document.colorMode);
    out.u32(0);  // colour mode data

    const size_t resourcesLength = out.placeholder();
    const size_t resourcesStart = out.size();
    if (!document.iccProfile.empty())
        resource(out, kResourceIcc, document.iccProfile);
    if (!document.thumbnailJpeg.empty() && document.thumbnailWidth > 0 && document.thumbnailHeight > 0)
        resource(out, kResourceThumbnail, thumbnailResource(document));
    resource(out, kResourceVersionInfo, versionResource());
    out.patch(resourcesLength, uint32_t(out.size() - resourcesStart));

    // The layer keeps straight colour; the composite is matted with white
    // where it has transparency.
    std::vector<std::vector<uint8_t>> planes;
    std::vector<std::vector<uint8_t>> compositePlanes;
    planes.reserve(document.channels.size());
    for (const std::vector<uint8_t>& plane : document.channels)
        planes.push_back(fileOrder(document, plane));
    if (alpha) {
        for (const std::vector<uint8_t>& plane :
             PsdWhiteMatte::applied(document.channels, colors, document.bytesPerSample()))
            compositePlanes.push_back(fileOrder(document, plane));
    } else {
        compositePlanes = planes;
    }

    const size_t layerSectionLength = out.placeholder();
    const size_t layerSectionStart = out.size();
    if (!document.layerName.empty()) {
        // Layer channels are stored with deflate and prediction.
        std::vector<std::vector<uint8_t>> coded(planes.size());
        for (size_t c = 0; c < planes.size(); ++c) {
            if (!zipPlane(document, planes[c], kLayerCompression, coded[c]) || coded[c].size() > 0x7FFFFFF0)
                return false;
        }

        const size_t layerInfoLength = out.placeholder();
        const size_t layerInfoStart = out.size();
        out.u16(alpha ? uint16_t(-1) : uint16_t(1));
        out.u32(0);  // top
        out.u32(0);  // left
        out.u32(document.height);
        out.u32(document.width);
        out.u16(uint16_t(planes.size()));
        for (size_t c = 0; c < planes.size(); ++c) {
            const bool isAlpha = c == size_t(colors);
            out.u16(isAlpha ? uint16_t(-1) : uint16_t(c));
            out.u32(uint32_t(2 + coded[c].size()));
        }
        out.text("8BIM");
        out.text("norm");
        out.u8(255);  // opacity
        out.u8(0);    // clipping
        out.u8(0);    // flags
        out.u8(0);
        const size_t extraLength = out.placeholder();
        const size_t extraStart = out.size();
        out.u32(0);  // layer mask data
        out.u32(0);  // blending ranges
        const std::string name = document.layerName.substr(0, 255);
        out.u8(uint8_t(name.size()));
        out.raw(name.data(), name.size());
        out.padTo(extraStart + 8, 4);
        out.patch(extraLength, uint32_t(out.size() - extraStart));

        for (size_t c = 0; c < planes.size(); ++c) {
            out.u16(kLayerCompression);
            out.raw(coded[c].data(), coded[c].size());
        }
        out.padTo(layerInfoStart, 2);
        out.patch(layerInfoLength, uint32_t(out.size() - layerInfoStart));
        out.u32(0);  // global layer mask
    }
    out.patch(layerSectionLength, uint32_t(out.size() - layerSectionStart));

    out.u16(document.compositeCompression);
    if (document.compositeCompression == 0) {
        for (const std::vector<uint8_t>& plane : compositePlanes)
            out.raw(plane.data(), plane.size());
    } else if (document.compositeCompression >= 2) {
        // One stream holds all the channels.
        std::vector<uint8_t> samples;
        for (const std::vector<uint8_t>& plane : compositePlanes) {
            const size_t at = samples.size();
            samples.insert(samples.end(), plane.begin(), plane.end());
            if (document.compositeCompression == 3)
                PsdZip::predict(samples.data() + at, document.width, document.height, document.bytesPerSample());
        }
        std::vector<uint8_t> coded;
        if (!PsdZip::deflate(samples.data(), samples.size(), coded))
            return false;
        out.raw(coded.data(), coded.size());
    } else {
        std::vector<uint16_t> counts;
        std::vector<uint8_t> coded;
        for (const std::vector<uint8_t>& plane : compositePlanes)
            codeRows(plane, rowBytes, document.height, counts, coded);
        for (uint16_t n : counts)
            out.u16(n);
        out.raw(coded.data(), coded.size());
    }
    output.swap(bytes);
    return true;
}

bool PsdWriter::writeFile(const PsdDocument& document, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!encode(document, bytes))
        return false;
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    size_t written = 0;
    bool good = true;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            good = false;
            break;
        }
        written += size_t(n);
    }
    if (good)
        good = ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        good = false;
    if (good)
        good = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!good)
        ::unlink(temporary.c_str());
    return good;
}
