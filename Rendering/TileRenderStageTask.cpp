/*
 * Defines the tile task's destructor, which releases its tile reference.
 */
#include "TileRenderStageTask.h"

#include "BFImageBuffer.h"

TileRenderStageTask::~TileRenderStageTask() = default;
