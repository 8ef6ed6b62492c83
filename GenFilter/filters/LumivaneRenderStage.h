#pragma once

#include "RenderStage.h"

#include <memory>

class BFImageBuffer;
class PixelOrganization;

// The film look of one layer: black and white or colour film ("FiMO"), with
// colour filter, saturation, tone curve and split toning, colour strips,
// vignette, overlays, focus effects, grain, infrared and LUT. The film passes
// themselves are rendered by the creative render stages; until those exist,
// a layer whose film settings are all at their defaults (the neutral colour
// film, which changes no pixel) passes its input on, and any other film
// setting makes the stage fail rather than return an image without its look.
class LumivaneRenderStage : public RenderStage
{
public:
    LumivaneRenderStage(RenderPipeline* pipeline, int layer);

    // The film passes make their own tasks.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // True when the current layer's film settings change no pixel: colour film
    // without tone curve, split toning or LUT, and every effect amount, colour
    // edit, colour strip and overlay layer at its registered default.
    static bool IsFilmLookNeutral(const MediaParams& params);
    // False with "TCen" off; otherwise true unless every channel of the tone
    // curve is the identity (the two points (0, 0) and (1, 1), no offsets),
    // push processing counting as a midtone offset.
    static bool IsToneCurveActive(const MediaParams& params);
    static bool IsSplitToningActive(const MediaParams& params);
    // A named LUT file (not "None"), an intensity of 1 or more and "LUen" on.
    static bool IsLutActive(const MediaParams& params);
    // A one-row float image of n pixels, the organisation's colour channels
    // without alpha, every channel of pixel i holding i / (n - 1); a single
    // pixel holds 0.
    static std::shared_ptr<BFImageBuffer> MakeRampImage(const PixelOrganization& organization, int n);

    // The categories whose keys decide whether a cached result still holds.
    static const QList<int>& filmCategories();
};
