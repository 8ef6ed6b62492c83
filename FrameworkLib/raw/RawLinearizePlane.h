#pragma once

#include <cstdint>
#include <vector>

#include "DngRect.h"

class BFImageBuffer;
class DngHost;
class DngLinearizationInfo;

// The linearisation of one colour plane of a raw image: stored samples to
// linear values from 0 to 65535 (or 0 to 1 as floats), through the
// linearisation table, the black levels with their repeat pattern and
// column/row deltas, and the white level. Initialize builds the tables once
// per decode; Process then runs read-only from many strips at once.
//
// Borrows host and info: the develop keeps both alive for the pipeline's life.
class RawLinearizePlane
{
public:
    // Sample types (TIFF numbering).
    static constexpr uint32_t kByte = 1;
    static constexpr uint32_t kShort = 3;
    static constexpr uint32_t kLong = 4;
    static constexpr uint32_t kFloat = 11;

    RawLinearizePlane(DngHost* host,
                      const DngLinearizationInfo& info,
                      uint32_t sourcePixelType,
                      uint32_t destinationPixelType,
                      uint32_t plane,
                      bool useDataMaximum);
    // The plane reads info until it is destroyed: a temporary would not last.
    RawLinearizePlane(DngHost*, DngLinearizationInfo&&, uint32_t, uint32_t, uint32_t, bool) = delete;

    // Builds the tables. dataMaximum (0: not measured) replaces the white
    // level when useDataMaximum is set and it lies between 75 % and 100 % of
    // it. Throws DngException: unknown (unsupported pixel types), bad format
    // (white not above black, inconsistent black data) or an overflow.
    void Initialize(int dataMaximum);

    // Linearises the destination's area, reading source at that area shifted
    // by the active area's top-left corner. One-channel buffers whose sample
    // sizes match the pixel types; the source must cover the area read.
    void Process(const BFImageBuffer& source, BFImageBuffer& destination) const;

    bool initialized() const { return m_initialized; }
    // Initialised for 16-bit samples in and out over an active area that is
    // the whole of a width x height mosaic: such a plane may linearise the
    // mosaic in place, piece by piece, as it is read.
    bool coversWholeMosaic(int width, int height) const;
    bool useDataMaximum() const { return m_useDataMaximum; }
    const DngRect& activeArea() const { return m_activeArea; }
    uint32_t sourcePixelType() const { return m_sourcePixelType; }
    uint32_t destinationPixelType() const { return m_destinationPixelType; }
    // The white level used by the last Initialize.
    int whiteLevel() const { return m_whiteLevel; }
    float scale() const { return m_scale; }
    uint32_t black2DRows() const { return m_black2DRows; }
    uint32_t black2DCols() const { return m_black2DCols; }
    uint32_t black1DRows() const { return m_black1DRows; }

private:
    template <typename S, typename D>
    void processRow(const S* source, D* destination, uint32_t count, uint32_t row, uint32_t column) const;

    uint32_t m_plane;
    DngRect m_activeArea;
    uint32_t m_sourcePixelType;
    uint32_t m_destinationPixelType;
    bool m_real32 = false;
    float m_scale = 0.0f;
    int m_whiteLevel = 0;
    bool m_initialized = false;

    // One of these holds the 65536-entry scale table, or none.
    std::vector<uint16_t> m_scaleTable16;
    std::vector<float> m_scaleTableFloat;
    std::vector<int32_t> m_scaleTableFixed;

    uint32_t m_black2DRows = 0;
    uint32_t m_black2DCols = 0;
    std::vector<float> m_black2DFloat;
    std::vector<int32_t> m_black2DFixed;
    uint32_t m_black1DRows = 0;
    std::vector<float> m_black1DFloat;
    std::vector<int32_t> m_black1DFixed;

    const DngLinearizationInfo* m_info;
    DngHost* m_host;
    bool m_useDataMaximum;
};
