/*
 * Gives the task an empty Run, so running one changes nothing.
 */
#include "BlackAndWhiteMainRenderStageTask.h"

BlackAndWhiteMainRenderStageTask::~BlackAndWhiteMainRenderStageTask() = default;

void BlackAndWhiteMainRenderStageTask::Run()
{
}
