/*
 * Supplies a stage task whose run leaves its tile untouched.
 */
#include "ColorFilmMainRenderStageTask.h"

ColorFilmMainRenderStageTask::~ColorFilmMainRenderStageTask() = default;

void ColorFilmMainRenderStageTask::Run()
{
}
