#pragma once

#include "AngleTable.h"
#include "FloatTable.h"
#include "HuePoints.h"
#include "LCHpod.h"
#include "LumPoints.h"
#include "SatPoints.h"

#include <memory>

class BFImageBuffer;
struct IntRect;

// One colour range prepared for images: the three curves of a constraint,
// optionally sampled into tables, and the mask of an image area. A colour's
// membership is the product of its lightness, chroma and hue memberships,
// all in the curves' internal units (lightness 0..1, chroma in hundredths,
// hue in radians).
class LCHzone
{
public:
    LCHzone();
    explicit LCHzone(const LCHpod &constraint);
    LCHzone(const HuePoints &hue, const SatPoints &sat, const LumPoints &lum);
    LCHzone(const LCHzone &other);
    LCHzone &operator=(const LCHzone &other);

    // The curves' values (note the order); tables built before stay as they were.
    void setCurves(const LumPoints &lumCurve, const SatPoints &satCurve, const HuePoints &hueCurve);

    // Samples the three curves; the tables cover hue 0..2π and chroma and
    // lightness up to their outer bounds, so that look-ups agree with the
    // curves everywhere.
    void buildTables();
    void releaseTables();
    bool tablesBuilt() const { return m_tablesBuilt; }
    float hueStep() const { return m_hueTable.step; }
    float satStep() const { return m_satStep; }
    float lumStep() const { return m_lumStep; }

    float membership(float lightness, float chroma, float hueAngle) const;
    float hueMembership(float hueAngle) const;

    // The membership of each pixel of a float RGB image (ProPhoto RGB) over
    // the area, as a one-channel image; null when no curve restricts (the
    // whole area is selected) or the area is not inside the image.
    std::shared_ptr<BFImageBuffer> computeMask(const BFImageBuffer &image, const IntRect &area) const;

    // From a sensitivity 0..10: whether the mask is refined, and its radius
    // and tolerance.
    void setSensitivity(float sensitivity);
    bool active() const { return m_active; }
    int radius() const { return m_radius; }
    float tolerance() const { return m_tolerance; }

    HuePoints hue;
    SatPoints sat;
    LumPoints lum;
    int hueCount = 4096;
    int satCount = 4096;
    int lumCount = 4096;

private:
    static float lookUp(const float *table, int count, float step, float value);

    AngleTable m_hueTable;
    FloatTable m_satTable;
    float m_satStep = 0.0f;
    FloatTable m_lumTable;
    float m_lumStep = 0.0f;
    bool m_tablesBuilt = false;
    bool m_active = false;
    float m_toleranceLow = 0.01f;
    float m_toleranceHigh = 0.2f;
    float m_sensitivityRange = 10.0f;
    int m_radius = 5;
    float m_tolerance = 0.06f;
};

using LCHzonePtr = std::shared_ptr<LCHzone>;

// Hands a new zone to a shared pointer, which frees it with its tables; the
// zone is freed too when the pointer cannot be made.
LCHzonePtr MakeLCHzone(LCHzone *zone);
