/*
 * Answers from the edit whether the focus pass is needed, and asks for the last pass
 * unconditionally.
 */
#include "BlackAndWhiteStage.h"

#include "FilmSimulatorFocus.h"

bool BlackAndWhiteStage::needsSpatialPass(MediaParams const& params)
{
    return FilmSimulatorUtils::isFocusActive(params);
}

bool BlackAndWhiteStage::needsLastPass(MediaParams const&)
{
    return true;
}
