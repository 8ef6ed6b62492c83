/*
 * Chains infrared false colour and focus over one tile. infraredTarget records what happened: null
 * means infrared did not run, otherwise it is the tile itself or, when focus follows, a larger
 * temporary image that focus reads. With neither effect the source is simply copied.
 */
#include "ColorFilmSpatialTask.h"

#include "BFImageBuffer.h"
#include "FilmSimulatorFocus.h"
#include "FilmSimulatorVignette.h"
#include "FocusEffectParameters.h"
#include "InfraredFalseColor.h"
#include "LumivaneRenderStage.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>

ColorFilmSpatialTask::~ColorFilmSpatialTask() = default;

void ColorFilmSpatialTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    MediaParams const& params = *parameters.params;
    BFImageBuffer const source(*film.passSource);
    bool const focus = FilmSimulatorUtils::isFocusActive(params);

    BFImageBufferPtr infraredTarget;
    // The setting alone is not enough: without the stage's infrared source, focus reads the plain
    // source.
    if (infraredActive(params) && film.infraredSource)
    {
        if (focus)
        {
            // The infrared result must cover everything the focus effects
            // read around the square, or squares would see different edges.
            IntRect const image = FilmSimulatorUtils::effectImageRect(parameters);
            float const radii = infraredHalationRadius(params, image) + focusBlurRadius(params, image) +
                                focusSharpenRadius(params, image).first;
            // Three times the summed radii, rounded to the nearest pixel: radii of 4.2 give 13.
            // The focus margin wins when it is larger.
            int const margin =
                std::max(int(std::floor(radii * 3.0f + 0.5f)), FilmSimulatorUtils::focusMargin(parameters));
            // The enlarged area is cut at the source's edge, since there are no pixels to read
            // beyond it.
            IntRect const area = tile->area.Expanded(margin).Intersection(source.area);
            infraredTarget = std::make_shared<BFImageBuffer>(source.organization, area, 4);
        }
        else
        {
            infraredTarget = tile;
        }
        ProgressRange range(progressSink, 0.6, 0.7);
        applyInfraredFalseColor(parameters, &range, film.workingToSRGB, film.sRGBToWorking, *film.infraredSource,
                                source, *infraredTarget);
    }
    if (focus)
        FilmSimulatorUtils::applyFocus(parameters, std::make_shared<ProgressRange>(progressSink, 0.7, 0.8),
                                       infraredTarget ? *infraredTarget : source, *tile, true);
    else if (!infraredTarget)
        tile->CopyFrom(tile->area, source);
}
