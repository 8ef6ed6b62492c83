/*
 * Opens a DNG from a path, an owned byte vector or borrowed memory and hands out its tags as
 * colour data, crop and flags. Each route sets m_data and m_size and then runs parse, which
 * selects a main directory and a raw one. The colour and profile getters read m_main, while
 * defaultCrop and correctsDistortion read m_raw. A large file stays mapped until release, so the
 * source must not be dropped while its bytes are in use.
 */
#include "DngTagReader.h"

#include "DngCameraProfile.h"
#include "DngMatrix.h"
#include "DngNegative.h"
#include "DngOpcodeList.h"
#include "MappedFileGuard.h"

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

DngTagReader::~DngTagReader()
{
    release();
}

void DngTagReader::release()
{
    m_bytes.clear();
    m_data = nullptr;
    m_size = 0;
    if (m_mapping) {
        // The slot is given back before munmap, because the address range may go to an unrelated
        // mapping right afterwards.
        MappedFileGuard::release(m_guardSlot);
        ::munmap(m_mapping, m_mappedSize);
    }
    m_mapping = nullptr;
    m_mappedSize = 0;
    m_guardSlot = -1;
}

void DngTagReader::close()
{
    release();
    m_chain.clear();
    m_main = DngTiffDirectory();
    // Also the error that readFile leaves when it fails before reaching parse.
    m_error = DngTiffDirectory::NotTiff;
    m_isDng = false;
}

bool DngTagReader::readFile(const std::string& path)
{
    close();
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // Directories, devices and FIFOs get length 0 and fail the same test as files shorter than the
    // 8-byte TIFF header.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const uint64_t length = regular ? uint64_t(status.st_size) : 0;
    if (length < 8 || length > kMaxFileBytes) {
        ::close(fd);
        return false;
    }
    if (length > kLargestRead) {
        void* mapping = ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapping != MAP_FAILED) {
            const int slot = MappedFileGuard::watch(mapping, size_t(length));
            // The descriptor can be closed here, as a mapping stays valid without it.
            if (slot >= 0) {
                ::close(fd);
                m_mapping = mapping;
                m_mappedSize = size_t(length);
                m_guardSlot = slot;
                m_data = static_cast<const uint8_t*>(mapping);
                m_size = m_mappedSize;
                // wasCut is asked after parse, so a cut noticed while the tags were being read
                // also makes the result false.
                return parse() && !MappedFileGuard::wasCut(slot);
            }
            ::munmap(mapping, size_t(length));
        }
    }
    // Small files, and large ones that cannot be mapped or guarded, are read.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
    size_t done = 0;
    while (done < bytes.size()) {
        // read may deliver less than asked or be interrupted by a signal, hence the loop. A result
        // of 0 means the file has become shorter since fstat, and the size test below then fails.
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    if (done != bytes.size())
        return false;
    return readBytes(std::move(bytes));
}

bool DngTagReader::readBytes(std::vector<uint8_t> bytes)
{
    release();
    m_bytes = std::move(bytes);
    // Taken after the move, so that the pointer refers to the member's own storage.
    m_data = m_bytes.data();
    m_size = m_bytes.size();
    return parse();
}

// Borrows the memory without a copy: m_data keeps pointing at it, so the caller must keep it alive
// until the next read or close. A null pointer is treated as 0 bytes.
bool DngTagReader::readHeldBytes(const uint8_t* data, std::size_t size)
{
    release();
    m_data = data;
    m_size = data ? size : 0;
    return parse();
}

bool DngTagReader::parse()
{
    m_chain.clear();
    m_main = DngTiffDirectory();
    m_raw = DngTiffDirectory();
    m_isDng = false;
    m_error = DngTiffDirectory::readChain(m_data, m_size, m_chain);
    if (m_error != DngTiffDirectory::NoError || m_chain.empty())
        return false;
    m_main = m_chain.front();
    // The first directory serves as the raw one unless the search below finds a better one.
    m_raw = m_main;
    // A NewSubfileType other than 0 marks a preview or other secondary image, so the full image is
    // looked for among the sub-directories. A directory without the tag counts as the main image.
    if (m_main.number(NewSubfileType, 0.0) != 0.0) {
        std::vector<double> offsets;
        m_main.numbers(SubIfds, offsets);
        bool bigEndian = false;
        uint16_t magic = 0;
        uint32_t first = 0;
        // readChain has already accepted these bytes; the header is read again for the byte order
        // that readAt needs.
        DngTiffDirectory::readHeader(m_data, m_size, bigEndian, magic, first);
        for (std::size_t i = 0; i < offsets.size() && i < std::size_t(DngTiffDirectory::kMaxDirectories); ++i) {
            // An offset is a whole number inside the file (SLONG and rational
            // types can hold negative or fractional ones).
            if (!(offsets[i] >= 0.0 && offsets[i] <= double(m_size)) || offsets[i] != std::floor(offsets[i]))
                continue;
            DngTiffDirectory sub;
            if (DngTiffDirectory::readAt(m_data, m_size, bigEndian, uint64_t(offsets[i]), sub) !=
                DngTiffDirectory::NoError)
                continue;
            // The first full image wins. Unreadable sub-directories are passed over, and if none
            // qualifies m_raw stays equal to m_main.
            if (sub.number(NewSubfileType, 0.0) == 0.0) {
                m_raw = sub;
                break;
            }
        }
    }
    std::vector<double> version;
    // Needs a four-part version starting with at least 1 and consistent mosaic tags in both
    // directories. When this fails, the directories found so far stay set.
    m_isDng = m_main.numbers(DngVersion, version) && version.size() == 4 && version[0] >= 1.0 &&
              mosaicTagsAgree(m_main) && mosaicTagsAgree(m_raw);
    return m_isDng;
}

bool DngTagReader::mosaicTagsAgree(const DngTiffDirectory& directory)
{
    // A CFA image must describe its mosaic, and a pattern in no TIFF type
    // describes none (the directory skips it, a raw decoder may not).
    const DngTiffDirectory::Entry* pattern = directory.find(CfaPattern);
    // Having no pattern is fine if the tag does not occur in any form and the image does not claim
    // to be a CFA image.
    if (!pattern)
        return !directory.mentions(CfaPattern) && directory.number(PhotometricInterpretation, 0.0) != kPhotometricCfa;
    std::vector<double> dims;
    if (!directory.numbers(CfaRepeatPatternDim, dims) || dims.size() != 2)
        return false;
    for (double d : dims)
        if (!(d >= 1.0 && d <= 16.0) || d != std::floor(d))
            return false;
    // The pattern holds one entry per cell, so a 2 x 2 repeat needs a count of 4.
    return uint64_t(dims[0]) * uint64_t(dims[1]) == pattern->count;
}

std::string DngTagReader::cameraModel() const
{
    std::string model;
    // An empty unique name is treated like an absent one and falls back to Model.
    if (m_main.text(UniqueCameraModel, model) && !model.empty())
        return model;
    m_main.text(Model, model);
    return model;
}

int DngTagReader::colorChannels() const
{
    const DngTiffDirectory::Entry* entry = m_main.find(ColorMatrix1);
    // ColorMatrix1 has three columns per channel row, so 9 values mean 3 channels and 12 mean 4.
    // Other counts give 0, for unknown.
    if (entry && (entry->count == 9 || entry->count == 12))
        return int(entry->count / 3);
    return 0;
}

DngMatrix DngTagReader::matrix(uint16_t tag, int rows, int columns) const
{
    std::vector<double> values;
    // Callers may pass a channel count of 0 from colorChannels; that gives an empty matrix, as do
    // a wrong value count and values that are not finite.
    if (rows <= 0 || columns <= 0 || !m_main.numbers(tag, values))
        return DngMatrix();
    if (values.size() != std::size_t(rows) * std::size_t(columns))
        return DngMatrix();
    for (double v : values)
        if (!std::isfinite(v))
            return DngMatrix();
    return DngMatrix(rows, columns, values);
}

void DngTagReader::fillNegative(DngNegative& negative) const
{
    const int channels = colorChannels();
    // The negative gets at least one channel, while the matrix and list checks below use the
    // unadjusted count, so an unknown count leaves the calibrations empty.
    negative.colorChannels = channels > 0 ? channels : 1;
    negative.colorimetricReference = m_main.wholeNumber(ColorimetricReference, 0, 65535, 0);
    m_main.text(CameraCalibrationSignature, negative.cameraCalibrationSignature);
    negative.cameraCalibration1 = matrix(CameraCalibration1, channels, channels);
    negative.cameraCalibration2 = matrix(CameraCalibration2, channels, channels);

    std::vector<double> values;
    // The else branches clear the fields, so that a reused negative does not keep values from an
    // earlier file.
    if (m_main.numbers(AsShotNeutral, values) && int(values.size()) == channels)
        negative.setCameraNeutral(values);
    else
        negative.setCameraNeutral(DngVector());
    if (m_main.numbers(AsShotWhiteXY, values) && values.size() == 2)
        negative.setCameraWhiteXY(values[0], values[1]);
    else
        negative.clearCameraWhiteXY();
    if (m_main.numbers(AnalogBalance, values) && int(values.size()) == channels)
        negative.setAnalogBalance(values);
    else
        negative.setAnalogBalance(DngVector());
    negative.setBaselineExposure(m_main.number(BaselineExposure, 0.0));
    const double shadow = m_main.number(ShadowScale, 1.0);
    negative.shadowScale = (std::isfinite(shadow) && shadow > 0.0) ? shadow : 1.0;
}

bool DngTagReader::fillCameraProfile(DngCameraProfile& profile) const
{
    // Reset first, so that a false return for an unknown channel count leaves a default profile.
    profile = DngCameraProfile();
    const int channels = colorChannels();
    if (channels == 0)
        return false;
    m_main.text(ProfileCalibrationSignature, profile.calibrationSignature);
    profile.calibrationIlluminant1 = m_main.wholeNumber(CalibrationIlluminant1, 0, 65535, 0);
    profile.calibrationIlluminant2 = m_main.wholeNumber(CalibrationIlluminant2, 0, 65535, 0);
    // Colour matrices go from XYZ to camera channels and are channels x 3; forward and reduction
    // matrices are 3 x channels. ColorMatrix1 alone decides the result, and the others may stay
    // empty.
    profile.colorMatrix1 = matrix(ColorMatrix1, channels, 3);
    profile.colorMatrix2 = matrix(ColorMatrix2, channels, 3);
    profile.forwardMatrix1 = matrix(ForwardMatrix1, 3, channels);
    profile.forwardMatrix2 = matrix(ForwardMatrix2, 3, channels);
    profile.reductionMatrix1 = matrix(ReductionMatrix1, 3, channels);
    profile.reductionMatrix2 = matrix(ReductionMatrix2, 3, channels);
    return !profile.colorMatrix1.isEmpty();
}

double DngTagReader::baselineExposureOffset() const
{
    const double offset = m_main.number(BaselineExposureOffset, 0.0);
    return std::isfinite(offset) ? offset : 0.0;
}

bool DngTagReader::hueSatMapDims(int& hues, int& saturations, int& values) const
{
    std::vector<double> dims;
    if (!m_main.numbers(ProfileHueSatMapDims, dims) || dims.size() != 3)
        return false;
    for (double d : dims)
        if (!(d >= 1.0 && d <= 65536.0))
            return false;
    // Each node has three numbers, so 90 x 30 x 1 divisions need 8100 entries. With each division
    // at most 65536 the product fits 64 bits.
    const uint64_t entries = uint64_t(dims[0]) * uint64_t(dims[1]) * uint64_t(dims[2]) * 3;
    for (uint16_t tag : {uint16_t(ProfileHueSatMapData1), uint16_t(ProfileHueSatMapData2)}) {
        const DngTiffDirectory::Entry* data = m_main.find(tag);
        // An absent table is accepted; one that is present must match the dimensions. The outputs
        // are not touched on failure.
        if (data && data->count != entries)
            return false;
    }
    hues = int(dims[0]);
    saturations = int(dims[1]);
    values = int(dims[2]);
    return true;
}

bool DngTagReader::defaultCrop(double& left, double& top, double& width, double& height) const
{
    std::vector<double> origin;
    std::vector<double> size;
    if (!m_raw.numbers(DefaultCropSize, size) || size.size() != 2)
        return false;
    // The limits also reject NaN and infinity.
    if (!(size[0] >= 1.0 && size[1] >= 1.0 && size[0] < 1e9 && size[1] < 1e9))
        return false;
    left = 0.0;
    top = 0.0;
    // The origin is optional: an absent or unusable one leaves the crop at (0, 0) and does not
    // fail the call.
    if (m_raw.numbers(DefaultCropOrigin, origin) && origin.size() == 2 && origin[0] >= 0.0 && origin[1] >= 0.0 &&
        origin[0] < 1e9 && origin[1] < 1e9) {
        left = origin[0];
        top = origin[1];
    }
    width = size[0];
    height = size[1];
    return true;
}

bool DngTagReader::correctsDistortion() const
{
    for (const uint16_t tag : {OpcodeList1, OpcodeList2, OpcodeList3}) {
        std::vector<uint8_t> bytes;
        if (!m_raw.bytes(tag, bytes))
            continue;
        DngOpcodeList list;
        // The result is ignored on purpose, since a list that breaks off keeps the opcodes before
        // the break and a warp among them still counts.
        list.read(bytes.data(), bytes.size());
        if (list.warpsGeometry())
            return true;
    }
    return false;
}
