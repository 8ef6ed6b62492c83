#pragma once

#include "ColorManager.h"

#include <memory>

class BFImageBuffer;
class MediaParams;
class ProgressUpdateSink;
class RenderParameters;

// The coloured filter in front of the lens of the creative modes, with its
// cooling/warming control and brightness preservation.
namespace FilmSimulatorUtils
{

// "FiMO" codes of the two creative modes.
int blackAndWhiteModeCode();
int colourFilmModeCode();

// The filter is on ("CFen") with a density or cooling/warming, or the colour
// mixer has work (HueSatLumNeeded).
bool isColourFilterActive(MediaParams const& params);

// The per-channel filter factor of the edit: the filter colour (through
// colourTransform into the working space) at its density, then the warming
// or cooling colour.
void colourFilterFactor(MediaParams const& params,
                        ColorManager::ColorTransformPtr const& colourTransform,
                        float factor[3]);

// Filters source into destination (float RGB; the destination may lie in
// the source's memory). In colour-film mode the colour mixer runs
// afterwards, in place, or alone from source to destination when the filter
// is neutral; otherwise a neutral filter copies.
void applyColourFilter(RenderParameters const& renderParameters,
                       ColorManager::ColorTransformPtr const& colourTransform,
                       std::shared_ptr<ProgressUpdateSink> const& progress,
                       BFImageBuffer const& source,
                       BFImageBuffer& destination);

// One RGB pixel in place. Colour film with preserve: the filtered pixel is
// brightened back to the original luma, by at most 1.5 (or 1 / its largest
// channel), weakening the filter when the gain alone cannot restore it.
void filterPixelColourFilm(float* pixel, bool preserve, float const factor[3]);
// Black and white with preserve: each channel moves towards the filtered
// pixel's largest channel by the density "CFfd".
void filterPixelBlackAndWhite(MediaParams const& params, float* pixel, bool preserve,
                              float const factor[3]);

}  // namespace FilmSimulatorUtils
