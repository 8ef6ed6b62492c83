#pragma once

#include "FloatTable.h"
#include "HuePoints.h"
#include "ImagingAlgorithm.h"
#include "LCHpod.h"
#include "LumPoints.h"
#include "SatPoints.h"
#include "ColorEditList.h"

// The colour-edit transform: moves the colours that fall inside a source
// region of lightness, chroma and hue towards a target region, for a list of
// colour edits in order. Pixels go from encoded ProPhoto RGB (32-bit floats)
// to LCh and back; each pixel is weighted by its membership in the source
// region and blended towards its mapped colour, the hue along the shorter arc
// of the circle. One thread from construction to destruction.
class ColorTransform3D : public ImagingAlgorithm
{
public:
    ColorTransform3D();
    ~ColorTransform3D() override;

    bool prepare() override { return true; }
    void updateMargin() override {}

    // False for an empty list, which leaves the transform's own list as it was.
    bool setColorEdits(const ColorEditList& edits);
    // Loads one source/target pair; the tables when it has an effect.
    bool setEdit(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed, bool hueReversed);
    bool apply();
    bool hasEffect() const;
    bool buildTables();
    bool releaseTables();

    // Blends the first three floats of each pixel (L, C, h) towards the
    // current tables' mapping; with `force` every pixel is written, otherwise
    // only those weighted above 0.
    void transformRun(const float* source, float* destination, int count, int sourceStep, int destinationStep,
                      bool force) const;

    static constexpr int kTableSize = 10001;
    static constexpr float kLumRange = 1.0f;
    static constexpr float kSatRange = 2.0f;
    static constexpr float kHueRange = HuePoints::kTwoPi;

private:
    void loadEdit(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed, bool hueReversed);
    static bool pairHasEffect(const LCHpod& from, const LCHpod& to, bool lumReversed, bool satReversed,
                              bool hueReversed);
    bool run();
    bool applySingleEdit();
    bool applyEditList();
    static float tableAt(const FloatTable& table, float v, bool angles = false);

    HuePoints hueFrom;
    SatPoints satFrom;
    LumPoints lumFrom;
    HuePoints hueTo;
    SatPoints satTo;
    LumPoints lumTo;
    bool lumMappingReversed = false;
    bool satMappingReversed = false;
    bool hueMappingReversed = false;
    FloatTable lumWeight;
    FloatTable satWeight;
    FloatTable hueWeight;
    FloatTable lumMap;
    FloatTable satMap;
    FloatTable hueMap;
    bool readFromDestination = false;
    ColorEditList editList;
};
