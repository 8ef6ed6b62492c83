#pragma once

#include "CameraDistortionRecord.h"
#include "IntRect.h"
#include "LensDistortionModel.h"
#include "LensProfileManager.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class BFImageBuffer;
class LensfunCorrector;

// The geometric lens correction of one image: for an output pixel of the
// corrected image, where its value lies in the uncorrected one. Three forms,
// fixed when built: a built-in camera record, a lens distortion model (from
// the built-in table or fitted from point pairs), or a lens profile whose
// corrector does all the work.
//
// The first two forms change the object while they prepare a warp (geometry,
// scale, ratio table), so each warp runs on a fresh object or a copy; copies
// share the corrector.
class LensCorrection
{
public:
    explicit LensCorrection(const LensDistortionModel& model);
    explicit LensCorrection(const CameraDistortionRecord& record);
    LensCorrection(std::shared_ptr<const LensProfile> profile, double cameraCropFactor, float focalLength,
                   float aperture, float distance);
    // Without a profile: only the manual corrections apply.
    LensCorrection(double cropFactor, float focalLength, float aperture, float distance);

    // Always a correction (without a profile when none is found). manager
    // null: no profile library, so none.
    static std::shared_ptr<LensCorrection> CreateForImage(LensProfileManager* manager, const QString& cameraMaker,
                                                          const QString& cameraModel, const QString& lensName,
                                                          const QString& searchKey, float focalLength,
                                                          float aperture, float distance);
    // The candidate profiles, best first, and the camera's crop factor.
    static void FindProfiles(LensProfileManager* manager, const QString& cameraMaker, const QString& cameraModel,
                             const QString& lensName, const QString& searchKey, LensProfileList& out,
                             double& cameraCropFactor);

    const LensProfile* Profile() const { return profile.get(); }
    const std::shared_ptr<LensfunCorrector>& Corrector() const { return corrector; }

    // The geometry of a lens-model correction for a w x h image.
    void SetImageSize(int width, int height);
    // The source radius of an output radius, in pixels; once the ratio table
    // is built, the ratio of the two.
    float DistortRadius(float r) const;
    // Source positions of output pixels x0 .. x1 of row y; out grows to fit.
    void MapRow(int y, int x0, int x1, std::vector<std::pair<float, float>>& out) const;
    // The largest scale that keeps the mapped border inside a w x h source.
    float AutoScale(int width, int height) const;

    // The source area an output area of the image needs.
    void RequiredInputArea(const IntRect& imageArea, const IntRect& outArea, IntRect& out);
    // Fills destination's area with the corrected image sampled from source
    // (same sample size; 1-, 2- or 4-byte samples).
    void Warp(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& imageArea);
    // Warp between views of the two buffers' memory.
    void Apply(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& imageArea);
    // Fits a DistortionPTLens model to pairs of distorted and corrected
    // positions (at least three, not all at one radius), with the geometry
    // set before. False, with nothing changed, when it cannot.
    bool FitFromPoints(const std::vector<std::pair<float, float>>& distorted,
                       const std::vector<std::pair<float, float>>& corrected);

    CameraDistortionRecord cameraRecord;
    LensDistortionModel lensModel;
    bool usesLensModel = false;
    bool ratioTableReady = false;
    bool fitted = false;
    float radiusX = 0;
    float radiusY = 0;
    float centerX = 0;
    float centerY = 0;
    float scale = 0;
    float maxRadius = 0;
    std::vector<float> ratioTable;
    int ratioTableSize = 0;

    static constexpr int kRatioTableSize = 65536;
    static constexpr float kFittedScale = 0.93f;

private:
    void deriveGeometry(int width, int height);
    void prepareTable(int width, int height);
    void positionOf(float x, float y, float& sx, float& sy) const;

    std::shared_ptr<const LensProfile> profile;
    std::shared_ptr<LensfunCorrector> corrector;
};
