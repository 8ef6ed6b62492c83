/*
 * Runs the lens correction as a pipeline of its own over a decoded image, and decides from the
 * edit parameters whether that run is worthwhile. The modes are 0 for automatic, 1 for profile and
 * 2 for off. Resolving them first matters: with correction enabled and all three automatic,
 * NeedsLensCorrection answers true, but for a file that is not raw they resolve to off and it
 * answers false.
 */
#include "LensCorrectionPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "ImageOrientation.h"
#include "LensCorrection.h"
#include "LensCorrectionStage.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"

namespace {

const int kDistortion = fourCharCode("LCep");
const int kVignette = fourCharCode("LCev");
const int kChromaticAberration = fourCharCode("LCec");

} // namespace

LensCorrectionPipeline::LensCorrectionPipeline(std::shared_ptr<LensCorrection> correction)
    : lensCorrection(std::move(correction))
{
}

void LensCorrectionPipeline::BuildStages(const MediaParams&, int)
{
    // Stages of an earlier build go first, so building again leaves one stage, not two.
    ReleaseStages();
    stages.push_back(std::make_shared<LensCorrectionStage>(this, lensCorrection));
    NumberStages();
}

void LensCorrectionPipeline::InputAreaForOutputArea(const IntRect&, const IntRect& inputAreaHint, const MediaParams&,
                                                    IntRect& inputArea, double)
{
    // The output area is ignored because a corrected pixel may come from anywhere in the image;
    // the caller's hint has to cover all that is needed.
    inputArea = inputAreaHint;
}

BFImageBufferPtr RunLensCorrectionPipeline(const BFImageBufferPtr& source, const IntRect& area,
                                           const MediaParams& params, int taskCount,
                                           const std::shared_ptr<LensCorrection>& correction,
                                           ActiveItemRenderCacheInterface& cache,
                                           const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    // Hands back the same buffer, not a copy, so a caller that writes to the result would change
    // the source.
    if (!correction || !source)
        return source;
    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LensCorrectionPipeline>(correction);
    auto result = std::make_shared<BFImageBuffer>(source->organization, source->area, source->bytesPerSample,
                                                  source->userFlag);
    // The stage copies the range only to an output it creates itself, so this buffer gets it here.
    result->maxValue = source->maxValue;
    PipelineRunRequest request(progress, imageOrientationCode(source->organization), 0, nullptr, taskCount, params, false, false,
                               true, area, area, area, area, 1, 0, source, nullptr, result, &cache);
    if (RunPipelineInBlocks(request, pipeline) != 0)
        return nullptr;
    return result;
}

bool NeedsLensCorrection(const MediaParams& params)
{
    const int key = fourCharCode("LCel");
    QVariant enabled = params.value(key);
    // Absent: the registered default (on).
    if (!enabled.isValid())
        enabled = ParameterRegistry::instance().defaultValue(key);
    if (!(enabled.isValid() && enabled.canConvert<bool>() && enabled.toBool()))
        return false;
    // One mode other than 2 is enough, and a missing value reads as 0: modes 2, 2 and missing give
    // true.
    for (const int key : {kDistortion, kVignette, kChromaticAberration}) {
        if (params.value(key).toInt() != 2)
            return true;
    }
    return false;
}

bool isLensCorrectionModeUnset(const QVariant& value)
{
    return value.toInt() == 0;
}

void applyLensCorrectionDefaults(int fileType, QVariant& distortion, QVariant& vignette,
                                 QVariant& chromaticAberration)
{
    const int d = distortion.toInt(), v = vignette.toInt(), c = chromaticAberration.toInt();
    // With no automatic mode left, the variants keep their original type; otherwise all three are
    // rewritten as ints.
    if (d != 0 && v != 0 && c != 0)
        return;
    // For file type 2, modes 0, 2, 0 become 1, 2, 2; for type 5, modes 0, 1, 0 become 2, 1, 2.
    const int automatic = fileType == 1 || fileType == 2 || fileType == 7 ? 1 : 2;
    distortion = d == 0 ? automatic : d;
    vignette = v == 0 ? automatic : v;
    chromaticAberration = c == 0 ? 2 : c;
}

void applyLensCorrectionDefaults(int fileType, MediaParams& params)
{
    QVariant d = params.value(kDistortion), v = params.value(kVignette), c = params.value(kChromaticAberration);
    applyLensCorrectionDefaults(fileType, d, v, c);
    // Written back even when unchanged, so keys that were missing now hold an explicit mode.
    params.setValue(kDistortion, d);
    params.setValue(kVignette, v);
    params.setValue(kChromaticAberration, c);
}

void ResolveLensCorrectionModes(const QString& path, MediaParams& params)
{
    applyLensCorrectionDefaults(fileTypeForPath(path), params);
}
