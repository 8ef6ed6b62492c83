#pragma once

#include <cstdint>
#include <vector>

class Dng1dTable;

// A DNG hue/saturation/value map: a grid over hue (wrapping), saturation
// and (optionally) value of HSV, each node holding a hue shift in degrees
// and saturation and value scales, applied with trilinear interpolation.
// Profiles carry one per calibration illuminant (interpolated for the
// white) and a look table.
class DngHueSatMap
{
public:
    struct Delta
    {
        float hueShift = 0.0f;  // degrees
        float satScale = 1.0f;
        float valScale = 1.0f;
    };

    // Profiles store the value axis either linearly or sRGB-encoded.
    enum Encoding { Linear = 0, Srgb = 1 };

    DngHueSatMap() = default;

    // A grid of identity deltas. Divisions that make no grid (hue < 1,
    // sat < 2 or val < 1) give an invalid map without deltas that still
    // tells its divisions, so that a reader can say what it skips; negative
    // ones count as 0.
    void setDivisions(int hueDivisions, int satDivisions, int valDivisions = 1);

    int hueDivisions() const { return m_hue; }
    int satDivisions() const { return m_sat; }
    int valDivisions() const { return m_val; }
    // Hue divisions >= 1, saturation divisions >= 2, value divisions >= 1
    // and the deltas present.
    bool isValid() const;
    // No divisions at all: no map, as opposed to a map that is invalid.
    bool isEmpty() const { return m_hue == 0 && m_sat == 0 && m_val == 0; }

    // The deltas value by value, hue by hue within a value, saturation
    // within a hue; empty for an invalid map.
    const std::vector<Delta>& deltas() const { return m_deltas; }

    Delta delta(int hue, int sat, int val) const;
    void setDelta(int hue, int sat, int val, const Delta& delta);

    // The tables that take linear values into a map's encoding and back;
    // false, tables untouched, for the linear encoding (none needed).
    static bool buildEncodingTables(int encoding, Dng1dTable& encode, Dng1dTable& decode);

    // w x a + (1 - w) x b node by node; a (or b) alone when w >= 1 (<= 0)
    // or when the two grids differ.
    static DngHueSatMap interpolate(const DngHueSatMap& a, const DngHueSatMap& b, double w);

    // Applies the map to n pixels of planar RGB in place. encode and decode
    // (both or neither) map the value axis into the map's encoding and back.
    // Values come out held to 1, except that a colour brighter than 1 reads
    // the top of the grid and keeps its excess as a ratio. Nothing for an
    // invalid map.
    void applyRows(float* red, float* green, float* blue, int64_t n, const Dng1dTable* encode,
                   const Dng1dTable* decode) const;

private:
    int index(int hue, int sat, int val) const { return (val * m_hue + hue) * m_sat + sat; }

    int m_hue = 0;
    int m_sat = 0;
    int m_val = 0;
    std::vector<Delta> m_deltas;
};
