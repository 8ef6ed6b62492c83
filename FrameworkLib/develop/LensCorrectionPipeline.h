#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"
#include "RenderPipeline.h"

#include <QString>
#include <QVariant>
#include <memory>

class ActiveItemRenderCacheInterface;
class LensCorrection;
class MediaParams;
class ProgressAbortDelegate;

// A one-stage pipeline that corrects a decoded image for its lens, one to
// one, in parallel tiles.
class LensCorrectionPipeline : public RenderPipeline
{
public:
    explicit LensCorrectionPipeline(std::shared_ptr<LensCorrection> correction);

    void BuildStages(const MediaParams& params, int kind) override;
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    std::shared_ptr<LensCorrection> lensCorrection;
};

// The corrected image; the source itself when there is no correction; null
// when the run fails or is aborted.
BFImageBufferPtr RunLensCorrectionPipeline(const BFImageBufferPtr& source, const IntRect& area,
                                           const MediaParams& params, int taskCount,
                                           const std::shared_ptr<LensCorrection>& correction,
                                           ActiveItemRenderCacheInterface& cache,
                                           const std::shared_ptr<ProgressAbortDelegate>& progress);

// Lens correction is enabled and at least one of the three corrections is
// not off ("Auto" counts as on).
bool NeedsLensCorrection(const MediaParams& params);
// "Auto" (0) of distortion and vignetting becomes "Profile" (1) for raw and
// DNG files (file types 1, 2 and 7) and "Off" (2) for others; chromatic
// aberration's "Auto" becomes "Off".
void applyLensCorrectionDefaults(int fileType, QVariant& distortion, QVariant& vignette,
                                 QVariant& chromaticAberration);
void applyLensCorrectionDefaults(int fileType, MediaParams& params);
bool isLensCorrectionModeUnset(const QVariant& value);
// The automatic modes of params resolved for the file at path.
void ResolveLensCorrectionModes(const QString& path, MediaParams& params);
