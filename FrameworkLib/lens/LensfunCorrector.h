#pragma once

#include "IntRect.h"
#include "LensProfileModel.h"
#include "LensTableRows.h"
#include "RadialTable.h"

#include <vector>

class BFImageBuffer;
class LensProfile;
class MediaParams;

// Corrects one image for distortion, lateral chromatic aberration and
// vignetting from a lens profile's models or from the edit's manual sliders.
// Set up once for the whole image, then applied to any number of tiles from
// several threads at once.
class LensfunCorrector
{
public:
    // The models of the lens profile at this focal length, f-number and
    // distance; a null profile leaves the corrector without one.
    void InitWithProfile(const LensProfile* profile, double cameraCropFactor, float focalLength, float aperture,
                         float distance);
    void InitWithoutProfile(double cropFactor, float focalLength, float aperture, float distance);

    // Whether a set-up with params turns any correction on: a family is on
    // when the edit takes it from the profile there is or sets it by hand.
    // Without one, Apply copies the samples as they are.
    bool correctsAnything(const MediaParams& params) const;

    // Builds the models from the edit and the tables for imageArea, the area
    // of the whole image every tile is a part of. The profile's constants
    // are kept apart, so a second set-up gives the same tables.
    void SetUp(const MediaParams& params, const IntRect& imageArea);

    // Writes destination's pixels from source, which holds the uncorrected
    // image around it.
    void Apply(const BFImageBuffer& source, BFImageBuffer& destination) const;

    // The models of the three families at a normalised radius.
    static float DistortionFactor(const ModelParameters& distortion, float r);
    // Red and blue factors at t, the distorted radius relative to the corner.
    static void TcaFactors(const ModelParameters& tca, float t, float& red, float& blue);
    float VignettingGain(const ModelParameters& vignetting, double rho);

    bool hasProfile() const { return profileLoaded; }
    bool distortionEnabled() const { return distortionOn; }
    bool tcaEnabled() const { return tcaOn; }
    bool vignettingEnabled() const { return vignettingOn; }
    const ModelParameters& distortionModel() const { return distortion; }
    const ModelParameters& tcaModel() const { return tca; }
    const ModelParameters& vignettingModel() const { return vignetting; }
    float autoScaleFactor() const { return autoScale; }
    float cornerRadiusOf() const { return cornerRadius; }
    float unitsPerPixelOf() const { return unitsPerPixel; }
    float centerX() const { return center[0]; }
    float centerY() const { return center[1]; }
    const RadialTable& radialTable(int channel) const { return radialTables[channel]; }
    // How many pixels apart along a row the positions and the vignetting
    // gains are worked out from the tables (1: at every pixel); between
    // those knots they are blended linearly.
    int knotStepOf() const { return knotStep; }
    int gainKnotStepOf() const { return gainKnotStep; }
    int gainTableEntriesOf() const { return inverseGainEntries; }

private:
    float computeAutoScale(const IntRect& area) const;
    void fillInverseGainTable();
    // How far a blend between two entries of the inverse gain table strays
    // from the model's inverse gain, relative to it, at worst.
    double inverseGainBlendError();
    int choosePositionKnotStep() const;
    int chooseGainKnotStep() const;
    // The scratch of one row: per pixel or knot its step in the radial tables and the fraction to the next step, the positions at the
    // knots, the source positions of the pixels' channels (per table, every x
    // of the row, then every y) and the inverse of their vignetting gains.
    struct RowWork {
        std::vector<int> steps;
        std::vector<float> fractions;
        std::vector<float> knots;
        std::vector<float> gainKnots;
        std::vector<float> positions;
        std::vector<float> inverseGains;
    };
    // Row y from x0 on, in lens units about the centre.
    LensTableRows::Row rowFrom(int y, int x0) const;
    void rowPositions(int y, int x0, int x1, RowWork& work) const;
    void rowInverseGains(int y, int x0, int count, RowWork& work) const;
    template <typename T>
    void applyTyped(const BFImageBuffer& source, BFImageBuffer& destination) const;

    bool profileLoaded = false;
    // As the profile gave them; SetUp derives the working models from these.
    ModelParameters profileDistortion;
    ModelParameters profileTca;
    ModelParameters profileVignetting;
    ModelParameters distortion;
    ModelParameters tca;
    ModelParameters vignetting;
    float focalLength = 0;
    float aperture = 0;
    float distance = 0;
    float centerOffset[2] = {0, 0};
    float lensCropFactor;
    float lensAspectRatio;
    float imageCropFactor;
    float unitsPerPixel;
    float pixelsPerUnit;
    float autoScale = 1.0f;
    float center[2] = {0, 0};
    RadialTable radialTables[3];
    int radialTableSteps = 4096;
    float cornerRadius = 1.0f;
    int knotStep = 1;
    int gainKnotStep = 1;
    // The inverse vignetting gains over the squared radius relative to the
    // corner's, from the centre to inverseGainRange, in 1,024 entries or (for
    // a gain near its floor) more.
    static constexpr int kFewestGainEntries = 1024;
    static constexpr int kMostGainEntries = 16384;
    std::vector<float> inverseGainTable;
    int inverseGainEntries = kFewestGainEntries;
    double inverseGainRange = 1;
    float inverseGainToIndex = 0;
    bool vignettingOn = false;
    bool tcaOn = false;
    bool distortionOn = true;
    float distortionAmount = 1.0f;
    float tcaAmount = 1.0f;
    float vignettingAmount = 1.0f;
    float cornerWeight = 1.0f;
    float midpointWeight = 1.0f;
    float cornerExponentFactor = 3.0f;
    float vignettingExponent = 2.0f;
    float minimumGain = 0.025f;
    float blueWeight = 0.004f;
    float redWeight = 0.004f;
    float blue2Weight = 0.004f;
    float red2Weight = 0.004f;
    float barrelWeight = 0.1f;
    float midpointDistortionWeight = 0.1f;
    float asymmetryWeight = 0.1f;

public:
    LensfunCorrector();
};
