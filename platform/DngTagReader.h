#pragma once

#include "DngMatrix.h"
#include "DngTiffDirectory.h"

#include <cstdint>
#include <string>
#include <vector>

class DngCameraProfile;
class DngNegative;

// The DNG colour tags of a file's first directory, read with our own
// directory parser: what the negative and its embedded camera profile need
// beyond what the raw decoder reports (calibration signatures, shadow
// scale, hue/saturation map sizes, baseline exposure offset and the rest).
class DngTagReader
{
public:
    enum Tag : uint16_t {
        NewSubfileType = 254,
        PhotometricInterpretation = 262,
        Model = 272,
        SubIfds = 330,
        CfaRepeatPatternDim = 33421,
        CfaPattern = 33422,
        DngVersion = 50706,
        UniqueCameraModel = 50708,
        ColorMatrix1 = 50721,
        ColorMatrix2 = 50722,
        CameraCalibration1 = 50723,
        CameraCalibration2 = 50724,
        ReductionMatrix1 = 50725,
        ReductionMatrix2 = 50726,
        AnalogBalance = 50727,
        AsShotNeutral = 50728,
        AsShotWhiteXY = 50729,
        DefaultCropOrigin = 50719,
        DefaultCropSize = 50720,
        BaselineExposure = 50730,
        ShadowScale = 50739,
        CalibrationIlluminant1 = 50778,
        CalibrationIlluminant2 = 50779,
        ColorimetricReference = 50879,
        CameraCalibrationSignature = 50931,
        ProfileCalibrationSignature = 50932,
        ProfileName = 50936,
        ProfileHueSatMapDims = 50937,
        ProfileHueSatMapData1 = 50938,
        ProfileHueSatMapData2 = 50939,
        ForwardMatrix1 = 50964,
        ForwardMatrix2 = 50965,
        OpcodeList1 = 51008,
        OpcodeList2 = 51009,
        OpcodeList3 = 51022,
        BaselineExposureOffset = 51109
    };

    DngTagReader() = default;
    ~DngTagReader();
    // Lets the file's bytes go (a large file is mapped while read); the
    // reader then answers as one that has read nothing.
    void close();
    // The directories point into the reader's own bytes.
    DngTagReader(const DngTagReader&) = delete;
    DngTagReader& operator=(const DngTagReader&) = delete;

    // Files larger than this are not read.
    static constexpr uint64_t kMaxFileBytes = 4ull * 1024 * 1024 * 1024;

    // Reads and parses a whole file; false when it cannot be read or is not
    // a DNG (a TIFF whose first directory has DNGVersion) or when a mosaic
    // pattern of its main or raw directory disagrees with its repeat size,
    // which the DNG format requires (such files are not handed on to a raw
    // decoder).
    // Large files are mapped rather than read, so that only the parts the
    // tags lie in are fetched; a mapped file that another program cuts
    // shorter meanwhile reads as zeros past its new end.
    bool readFile(const std::string& path);
    // Takes the file's bytes.
    bool readBytes(std::vector<uint8_t> bytes);
    // Parses bytes the caller holds, without a copy: they must stay alive
    // and unchanged while the reader is used.
    bool readHeldBytes(const uint8_t* data, std::size_t size);

    bool isDng() const { return m_isDng; }
    // Why the directory chain did not parse; NoError when it did.
    DngTiffDirectory::Error error() const { return m_error; }
    const DngTiffDirectory& mainDirectory() const { return m_main; }
    // The directory of the main raw image: the first directory when it is
    // the full-size image (NewSubfileType 0), else the first such
    // sub-directory; the first directory when there is none.
    const DngTiffDirectory& rawDirectory() const { return m_raw; }

    // DefaultCropOrigin and DefaultCropSize of the raw image, relative to
    // its active area; false when the size is missing or not positive.
    bool defaultCrop(double& left, double& top, double& width, double& height) const;

    // UniqueCameraModel, else Model; empty when neither is given.
    std::string cameraModel() const;
    // Colour channels of the colour matrices (3 or 4); 0 without any.
    int colorChannels() const;

    // The negative's colour data: channels, colorimetric reference,
    // calibration signature and matrices, as-shot neutral or white point,
    // analog balance, baseline exposure and shadow scale.
    void fillNegative(DngNegative& negative) const;
    // The embedded profile: signature, illuminants, colour, forward and
    // reduction matrices. False when the file has no ColorMatrix1.
    bool fillCameraProfile(DngCameraProfile& profile) const;

    double baselineExposureOffset() const;
    // Whether an opcode list of the raw directory corrects the lens's
    // distortion itself (a warp opcode, even in a list that is cut short).
    bool correctsDistortion() const;
    // ProfileHueSatMapDims (hue, saturation, value divisions); false when
    // absent or when a map's data does not hold that many entries.
    bool hueSatMapDims(int& hues, int& saturations, int& values) const;

private:
    static constexpr double kPhotometricCfa = 32803;
    // No CFAPattern in a directory that is not of a CFA image, or one of
    // CFARepeatPatternDim's rows x columns (1 to 16 each).
    static bool mosaicTagsAgree(const DngTiffDirectory& directory);
    DngMatrix matrix(uint16_t tag, int rows, int columns) const;

    // Parses the bytes at m_data.
    bool parse();
    // Drops the bytes of an earlier read.
    void release();

    // Files up to this size are read whole rather than mapped.
    static constexpr std::size_t kLargestRead = std::size_t(1) << 20;

    std::vector<uint8_t> m_bytes;
    // A mapped file, and its slot with the guard against the file's being cut.
    void* m_mapping = nullptr;
    std::size_t m_mappedSize = 0;
    int m_guardSlot = -1;
    // The bytes parsed: m_bytes' or the caller's.
    const uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::vector<DngTiffDirectory> m_chain;
    DngTiffDirectory m_main;
    DngTiffDirectory m_raw;
    DngTiffDirectory::Error m_error = DngTiffDirectory::NotTiff;
    bool m_isDng = false;
};
