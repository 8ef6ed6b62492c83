/*
 * Answers, from the edit's settings, which of three colour-film passes have work to do. Each pass
 * test is an OR over the effects of that pass, so an effect missing from its list would not by
 * itself make the pass needed.
 */
#include "ColorFilmStage.h"

#include "EditValue.h"
#include "FilmSimulatorColourFilter.h"
#include "FilmSimulatorFocus.h"
#include "FocusEffectParameters.h"
#include "FourCharCode.h"
#include "LumivaneRenderStage.h"
#include "MediaParams.h"
#include "RenderParameters.h"

bool ColorFilmStage::stripsActive(MediaParams const& params)
{
    return EditValue::readBool(params, fourCharCode("CFs1")) && EditValue::readBool(params, fourCharCode("CFs2")) &&
           EditValue::readBool(params, fourCharCode("CFs3"));
}

bool ColorFilmStage::needsFirstPixelPass(MediaParams const& params)
{
    return LumivaneRenderStage::IsFilmVignetteActive(params) || stripsActive(params) ||
           LumivaneRenderStage::IsToneCurveActive(params) || FilmSimulatorUtils::isColourFilterActive(params) ||
           LumivaneRenderStage::IsSplitToningActive(params) || LumivaneRenderStage::IsLutActive(params);
}

bool ColorFilmStage::needsSpatialPass(MediaParams const& params)
{
    return infraredActive(params) || FilmSimulatorUtils::isFocusActive(params);
}

// Takes the stage as well as the parameters because the texture and border compositions belong to
// it; both go through the same activity test.
bool ColorFilmStage::needsLastPixelPass(LumivaneRenderStage const& stage, RenderParameters const& parameters)
{
    MediaParams const& params = *parameters.params;
    return LumivaneRenderStage::IsTextureActive(params, stage.textureComposition) ||
           LumivaneRenderStage::IsGrainActive(parameters) ||
           LumivaneRenderStage::IsTextureActive(params, stage.borderComposition);
}
